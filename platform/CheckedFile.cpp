// The stick's file system is read here with the C library's own calls (readdir, fstat, fstatat), in their 64-bit
// forms on every processor (the build sets _FILE_OFFSET_BITS).

#include "CheckedFile.h"

#include "FileOps.h"
#include "Logging.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CheckedFile {

namespace {
// The block size of readBlocks and copyNew, which hold one block in memory however large the file
// is.
constexpr qint64 BlockBytes = 256 * 1024;

QByteArray native(const QString &path) { return QFile::encodeName(path); }

} // namespace

// The switch has no default, so a compiler can warn when a new Refusal has no text here.
QString describe(Refusal refusal)
{
    switch (refusal) {
    case Refusal::None: return QStringLiteral("taken");
    case Refusal::Missing: return QStringLiteral("no such file");
    case Refusal::NotRegular: return QStringLiteral("not a regular file (a link, FIFO, device or folder)");
    case Refusal::TooLarge: return QStringLiteral("larger than its bound");
    case Refusal::Unreadable: return QStringLiteral("cannot be read");
    case Refusal::Changed: return QStringLiteral("changed its size while it was read");
    case Refusal::NotWritten: return QStringLiteral("the copy could not be written");
    }
    return QString();
}

// Guards s_hook, which open() copies under this lock.
QMutex Source::s_hookLock;
Hook Source::s_hook;

Source::~Source()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// m_fd and m_size are set once every check has passed, so after a refusal the source is closed and
// the read methods find no descriptor. A file of exactly maxBytes is accepted.
Refusal Source::open(const QString &path, qint64 maxBytes)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_path = path;
    m_size = 0;
    struct stat named;
    // ENOTDIR means that a parent in the path is no folder, so the file cannot exist either.
    if (::lstat(native(path).constData(), &named) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Refusal::Missing : Refusal::Unreadable;
    if (!S_ISREG(named.st_mode))
        return Refusal::NotRegular;
    if (named.st_size > maxBytes)
        return Refusal::TooLarge;
    // The name may have been swapped since the lstat: O_NOFOLLOW refuses a link, O_NONBLOCK keeps a FIFO or a
    // device from holding the open, and the fstat below tells what was really opened.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // ELOOP is the answer of O_NOFOLLOW to a link as the last part of the path.
    if (fd < 0)
        return errno == ELOOP ? Refusal::NotRegular : Refusal::Unreadable;
    struct stat opened;
    if (::fstat(fd, &opened) != 0) {
        ::close(fd);
        return Refusal::Unreadable;
    }
    // Device and inode together identify a file. Another regular file put under the name since the
    // lstat is therefore refused too.
    if (!S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        ::close(fd);
        return Refusal::NotRegular;
    }
    // Asked again, because the same file may have grown since the lstat.
    if (opened.st_size > maxBytes) {
        ::close(fd);
        return Refusal::TooLarge;
    }
    m_fd = fd;
    m_size = opened.st_size;
    // The hook is copied under the lock and called without it, so a slow hook holds nobody up. It
    // runs once the size is fixed: a change of length it makes to the file shows as Changed in
    // readBlocks.
    Hook hook;
    {
        QMutexLocker l(&s_hookLock);
        hook = s_hook;
    }
    if (hook)
        hook(path);
    return Refusal::None;
}

