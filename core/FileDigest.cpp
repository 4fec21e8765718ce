/*
 * Feeds the file to the hash 64 KiB at a time through one reused buffer and turns the finished
 * digest into text.
 */
#include "FileDigest.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>

namespace FileDigest {

QString sha1Hex(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray block(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(block.data(), block.size());
        if (n < 0)
            return QString();
        // Zero means the end of the file, so an empty file still gets a digest.
        if (n == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), n));
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace FileDigest
