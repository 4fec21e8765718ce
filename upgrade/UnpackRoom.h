#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <limits>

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

// Whether tar reads content after a header of this type. GNU tar unpacks a hard link, a symbolic link, a folder, a
// device and a FIFO without reading any: whatever their size field (or an extended header's size) says, the next
// block is the next header.
bool carriesContent(char type);

// The room an unpack takes, counted member by member as tar makes them on a file system of blockSize-byte blocks:
// - a file: its content in whole blocks, the index blocks that map them where no extents do (ext2 and ext3, the
//   board's root partition: an indirect block past the first 12 blocks, double and triple indirect ones further out;
//   an upper bound for ext4 and tmpfs), and an inode;
// - a folder, named or implied by a member's name ("a/b/c" makes "a" and "a/b"): one block and an inode, once;
// - a symbolic link: an inode, and a block when its target is too long to live in the inode (60 bytes and more on
//   ext4; tmpfs keeps even longer ones inline);
// - a hard link: no block of its own, and an inode (tmpfs counts each name of a file against its inodes);
// - a device or a FIFO: an inode;
// - every member and implied folder: its entry in its folder (8 bytes and its name, in 4-byte steps, as ext4 keeps
//   them), all entries together in whole blocks.
// Folders are told apart by a keyed 64-bit digest of their name, so that names of any length cost a few bytes each.
class Count
{
public:
    explicit Count(quint64 blockSize);
    Count(const Count &) = delete;
    Count &operator=(const Count &) = delete;
    ~Count();
    void add(char type, const QByteArray &name, qint64 size, const QByteArray &linkTarget);
    // Blocks of a member that add() cannot tell from a size: the regions of a sparse file, each with its index blocks.
    void addRoom(quint64 bytes);
    quint64 bytes() const;
    quint64 inodes() const { return m_inodes; }

private:
    // The folder's digest is new: its block, inode and entry counted.
    bool newFolder(quint64 digest, qsizetype nameLength);
    void entry(qsizetype nameLength);

    struct Folders;
    const quint64 m_block;
    quint64 m_bytes = 0;
    quint64 m_entryBytes = 0;
    quint64 m_inodes = 0;
    Folders *m_folders;
};

// What unpacking a bzip2-compressed tar archive takes, counted member by member from the headers as the stream is
// decompressed (bzip2's concatenated streams too). The count follows GNU tar: the first end block, the end of the bzip2
// data or a data error end it, where tar ends too. Bytes that are not bzip2 at all count nothing, since tar cannot
// unpack any of them. Members whose name's last part is nestedName are root file systems inside the archive: each is
// counted again as a bzip2 tar archive of its own, into nestedBytes and nestedInodes. Each header is read as GNU tar
// reads it: Solaris's extended header ('X') as a POSIX one ('x'); the long names, long link targets and extended
// header that wait go to the next header that is neither, a volume label ('V') too, whose name tar lists and whose
// content (as long as its size says) it passes over; a file whose name ends in a slash is a folder. Each member counts
// as Count counts it, under the name tar gives it (an extended header's path, GNU.sparse.name for a sparse member). A
// sparse member (GNU's old form with its extension headers, and the pax forms 0.0, 0.1 and 1.0, whose map comes in the
// content) takes every block that each of its regions touches and the index blocks that map them, since tar writes the
// regions where they lie whatever the real size says. Counting stops once bytes and nestedBytes together pass limit, or
// the inodes together pass inodeLimit: the archive is then known not to fit, and decompressing the rest would only
// cost time.
// What the headers do not tell makes the archive fit nowhere (unreadable set, bytes the largest value, passedLimit): a
// header of a kind the count does not weigh (it weighs files, links, devices, FIFOs, folders, GNU's dump folders, old
// sparse members and volume labels; tar unpacks a kind it does not know as a file), a header that does not check (tar
// passes it over, and drops what waited for a member), a length that cannot be read, an extended header longer than
// 1 MiB or a long name or link longer than 64 KiB (tar reads them whole), an extended header's record that cannot be
// read, a global extended header that changes a name, a link, a size or makes members sparse, a file whose name ends
// in a slash and that carries content (tar makes a folder of it and reads that content as headers, which its listing
// passes over), a volume label with sparse records (tar unpacks it as a file), and a sparse member whose form or map
// cannot be read, whose regions read more than its content holds, or that is a nested root file system.
struct Tree
{
    quint64 bytes = 0;
    quint64 nestedBytes = 0;
    quint64 inodes = 0;
    quint64 nestedInodes = 0;
    // The names tar lists of the archive (its members' and its volume labels') together, a byte more for each (those
    // of the nested archives apart).
    quint64 nameBytes = 0;
    quint64 nestedNameBytes = 0;
    bool passedLimit = false;
    bool bzip2 = false; // the data started as bzip2
    QString unreadable; // why the archive cannot be weighed; empty when it can
};
Tree ofCompressedTree(const uchar *data, qint64 length, quint64 blockSize, quint64 limit,
                      const QByteArray &nestedName = QByteArray(),
                      quint64 inodeLimit = std::numeric_limits<quint64>::max());
// The same for a whole file, mapped; false when it cannot be read.
bool ofCompressedFile(const QString &file, quint64 blockSize, quint64 limit, Tree *tree,
                      const QByteArray &nestedName = QByteArray(),
                      quint64 inodeLimit = std::numeric_limits<quint64>::max());

// The free bytes of the file system that holds path and its block size; false when they cannot be had.
bool freeSpace(const QString &path, quint64 *freeBytes, quint64 *blockSize);
// The free inodes of the file system that holds path; false when it cannot be had or the file system counts none
// (vfat, btrfs).
bool freeInodes(const QString &path, quint64 *inodes);
// Inodes an unpack into the app dir's file system leaves free, beside its reserve of bytes: the database's journal,
// the settings' save files, the debug log's parts and the exports need a few each.
constexpr quint64 AppDirReserveInodes = 1024;

} // namespace UnpackRoom