// Reads with pread, which leaves the file offset alone. An error or an early end gives fewer bytes
// rather than a refusal.
QByteArray Source::head(qint64 n) const
{
    if (m_fd < 0 || n <= 0)
        return QByteArray();
    // Asking for 512 bytes of a 100-byte file allocates and reads 100.
    QByteArray out(int(qMin(n, m_size)), Qt::Uninitialized);
    qint64 done = 0;
    while (done < out.size()) {
        const ssize_t got = ::pread(m_fd, out.data() + done, size_t(out.size() - done), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    // The array was left uninitialised, so the part that was not read has to go.
    out.truncate(int(done));
    return out;
}

// The sink gets the blocks in file order and may have taken several before a refusal comes back,
// so the caller must discard them on anything but None. An empty file gives None without a call of
// the sink.
Refusal Source::readBlocks(const std::function<bool(const char *data, qint64 size)> &sink)
{
    if (m_fd < 0)
        return Refusal::Unreadable;
    // Starts from the beginning each time, so the source can be read more than once.
    if (::lseek(m_fd, 0, SEEK_SET) != 0)
        return Refusal::Unreadable;
    QByteArray block(int(BlockBytes), Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        // One byte more than the size is asked for at the end, so that growth shows.
        const qint64 want = qMin<qint64>(BlockBytes, m_size - total + 1);
        const ssize_t got = ::read(m_fd, block.data(), size_t(want));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Refusal::Unreadable;
        // At least one byte is asked for in each round, so 0 can only mean the end of the file.
        if (got == 0)
            break;
        total += got;
        // For a 100-byte file the first request is for 101 bytes and yields 100; the next asks for
        // 1 and should find the end. If it yields a byte, total is 101 and the file has grown.
        // Tested before the sink, which thus gets no byte past m_size.
        if (total > m_size)
            return Refusal::Changed;
        if (!sink(block.constData(), got))
            return Refusal::NotWritten;
    }
    // A smaller total means the file shrank; the fstat catches a change of length after the last
    // read.
    struct stat now;
    if (total != m_size || ::fstat(m_fd, &now) != 0 || now.st_size != m_size)
        return Refusal::Changed;
    return Refusal::None;
}

// Sets *out on None alone. The whole file is held in memory, so the bound given to open() is the
// bound here too.
Refusal Source::readAll(QByteArray *out)
{
    QByteArray bytes;
    bytes.reserve(int(m_size));
    const Refusal r = readBlocks([&bytes](const char *data, qint64 size) {
        bytes.append(data, int(size));
        return true;
    });
    if (r == Refusal::None && out)
        *out = bytes;
    return r;
}

// keepGoing is asked before each block, and an empty one never stops the copy. Stopping comes back
// as NotWritten, like a failed write. The target keeps its old content until commit() renames the
// new file over it.
Refusal Source::copyTo(const QString &target, QFileDevice::Permissions permissions,
                       const std::function<bool()> &keepGoing)
{
    if (m_fd < 0)
        return Refusal::Unreadable;
    QSaveFile out(target);
    // Without the fallback, QSaveFile fails when it cannot make a temporary file instead of
    // writing straight into the target.
    out.setDirectWriteFallback(false);
    // Unbuffered, so that a short write (storage full) is seen at once.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Refusal::NotWritten;
    const Refusal r = readBlocks([&out, &keepGoing](const char *data, qint64 size) {
        return (!keepGoing || keepGoing()) && out.write(data, size) == size;
    });
    if (r != Refusal::None) {
        out.cancelWriting();
        return r;
    }
    // Set before the commit, so the file has its permissions when it appears under its name. Empty
    // permissions mean read and write for the owner.
    out.setPermissions(permissions ? permissions : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Flushed and checked here: the save file's own flush before its rename does not count a failure.
    if (::fsync(out.handle()) != 0) {
        out.cancelWriting();
        return Refusal::NotWritten;
    }
    return out.commit() ? Refusal::None : Refusal::NotWritten;
}

namespace {

// O_NOFOLLOW covers the last component alone. To have each step checked, a caller opens one
// component at a time from the descriptor before it, as Target::open does.
int openFolder(int at, const QByteArray &name)
{
    // O_DIRECTORY refuses anything but a folder before it is opened, so a FIFO there never holds the open.
    return ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// Resetting to -1 makes a second call harmless. Callers log errno before they call this, since
// close may change it.
void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// What the name in the folder is now, without following it: 0 nothing there, 1 a regular file, -1 anything else.
int nameKind(int dir, const QByteArray &name)
{
    struct stat st;
    // An error other than ENOENT counts as -1, so a name that cannot be examined is refused.
    if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : -1;
    return S_ISREG(st.st_mode) ? 1 : -1;
}

// The temporary name of a new file of the given name: hidden, with a random part, ".part" at the end.
QByteArray temporaryName(const QByteArray &name)
{
    // The cut at 200 bytes leaves room for the rest: 1 + 200 + 1 + at most 13 base-36 digits + 5
    // is 220, below the usual limit of 255.
    return "." + name.left(200) + "." + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".part";
}

// Removes the regular files in the folder that temporaryName() could have given for the name: what writes of it
// that a cut or a pulled stick ended left behind, each a whole hidden copy that would stay on the stick for good.
void removeLeftoverParts(int dir, const QByteArray &name)
{
    // A fresh open of "." gives the listing its own position and lets closedir() close it while
    // dir stays open.
    const int listingFd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listingFd < 0)
        return;
    // On success the listing owns the descriptor; on failure it is still ours to close.
    DIR *listing = ::fdopendir(listingFd);
    if (!listing) {
        ::close(listingFd);
        return;
    }
    static const QRegularExpression random(QStringLiteral("^[0-9a-z]+$"));
    const QByteArray head = "." + name.left(200) + ".";
    const QByteArray tail = ".part";
    QList<QByteArray> left;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray entryName(entry->d_name);
        // The "<=" leaves at least one character for the random part.
        if (entryName.size() <= head.size() + tail.size() || !entryName.startsWith(head) || !entryName.endsWith(tail))
            continue;
        // For the name "a", the entry ".a.txt.1x9.part" leaves "txt.1x9", whose dot fails the
        // pattern, so a leftover of "a.txt" is not taken for one of "a".
        const QByteArray middle = entryName.mid(head.size(), entryName.size() - head.size() - tail.size());
        if (random.match(QString::fromLatin1(middle)).hasMatch())
            left << entryName;
    }
    ::closedir(listing);
    // Removal waits until the listing is closed, so the folder does not change under readdir().
    for (const QByteArray &entryName : std::as_const(left)) {
        if (nameKind(dir, entryName) == 1 && ::unlinkat(dir, entryName.constData(), 0) == 0)
            qCDebug(lcPlatform).noquote() << "stick write: removed the leftover" << QString::fromLocal8Bit(entryName);
    }
}

} // namespace

Target::~Target() { drop(); }

// Gives up an uncommitted write and leaves the target name as it was. While m_fd is open, m_dir is
// open and m_temp names its file; the unlink needs m_dir, so that is closed last.
void Target::drop()
{
    if (m_fd >= 0) {
        closeFd(m_fd);
        ::unlinkat(m_dir, m_temp.constData(), 0);
    }
    closeFd(m_dir);
}

// Walks from base through relative by descriptors, then creates a temporary file in the last
// folder. After None both m_dir and m_fd are open; after a refusal both are -1. The target name
// itself is not changed before commit().
Refusal Target::open(const QString &base, const QString &relative, const QString &name)
{
    drop();
    m_failed = false;
    m_path = base + QLatin1Char('/') + relative + QLatin1Char('/') + name;
    // An empty relative gives "/mnt//x", which becomes "/mnt/x". This path serves the hook and the
    // log; the file calls use descriptors and m_name.
    m_path.replace(QRegularExpression(QStringLiteral("/+")), QStringLiteral("/"));
    m_name = native(name);
    if (!FileOps::hookAllows(FileOps::Step::Write, m_path)) {
        qCDebug(lcPlatform).noquote() << "stick write refused:" << m_path;
        return Refusal::NotWritten;
    }
    // The name is used relative to m_dir, so it must be exactly one component.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String("..")) {
        qCDebug(lcPlatform).noquote() << "stick write skipped:" << m_path << "is no file name";
        return Refusal::NotWritten;
    }
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // O_NOFOLLOW does not stop "..", which is a real folder, so it is refused by name.
    if (parts.contains(QStringLiteral(".")) || parts.contains(QStringLiteral(".."))) {
        qCDebug(lcPlatform).noquote() << "stick write skipped:" << m_path << "climbs out of its folder";
        return Refusal::NotRegular;
    }
    // The base is not created when absent, unlike the folders below it.
    m_dir = openFolder(AT_FDCWD, native(QDir::cleanPath(base)));
    if (m_dir < 0) {
        const bool missing = errno == ENOENT;
        qCDebug(lcPlatform).noquote() << "stick write skipped:" << base << "is not a real folder:" << std::strerror(errno);
        return missing ? Refusal::Missing : Refusal::NotRegular;
    }
    for (const QString &part : parts) {
        const QByteArray component = native(part);
        int next = openFolder(m_dir, component);
        // A folder just made is opened with the same flags, so whatever stands under the name by
        // then is checked as well.
        if (next < 0 && errno == ENOENT && ::mkdirat(m_dir, component.constData(), 0755) == 0)
            next = openFolder(m_dir, component);
        if (next < 0) {
            qCDebug(lcPlatform).noquote() << "stick write skipped: folder" << part << "of" << m_path
                                          << "is not a real folder:" << std::strerror(errno);
            closeFd(m_dir);
            return Refusal::NotRegular;
        }
        // The parent is let go once its child is open, so m_dir is the deepest folder reached.
        closeFd(m_dir);
        m_dir = next;
    }
    // A free name and an existing regular file both pass; the latter is replaced at commit.
    if (nameKind(m_dir, m_name) < 0) {
        qCDebug(lcPlatform).noquote() << "stick write skipped:" << m_path
                                      << "is not a regular file (a link, FIFO, device or folder)";
        closeFd(m_dir);
        return Refusal::NotRegular;
    }
    // Comes before this write has its own temporary file, which the sweep would match.
    removeLeftoverParts(m_dir, m_name);
    // O_EXCL reports a taken name as EEXIST, and a new random one is tried. Another error, such as
    // a full medium, would meet the next name too, so it ends the loop.
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        m_temp = temporaryName(m_name);
        m_fd = ::openat(m_dir, m_temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        qCDebug(lcPlatform).noquote() << "stick write skipped: no new file beside" << m_path << ":" << std::strerror(errno);
        closeFd(m_dir);
        return Refusal::NotWritten;
    }
    return Refusal::None;
}

// Writes all of the data or fails. A failure sticks in m_failed, so later writes and commit()
// refuse and a file with a gap never gets the target name.
bool Target::write(const char *data, qint64 size)
{
    if (m_fd < 0 || m_failed)
        return false;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            qCDebug(lcPlatform).noquote() << "stick write failed:" << m_path << std::strerror(errno);
            m_failed = true;
            return false;
        }
        done += n;
    }
    return true;
}

