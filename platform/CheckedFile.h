#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QMutex>
#include <QString>

#include <QStringList>

#include <functional>

// Files on removable media (the USB stick), which anyone can prepare: a name there may be a link to any file of
// the instrument or to a device, a FIFO that never ends an open or a read, a folder, or a file larger than the
// room it would take. Everything the program takes from such media comes through Source (its folders are listed
// by regularFiles), and everything it puts there is written through Target.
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
    // permissions as given, owner read and write when none are. keepGoing, when given, is asked between blocks: a
    // false answer ends the copy (NotWritten) and leaves target as it was.
    Refusal copyTo(const QString &target, QFileDevice::Permissions permissions = {},
                   const std::function<bool()> &keepGoing = {});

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

// One new file on removable media, the only way anything is written there. The folder is opened from base one
// component at a time without following a link (each missing one made) and held open, so the file lands in that
// very folder whatever its path names meanwhile. The bytes go to a new temporary file created exclusively in it
// (never an existing name, never through a link), are flushed, and the file takes its name by a rename, which
// replaces a regular file and follows nothing. A link, FIFO, device, socket or folder at the name is left alone:
// the write is skipped (NotRegular) with a debug line. The temporary files of the same name that earlier writes
// cut short left in the folder (regular files only) are removed first. Blocking only on the medium itself, never
// on a FIFO or a device, but it may block as long as the medium takes: keep it off the GUI thread.
class Target
{
public:
    Target() = default;
    ~Target();  // a file that was not committed is removed
    Target(const Target &) = delete;
    Target &operator=(const Target &) = delete;

    // base/relative/name; relative may be empty, and no component of it may be "." or "..".
    Refusal open(const QString &base, const QString &relative, const QString &name);
    bool write(const char *data, qint64 size);
    // Flushed and renamed to its name; NotWritten when a write failed, NotRegular when the name holds anything but
    // a regular file by now.
    Refusal commit();
    // What open() was asked for, for debug lines.
    QString path() const { return m_path; }

private:
    void drop();

    int m_dir = -1;
    int m_fd = -1;
    bool m_failed = false;
    QByteArray m_temp;
    QByteArray m_name;
    QString m_path;
};

// A whole new file of the given bytes on removable media, through Target.
Refusal writeNew(const QString &base, const QString &relative, const QString &name, const QByteArray &bytes);
// A copy of a file of the instrument (read as it is, from its start) as a new file on removable media, through
// Target.
Refusal copyNew(const QString &source, const QString &base, const QString &relative, const QString &name);

// The names of the regular files in a folder of removable media, in name order, each matching one of the wildcard
// patterns, case aside (all when none are given). Links, FIFOs, devices, sockets and folders are left out, told from the
// folder's entries without following or opening anything. Empty when the folder is a link or no folder. It reads
// every entry, which on a stick of many files takes seconds: keep it off the GUI thread.
QStringList regularFiles(const QString &folder, const QStringList &patterns = {});

// Makes base/relative a folder the program may write into: base and every component below it must be a real
// folder (never a link), each missing one is made; "." and ".." components are refused. The folder's path, or
// empty when it cannot be had.
QString makeRealFolders(const QString &base, const QString &relative);

// One regular file of the instrument's own folders (the debug log's files, the fatal-signal report), where a name
// may hold a link, a FIFO, a device or a folder that the program did not make. The name is looked at without
// following it, opened with O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, and what was opened is checked: a regular file with
// this one name (a hard link would carry the writes to its other name too). Nothing else is opened, so no open
// waits on a FIFO and no device sees an open. flags: O_RDONLY, or O_WRONLY with O_APPEND or O_TRUNC (a truncation
// only once the file is known to be regular); with O_CREAT a missing name is made (owner read and write)
// exclusively, so nothing that takes the name meanwhile is opened instead. dirFd: a folder's descriptor for a
// relative name, or AT_FDCWD. The descriptor (close-on-exec), or -1 with *refusal (when given) saying why: Missing,
// NotRegular or Unreadable; *size (when given) gets the file's size. Async-signal-safe: system calls only, no
// allocation, no lock, no debug line.
int openRegularAt(int dirFd, const char *name, int flags, Refusal *refusal = nullptr, qint64 *size = nullptr);

// Whether path may be written by a save that renames a new file over it: it does not exist, or it is a regular
// file (a link there would be followed to wherever it points).
bool isPlainTarget(const QString &path);

} // namespace CheckedFile
