#include "DebugLog.h"

#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QRecursiveMutex>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
std::atomic<DebugLog *> g_instance{nullptr};
// Held while the instance is made and cleans up; recursive because the clean-up logs through the instance.
QRecursiveMutex g_createLock;
constexpr int MaxAgeDays = 30;
// Held while a line is written, and while the files are removed for a fresh start.
QMutex g_writeLock;

// The day of a file of the log folder ("DebugLog_<yyyyMMdd>.txt"); invalid for a name without a date.
QDate dayOf(const QFileInfo &entry)
{
    QString base = entry.fileName().section(QLatin1Char('.'), 0, 0);
    base.remove(QStringLiteral("DebugLog_"));
    return QDate::fromString(base, QStringLiteral("yyyyMMdd"));
}
} // namespace

DebugLog *DebugLog::GetInstance()
{
    if (DebugLog *p = g_instance.load())
        return p;
    QMutexLocker l(&g_createLock);
    if (DebugLog *p = g_instance.load())
        return p;
    auto *p = new DebugLog;
    // Published before the clean-up, whose "remove file" lines go through this same instance.
    g_instance = p;
    p->initLogFile();
    p->initRawFile();
    return p;
}

void DebugLog::resetInstanceForTests()
{
    QMutexLocker l(&g_createLock);
    delete g_instance.exchange(nullptr);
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

void DebugLog::debugMessageHandler(QtMsgType type, const QString &message)
{
    QMutexLocker l(&g_writeLock);
    const QDateTime now = Clock::instance()->now();
    // The message goes in last, so a "%1" inside it stays as it is.
    QString line = QLatin1Char('[') + QLocale::system().toString(now, QStringLiteral("yyyy-MM-dd hh:mm:ss ddd"))
                   + QLatin1String("] ") + levelWord(type) + QLatin1Char(' ');
    line += message;
    line += QLatin1Char('\n');
    // Nothing here may log: the open's failure (folder missing, storage full) just loses the line.
    // Created readable by the owner alone, like the settings: the log tells a great deal about the device.
    const int fd = ::open(QFile::encodeName(logFilePath(now.date())).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    file.write(line.toUtf8());
    file.flush();
    file.close();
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
        if (dayOf(entry).isValid())
            QFile::remove(entry.filePath());
    }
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