// The order matters: the data is flushed and closed before the rename, so the name does not come
// to stand for unflushed content, and the folder is synced after it to store the rename. The
// result of that last sync is not counted, as the new file is already in place. Whatever the
// outcome, the target is closed afterwards and needs open() again.
Refusal Target::commit()
{
    if (m_fd < 0)
        return Refusal::NotWritten;
    if (m_failed || ::fsync(m_fd) != 0) {
        drop();
        return Refusal::NotWritten;
    }
    if (::close(m_fd) != 0) {
        // No second close: Linux releases the descriptor even when close reports an error, and its
        // number may already belong to another file.
        m_fd = -1;
        ::unlinkat(m_dir, m_temp.constData(), 0);
        closeFd(m_dir);
        return Refusal::NotWritten;
    }
    m_fd = -1;
    // Looked at again: the name may have been taken meanwhile. The rename itself follows nothing.
    if (nameKind(m_dir, m_name) < 0) {
        qCDebug(lcPlatform).noquote() << "stick write skipped:" << m_path
                                      << "is not a regular file (a link, FIFO, device or folder)";
        ::unlinkat(m_dir, m_temp.constData(), 0);
        closeFd(m_dir);
        return Refusal::NotRegular;
    }
    // Both names are in the same folder, so the rename replaces an old file in one step.
    if (::renameat(m_dir, m_temp.constData(), m_dir, m_name.constData()) != 0) {
        qCDebug(lcPlatform).noquote() << "stick write failed:" << m_path << std::strerror(errno);
        ::unlinkat(m_dir, m_temp.constData(), 0);
        closeFd(m_dir);
        return Refusal::NotWritten;
    }
    ::fsync(m_dir);
    closeFd(m_dir);
    return Refusal::None;
}

