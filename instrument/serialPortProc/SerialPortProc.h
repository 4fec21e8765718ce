#pragma once

#include "ControllerPort.h"
#include "FrameCodec.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QVariant>
#include <atomic>
#include <memory>

class ClockTimer;

// The time-sequence files that the controller runs; the command value of the time-sequence commands is one of them.
enum TimeSequenc : int {
    TimeSequenc_Test = 0,
};

// Controller commands of the command bus, with the identifier each one is framed with.
enum SerialCmdType : int {
    Cmd_ctl78 = 4,
    Cmd_ctl81 = 5,
    Cmd_ctl82 = 6,
    Cmd_ctl83 = 7,
    Cmd_ctl80 = 8,
    Cmd_ctl87 = 9,
    Cmd_ctl86 = 10,
    Cmd_setPdGain = 11,
    Cmd_testAdc = 12,
    Cmd_testWindSw = 13,
    Cmd_ctl88 = 14,
    Cmd_ctl85 = 15,
    Cmd_ctl89 = 16,
    Cmd_ctl90 = 17,
    Cmd_ctl96 = 18,
    Cmd_mcuUpgradeData = 19,
    Cmd_mcuUpgradeCheck = 20,
    Cmd_stopTest = 21,
};

// The serial link to the instrument's second controller. Commands are framed in the caller's (GUI) thread and
// handed, in order, to the link's own thread, which owns the port: it writes them, polls the port every 100 ms,
// cuts the bytes into frames and raises one event per frame. Fire and forget: no reply matching, time-out or retry.
class SerialPortProc : public QObject
{
    Q_OBJECT
public:
    // The one controller link, made on the first call without a parent (the main window moves it to its thread).
    static SerialPortProc *GetInstance();
    // How the port is made from its device name (the serial device unless set; tests put a fake here).
    static void setPortFactory(ControllerPort::Factory factory);

    ~SerialPortProc() override;

    // Frames the command and hands it to the port. Returns 0 in every case.
    int sendCtlCmd(int cmd, QVariant value);
    // The command's frame into package; the port number 1, or -1 for a number that is not a controller command.
    int getPackage(int cmd, QVariant value, QByteArray &package);
    void getCmdPackage(unsigned char type, unsigned short cmd, QVariant params, QByteArray &package);
    static void checkout(QByteArray &frame);
    // The event of a result frame's command byte, or -1 (the PC link raises the same events).
    static int resultEventOf(quint8 id);
    // The reader: every complete, valid frame of the buffer goes to serialDataTranslate before it returns.
    void serialPortProc(QByteArray &data, QByteArray &buffer);
    void serialDataTranslate(QByteArray frame);
    void sendEvent(int event, QVariant value);

    // Running time of the time-sequence file in whole seconds, or -1.
    int getTimeSequencTimes(TimeSequenc seq);
    // Writes the time-sequence file to the controller: 1 when taken, 0 when refused (busy, or not a file's number).
    int sendTimingSequenc(TimeSequenc seq);

    bool isBusy() const { return m_isBusy.load() != 0; }
    quint8 frameSeq() const { return m_writer.frameSeq(); }
    QString timeSequencPath(TimeSequenc seq) const { return m_timeSequencMap.value(seq); }

public Q_SLOTS:
    void recieveProc();

Q_SIGNALS:
    // A controller event: number and the whole frame as a byte array.
    void sendSerialEvent(int event, QVariant value = QVariant());

private:
    SerialPortProc();
    void initTimeSequencMap();
    // Opens the port once, in the thread the link lives in.
    void initSerialPort();
    // Port thread: the write and its result line.
    void writePort(const QByteArray &bytes, bool logLength);
    void handOver(const QByteArray &bytes, bool logLength);

    void cmdCtrAck(QByteArray frame);
    void cmdCtrResult(QByteArray frame);
    void cmdData(QByteArray frame);
    void cmdWarn(QByteArray frame);

    std::unique_ptr<ControllerPort> m_serialPort;
    bool m_portTried = false;
    ClockTimer *m_pollTimer = nullptr;
    std::atomic_int m_isBusy{0};
    QByteArray m_serial1PreData;
    FrameWriter m_writer;
    FrameReader m_reader;
    QMap<TimeSequenc, QString> m_timeSequencMap;

    friend class TestAccess;
    static QMutex s_instanceLock;
    static SerialPortProc *m_pInstance;
};
