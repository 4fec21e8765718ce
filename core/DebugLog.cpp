#include "DebugLog.h"

#include "platform/CheckedFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <QMutex>
#include <QRecursiveMutex>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {
constexpr int MaxAgeDays = 30;
constexpr qsizetype MaxLineBytes = 64 * 1024;
// A clear of the instrument's data moves this on: a part the worker was compressing meanwhile is removed again.
std::atomic<quint64> g_generation{0};
// Held while a line is written, while the folder is counted and its room taken, and while the files are removed for
// a fresh start. Recursive: a count logs its removals through the handler that started it.
QRecursiveMutex g_writeLock;

// The day's file, kept open between lines (under g_writeLock): a run writes hundreds of thousands of lines, and
// opening the file for each cost more than writing it. Looked at before every line: a file removed meanwhile (a
// clear of the instrument's data, a new day, another app dir) is let go and the line opens the file anew.
int g_fd = -1;
QString g_fdPath;
// The stamp of the last line and the second it names: lines within one second share it.
QString g_stamp;
qint64 g_stampSecond = -1;

// What the folder may still take before it passes its cap (under g_writeLock): counted by every trim, then taken
// from by each line written and by each block the worker compresses, so that the cap holds at every moment and not
// only when the folder is counted. 0 before the first count, which a day's first line makes.
qint64 g_room = 0;
// Set aside by the block the worker is compressing now: a count made meanwhile leaves it out of the room.
qint64 g_compressing = 0;
// The second of the last count that could not make room for a line (the folder's other files fill it): lines of
// that second are dropped without counting again.
qint64 g_fullSecond = -1;
// A count is going on: the lines of its removals are added up and taken from the room it leaves.
bool g_trimming = false;
qint64 g_trimLines = 0;

void closeDayFile()
{
    if (g_fd >= 0)
        ::close(g_fd);
    g_fd = -1;
    g_fdPath.clear();
}

// The day's file open for appending, with its size; -1 when it cannot be opened (the line is then lost). A name
// that holds something other than a plain file of the log's own (a link, FIFO, device or folder) is never written
// through, opened or waited on: it cannot be opened either.
int dayFile(const QString &path, qint64 *size)
{
    struct stat st;
    if (g_fd >= 0 && (g_fdPath != path || ::fstat(g_fd, &st) != 0 || st.st_nlink == 0))
        closeDayFile();
    if (g_fd >= 0) {
        *size = qint64(st.st_size);
        return g_fd;
    }
    // Created readable by the owner alone, like the settings: the log tells a great deal about the device.
    const int fd = CheckedFile::openRegularAt(AT_FDCWD, QFile::encodeName(path).constData(),
                                              O_WRONLY | O_APPEND | O_CREAT, nullptr, size);
    if (fd < 0)
        return -1;
    g_fd = fd;
    g_fdPath = path;
    return g_fd;
}

// Whether a name is taken by anything at all, a link that leads nowhere included.
bool nameTaken(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 || errno != ENOENT;
}

void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        at += n;
    }
}

QLoggingCategory::CategoryFilter g_rulesFilter = nullptr;

// Runs after every change of the rules, for every category: the rules first, then the system's own back on.
void ownCategoriesOn(QLoggingCategory *category)
{
    if (g_rulesFilter)
        g_rulesFilter(category);
    if (qstrncmp(category->categoryName(), "vetpcr.", 7) == 0) {
        for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
            category->setEnabled(type, true);
    }
}

// The day of a file named "DebugLog_<yyyyMMdd>...", or an invalid date.
QDate dayOfName(const QString &fileName)
{
    QString base = fileName.section(QLatin1Char('.'), 0, 0);
    base.remove(QStringLiteral("DebugLog_"));
    return QDate::fromString(base, QStringLiteral("yyyyMMdd"));
}

// The part number of "DebugLog_<yyyyMMdd>.<nnnn>.txt[.gz]", or 0 for any other name (the day's file itself).
int partOfName(const QString &fileName)
{
    const QStringList pieces = fileName.split(QLatin1Char('.'));
    if (pieces.size() < 3 || pieces.at(2) != QLatin1String("txt") || pieces.size() > 4
        || (pieces.size() == 4 && pieces.at(3) != QLatin1String("gz")))
        return 0;
    bool ok = false;
    const int part = pieces.at(1).toInt(&ok);
    return ok && part > 0 ? part : 0;
}

} // namespace