// On an early return the destructor of target removes the temporary file.
Refusal writeNew(const QString &base, const QString &relative, const QString &name, const QByteArray &bytes)
{
    Target target;
    const Refusal r = target.open(base, relative, name);
    if (r != Refusal::None)
        return r;
    if (!target.write(bytes.constData(), bytes.size()))
        return Refusal::NotWritten;
    return target.commit();
}

// The source is opened first, so an unreadable one leaves the target folder untouched. It is
// opened through QFile, which follows links and sets no size bound, unlike Source.
Refusal copyNew(const QString &source, const QString &base, const QString &relative, const QString &name)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        qCDebug(lcPlatform).noquote() << "stick write skipped:" << source << "cannot be read";
        return Refusal::Unreadable;
    }
    Target target;
    const Refusal r = target.open(base, relative, name);
    if (r != Refusal::None)
        return r;
    QByteArray block(int(BlockBytes), Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(block.data(), BlockBytes);
        // As with a failed write, leaving here drops the temporary file and keeps any old target.
        if (got < 0)
            return Refusal::Unreadable;
        if (got == 0)
            break;
        if (!target.write(block.constData(), got))
            return Refusal::NotWritten;
    }
    return target.commit();
}

// Gives names without their folder. No patterns means every regular file, and a folder that cannot
// be opened gives an empty list, just as an empty one does.
QStringList regularFiles(const QString &folder, const QStringList &patterns)
{
    QList<QRegularExpression> wanted;
    // The converted patterns are anchored at both ends: "*.txt" takes "A.TXT" but not "a.txt.bak".
    for (const QString &p : patterns)
        wanted.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(p),
                                         QRegularExpression::CaseInsensitiveOption));
    QStringList names;
    const int fd = openFolder(AT_FDCWD, native(QDir::cleanPath(folder)));
    if (fd < 0)
        return names;
    // From here the listing owns fd, which stays usable for fstatat until closedir() closes it.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const dirent *entry = ::readdir(dir)) {
        bool regular = entry->d_type == DT_REG;
        // Some file systems do not report a type in the entry, so the file itself is asked.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            regular = ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
        }
        if (!regular)
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (wanted.isEmpty()
            || std::any_of(wanted.cbegin(), wanted.cend(), [&name](const QRegularExpression &re) { return re.match(name).hasMatch(); }))
            names.append(name);
    }
    ::closedir(dir);
    // readdir() gives no useful order. The sort is case-sensitive, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

