#pragma once

#include <QDate>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QtGlobal>
#include <atomic>

// Writes every diagnostic message of the process, from any thread, as one line into the day's file
// "<app>/debugLog/DebugLog_<yyyyMMdd>.txt". Created at the first message, when it also removes debug and raw-data
// files that are more than 30 days old.
//
// Bounded, so that noise on a link or an oversized answer cannot fill the app dir, where the database lives: a
// day's file stops growing at DayCapBytes (its last line then says that the day's log is full, and the day's
// further lines are dropped), and the folder keeps at most FolderCapBytes, the oldest days' files removed first
// (at the first message and whenever a new day begins; today's file is never removed).
class DebugLog : public QObject
{
    Q_OBJECT
public:
    static DebugLog *GetInstance();

    // Appends one line for the message; may be called on any thread.
    void debugMessageHandler(QtMsgType type, const QString &message);

    void initLogFile();
    void initRawFile();

    // Keeps the categories of the system's own libraries ("vetpcr.*") on at every level, whatever rules the
    // environment sets (QT_LOGGING_RULES, a qtlogging.ini): the log is the instrument's service record, and a rule
    // meant to quiet Qt's own categories ("*.debug=false") must not empty it. Qt's categories still follow the rules.
    static void keepOwnCategoriesOn();

    static QString levelWord(QtMsgType type);
    static QString logFolder();
    static QString rawFolder();
    static QString logFilePath(const QDate &day);

    static constexpr qint64 DayCapBytes = qint64(32) << 20;
    static constexpr qint64 FolderCapBytes = qint64(256) << 20;
    // The last line of a day's file that reached its cap.
    static QString fullLineText();
    // Removes every day's file, today's included, so that the next message starts today's anew: a clear of the
    // instrument's data leaves no log line that names a cleared sample. Lines being written meanwhile wait.
    static void startAfresh();

private:
    friend class TestAccess;
    DebugLog() = default;
    // Closes the day's file, so that a new instance opens it afresh.
    ~DebugLog() override;

    static std::atomic<DebugLog *> s_instance;
    // Held while the instance is made and cleans up; recursive because the clean-up logs through the instance.
    static QRecursiveMutex s_createLock;

    void logRemoval(const QString &path);
    // Whether the day's file at path has reached its cap (in an earlier run too).
    static bool isFull(const QString &path);
    // Removes the oldest days' files until the folder is within its cap.
    void trimFolder(const QDate &today);

    QDate m_day;         // the day the lines below are about
    bool m_full = false; // its file is full
};

// The hook given to qInstallMessageHandler: forwards every message to DebugLog::GetInstance().
void debugMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
