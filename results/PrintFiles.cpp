#include "PrintFiles.h"

#include "platform/Paths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace PrintFiles {

QString folder() { return Paths::app(QStringLiteral("print")); }

QString file(const QString &name) { return folder() + QLatin1Char('/') + name; }

void purgeFolder()
{
    const QDir dir(folder());
    for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // A link goes as a link, whatever it points at.
        if (info.isSymLink() || info.isFile())
            QFile::remove(info.absoluteFilePath());
    }
}

bool removeJobFile(const QString &path)
{
    const QFileInfo info(path);
    const QString canonicalFolder = QFileInfo(folder()).canonicalFilePath();
    const QString canonicalFile = info.canonicalFilePath();
    const bool inside = !canonicalFolder.isEmpty() && !canonicalFile.isEmpty() && !info.isSymLink()
                        && info.isFile() && QFileInfo(canonicalFile).absolutePath() == canonicalFolder;
    if (!inside) {
        qDebug() << "print: not deleting" << path << "(not a file of" << folder() << ")";
        return false;
    }
    return QFile::remove(canonicalFile);
}

} // namespace PrintFiles
