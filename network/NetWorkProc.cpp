#include "NetWorkProc.h"

#include "core/RepeatedFailure.h"
#include "core/SystemConfig.h"
#include "datastore/DbConnection.h"
#include "datastore/SystemBackup.h"
#include "instrument/serialPortProc/SerialPortProc.h"
#include "network/Logging.h"
#include "platform/Clock.h"
#include "platform/FileOps.h"
#include "platform/NetworkInterfaces.h"
#include "platform/Paths.h"
#include "core/CommandEventTypes.h"

#include <QDataStream>
#include <QDebug>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>
#include <atomic>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

enum : unsigned char { NetCmd_pcAddress = 0x50, NetCmd_requestDatabase = 0x51, NetCmd_queryDevice = 0x52 };
enum { Cmd_netPcAddressAck = 23, Cmd_netDeviceInfo = 24 };

const qint64 BlockSize = 64 * 1024;
const int NameBytes = 20;
// The name the PC stores the file under, and the path its success trace names.
const char DatabaseName[] = "AppDatabase.db";
const char DatabaseSystemPath[] = "/app/AppDatabase.db";

QString hexByte(quint8 b) { return QString::number(b, 16); }

// How often a complete transfer's connection is looked at while the PC takes its last bytes.
const int ClosingCheckMs = 200;

// What tells whether the database changed since it was looked at: the file, its identity, size and times and the
// head of its page 1, which SQLite writes with every change it commits (its change counter), whatever the cipher
// makes of it; empty when the file cannot be read. Taken under the database lock, when no statement is under way.
QByteArray stampOf(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    struct stat st {};
    QByteArray head(100, '\0');
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const ssize_t n = regular ? ::pread(fd, head.data(), size_t(head.size()), 0) : -1;
    ::close(fd);
    if (n < 0)
        return QByteArray();
    head.truncate(n);
    QByteArray stamp;
    QDataStream out(&stamp, QIODevice::WriteOnly);
    out << name << quint64(DbConnection::generation()) << quint64(st.st_dev) << quint64(st.st_ino)
        << qint64(st.st_size) << qint64(st.st_mtim.tv_sec) << qint64(st.st_mtim.tv_nsec) << qint64(st.st_ctim.tv_sec)
        << qint64(st.st_ctim.tv_nsec) << head;
    return stamp;
}

// The snapshot file as it stands at its name (not followed if a link): what it is, its size and its times; empty when
// nothing plain stands there. A snapshot is sent again only while this is what the copy left.
QByteArray fileAt(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QByteArray();
    QByteArray identity;
    QDataStream out(&identity, QIODevice::WriteOnly);
    out << quint64(st.st_dev) << quint64(st.st_ino) << qint64(st.st_size) << qint64(st.st_mtim.tv_sec)
        << qint64(st.st_mtim.tv_nsec) << qint64(st.st_ctim.tv_sec) << qint64(st.st_ctim.tv_nsec);
    return identity;
}

// The bytes the PC has not yet acknowledged on a connection (the end of the stream included), or -1 when the
// connection is gone.
int unacknowledged(int fd)
{
    tcp_info info {};
    socklen_t length = sizeof info;
    int queued = 0;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 || info.tcpi_state == TCP_CLOSE
        || ::ioctl(fd, TIOCOUTQ, &queued) != 0)
        return -1;
    return queued;
}

// Closes a transfer's own descriptor; with a reset, what the PC has yet to take is dropped and its next read fails.
// Without one, what the PC wrote and nobody read is dropped first (a little: the connection's window holds no more),
// since closing on unread bytes would reset the connection all the same.
void closeDescriptor(int fd, bool reset)
{
    if (reset) {
        const linger now{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    } else {
        char unread[4096];
        for (int i = 0; i < 64 && ::recv(fd, unread, sizeof unread, MSG_DONTWAIT) > 0; ++i) {
        }
    }
    ::close(fd);
}

} // namespace

