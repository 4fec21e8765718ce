#include "CheckedFile.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CheckedFile {

namespace {
constexpr qint64 BlockBytes = 256 * 1024;

QByteArray native(const QString &path) { return QFile::encodeName(path); }

} // namespace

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

QMutex Source::s_hookLock;
Hook Source::s_hook;

Source::~Source()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Refusal Source::open(const QString &path, qint64 maxBytes)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_path = path;
    m_size = 0;
    struct stat named;
    if (::lstat(native(path).constData(), &named) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Refusal::Missing : Refusal::Unreadable;
    if (!S_ISREG(named.st_mode))
        return Refusal::NotRegular;
    if (named.st_size > maxBytes)
        return Refusal::TooLarge;
    // The name may have been swapped since the lstat: O_NOFOLLOW refuses a link, O_NONBLOCK keeps a FIFO or a
    // device from holding the open, and the fstat below tells what was really opened.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ELOOP ? Refusal::NotRegular : Refusal::Unreadable;
    struct stat opened;
    if (::fstat(fd, &opened) != 0) {
        ::close(fd);
        return Refusal::Unreadable;
    }
    if (!S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        ::close(fd);
        return Refusal::NotRegular;
    }
    if (opened.st_size > maxBytes) {
        ::close(fd);
        return Refusal::TooLarge;
    }
    m_fd = fd;
    m_size = opened.st_size;
    Hook hook;
    {
        QMutexLocker l(&s_hookLock);
        hook = s_hook;
    }
    if (hook)
        hook(path);
    return Refusal::None;
}

QByteArray Source::head(qint64 n) const
{
    if (m_fd < 0 || n <= 0)
        return QByteArray();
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
    out.truncate(int(done));
    return out;
}

Refusal Source::readBlocks(const std::function<bool(const char *data, qint64 size)> &sink)
{
    if (m_fd < 0)
        return Refusal::Unreadable;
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
        if (got == 0)
            break;
        total += got;
        if (total > m_size)
            return Refusal::Changed;
        if (!sink(block.constData(), got))
            return Refusal::NotWritten;
    }
    struct stat now;
    if (total != m_size || ::fstat(m_fd, &now) != 0 || now.st_size != m_size)
        return Refusal::Changed;
    return Refusal::None;
}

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

Refusal Source::copyTo(const QString &target, QFileDevice::Permissions permissions)
{
    if (m_fd < 0)
        return Refusal::Unreadable;
    QSaveFile out(target);
    out.setDirectWriteFallback(false);
    // Unbuffered, so that a short write (storage full) is seen at once.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Refusal::NotWritten;
    const Refusal r = readBlocks([&out](const char *data, qint64 size) { return out.write(data, size) == size; });
    if (r != Refusal::None) {
        out.cancelWriting();
        return r;
    }
    out.setPermissions(permissions ? permissions : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return out.commit() ? Refusal::None : Refusal::NotWritten;
}

QString makeRealFolders(const QString &base, const QString &relative)
{
    QString folder = QDir::cleanPath(base);
    struct stat st;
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
        if (!S_ISDIR(st.st_mode))
            return QString();
    }
    return folder;
}

bool isPlainTarget(const QString &path)
{
    struct stat st;
    if (::lstat(native(path).constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

} // namespace CheckedFile