// Compresses the parts on a thread of its own, one after the other, and keeps the folder within its cap after
// each: a part is tens of megabytes, and no thread that logs (the GUI's, a run's) may wait for that.
class DebugLog::PartWorker
{
public:
    explicit PartWorker(DebugLog *log) : m_log(log) {}
    ~PartWorker()
    {
        {
            std::lock_guard<std::mutex> l(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void add(const QString &part)
    {
        {
            std::lock_guard<std::mutex> l(m_lock);
            if (std::find(m_jobs.begin(), m_jobs.end(), part) != m_jobs.end())
                return;
            m_jobs.push_back(part);
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_all();
    }

    // Waits until every part handed over is done.
    void settle()
    {
        std::unique_lock<std::mutex> l(m_lock);
        m_idle.wait(l, [this] { return m_jobs.empty() && !m_busy; });
    }

    void drop()
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_jobs.clear();
    }

private:
    void run()
    {
        // Behind the threads that log, and free to use any processor (the thread that started it may have been
        // kept on one).
        ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10);
        cpu_set_t all;
        CPU_ZERO(&all);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            CPU_SET(c, &all);
        ::sched_setaffinity(0, sizeof all, &all);
        for (;;) {
            QString part;
            {
                std::unique_lock<std::mutex> l(m_lock);
                m_busy = false;
                m_idle.notify_all();
                m_wake.wait(l, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                part = m_jobs.front();
                m_jobs.pop_front();
                m_busy = true;
            }
            compress(part);
        }
    }

    void compress(const QString &part)
    {
        const quint64 generation = g_generation.load();
        const QByteArray from = QFile::encodeName(part);
        const QByteArray to = from + ".gz";
        if (!nameTaken(part))
            return; // removed meanwhile (the folder's cap, a clear)
        if (!m_log->compressPart(from, to)) {
            // Kept as it is: the lines are there, only larger (the folder's cap still counts it).
            m_log->debugMessageHandler(QtWarningMsg,
                                       QStringLiteral("debug log: cannot compress %1, kept as it is").arg(part));
            return;
        }
        QMutexLocker l(&g_writeLock);
        // A part that went meanwhile (the folder's cap, a clear) takes its copy with it.
        if (::unlink(from.constData()) != 0 || g_generation.load() != generation)
            ::unlink(to.constData());
        if (m_log->m_day.isValid())
            m_log->trimFolder(m_log->m_day, 0);
    }

    DebugLog *m_log;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<QString> m_jobs;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

std::atomic<DebugLog *> DebugLog::s_instance{nullptr};
QRecursiveMutex DebugLog::s_createLock;

DebugLog *DebugLog::GetInstance()
{
    if (DebugLog *p = s_instance.load())
        return p;
    QMutexLocker l(&s_createLock);
    if (DebugLog *p = s_instance.load())
        return p;
    auto *p = new DebugLog;
    // Published before the clean-up, whose "remove file" lines go through this same instance.
    s_instance = p;
    p->initLogFile();
    p->initRawFile();
    return p;
}

DebugLog::DebugLog() : m_worker(std::make_unique<PartWorker>(this)) {}

DebugLog::~DebugLog()
{
    // First: the worker logs through this instance.
    m_worker.reset();
    QMutexLocker w(&g_writeLock);
    closeDayFile();
}

void DebugLog::keepOwnCategoriesOn()
{
    const QLoggingCategory::CategoryFilter previous = QLoggingCategory::installFilter(ownCategoriesOn);
    if (previous != ownCategoriesOn)
        g_rulesFilter = previous;
}

QString DebugLog::levelWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return QStringLiteral("Debug:");
    case QtWarningMsg: return QStringLiteral("Warning:");
    case QtCriticalMsg: return QStringLiteral("Critical:");
    case QtFatalMsg: return QStringLiteral("Fatal:");
    case QtInfoMsg: return QStringLiteral("Info:");
    }
    return QStringLiteral("Debug:");
}

QString DebugLog::logFolder() { return Paths::app(QStringLiteral("debugLog")); }
QString DebugLog::rawFolder() { return Paths::app(QStringLiteral("Rawdata")); }

QString DebugLog::logFilePath(const QDate &day)
{
    return QStringLiteral("%1/DebugLog_%2.txt").arg(logFolder(), day.toString(QStringLiteral("yyyyMMdd")));
}

QString DebugLog::partFilePath(const QDate &day, int part)
{
    return QStringLiteral("%1/DebugLog_%2.%3.txt")
        .arg(logFolder(), day.toString(QStringLiteral("yyyyMMdd")))
        .arg(part, 4, 10, QLatin1Char('0'));
}

QString DebugLog::compressedPartFilePath(const QDate &day, int part)
{
    return partFilePath(day, part) + QStringLiteral(".gz");
}

void DebugLog::trimFolder(const QDate &today, qint64 need)
{
    struct Piece
    {
        QDate day;
        int part; // INT_MAX: the day's file, the last of its day
        QString path;
        qint64 size;
        bool operator<(const Piece &o) const { return day != o.day ? day < o.day : part < o.part; }
    };
    const QString folder = logFolder();
    qint64 total = 0;
    QList<Piece> pieces;
    // Sizes of the names themselves: a link counts for what it is, never for what it leads to.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = folder + QLatin1Char('/') + name;
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        total += qint64(st.st_size);
        const QDate day = dayOfName(name);
        if (!day.isValid())
            continue;
        const int part = partOfName(name);
        if (day == today && part == 0)
            continue; // the current day's file
        pieces << Piece{day, part > 0 ? part : INT_MAX, path, qint64(st.st_size)};
    }
    std::sort(pieces.begin(), pieces.end());
    g_trimming = true;
    g_trimLines = 0;
    for (const Piece &piece : std::as_const(pieces)) {
        if (total + g_trimLines + need + g_compressing <= FolderCapBytes)
            break;
        if (QFile::remove(piece.path)) {
            total -= piece.size;
            logRemoval(piece.path);
        }
    }
    g_trimming = false;
    g_room = FolderCapBytes - total - g_trimLines - g_compressing;
}

bool DebugLog::takeRoom(qint64 bytes)
{
    if (g_trimming) {
        g_trimLines += bytes;
        return true;
    }
    if (bytes > g_room && g_stampSecond != g_fullSecond && m_day.isValid()) {
        trimFolder(m_day, bytes);
        if (bytes > g_room)
            g_fullSecond = g_stampSecond;
    }
    if (bytes > g_room)
        return false;
    g_room -= bytes;
    return true;
}

bool DebugLog::compressPart(const QByteArray &from, const QByteArray &to)
{
    const int in = CheckedFile::openRegularAt(AT_FDCWD, from.constData(), O_RDONLY);
    if (in < 0)
        return false;
    const int out = CheckedFile::openRegularAt(AT_FDCWD, to.constData(), O_WRONLY | O_CREAT | O_TRUNC);
    if (out < 0) {
        ::close(in);
        return false;
    }
    gzFile gz = gzdopen(out, "wb");
    bool ok = gz != nullptr;
    if (!gz)
        ::close(out);
    std::vector<char> buffer(256 * 1024);
    qint64 stored = 0; // the copy's size as the room last took it
    while (ok) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        // The block takes its room before it is written, as much as deflate can make of it at worst; what it did
        // not use goes back once it is on storage (flushed whole, so that nothing of it waits in zlib).
        const qint64 bound = qint64(n) + 1024;
        {
            QMutexLocker l(&g_writeLock);
            if (!takeRoom(bound)) {
                ok = false;
                break;
            }
            g_compressing = bound;
        }
        ok = gzwrite(gz, buffer.data(), unsigned(n)) == int(n) && gzflush(gz, Z_SYNC_FLUSH) == Z_OK;
        struct stat st;
        const qint64 now = ::fstat(out, &st) == 0 ? qint64(st.st_size) : stored + bound;
        QMutexLocker l(&g_writeLock);
        g_compressing = 0;
        g_room += bound - (now - stored);
        stored = now;
    }
    // The trailer's few bytes; the count after the part's removal settles the rest.
    if (ok) {
        QMutexLocker l(&g_writeLock);
        ok = takeRoom(1024);
    }
    if (gz && gzclose(gz) != Z_OK)
        ok = false;
    ::close(in);
    if (!ok)
        ::unlink(to.constData());
    return ok;
}

