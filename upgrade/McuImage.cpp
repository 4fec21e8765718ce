#include "McuImage.h"

#include <QFile>
#include <QFileInfo>

namespace McuImage {

Read read(const QString &path, QByteArray *image)
{
    image->clear();
    // A link could name any file of the instrument, and a FIFO would never end the read.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return Read::Unreadable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Read::Unreadable;
    const qint64 size = file.size();
    if (size < MinSize || size > MaxSize)
        return Read::OutOfRange;
    // One byte more than the limit: a file that grew since its size was taken is refused, not cut.
    QByteArray bytes = file.read(MaxSize + 1);
    if (file.error() != QFileDevice::NoError)
        return Read::Unreadable;
    if (bytes.size() < MinSize || bytes.size() > MaxSize)
        return Read::OutOfRange;
    *image = bytes;
    return Read::Ok;
}

QByteArray blockParams(quint8 mcu, const QByteArray &image, int offset)
{
    QByteArray params;
    params.reserve(3 + BlockSize);
    params.append(char(mcu)).append(char((offset >> 8) & 0xFF)).append(char(offset & 0xFF));
    const QByteArray block = offset >= 0 && offset < image.size() ? image.mid(offset, BlockSize) : QByteArray();
    params.append(block);
    params.append(QByteArray(BlockSize - block.size(), char(0xFF)));
    return params;
}

QByteArray checkParams(quint8 mcu, const QByteArray &image)
{
    const auto at = [&image](int i) { return i < image.size() ? image.at(i) : char(0xFF); };
    const int size = int(image.size());
    const quint32 sum = byteSum(image);
    QByteArray params;
    params.append(char(mcu));
    params.append(at(8195)).append(at(8194)).append(at(8193)).append(at(8192));
    params.append(char((size >> 8) & 0xFF)).append(char(size & 0xFF));
    params.append(char(sum >> 24)).append(char((sum >> 16) & 0xFF)).append(char((sum >> 8) & 0xFF)).append(char(sum & 0xFF));
    return params;
}

quint32 byteSum(const QByteArray &bytes)
{
    quint32 sum = 0;
    for (const char c : bytes)
        sum += quint8(c);
    return sum;
}

} // namespace McuImage