QMutex NetWorkProc::s_instanceLock;
NetWorkProc *NetWorkProc::m_pInstance = nullptr;
std::atomic<quint16> NetWorkProc::s_ownPort{45454};
std::atomic<quint16> NetWorkProc::s_pcPort{45454};
std::atomic<quint16> NetWorkProc::s_databasePort{4348};

NetWorkProc *NetWorkProc::GetInstance()
{
    QMutexLocker locker(&s_instanceLock);
    if (!m_pInstance)
        m_pInstance = new NetWorkProc;
    return m_pInstance;
}

NetWorkProc::NetWorkProc()
{
    m_udp = new QUdpSocket(this);
    connect(m_udp, &QUdpSocket::readyRead, this, &NetWorkProc::processPendingDatagrams);
    // A child, so that it moves to the link's thread with the link.
    m_stallTimer = new ClockTimer(this);
    m_stallTimer->setSingleShot(true);
    connect(m_stallTimer, &ClockTimer::timeout, this, [this] {
        if (!m_tcp)
            return;
        if (const TrafficLine t("PC link: database transfer made no progress"); t.due())
            qCDebug(lcNetwork) << "PC link: database transfer made no progress for" << TransferStallMs / 1000
                               << "s, closed" << t.leftOut();
        endTransfer(false);
    });
    m_copyTimer = new ClockTimer(this);
    m_copyTimer->setSingleShot(true);
    connect(m_copyTimer, &ClockTimer::timeout, this, &NetWorkProc::startTransfer);
    m_closingTimer = new ClockTimer(this);
    m_closingTimer->setSingleShot(true);
    connect(m_closingTimer, &ClockTimer::timeout, this, &NetWorkProc::checkClosing);
    m_port = s_ownPort;
    m_writer.setTrafficLines(true);
    bindUdpSocket();
}