void DebugLog::beginDay(const QDate &day)
{
    m_day = day;
    m_nextPart = 1;
    m_stopped = false;
    const QString prefix = QStringLiteral("DebugLog_%1.").arg(day.toString(QStringLiteral("yyyyMMdd")));
    for (const QFileInfo &entry : QDir(logFolder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = entry.fileName();
        const int part = partOfName(name);
        if (part == 0 || !dayOfName(name).isValid())
            continue;
        if (name.startsWith(prefix))
            m_nextPart = qMax(m_nextPart, part + 1);
        // A part that an earlier run left uncompressed (it ended while compressing it); only a plain file is the
        // log's own.
        if (name.endsWith(QLatin1String(".txt")) && entry.isFile() && !entry.isSymLink())
            m_worker->add(entry.filePath());
    }
}

bool DebugLog::startPart(const QString &path)
{
    closeDayFile();
    // A number whose names something else holds (a link, a FIFO, a folder) is passed over, not written through.
    for (int tries = 0; tries < 16; ++tries, ++m_nextPart) {
        const QString part = partFilePath(m_day, m_nextPart);
        if (nameTaken(part) || nameTaken(part + QStringLiteral(".gz")))
            continue;
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(part).constData()) != 0)
            return false;
        ++m_nextPart;
        m_worker->add(part);
        return true;
    }
    return false;
}

