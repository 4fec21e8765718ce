/*
 * Runs the serial link to the second controller. Commands are framed in the caller's thread and
 * queued to the link's own thread, which alone opens, writes and polls the port. Each poll feeds
 * the received bytes to the frame reader, which hands complete frames to serialDataTranslate();
 * that sorts them by type, and acknowledgement errors, results and test data go out through
 * sendSerialEvent. A stored time sequence is sent as raw file bytes, with m_isBusy holding off a
 * second one until something is received.
 */
#include "SerialPortProc.h"

#include "core/RepeatedFailure.h"
#include "core/SystemConfig.h"
#include "instrument/Logging.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "core/CommandEventTypes.h"

#include <QDebug>
#include <QFile>

namespace {
const int PollMs = 100;

// Command number (4 to 21) to its identifier.
int identifierOf(int cmd)
{
    // Indexed by cmd - Cmd_ctl78, so the order must follow the command numbers: 4 gives 0x78, 7
    // gives 0x83 and 21 gives 0x92.
    static const int ids[] = {0x78, 0x81, 0x82, 0x83, 0x80, 0x87, 0x86, 0xEE, 0x95,
                              0x84, 0x88, 0x85, 0x89, 0x90, 0x96, 0x98, 0x99, 0x92};
    return cmd >= Cmd_ctl78 && cmd <= Cmd_stopTest ? ids[cmd - Cmd_ctl78] : -1;
}

// Guards the factory, which may be set from a thread other than the link's.
QMutex s_factoryLock;
ControllerPort::Factory &portFactory()
{
    // Built on first use, so it is ready whichever static initialiser asks first. It starts empty,
    // which initSerialPort() takes as the real serial device.
    static ControllerPort::Factory factory;
    return factory;
}

// The running-time frame: 12 bytes from 22 before the end of a time-sequence file.
const int RunTimeFromEnd = 22;
const int RunTimeFrameSize = 12;
} // namespace

// Maps the command byte of a result frame to the event for the listeners; -1 makes cmdCtrResult()
// drop the frame. 0x91 is absent because it arrives in data frames, which cmdData() handles.
int SerialPortProc::resultEventOf(quint8 id)
{
    switch (id) {
    case 0x80: return WS_CTL80_RESULT;
    case 0x81: return WS_CTL81_RESULT;
    case 0x82: return WS_CTL82_RESULT;
    case 0x83: return WS_CTL83_RESULT;
    case 0x84: return WS_WIND_TEST_DONE;
    case 0x85: return WS_CTL85_RESULT;
    case 0x86: return WS_CTL86_RESULT;
    case 0x87: return WS_CTL87_RESULT;
    case 0x88: return WS_CTL88_RESULT;
    case 0x89: return WS_CTL89_RESULT;
    case 0x90: return WS_CTL90_RESULT;
    case 0x92: return WS_STOP_TEST_DONE;
    case 0x93: return WS_TIMESEQ_DONE;
    case 0x95: return WS_ADC_TEST_DATA;
    case 0x96: return WS_CTL96_RESULT;
    case 0x98: return WS_MCU_UPDATE_DATA;
    case 0x99: return WS_MCU_UPDATE_CHECK;
    case 0xEE: return WS_PD_GAIN_SET_DONE;
    default: return -1;
    }
}

QMutex SerialPortProc::s_instanceLock;
SerialPortProc *SerialPortProc::m_pInstance = nullptr;

// The constructor runs with the lock held, and QMutex is not recursive, so nothing called from the
// constructor may call GetInstance(). After the instance is destroyed the next call creates a new
// one.
SerialPortProc *SerialPortProc::GetInstance()
{
    QMutexLocker locker(&s_instanceLock);
    if (!m_pInstance)
        m_pInstance = new SerialPortProc;
    return m_pInstance;
}

// Takes effect only if set before the link's first initSerialPort(), which copies the factory
// once.
void SerialPortProc::setPortFactory(ControllerPort::Factory factory)
{
    QMutexLocker locker(&s_factoryLock);
    portFactory() = std::move(factory);
}