NetWorkProc::~NetWorkProc()
{
    if (m_tcp)
        endTransfer(false);
    closeClosing(unacknowledged(m_closingDescriptor) > 0);
    QMutexLocker locker(&s_instanceLock);
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

// ---- the UDP socket ----

QString NetWorkProc::getIP()
{
    const unsigned char method = SystemConfig::GetInstance()->getNetworkMethod();
    QString wanted;
    if (method == 1)
        wanted = QStringLiteral("wlan0");
    else if (method == 0)
        wanted = QStringLiteral("eth0");
    if (wanted.isEmpty())
        return QString();

    NetworkInterfaces::Interface iface;
    if (!NetworkInterfaces::instance()->find(wanted, &iface))
        return QString();
    qCDebug(lcNetwork) << "Name: " << iface.name;
    qCDebug(lcNetwork) << "HardwareAddress: " << iface.hardwareAddress;
    if (iface.ipv4.isEmpty())
        return QString();
    qCDebug(lcNetwork) << "IP Address: " << iface.ipv4.first();
    return iface.ipv4.first();
}

void NetWorkProc::bindUdpSocket()
{
    m_localAddress = getIP();
    // Without an address of the chosen interface the link stays deaf rather than listening on every interface;
    // the next rebuild tries again.
    if (m_localAddress.isEmpty()) {
        qCDebug(lcNetwork) << "PC link: the chosen interface has no IPv4 address, socket not bound";
        return;
    }
    if (!m_udp->bind(QHostAddress(m_localAddress), m_port,
                     QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        qCDebug(lcNetwork) << "PC link: bind" << m_localAddress << m_port << "failed:" << m_udp->errorString();
}

quint16 NetWorkProc::boundPort() const
{
    return m_udp->state() == QAbstractSocket::BoundState ? m_udp->localPort() : 0;
}

void NetWorkProc::rebuildUdpSocket()
{
    if (m_udp->state() != QAbstractSocket::UnconnectedState)
        m_udp->close();
    m_writer = FrameWriter();
    m_writer.setTrafficLines(true);
    m_port = s_ownPort;
    bindUdpSocket();

    QMutexLocker locker(&m_lock);
    ++m_rebuilds;
    m_lastRebuildThread = QThread::currentThread();
}

// ---- receiving ----

void NetWorkProc::processPendingDatagrams()
{
    if (const TrafficLine t("get processPendingDatagrams"); t.due())
        qCDebug(lcNetwork, "get processPendingDatagrams%s", t.suffix().constData());
    while (m_udp->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_udp->receiveDatagram();
        const QByteArray data = datagram.data();
        ++m_datagrams;
        if (data.isEmpty())
            continue;
        if (const TrafficLine t("read netPort1"); t.due())
            qCDebug(lcNetwork, "read netPort1%s %s", t.suffix().constData(),
                    Frame::hex(data, 0).toLatin1().constData());
        netPortProc(data, datagram.senderAddress());
    }
}

namespace {
// Why the datagram is not exactly one frame from the PC, or nullptr when it is.
const char *notOneFrame(const QByteArray &d)
{
    if (d.size() < Frame::MinLength || d.size() > Frame::MaxLength)
        return "length";
    if (quint8(d.at(0)) != Frame::Start || quint8(d.at(1)) != Frame::ToHost)
        return "start";
    if (quint8(d.at(2)) * 256 + quint8(d.at(3)) != d.size())
        return "frame length is not the datagram's";
    if (quint8(d.at(4)) < Frame::Command || quint8(d.at(4)) > Frame::Warning)
        return "type";
    if (quint8(d.at(d.size() - 2)) != Frame::checkValue(d, 0, int(d.size()) - 2))
        return "check err";
    if (quint8(d.at(d.size() - 1)) != Frame::End)
        return "end";
    return nullptr;
}
} // namespace

void NetWorkProc::netPortProc(const QByteArray &datagram, const QHostAddress &sender)
{
    if (const char *fault = notOneFrame(datagram)) {
        if (const TrafficLine t("PC link: datagram is not one whole frame"); t.due())
            qCDebug(lcNetwork) << "PC link: datagram of" << datagram.size() << "bytes from" << sender.toString()
                               << "is not one whole frame (" << fault << "), dropped" << t.leftOut();
        return;
    }
    if (const TrafficLine t("curData:"); t.due())
        qCDebug(lcNetwork, "curData:%s  %s", t.suffix().constData(), Frame::hex(datagram, 0).toLatin1().constData());
    netDataTranslate(datagram, sender);
}

void NetWorkProc::netDataTranslate(const QByteArray &frame, const QHostAddress &sender)
{
    const quint8 type = quint8(frame.at(4));
    if (const TrafficLine t("netDataTranslate ctl: "); t.due())
        qCDebug(lcNetwork) << "netDataTranslate ctl: " << hexByte(type) << t.leftOut();
    switch (type) {
    case Frame::Command:
        cmdCtl(frame, sender);
        break;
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
        break;
    }
}

// Every frame that reaches these has at least 9 bytes; byte 7 of a frame without parameters is its check byte.
void NetWorkProc::cmdCtrAck(const QByteArray &frame)
{
    const quint8 code = quint8(frame.at(7));
    if (const TrafficLine t("cmdCtrAck err: "); t.due())
        qCDebug(lcNetwork) << "cmdCtrAck err: " << hexByte(code) << t.leftOut();
    if (code != 0)
        sendEvent(WS_CMD_ACK_ERR, frame);
}

void NetWorkProc::cmdCtrResult(const QByteArray &frame)
{
    const quint8 id = quint8(frame.at(6));
    if (const TrafficLine t("cmdCtrResult cmd: "); t.due())
        qCDebug(lcNetwork) << "cmdCtrResult cmd: " << hexByte(id) << t.leftOut();
    const int event = SerialPortProc::resultEventOf(id);
    if (event < 0) {
        if (const TrafficLine t("cmdCtrResult ERR: cmd err!"); t.due())
            qCDebug(lcNetwork) << Q_FUNC_INFO << "ERR: cmd err!" << t.leftOut();
        return;
    }
    sendEvent(event, frame);
}

void NetWorkProc::cmdData(const QByteArray &frame)
{
    const quint8 id = quint8(frame.at(6));
    if (const TrafficLine t("cmdData cmd: "); t.due())
        qCDebug(lcNetwork) << "cmd: " << hexByte(id) << t.leftOut();
    if (id == 0x91)
        sendEvent(WS_ITEM_TEST_DATA, frame);
    else if (const TrafficLine t("cmdData ERR: cmd err!"); t.due())
        qCDebug(lcNetwork) << Q_FUNC_INFO << "ERR: cmd err!" << t.leftOut();
}

void NetWorkProc::cmdWarn(const QByteArray &frame)
{
    if (const TrafficLine t("cmdWarn cmd: "); t.due())
        qCDebug(lcNetwork) << "cmd: " << hexByte(quint8(frame.at(6))) << t.leftOut();
}

void NetWorkProc::sendEvent(int id, QVariant data) { emit sendnetEvent(id, data); }

void NetWorkProc::cmdCtl(const QByteArray &frame, const QHostAddress &sender)
{
    const quint8 cmd = quint8(frame.at(6));
    if (const TrafficLine t("cmdCtl cmd: "); t.due())
        qCDebug(lcNetwork) << "cmdCtl cmd: " << hexByte(cmd) << t.leftOut();
    switch (cmd) {
    case NetCmd_pcAddress: {
        // The address is bytes 7 to 10; a shorter frame has none to give.
        if (frame.size() < 4 + Frame::MinLength) {
            if (const TrafficLine t("PC link: 'P' without a whole address ignored"); t.due())
                qCDebug(lcNetwork) << "PC link: 'P' without a whole address ignored" << t.leftOut();
            return;
        }
        const quint32 announced = (quint32(quint8(frame.at(7))) << 24) | (quint32(quint8(frame.at(8))) << 16)
                                  | (quint32(quint8(frame.at(9))) << 8) | quint32(quint8(frame.at(10)));
        const QString address = QHostAddress(announced).toString();
        // Only a PC that announces its own address may register: otherwise any host could send the database and
        // every reply to a third machine.
        bool isV4 = false;
        const quint32 from = sender.toIPv4Address(&isV4);
        if (!isV4 || from != announced) {
            if (const TrafficLine t("PC link: 'P' announcing another address ignored"); t.due())
                qCDebug(lcNetwork) << "PC link: 'P' announcing" << address << "from" << sender.toString() << "ignored"
                                   << t.leftOut();
            return;
        }
        m_pcAddress = address;
        m_registeringHost = QHostAddress(from);
        if (const TrafficLine t("clientlocalhost is"); t.due())
            qCDebug(lcNetwork) << "clientlocalhost is" << m_pcAddress << t.leftOut();
        sendNetCmd(Cmd_netPcAddressAck, QByteArray(1, '\0'));
        break;
    }
    case NetCmd_queryDevice:
        sendNetCmd(Cmd_netDeviceInfo,
                   deviceInfoParams(m_localAddress, SystemConfig::GetInstance()->get_instrument_name()));
        break;
    case NetCmd_requestDatabase: {
        bool isV4 = false;
        const quint32 from = sender.toIPv4Address(&isV4);
        if (!m_pcAddress.isEmpty() && isV4 && QHostAddress(from) == m_registeringHost)
            hasPendingFile();
        else if (const TrafficLine t("PC link: database request ignored"); t.due())
            qCDebug(lcNetwork) << "PC link: database request from" << sender.toString() << "ignored" << t.leftOut();
        break;
    }
    default:
        break;
    }
}

QByteArray NetWorkProc::deviceInfoParams(const QString &localAddress, const QString &name)
{
    QByteArray params;
    const QStringList parts = localAddress.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() == 4) {
        for (const QString &part : parts)
            params.append(char(part.toInt() & 0xFF));
    } else {
        params.append(4, char(0xFF));
    }
    const QByteArray utf8 = name.toUtf8().left(NameBytes);
    params.append(utf8);
    params.append(NameBytes - utf8.size(), char(0xFF));
    return params;
}

// ---- sending ----

void NetWorkProc::getCmdPackage(unsigned char type, unsigned short cmd, const QVariant &data, QByteArray &frame)
{
    if (const TrafficLine t("len is"); t.due())
        qCDebug(lcNetwork) << "len is" << data.toByteArray().size() + Frame::MinLength << t.leftOut();
    m_writer.getCmdPackage(type, cmd, data, frame);
}

int NetWorkProc::getPackage(int sendNo, const QVariant &data, QByteArray &frame)
{
    switch (sendNo) {
    case Cmd_netPcAddressAck:
        getCmdPackage(Frame::Acknowledge, NetCmd_pcAddress, data, frame);
        return 1;
    case Cmd_netDeviceInfo:
        getCmdPackage(Frame::Acknowledge, NetCmd_queryDevice, data, frame);
        return 1;
    default:
        if (sendNo >= 1 && sendNo <= 25)
            qCDebug(lcNetwork) << Q_FUNC_INFO << ":cmd error!!";
        return -1;
    }
}

int NetWorkProc::sendNetCmd(int sendNo, const QVariant &data)
{
    QByteArray frame;
    const int portNo = getPackage(sendNo, data, frame);
    if (const TrafficLine t("sendNetCmd:"); t.due())
        qCDebug(lcNetwork, "sendNetCmd:%s  %s", t.suffix().constData(), Frame::hex(frame, 0).toLatin1().constData());
    if (const TrafficLine t("sendPortNo: "); t.due())
        qCDebug(lcNetwork) << "sendPortNo: " << portNo << t.leftOut();
    if (portNo != 1) {
        qCDebug(lcNetwork) << Q_FUNC_INFO << "portNo err!!";
        return 0;
    }
    if (m_pcAddress.isEmpty())
        return 0;
    // An unbound socket would bind itself to every interface to send: it stays silent until a rebuild binds it.
    if (m_udp->state() != QAbstractSocket::BoundState) {
        if (const TrafficLine t("PC link: socket not bound, reply not sent"); t.due())
            qCDebug(lcNetwork) << "PC link: socket not bound, reply not sent" << t.leftOut();
        return 0;
    }
    m_udp->writeDatagram(frame, QHostAddress(m_pcAddress), s_pcPort);
    return 0;
}

// ---- the database transfer ----

QString NetWorkProc::snapshotPath() { return Paths::app(QStringLiteral("AppDatabase_pc.db")); }

bool NetWorkProc::takeDatabaseSnapshot(const QString &database, const QString &snapshot)
{
    // Under the lock no statement is running and no transaction is open, so the file on storage is whole.
    DbConnection::Locker locker(&DbConnection::lock());
    FileOps::remove(snapshot);
    if (FileOps::copyReplacing(database, snapshot))
        return true;
    FileOps::remove(snapshot);
    return false;
}

NetWorkProc::Snapshot NetWorkProc::currentSnapshot()
{
    const QString database = SystemBackup::databasePath();
    const QString snapshot = snapshotPath();
    Clock *clock = Clock::instance();
    DbConnection::Locker locker(&DbConnection::lock());
    const QByteArray now = stampOf(database);
    if (!now.isEmpty() && now == m_snapshotOf && fileAt(snapshot) == m_snapshotFile)
        return {true, 0};
    if (const qint64 wait = m_nextCopyMs - clock->monotonicMs(); wait > 0)
        return {false, wait};
    m_snapshotOf.clear();
    m_snapshotFile.clear();
    const qint64 start = clock->monotonicMs();
    const bool copied = takeDatabaseSnapshot(database, snapshot);
    const qint64 end = clock->monotonicMs();
    m_nextCopyMs = end + CopyRestFactor * (end - start);
    ++m_copies;
    if (copied) {
        m_snapshotOf = now;
        m_snapshotFile = fileAt(snapshot);
    }
    return {copied, 0};
}

void NetWorkProc::hasPendingFile()
{
    // The snapshot stays for the new transfer: a storm of requests must not copy the database again and again.
    if (m_tcp)
        endTransfer(false, true);
    // The PC asks again: the connection of its last complete transfer goes, cut if it has not taken all of it.
    closeClosing(unacknowledged(m_closingDescriptor) > 0);
    m_totalBytes = 0;
    m_bytesWritten = 0;
    m_bytesToWrite = 0;
    m_loadSize = BlockSize;
    tcpClientInit();
}

void NetWorkProc::tcpClientInit()
{
    m_tcp = new QTcpSocket(this);
    // Nothing reads what the PC writes: Qt keeps this much of it and then stops reading, the connection's window
    // closes, and the rest stays with the PC however much it writes. The stream to the PC goes on meanwhile.
    m_tcp->setReadBufferSize(ReadBufferBytes);
    connect(m_tcp, &QTcpSocket::connected, this, &NetWorkProc::startTransfer);
    connect(m_tcp, &QTcpSocket::bytesWritten, this, &NetWorkProc::updateClientProgress);
    connect(m_tcp, &QTcpSocket::errorOccurred, this, &NetWorkProc::displayError);
    // A PC that never takes the connection or stops reading must not hold the link's one transfer for ever.
    m_stallTimer->start(TransferStallMs);
    // Bound first, so that the socket exists before it connects and the transfer can hold a descriptor of its own
    // on it from the start (endTransfer).
    if (!m_tcp->bind(QHostAddress::AnyIPv4, 0)
        || (m_tcpDescriptor = ::fcntl(int(m_tcp->socketDescriptor()), F_DUPFD_CLOEXEC, 0)) < 0) {
        if (m_tcp)
            displayError(m_tcp->error());
        return;
    }
    m_tcp->connectToHost(QHostAddress(m_pcAddress), s_databasePort, QIODevice::ReadWrite);
}

void NetWorkProc::startTransfer()
{
    if (!m_tcp)
        return;
    const Snapshot snapshot = currentSnapshot();
    if (snapshot.waitMs > 0) {
        // The connection waits for the copy, which is no stall of the PC's.
        m_stallTimer->stop();
        m_copyTimer->start(snapshot.waitMs);
        return;
    }
    m_stallTimer->start(TransferStallMs);
    m_localFile.setFileName(snapshotPath());
    if (!snapshot.ready || !m_localFile.open(QIODevice::ReadOnly)) {
        if (const TrafficLine t("client: open file error!"); t.due())
            qCDebug(lcNetwork) << "client: open file error!" << t.leftOut();
        endTransfer(false);
        return;
    }
    m_totalBytes = m_localFile.size();
    QDataStream out(&m_outBlock, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << qint64(0) << qint64(0) << QString::fromLatin1(DatabaseName);
    m_totalBytes += m_outBlock.size();
    out.device()->seek(0);
    out << m_totalBytes << qint64(m_outBlock.size() - 2 * qint64(sizeof(qint64)));
    m_bytesToWrite = m_totalBytes - m_tcp->write(m_outBlock);
    m_outBlock.clear();
}

void NetWorkProc::updateClientProgress(qint64 numBytes)
{
    if (!m_tcp)
        return;
    m_bytesWritten += numBytes;
    m_stallTimer->start(TransferStallMs);
    if (const TrafficLine t("this is updateClientProgress"); t.due())
        qCDebug(lcNetwork) << "this is updateClientProgress" << m_bytesWritten << t.leftOut();
    if (const TrafficLine t("上一次发送数据大小"); t.due())
        qCDebug(lcNetwork) << "上一次发送数据大小" << numBytes << t.leftOut();
    if (m_bytesToWrite > 0) {
        m_outBlock = m_localFile.read(qMin(m_bytesToWrite, m_loadSize));
        m_largestRead = qMax(m_largestRead, qint64(m_outBlock.size()));
        const qint64 accepted = m_outBlock.isEmpty() ? -1 : m_tcp->write(m_outBlock);
        m_outBlock.clear();
        // A file that shrank or a socket that refused the block can never reach the total.
        if (accepted <= 0) {
            if (const TrafficLine t("client: read or write error!"); t.due())
                qCDebug(lcNetwork) << "client: read or write error!" << t.leftOut();
            endTransfer(false);
            return;
        }
        m_bytesToWrite -= accepted;
    } else {
        m_localFile.close();
    }
    if (m_bytesWritten == m_totalBytes) {
        if (const TrafficLine t("传送文件%1成功"); t.due())
            qCDebug(lcNetwork).noquote() << tr("传送文件%1成功").arg(QLatin1String(DatabaseSystemPath)) << t.leftOut();
        endTransfer(true);
    }
}

void NetWorkProc::displayError(QAbstractSocket::SocketError error)
{
    Q_UNUSED(error);
    if (!m_tcp)
        return;
    if (const TrafficLine t("TCP Client erro. "); t.due())
        qCDebug(lcNetwork).nospace() << "TCP Client erro. " << '"' << m_tcp->errorString() << '"' << t.leftOut();
    endTransfer(false);
}

void NetWorkProc::endTransfer(bool complete, bool snapshotTakenOn)
{
    QTcpSocket *socket = m_tcp;
    m_tcp = nullptr;
    m_stallTimer->stop();
    m_copyTimer->stop();
    // The transfer's own descriptor keeps the connection open whatever Qt did with its one (it closes it itself
    // when the PC ends its side or an error comes, and has none to tell while connecting), so the reset lands on
    // this connection and on no other socket that has taken Qt's old number since. The connection ends when the
    // last of the two is closed.
    if (const int own = std::exchange(m_tcpDescriptor, -1); own >= 0) {
        // A cut transfer must look cut to the PC, however much of it the PC has yet to read: the close becomes a
        // reset, which drops what is still queued for the PC and fails its next read, where an orderly close would
        // deliver it and then end the stream as if it were whole. A complete one stays open on this descriptor
        // until the PC has taken it.
        if (complete)
            closeWhenTaken(own);
        else
            closeDescriptor(own, true);
    }
    if (socket) {
        // Every byte is with the system by now (the written count is the total), and the connection is the own
        // descriptor's: Qt's goes at once.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_localFile.close();
    m_outBlock.clear();
    if (!snapshotTakenOn) {
        m_snapshotOf.clear();
        m_snapshotFile.clear();
        FileOps::remove(snapshotPath());
    }
}

void NetWorkProc::closeWhenTaken(int descriptor)
{
    closeClosing(unacknowledged(m_closingDescriptor) > 0);
    // The end of the stream follows its last byte. Closed now, the connection would be reset if the PC has written
    // into it (what nobody read is dropped with a reset), and what the PC has not yet taken would be lost with it.
    ::shutdown(descriptor, SHUT_WR);
    m_closingDescriptor = descriptor;
    m_closingQueued = unacknowledged(descriptor);
    m_closingProgressMs = Clock::instance()->monotonicMs();
    checkClosing();
}

void NetWorkProc::checkClosing()
{
    if (m_closingDescriptor < 0)
        return;
    const int queued = unacknowledged(m_closingDescriptor);
    // The PC's side holds the whole stream and its end (from now on even a reset leaves it that), or the
    // connection is gone.
    if (queued <= 0) {
        closeClosing(false);
        return;
    }
    const qint64 now = Clock::instance()->monotonicMs();
    if (queued < m_closingQueued) {
        m_closingQueued = queued;
        m_closingProgressMs = now;
    } else if (now - m_closingProgressMs >= TransferStallMs) {
        if (const TrafficLine t("PC link: database transfer made no progress"); t.due())
            qCDebug(lcNetwork) << "PC link: the end of a database transfer made no progress for"
                               << TransferStallMs / 1000 << "s, closed" << t.leftOut();
        closeClosing(true);
        return;
    }
    m_closingTimer->start(ClosingCheckMs);
}

void NetWorkProc::closeClosing(bool reset)
{
    if (m_closingDescriptor < 0)
        return;
    m_closingTimer->stop();
    closeDescriptor(std::exchange(m_closingDescriptor, -1), reset);
}
