#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QVariant>

class QThread;

// The time-sequence files that the controller runs; the command value of the time-sequence commands is one of them.
enum TimeSequenc : int {
    TimeSequenc_Test = 0,
};

// The serial link to the instrument's second controller. Until the controller's framing and port handling take
// its place, this keeps the interface the rest of the program calls: controller commands 4 to 21 are handed to the
// link's own thread and recorded there instead of being framed and written; every other number is logged and
// dropped as the real link does.
class SerialPortProc : public QObject
{
    Q_OBJECT
public:
    // The one controller link, made on the first call without a parent (the main window moves it to its thread).
    static SerialPortProc *GetInstance();
    // Deletes the instance if it still exists (tests only; a link moved to a thread ends with that thread).
    static void resetInstanceForTests();

    ~SerialPortProc() override;

    // Called directly from the GUI thread. The port belongs to the link's own thread, so a controller command is
    // handed over to that thread, which writes it; returns 0 when the command was handed over, -1 when the
    // number is not a controller command.
    int sendCtlCmd(int cmd, QVariant value);
    // Running time of the time-sequence file in seconds, or -1 when the file is missing or fails its check.
    int getTimeSequencTimes(TimeSequenc seq);
    // Has the controller run the time-sequence file; its completion comes back as event 9.
    void sendTimingSequenc(TimeSequenc seq);

    // What reached the port side, oldest first (read from any thread).
    struct Written
    {
        int cmd;              // controller command, or -1 for a time-sequence file
        QVariant value;       // command value, or the time-sequence number
        QThread *thread;      // the thread that did the write
    };
    QList<Written> writtenForTests() const;
    // The running time the stand-in reports for a time-sequence file (none known: -1).
    void setTimeSequencTimesForTests(TimeSequenc seq, int seconds);

Q_SIGNALS:
    // A controller event: number and value (for controller results the whole frame as a byte array).
    void sendSerialEvent(int event, QVariant value);

private:
    SerialPortProc() = default;
    // Runs on the link's thread.
    void writeToPort(int cmd, QVariant value);

    // Guards the port side: the record of writes and the time-sequence table.
    mutable QMutex m_portLock;
    QList<Written> m_written;
    QHash<int, int> m_seqTimes;

    static QMutex s_instanceLock;
    static SerialPortProc *m_pInstance;
};