SerialPortProc::SerialPortProc()
{
    initTimeSequencMap();
    // Qt's serial port belongs to one thread: the port is opened by the first thing the link does in its own
    // thread. The queued call travels with the link when the main window moves it there.
    QMetaObject::invokeMethod(this, &SerialPortProc::initSerialPort, Qt::QueuedConnection);
    m_pollTimer = new ClockTimer(this);
    connect(m_pollTimer, &ClockTimer::timeout, this, &SerialPortProc::recieveProc);
    m_pollTimer->start(PollMs);
}

SerialPortProc::~SerialPortProc()
{
    QMutexLocker locker(&s_instanceLock);
    // Only the registered instance clears the pointer; destroying any other leaves the shared one
    // in place.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void SerialPortProc::initTimeSequencMap()
{
    m_timeSequencMap.insert(TimeSequenc_Test, Paths::app(QStringLiteral("timeSeqFile/")) + QStringLiteral("time1.bin"));
}

// Reached from the queued call, the poll and each write; whichever comes first opens the port, and
// the others return at once. All three run in the link's thread, so m_portTried needs no lock. The
// flag is set before the attempt, so a failed open also counts as the one try.
void SerialPortProc::initSerialPort()
{
    if (m_portTried)
        return;
    m_portTried = true;
    const int com = SystemConfig::GetInstance()->getCom();
    qCDebug(lcInstrument) << "com is" << com;
    const QString device = Paths::sys(QStringLiteral("/dev/ttymxc") + QString::number(com));
    ControllerPort::Factory factory;
    {
        // Copied under the lock and called after its release, so a factory may itself call
        // setPortFactory() without deadlock.
        QMutexLocker locker(&s_factoryLock);
        factory = portFactory();
    }
    m_serialPort = factory ? factory(device) : ControllerPort::serialDevice(device);
    if (m_serialPort && m_serialPort->open()) {
        qCDebug(lcInstrument) << "open Serial OK";
    } else {
        qCDebug(lcInstrument) << "open Serial1 false";
    }
}

// ---- sending ----

int SerialPortProc::sendCtlCmd(int cmd, QVariant value)
{
    // The frame is built here, in the caller's thread, and takes its sequence number now; only the
    // write is queued. The writer's counter has no lock, so commands must come from one thread.
    // The return value is 0 even for a refused command.
    QByteArray package;
    const int portNo = getPackage(cmd, value, package);
    qCDebug(lcInstrument) << "sendCmd: " << Frame::hex(package);
    qCDebug(lcInstrument) << "sendPortNo: " << portNo;
    if (portNo == 1)
        handOver(package, false);
    else
        qCDebug(lcInstrument) << "int SerialPortProc::sendCtlCmd(int, QVariant)" << "portNo err!!";
    return 0;
}

// Returns the port number, 1, or -1 with an empty package when the command has no identifier.
int SerialPortProc::getPackage(int cmd, QVariant value, QByteArray &package)
{
    package.clear();
    const int id = identifierOf(cmd);
    if (id < 0) {
        if ((cmd >= 1 && cmd <= 3) || (cmd >= 22 && cmd <= 25))
            qCDebug(lcInstrument) << "int SerialPortProc::getPackage(int, QVariant, QByteArray&)" << ":cmd error!!";
        return -1;
    }
    // Command 5 without parameters at sequence 0 becomes FA 02 00 09 01 00 81 07 FB: the bytes
    // before the check add up to 391, whose low three bits are 7.
    getCmdPackage(Frame::Command, quint16(id), value, package);
    return 1;
}

void SerialPortProc::getCmdPackage(unsigned char type, unsigned short cmd, QVariant params, QByteArray &package)
{
    m_writer.getCmdPackage(type, cmd, params, package);
}

void SerialPortProc::checkout(QByteArray &frame) { FrameWriter::checkout(frame); }

void SerialPortProc::handOver(const QByteArray &bytes, bool logLength)
{
    // Queued even when the caller shares the link's thread, so that writes reach the port in the order given.
    QMetaObject::invokeMethod(this, [this, bytes, logLength] { writePort(bytes, logLength); }, Qt::QueuedConnection);
}

void SerialPortProc::writePort(const QByteArray &bytes, bool logLength)
{
    initSerialPort();
    qint64 taken = 0;
    // A closed port, an empty buffer and a failed write (-1) all count as 0 bytes taken.
    if (m_serialPort && m_serialPort->isOpen() && !bytes.isEmpty())
        taken = qMax<qint64>(0, m_serialPort->write(bytes));
    if (logLength)
        qCDebug(lcInstrument) << "SendLen =" << taken;
}

// ---- receiving ----

void SerialPortProc::recieveProc()
{
    initSerialPort();
    if (!m_serialPort || !m_serialPort->isOpen())
        return;
    QByteArray bytes = m_serialPort->readAll();
    if (bytes.isEmpty())
        return;
    if (const TrafficLine t("read SerialPort1"); t.due())
        qCDebug(lcInstrument, "read SerialPort1%s \"%s\"", t.suffix().constData(),
                Frame::hex(bytes).toLatin1().constData());
    // An incomplete frame at the end stays in m_serial1PreData and is completed by a later poll.
    serialPortProc(bytes, m_serial1PreData);
    // Any received bytes end the busy state, whether or not they formed a valid frame. It is
    // cleared after the dispatch, so a slot called directly from sendSerialEvent still finds the
    // link busy.
    m_isBusy = 0;
    if (const TrafficLine t("m_serial1PreData: "); t.due())
        qCDebug(lcInstrument, "m_serial1PreData: %s \"%s\"", t.suffix().constData(),
                Frame::hex(m_serial1PreData).toLatin1().constData());
}

void SerialPortProc::serialPortProc(QByteArray &data, QByteArray &buffer)
{
    // The reader calls the lambda before it returns, so capturing this is enough and events keep
    // the order of the stream.
    m_reader.serialPortProc(data, buffer, [this](const QByteArray &frame) { serialDataTranslate(frame); });
}

void SerialPortProc::serialDataTranslate(QByteArray frame)
{
    // The reader passes only types 1 to 5, so of its frames only type 1, a command, reaches the
    // default branch.
    const quint8 type = quint8(frame.at(4));
    if (const TrafficLine t("ctl: "); t.due())
        qCDebug(lcInstrument) << "ctl: " << QString::number(type, 16) << t.leftOut();
    switch (type) {
    case Frame::Acknowledge:
        cmdCtrAck(frame);
        break;
    case Frame::Result:
        cmdCtrResult(frame);
        break;
    case Frame::Data:
        cmdData(frame);
        break;
    case Frame::Warning:
        cmdWarn(frame);
        break;
    default:
        if (const TrafficLine t("68xx err!"); t.due())
            qCDebug(lcInstrument) << "void SerialPortProc::serialDataTranslate(QByteArray)" << "68xx err!"
                                  << t.leftOut();
        break;
    }
}

// Every frame that reaches these has at least 9 bytes; byte 7 of a frame without parameters is its check byte.
void SerialPortProc::cmdCtrAck(QByteArray frame)
{
    const quint8 code = quint8(frame.at(7));
    if (const TrafficLine t("cmdCtrAck err: "); t.due())
        qCDebug(lcInstrument) << "err: " << QString::number(code, 16) << t.leftOut();
    // Zero produces no event; any other code forwards the whole frame, so the listener can read
    // which command it concerns.
    if (code != 0)
        sendEvent(WS_CMD_ACK_ERR, frame);
}

void SerialPortProc::cmdCtrResult(QByteArray frame)
{
    const quint8 id = quint8(frame.at(6));
    if (const TrafficLine t("cmdCtrResult cmd: "); t.due())
        qCDebug(lcInstrument) << "cmd: " << id << t.leftOut();
    const int event = resultEventOf(id);
    if (event < 0) {
        if (const TrafficLine t("cmdCtrResult ERR: cmd err!"); t.due())
            qCDebug(lcInstrument) << "void SerialPortProc::cmdCtrResult(QByteArray)" << "ERR: cmd err!" << t.leftOut();
        return;
    }
    sendEvent(event, frame);
}

void SerialPortProc::cmdData(QByteArray frame)
{
    const quint8 id = quint8(frame.at(6));
    if (const TrafficLine t("cmdData cmd: "); t.due())
        qCDebug(lcInstrument) << "cmd: " << id << t.leftOut();
    if (id == 0x91)
        sendEvent(WS_ITEM_TEST_DATA, frame);
    else if (const TrafficLine t("cmdData ERR: cmd err!"); t.due())
        qCDebug(lcInstrument) << "void SerialPortProc::cmdData(QByteArray)" << "ERR: cmd err!" << t.leftOut();
}

// Warnings are only logged; no event tells the listeners of them.
void SerialPortProc::cmdWarn(QByteArray frame)
{
    if (const TrafficLine t("cmdWarn cmd: "); t.due())
        qCDebug(lcInstrument) << "cmd: " << quint8(frame.at(6)) << t.leftOut();
}

// Emitted in the link's thread during a poll, so receivers living in other threads need a queued
// connection, which Qt's automatic type chooses for them.
void SerialPortProc::sendEvent(int event, QVariant value) { emit sendSerialEvent(event, value); }

// ---- time-sequence file ----

int SerialPortProc::getTimeSequencTimes(TimeSequenc seq)
{
    if (seq != TimeSequenc_Test) {
        qCDebug(lcInstrument) << "err: " << __FILE__ << __LINE__;
        return -1;
    }
    if (!m_timeSequencMap.contains(seq)) {
        qCDebug(lcInstrument) << "not find timeSequenc!!";
        return -1;
    }
    QFile file(m_timeSequencMap.value(seq));
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcInstrument) << "open timeSequenc failed!!";
        return -1;
    }
    // A file too short to hold the running-time frame has no running time.
    if (file.size() < RunTimeFromEnd) {
        qCDebug(lcInstrument) << "timeSequenc too short:" << file.size();
        return -1;
    }
    // For a file of 1000 bytes this reads bytes 978 to 989 and leaves the last 10 unread.
    file.seek(file.size() - RunTimeFromEnd);
    const QByteArray frame = file.read(RunTimeFrameSize);
    file.close();
    qCDebug(lcInstrument) << "TOTAL_TIME: " << Frame::hex(frame);
    // The length is tested first, so that byte 10 exists when it is compared with the check value
    // of bytes 0 to 9.
    if (frame.size() < RunTimeFrameSize || Frame::checkValue(frame, 0, 10) != quint8(frame.at(10))) {
        qCDebug(lcInstrument) << "checkout erorr!!";
        return -1;
    }
    // Bytes 7 to 9 hold the time in tenths of a second, high byte first: 00 02 5D is 605.
    const int tenths = (quint8(frame.at(7)) << 16) | (quint8(frame.at(8)) << 8) | quint8(frame.at(9));
    // Rounds up to whole seconds, so the time is never understated: 600 tenths give 60, 601 and
    // 605 give 61.
    const int seconds = (tenths + 9) / 10;
    qCDebug(lcInstrument) << "time: " << seconds;
    return seconds;
}

// Returns 0 when refused, for another sequence or while the link is busy, and 1 on every other
// path, so 1 does not confirm that bytes were sent.
int SerialPortProc::sendTimingSequenc(TimeSequenc seq)
{
    if (seq != TimeSequenc_Test || m_isBusy.load() != 0) {
        qCDebug(lcInstrument) << "portNum isBusy";
        return 0;
    }
    if (!m_timeSequencMap.contains(seq)) {
        qCDebug(lcInstrument) << "not find timeSequenc";
        return 1;
    }
    QFile file(m_timeSequencMap.value(seq));
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // Busy before the hand-over: a reply fast enough to come back before this line would otherwise clear the
    // flag first and leave it set for good.
    m_isBusy = 1;
    // The file's bytes go out as stored, past getCmdPackage(), so they use up no sequence number.
    handOver(bytes, true);
    file.close();
    qCDebug(lcInstrument) << "timeSequenc:" << file.fileName();
    return 1;
}
