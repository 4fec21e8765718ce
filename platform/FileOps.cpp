#include "FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

namespace FileOps {

bool copyReplacing(const QString &src, const QString &dst, QFileDevice::Permissions permissions)
{
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(dst);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray buf;
    buf.resize(256 * 1024);
    for (;;) {
        const qint64 n = in.read(buf.data(), buf.size());
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buf.constData(), n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    out.setPermissions(permissions ? permissions : in.permissions());
    return out.commit();
}

bool moveReplacing(const QString &src, const QString &dst)
{
    if (!QFileInfo::exists(src))
        return false;
    if (::rename(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()) == 0)
        return true;
    if (!copyReplacing(src, dst))
        return false;
    return QFile::remove(src);
}

} // namespace FileOps
