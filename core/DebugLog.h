#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

// Writes every diagnostic message of the process, from any thread, as one line into the day's file
// "<app>/debugLog/DebugLog_<yyyyMMdd>.txt". Created at the first message, when it also removes debug and raw-data
// files that are more than 30 days old.
class DebugLog : public QObject
{
    Q_OBJECT
public:
    static DebugLog *GetInstance();

    // Appends one line for the message; may be called on any thread.
    void debugMessageHandler(QtMsgType type, const QString &message);

    void initLogFile();
    void initRawFile();

    static QString levelWord(QtMsgType type);
    static QString logFolder();
    static QString rawFolder();
    static QString logFilePath(const QDate &day);

    // Removes every day's file, today's included, so that the next message starts today's anew: a clear of the
    // instrument's data leaves no log line that names a cleared sample. Lines being written meanwhile wait.
    static void startAfresh();

    // Forgets the instance so that the next message creates a new one and cleans up again (tests only).
    static void resetInstanceForTests();

private:
    DebugLog() = default;
    void logRemoval(const QString &path);
};

// The hook given to qInstallMessageHandler: forwards every message to DebugLog::GetInstance().
void debugMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