// Returns a descriptor that the caller must close, or -1 with the reason in *refusal. Both output
// pointers may be null, and *size is left alone on a refusal.
int openRegularAt(int dirFd, const char *name, int flags, Refusal *refusal, qint64 *size)
{
    const auto refuse = [refusal](Refusal why) {
        if (refusal)
            *refusal = why;
        return -1;
    };
    // Truncation and creation are taken out of the flags and done by hand below: O_TRUNC in the
    // open itself would empty a file before it has been checked.
    const bool truncate = (flags & O_TRUNC) != 0;
    const bool create = (flags & O_CREAT) != 0;
    flags &= ~(O_TRUNC | O_CREAT | O_EXCL);
    flags |= O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Two rounds: a name made by somebody else between the look and an exclusive create is looked at again.
    for (int round = 0; round < 2; ++round) {
        struct stat named;
        int fd = -1;
        if (::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!S_ISREG(named.st_mode))
                return refuse(Refusal::NotRegular);
            fd = ::openat(dirFd, name, flags);
            // ENXIO comes from a FIFO without a reader opened for writing, EISDIR from a folder
            // opened for writing. ENOENT means the name went away after the look.
            if (fd < 0)
                return refuse(errno == ELOOP || errno == ENXIO || errno == EISDIR ? Refusal::NotRegular
                              : errno == ENOENT              ? Refusal::Missing
                                                             : Refusal::Unreadable);
        } else if (errno != ENOENT) {
            return refuse(Refusal::Unreadable);
        } else if (!create) {
            return refuse(Refusal::Missing);
        } else {
            // O_EXCL also fails on a link, so success means the file was made by this call.
            fd = ::openat(dirFd, name, flags | O_CREAT | O_EXCL, 0600);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0)
                return refuse(errno == ENOENT ? Refusal::Missing : Refusal::Unreadable);
        }
        struct stat opened;
        if (::fstat(fd, &opened) != 0) {
            ::close(fd);
            return refuse(Refusal::Unreadable);
        }
        // With a second hard link, writing here would change a file that is also known by another
        // name. A count of 0 means the name was removed since the open.
        if (!S_ISREG(opened.st_mode) || opened.st_nlink != 1) {
            ::close(fd);
            return refuse(Refusal::NotRegular);
        }
        if (truncate && ::ftruncate(fd, 0) != 0) {
            ::close(fd);
            return refuse(Refusal::Unreadable);
        }
        // opened was read before the truncation, so its size no longer holds then.
        if (size)
            *size = truncate ? 0 : qint64(opened.st_size);
        if (refusal)
            *refusal = Refusal::None;
        return fd;
    }
    // Reached when the name was free at the look and taken at the create in both rounds.
    return refuse(Refusal::NotRegular);
}

// Returns the full path, or a null string on refusal; folders made before the refusal stay. Base
// "/a/" with "b//c" gives "/a/b/c". The base must already exist.
QString makeRealFolders(const QString &base, const QString &relative)
{
    QString folder = QDir::cleanPath(base);
    struct stat st;
    // lstat does not follow a link, so a base that is a link to a folder is refused.
    if (::lstat(native(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return QString();
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return QString();
        folder += QLatin1Char('/') + part;
        const QByteArray name = native(folder);
        if (::lstat(name.constData(), &st) != 0) {
            if (errno != ENOENT || ::mkdir(name.constData(), 0755) != 0)
                return QString();
            // Looked at again: something else may have taken the name meanwhile.
            if (::lstat(name.constData(), &st) != 0)
                return QString();
        }
        // Covers folders found and folders just made; a link to a folder fails here too.
        if (!S_ISDIR(st.st_mode))
            return QString();
    }
    return folder;
}

// True for a regular file and for a free name, which includes a name whose parent folder is
// missing. The answer holds for the moment of the call, as nothing is kept open.
bool isPlainTarget(const QString &path)
{
    struct stat st;
    if (::lstat(native(path).constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

} // namespace CheckedFile
