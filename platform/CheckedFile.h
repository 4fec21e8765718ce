#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QMutex>
#include <QString>

#include <functional>

// Files on removable media (the USB stick), which anyone can prepare: a name there may be a link to any file of
// the instrument or to a device, a FIFO that never ends an open or a read, a folder, or a file larger than the
// room it would take. Everything the program takes from such media comes through Source, and everything it puts
// there goes into folders made by makeRealFolders and onto targets that pass isPlainTarget.
class TestAccess;

namespace CheckedFile {

enum class Refusal {
    None,        // taken
    Missing,     // no such name
    NotRegular,  // a link, FIFO, device, socket or folder
    TooLarge,    // over its bound
    Unreadable,  // could not be opened or read
    Changed,     // grew or shrank while it was read
    NotWritten,  // the copy could not be written
};

// A short English reason for debug lines.
QString describe(Refusal refusal);

// Called on the reading thread with the path once a source is open and its size taken (a test may change the file
// there, or hold the reader).
using Hook = std::function<void(const QString &path)>;

// One regular file, opened for reading without following a link and without waiting on a FIFO or a device
// (lstat, then open with O_NOFOLLOW | O_NONBLOCK, then fstat of what was opened: the same regular file). Its size
// is taken at the open and checked against the bound before a byte is read; a file that has more bytes than that
// when it is read is refused, so a file that grows on the stick cannot fill the instrument's storage.
class Source
{
public:
    Source() = default;
    ~Source();
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    Refusal open(const QString &path, qint64 maxBytes);
    qint64 size() const { return m_size; }

    // The first n bytes (fewer when the file is shorter), read without moving on.
    QByteArray head(qint64 n) const;
    // The whole file.
    Refusal readAll(QByteArray *out);
    // The whole file into target, which is replaced only by a complete copy (temporary file, flushed, renamed);
    // permissions as given, owner read and write when none are.
    Refusal copyTo(const QString &target, QFileDevice::Permissions permissions = {});

private:
    // Reads the file from its start in blocks, handing each to sink; refuses more or fewer bytes than the size.
    Refusal readBlocks(const std::function<bool(const char *data, qint64 size)> &sink);

    int m_fd = -1;
    qint64 m_size = 0;
    QString m_path;

    friend class ::TestAccess;
    // The hook every open calls (none: nothing is called).
    static QMutex s_hookLock;
    static Hook s_hook;
};

// Makes base/relative a folder the program may write into: base and every component below it must be a real
// folder (never a link), each missing one is made; "." and ".." components are refused. The folder's path, or
// empty when it cannot be had.
QString makeRealFolders(const QString &base, const QString &relative);

// Whether path may be written by a save that renames a new file over it: it does not exist, or it is a regular
// file (a link there would be followed to wherever it points).
bool isPlainTarget(const QString &path);

} // namespace CheckedFile
