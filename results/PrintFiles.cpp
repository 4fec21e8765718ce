/*
 * Looks after the bitmap files in the print folder: builds their paths, clears leftovers, deletes
 * a job's files and checks that a bitmap is complete. The functions keep no state, and the folder
 * is worked out anew whenever it is needed.
 */
#include "PrintFiles.h"

#include "platform/Paths.h"
#include "results/Logging.h"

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
    // The list is taken before the loop, so removing files does not disturb it. QDir::System
    // brings in links whose target is gone.
    for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // A link goes as a link, whatever it points at.
        if (info.isSymLink() || info.isFile())
            QFile::remove(info.absoluteFilePath());
    }
}

bool removeJobFile(const QString &path)
{
    const QFileInfo info(path);
    // Canonical paths resolve links and "..", so "print/../a.bmp" counts as outside, and a missing
    // file or folder gives an empty path and is refused. The parent must equal the folder itself,
    // so files in sub-folders stay.
    const QString canonicalFolder = QFileInfo(folder()).canonicalFilePath();
    const QString canonicalFile = info.canonicalFilePath();
    const bool inside = !canonicalFolder.isEmpty() && !canonicalFile.isEmpty() && !info.isSymLink()
                        && info.isFile() && QFileInfo(canonicalFile).absolutePath() == canonicalFolder;
    if (!inside) {
        qCDebug(lcResults) << "print: not deleting" << path << "(not a file of" << folder() << ")";
        return false;
    }
    return QFile::remove(canonicalFile);
}

bool isWholeBitmap(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray h = file.read(54);
    // Bitmap fields are little-endian; the quint8 casts stop a byte of 0x80 or more from being
    // sign-extended. Neither lambda checks bounds, so they may be called only after the size check
    // below.
    const auto u16 = [&h](int at) { return quint32(quint8(h[at])) | (quint32(quint8(h[at + 1])) << 8); };
    const auto u32 = [&u16](int at) { return u16(at) | (u16(at + 2) << 16); };
    if (h.size() < 26 || !h.startsWith("BM"))
        return false;
    const qint64 offset = u32(10);
    const quint32 infoSize = u32(14);
    qint64 width = 0, height = 0;
    quint32 depth = 0, compression = 0, imageSize = 0;
    if (infoSize == 12) {
        width = u16(18);
        height = u16(20);
        depth = u16(24);
    } else if (infoSize >= 40 && h.size() >= 54) {
        width = qint32(u32(18));
        height = qint32(u32(22));
        depth = u16(28);
        compression = u32(30);
        imageSize = u32(34);
    } else {
        return false;
    }
    // A negative height marks a bitmap stored top row first; only the number of rows matters here.
    height = qAbs(height);
    if (width <= 0 || height == 0 || width > 65535 || height > 65535 || offset < 14 + qint64(infoSize))
        return false;
    qint64 pixels = 0;
    switch (compression) {
    case 0:  // uncompressed
    case 3:  // bit fields
    case 6:  // alpha bit fields
        if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
            return false;
        // Rows are padded to 4 bytes: 1200 pixels at 24 bits are 28800 bits, 900 words or 3600
        // bytes, so 1800 rows need 6480000 bytes after the offset.
        pixels = ((width * depth + 31) / 32) * 4 * height;
        break;
    default: // run-length coded: only the stated size can be checked
        pixels = imageSize;
        break;
    }
    return file.size() >= offset + pixels;
}

} // namespace PrintFiles
