#include "FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QReadWriteLock>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

// Every file call here must be able to name any file of any file system the program meets (see the build's
// _FILE_OFFSET_BITS): a 32-bit listing that stops at an inode number past 32 bits would leave a tree in place.
static_assert(sizeof(off_t) == 8 && sizeof(ino_t) == 8, "the C library's 64-bit file calls");

namespace FileOps {

namespace {
// Read-held for the whole of a hook's call, so that a set waits until no thread is still inside the old hook.
QReadWriteLock g_hookLock(QReadWriteLock::Recursive);
Hook g_hook;

bool allowed(Step step, const QString &path)
{
    QReadLocker l(&g_hookLock);
    return !g_hook || g_hook(step, path);
}

// Unbuffered, so that every write reaches the file at once and a short one is seen by its caller: a buffered
// save file writes its last block only while it commits, and does not count that block's short write as a
// failure, so a medium that fills up would leave a truncated file reported as complete.
bool openReplacing(QSaveFile &out)
{
    out.setDirectWriteFallback(false);
    return out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

// The temporary file is flushed to storage here, and a flush that fails keeps the old target: the save file's own
// flush before its rename does not count a failure.
bool commitReplacing(QSaveFile &out, QFileDevice::Permissions permissions)
{
    if (permissions)
        out.setPermissions(permissions);
    if (::fsync(out.handle()) != 0) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

// One folder on the way down the tree being removed: its name in the folder above, its device and inode (what the
// walk must find again when it climbs back into it), the length of its path for the hook, and the names of its
// sub-folders still to be emptied.
struct Level
{
    QByteArray name;
    dev_t device = 0;
    ino_t inode = 0;
    qsizetype pathLength = 0;
    QList<QByteArray> folders;
};

const int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// Reads the names in the folder open at dir (path names it for the hook), deletes every entry that is not a folder
// and hands the sub-folders' names to folders. Every entry is looked at without following it, so a link is deleted
// as a name. True when the listing was read to its end and every entry but the sub-folders went.
bool emptyOfFiles(int dir, const QString &path, QList<QByteArray> *folders)
{
    QList<QByteArray> names;
    // The listing reads through a copy of the descriptor: closing the listing closes that copy only.
    const int listed = ::dup(dir);
    DIR *listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing) {
        if (listed >= 0)
            ::close(listed);
        return false;
    }
    // A listing that stops on an error is no listing: what it did not name would stay behind.
    bool all = true;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(listing);
        if (!entry) {
            all = errno == 0;
            break;
        }
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(listing);
    for (const QByteArray &name : std::as_const(names)) {
        struct stat st;
        if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            all = all && errno == ENOENT;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            folders->append(name);
            continue;
        }
        if (!allowed(Step::Remove, path + QLatin1Char('/') + QFile::decodeName(name))
            || (::unlinkat(dir, name.constData(), 0) != 0 && errno != ENOENT))
            all = false;
    }
    return all;
}

// Deletes everything in the folder open at top (path names it) and closes top. The walk holds one folder open at a
// time, whatever the depth: it goes down by opening a sub-folder relative to the folder it is in, refusing a link,
// and climbs back through "..", which must be the very folder it came down from (device and inode); a name swapped
// for a link meanwhile is deleted as a link or not at all, never followed, and a folder moved elsewhere meanwhile
// ends the walk, so that nothing outside the tree is deleted. True when every entry went.
bool emptyFolder(int top, const QString &path)
{
    struct stat st;
    if (::fstat(top, &st) != 0) {
        ::close(top);
        return false;
    }
    int dir = top;
    QString here = path;
    std::vector<Level> levels(1);
    levels.back().device = st.st_dev;
    levels.back().inode = st.st_ino;
    levels.back().pathLength = here.size();
    bool all = emptyOfFiles(dir, here, &levels.back().folders);
    for (;;) {
        if (!levels.back().folders.isEmpty()) {
            const QByteArray name = levels.back().folders.takeLast();
            const int sub = ::openat(dir, name.constData(), FolderFlags);
            if (sub < 0) {
                all = all && errno == ENOENT;
                continue;
            }
            if (::fstat(sub, &st) != 0) {
                ::close(sub);
                all = false;
                continue;
            }
            ::close(dir);
            dir = sub;
            here += QLatin1Char('/') + QFile::decodeName(name);
            Level down;
            down.name = name;
            down.device = st.st_dev;
            down.inode = st.st_ino;
            down.pathLength = here.size();
            levels.push_back(std::move(down));
            all = emptyOfFiles(dir, here, &levels.back().folders) && all;
            continue;
        }
        if (levels.size() == 1)
            break;
        const Level &above = levels.at(levels.size() - 2);
        const int up = ::openat(dir, "..", FolderFlags);
        if (up < 0 || ::fstat(up, &st) != 0 || st.st_dev != above.device || st.st_ino != above.inode) {
            if (up >= 0)
                ::close(up);
            ::close(dir);
            return false;
        }
        ::close(dir);
        dir = up;
        const QString emptied = here;
        const QByteArray name = levels.back().name;
        levels.pop_back();
        here.truncate(levels.back().pathLength);
        if (!allowed(Step::Remove, emptied) || (::unlinkat(dir, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT))
            all = false;
    }
    ::close(dir);
    return all;
}
} // namespace

void HookSlot::set(Hook hook)
{
    QWriteLocker l(&g_hookLock);
    g_hook = std::move(hook);
}

bool hookAllows(Step step, const QString &path) { return allowed(step, path); }

bool copyReplacing(const QString &src, const QString &dst, QFileDevice::Permissions permissions)
{
    if (!allowed(Step::Copy, dst))
        return false;
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(dst);
    if (!openReplacing(out))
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
    return commitReplacing(out, permissions ? permissions : in.permissions());
}

bool writeReplacing(const QString &path, const QByteArray &content, QFileDevice::Permissions permissions)
{
    if (!allowed(Step::Write, path))
        return false;
    QSaveFile out(path);
    if (!openReplacing(out))
        return false;
    if (out.write(content) != content.size()) {
        out.cancelWriting();
        return false;
    }
    return commitReplacing(out, permissions);
}

bool writeReplacingTarget(const QString &path, const QByteArray &content, QFileDevice::Permissions permissions)
{
    const QFileInfo info(path);
    QString target = path;
    if (info.isSymLink()) {
        // A link that leads nowhere yet names the file to be made.
        target = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
    }
    if (QFileInfo::exists(target))
        permissions = QFile::permissions(target);
    return writeReplacing(target, content, permissions);
}

bool rename(const QString &src, const QString &dst)
{
    if (!allowed(Step::Rename, dst))
        return false;
    return ::rename(QFile::encodeName(src).constData(), QFile::encodeName(dst).constData()) == 0;
}

bool remove(const QString &path)
{
    if (!allowed(Step::Remove, path))
        return false;
    if (::unlink(QFile::encodeName(path).constData()) == 0)
        return true;
    return errno == ENOENT;
}

bool removeTree(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT;
    // A file, or a link whatever it leads to: the name only.
    if (!S_ISDIR(st.st_mode))
        return remove(path);
    const int dir = ::open(native.constData(), FolderFlags);
    if (dir < 0 || !emptyFolder(dir, path) || !allowed(Step::Remove, path))
        return false;
    return ::rmdir(native.constData()) == 0 || errno == ENOENT;
}

} // namespace FileOps