void DebugLog::debugMessageHandler(QtMsgType type, const QString &message)
{
    QMutexLocker l(&g_writeLock);
    const QDateTime now = Clock::instance()->now();
    const qint64 second = now.date().toJulianDay() * 86400 + now.time().msecsSinceStartOfDay() / 1000;
    if (second != g_stampSecond) {
        g_stamp = QLatin1Char('[') + QLocale::system().toString(now, QStringLiteral("yyyy-MM-dd hh:mm:ss ddd"))
                  + QLatin1String("] ");
        g_stampSecond = second;
    }
    const QString stamp = g_stamp;
    const QString path = logFilePath(now.date());
    if (m_day != now.date()) {
        // Set first: the clean-up below logs through here.
        beginDay(now.date());
        trimFolder(m_day, 0);
    }
    if (m_stopped)
        return;
    // The message goes in last, so a "%1" inside it stays as it is.
    QString line = stamp + levelWord(type) + QLatin1Char(' ');
    line += message;
    line += QLatin1Char('\n');
    QByteArray bytes = line.toUtf8();
    if (bytes.size() > MaxLineBytes) {
        // One oversized message (a huge answer) is cut rather than let it use up the day's room.
        const qsizetype whole = bytes.size();
        bytes.truncate(MaxLineBytes);
        bytes += QStringLiteral(" ... (%1 bytes cut)\n").arg(whole - MaxLineBytes).toUtf8();
    }
    // Room first: a count that removes old files logs its removals through here, and they may turn the day's file
    // into a part. Lost when the folder's other files leave no room for the line even after its oldest days are
    // removed.
    if (!takeRoom(bytes.size()))
        return;
    // Nothing from here on may log: the open's failure (folder missing, storage full, something else at the day's
    // name) just loses the line.
    qint64 size = 0;
    int fd = dayFile(path, &size);
    if (fd >= 0 && size > 0 && size + bytes.size() > DayCapBytes) {
        // The day's file becomes a part and the line begins a new file. Should the file not move (a read-only
        // folder, the next part names all taken), the day's further lines are dropped rather than let it grow.
        if (!startPart(path)) {
            m_stopped = true;
            return;
        }
        fd = dayFile(path, &size);
    }
    if (fd >= 0)
        writeAll(fd, bytes);
}

// The clean-up runs inside the first message's handler, where Qt sends any further message of this thread to
// stderr instead of to the handler; the removal lines therefore go straight to the file, written as the debug
// stream would write a string.
void DebugLog::logRemoval(const QString &path)
{
    debugMessageHandler(QtDebugMsg, QStringLiteral("\"remove file %1\"").arg(path));
}

void DebugLog::startAfresh()
{
    DebugLog *log = s_instance.load();
    if (log)
        log->m_worker->drop();
    // A part being compressed now is removed again by the worker when it is done.
    ++g_generation;
    QMutexLocker l(&g_writeLock);
    const QFileInfoList entries = QDir(logFolder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // Other parts of the system keep undated files here: only the days' files are the log's.
        if (dayOfName(entry.fileName()).isValid())
            QFile::remove(entry.filePath());
    }
    // Today's file is new: the next line looks at its size again instead of at the old file's.
    closeDayFile();
    if (log)
        log->m_day = QDate();
}

void DebugLog::initLogFile()
{
    const QDate today = Clock::instance()->now().date();
    const QDir dir(logFolder());
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        QString base = entry.fileName().section(QLatin1Char('.'), 0, 0);
        if (base.isEmpty())
            continue;
        base.remove(QStringLiteral("DebugLog_"));
        const QDate date = QDate::fromString(base, QStringLiteral("yyyyMMdd"));
        // Other parts of the system keep undated files here: a name without a date is not ours to expire.
        if (!date.isValid())
            continue;
        const qint64 age = date.daysTo(today);
        std::printf("daa is %d\n", int(age));
        if (age > MaxAgeDays) {
            QFile::remove(entry.filePath());
            logRemoval(entry.filePath());
        }
    }
    std::fflush(stdout);
}

void DebugLog::initRawFile()
{
    const QDateTime now = Clock::instance()->now();
    const QDir dir(rawFolder());
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        QString base = entry.fileName().section(QLatin1Char('.'), 0, 0);
        if (base.isEmpty())
            continue;
        base.remove(QStringLiteral("RawData_"));
        const QDateTime stamp = QDateTime::fromString(base, QStringLiteral("yyyyMMddhhmmss"));
        if (!stamp.isValid())
            continue;
        if (stamp.daysTo(now) > MaxAgeDays) {
            QFile::remove(entry.filePath());
            logRemoval(entry.filePath());
        }
    }
}

void debugMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    DebugLog::GetInstance()->debugMessageHandler(type, message);
}
