#pragma once

// The files an installation writes under temporary names and renames into place, each as (temporary name,
// installed name): the installer announces them in its install journal, and the start after a cut takes a journal
// only when it names exactly these.

#include "PackageCheck.h"
#include "platform/Paths.h"

#include <QList>
#include <QPair>
#include <QString>

namespace InstallFiles {

using Pairs = QList<QPair<QString, QString>>;

// The kernel image, its device tree and the spare image, on the boot partition mounted at mount.
inline Pairs kernel(const QString &mount)
{
    Pairs files;
    for (const QString &name : {QStringLiteral("zImage"), QString::fromLatin1(PackageCheck::DtbFile), QStringLiteral("zImagebak")})
        files.append({mount + QLatin1Char('/') + name + QStringLiteral(".new"), mount + QLatin1Char('/') + name});
    return files;
}

// The application on the root partition mounted at rootMount.
inline Pairs program(const QString &rootMount)
{
    return {{rootMount + QStringLiteral("/app/.Ambrel.new"), rootMount + QStringLiteral("/app/Ambrel")}};
}

// The timing file in the app dir, where the controller link looks for its timing sequences.
inline Pairs timing()
{
    const QString target = Paths::app(QStringLiteral("timeSeqFile/") + QLatin1String(PackageCheck::TimingFile));
    return {{target + QStringLiteral(".new"), target}};
}

} // namespace InstallFiles
