#pragma once

#include <QDate>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <memory>

// Writes every diagnostic message of the process, from any thread, as one line into the day's file
// "<app>/debugLog/DebugLog_<yyyyMMdd>.txt". Created at the first message, when it also removes debug and raw-data
// files that are more than 30 days old.
//
// Bounded, so that noise on a link or an oversized answer cannot fill the app dir, where the database lives, while
// the newest lines, the ones a service engineer looks for, are always kept. When a day's file would pass DayCapBytes
// it becomes a numbered part of that day, "DebugLog_<yyyyMMdd>.<nnnn>.txt", and the day's lines go on in a new file;
// a worker thread of the log compresses each part (gzip) into "DebugLog_<yyyyMMdd>.<nnnn>.txt.gz" beside it, so that
// the day reads in order by name (parts first, then the day's file). The folder keeps at most FolderCapBytes as its
// files are stored, the day's file and a compression under way included, at every moment: what a count of the
// folder leaves is taken from by each line and each compressed block, and whatever would pass it first removes the
// oldest days and parts; the current day's file is never removed.
//
// The folder's names are the log's own, but whatever stands at one is not taken on trust: a link, FIFO, device or
// folder at a name the log would open is never opened, written through or waited on. At the day's name it costs the
// lines written while it stands there, as any failed open does; at a part's name the number is passed over; an old
// part that is no plain file is left alone.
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

    // Part number of a day (1, 2, ...): the part before it is compressed, and the compressed part.
    static QString partFilePath(const QDate &day, int part);
    static QString compressedPartFilePath(const QDate &day, int part);

    static constexpr qint64 DayCapBytes = qint64(32) << 20;
    static constexpr qint64 FolderCapBytes = qint64(256) << 20;
    // Removes every day's file and part, today's included, so that the next message starts today's anew: a clear
    // of the instrument's data leaves no log line that names a cleared sample. Lines being written meanwhile wait.
    static void startAfresh();

private:
    friend class TestAccess;
    DebugLog();
    // Finishes the parts handed to the worker, then closes the day's file, so that a new instance opens it afresh.
    ~DebugLog() override;

    static std::atomic<DebugLog *> s_instance;
    // Held while the instance is made and cleans up; recursive because the clean-up logs through the instance.
    static QRecursiveMutex s_createLock;

    class PartWorker;

    void logRemoval(const QString &path);
    // Counts the folder and removes the oldest days' files and parts until need more bytes fit within its cap; never
    // today's file. What is left becomes the room the lines and compressions take from. Under the write lock.
    void trimFolder(const QDate &today, qint64 need);
    // Takes room for bytes more, counting the folder again when what is left is too little; false when even that
    // leaves too little. Under the write lock.
    bool takeRoom(qint64 bytes);
    // Compresses the part from into to (gzip), each block taking its room first; false, with to removed, when
    // either is no plain file or cannot be read or written in whole, or no room is left.
    bool compressPart(const QByteArray &from, const QByteArray &to);
    // A new day's first line: the day's next part number, and parts of earlier runs left uncompressed.
    void beginDay(const QDate &day);
    // Turns the day's full file into its next free part and hands that to the worker; false when it cannot be
    // moved.
    bool startPart(const QString &path);

    QDate m_day;            // the day the lines below are about
    int m_nextPart = 1;     // the number its next part gets
    bool m_stopped = false; // its file could not be made a part: its further lines are dropped
    std::unique_ptr<PartWorker> m_worker;
};

// The hook given to qInstallMessageHandler: forwards every message to DebugLog::GetInstance().
void debugMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
