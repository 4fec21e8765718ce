#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What unpacking an archive takes on a file system, read from the archive's member headers before anything is
// written. The upgrade engines weigh a package's members and the root file system inside it (a bzip2-compressed tar
// archive, unpacked by "tar -xjf") against the free space of the file system they are unpacked onto, so that no
// unpack can fill the app dir's file system, where the database and the settings live.
namespace UnpackRoom {

// a + b, or the largest value when the sum does not fit: a count of room that passes every bound.
quint64 saturatingAdd(quint64 a, quint64 b);

// A text field of a tar header: its bytes up to the first NUL, or all width of them.
QByteArray textField(const uchar *field, int width);
// The member's name as its header holds it: the name field, after the prefix field of a POSIX ustar header.
QByteArray headerName(const uchar *header);
// Whether the 512-byte block is all zeros (the end of a tar archive is two of them).
bool isZeroBlock(const uchar *block);
// A numeric field of a tar header: octal text (blanks and NULs around it), or GNU's base-256 form for large values.
// False when the field holds neither.
bool headerNumber(const uchar *field, int width, qint64 *out);
// Whether the 512-byte tar header's checksum field matches its bytes (summed unsigned, or signed as some writers did).
bool headerChecksumMatches(const uchar *header);

// The room one member takes once unpacked on a file system of blockSize-byte blocks: a file its content in whole
// blocks, a folder one block; a link, a device or a FIFO nothing of its own (its entry lives in its folder's).
quint64 ofMember(char type, qint64 size, quint64 blockSize);

// What unpacking a bzip2-compressed tar archive takes, counted member by member from the headers as the stream is
// decompressed (bzip2's concatenated streams too). The count follows tar: a header that does not check is passed
// over block by block, as tar looks for the next one; the end blocks, the end of the bzip2 data or a data error end
// it, where tar ends too. Bytes that are not bzip2 at all count nothing, since tar cannot unpack any of them.
// Members whose name's last part is nestedName are root file systems inside the archive: each is counted again as
// a bzip2 tar archive of its own, into nestedBytes. Counting stops once bytes and nestedBytes together pass limit:
// the archive is then known not to fit, and decompressing the rest would only cost time.
struct Tree
{
    quint64 bytes = 0;
    quint64 nestedBytes = 0;
    bool passedLimit = false;
    bool bzip2 = false; // the data started as bzip2
};
Tree ofCompressedTree(const uchar *data, qint64 length, quint64 blockSize, quint64 limit,
                      const QByteArray &nestedName = QByteArray());
// The same for a whole file, mapped; false when it cannot be read.
bool ofCompressedFile(const QString &file, quint64 blockSize, quint64 limit, Tree *tree,
                      const QByteArray &nestedName = QByteArray());

// The free bytes of the file system that holds path and its block size; false when they cannot be had.
bool freeSpace(const QString &path, quint64 *freeBytes, quint64 *blockSize);

} // namespace UnpackRoom
