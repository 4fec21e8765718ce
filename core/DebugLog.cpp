#include "DebugLog.h"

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
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int MaxAgeDays = 30;
// Room kept at the end of a day's file for the line that says it is full.
constexpr qint64 FullLineRoom = 512;
constexpr qsizetype MaxLineBytes = 64 * 1024;
// Held while a line is written, and while the files are removed for a fresh start. Recursive: a new day's
// clean-up logs its removals through the handler that started it.
QRecursiveMutex g_writeLock;

// The day's file, kept open between lines (under g_writeLock): a run writes hundreds of thousands of lines, and
// opening the file for each cost more than writing it. Looked at before every line: a file removed meanwhile (a
// clear of the instrument's data, a new day, another app dir) is let go and the line opens the file anew.
int g_fd = -1;
QString g_fdPath;
// The stamp of the last line and the second it names: lines within one second share it.
QString g_stamp;
qint64 g_stampSecond = -1;

void closeDayFile()
{
    if (g_fd >= 0)
        ::close(g_fd);
    g_fd = -1;
    g_fdPath.clear();
}

// The day's file open for appending, with its size; -1 when it cannot be opened (the line is then lost).
int dayFile(const QString &path, qint64 *size)
{
    struct stat st;
    if (g_fd >= 0 && (g_fdPath != path || ::fstat(g_fd, &st) != 0 || st.st_nlink == 0))
        closeDayFile();
    if (g_fd < 0) {
        // Created readable by the owner alone, like the settings: the log tells a great deal about the device.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return -1;
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return -1;
        }
        g_fd = fd;
        g_fdPath = path;
    }
    *size = qint64(st.st_size);
    return g_fd;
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
} // namespace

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

DebugLog::~DebugLog()
{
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

QString DebugLog::fullLineText()
{
    return QStringLiteral("the day's debug log is full (%1 MiB): further lines of the day are dropped")
        .arg(DayCapBytes >> 20);
}

bool DebugLog::isFull(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() >= DayCapBytes - FullLineRoom)
        return true;
    file.seek(qMax<qint64>(0, file.size() - FullLineRoom));
    return QString::fromUtf8(file.readAll()).contains(fullLineText());
}

void DebugLog::trimFolder(const QDate &today)
{
    const QDir dir(logFolder());
    qint64 total = 0;
    QList<QPair<QDate, QString>> days;
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        total += entry.size();
        const QDate day = dayOfName(entry.fileName());
        if (day.isValid() && day != today && !entry.isSymLink())
            days << qMakePair(day, entry.filePath());
    }
    std::sort(days.begin(), days.end());
    for (const auto &day : std::as_const(days)) {
        if (total <= FolderCapBytes)
            break;
        const qint64 size = QFileInfo(day.second).size();
        if (QFile::remove(day.second)) {
            total -= size;
            logRemoval(day.second);
        }
    }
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
        m_day = now.date();
        m_full = isFull(path);
        trimFolder(m_day);
    }
    if (m_full)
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
    // Nothing here may log: the open's failure (folder missing, storage full) just loses the line.
    qint64 size = 0;
    const int fd = dayFile(path, &size);
    if (fd < 0)
        return;
    if (size + bytes.size() > DayCapBytes - FullLineRoom) {
        m_full = true;
        bytes = (stamp + levelWord(QtWarningMsg) + QLatin1Char(' ') + fullLineText() + QLatin1Char('\n')).toUtf8();
        if (size + bytes.size() > DayCapBytes)
            return;
    }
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
    QMutexLocker l(&g_writeLock);
    const QFileInfoList entries = QDir(logFolder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // Other parts of the system keep undated files here: only the days' files are the log's.
        if (dayOfName(entry.fileName()).isValid())
            QFile::remove(entry.filePath());
    }
    // Today's file is new: the next line looks at its size again instead of at the old file's.
    closeDayFile();
    if (DebugLog *p = s_instance.load())
        p->m_day = QDate();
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
