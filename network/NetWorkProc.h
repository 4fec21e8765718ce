#pragma once

// The PC link: a PC program on the same network registers itself ('P'), asks for the instrument's address and
// name ('R') and asks for a copy of the database ('Q'), in frames of the controller link's layout carried by UDP
// datagrams, one whole frame in each. The database goes to the registered PC over TCP behind a 48-byte header.
//
// Threads: the one instance is made (and its UDP socket bound) in the GUI thread, then moved with its sockets to
// "m_netThread"; from then on every slot and handler runs there. Only the rebuild counters are read from other
// threads, under m_lock. The database file is copied to a snapshot under the database lock, so a commit from
// another thread never reaches the PC half-written.

#include "instrument/serialPortProc/FrameCodec.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariant>
#include <atomic>

class ClockTimer;
class QTcpSocket;
class QUdpSocket;

class NetWorkProc : public QObject
{
    Q_OBJECT
public:
    // The one PC link, made (and bound) on the first call without a parent; the main window moves it to its thread.
    static NetWorkProc *GetInstance();

    ~NetWorkProc() override;

    // Copies the database to the snapshot under the database lock, removing a stale snapshot first. False when the
    // copy failed (the snapshot is then gone).
    static bool takeDatabaseSnapshot(const QString &database, const QString &snapshot);
    // "<app dir>/AppDatabase_pc.db": what the PC receives, deleted when its transfer ends.
    static QString snapshotPath();

    // The parameters of the device-info reply: the four bytes of a dotted local address (FF FF FF FF unless it has
    // exactly four parts), then the first 20 bytes of the name in UTF-8, padded with FF.
    static QByteArray deviceInfoParams(const QString &localAddress, const QString &name);

    // Hands a datagram that is one whole frame, with its sender, to netDataTranslate; drops any other (with a
    // debug line). Bytes of different datagrams are never joined: one host's bytes must never complete, and so
    // answer for, another host's frame.
    void netPortProc(const QByteArray &datagram, const QHostAddress &sender);
    // How long a database transfer may go without progress before it is closed.
    static const int TransferStallMs = 10000;
    // One frame by its type; sender is the host whose datagram completed it.
    void netDataTranslate(const QByteArray &frame, const QHostAddress &sender);

    // Builds a reply frame: 1 for a send number that has one (23, 24), -1 otherwise.
    int getPackage(int sendNo, const QVariant &data, QByteArray &frame);
    void getCmdPackage(unsigned char type, unsigned short cmd, const QVariant &data, QByteArray &frame);
    // Builds and sends a reply to the registered PC. Returns 0.
    int sendNetCmd(int sendNo, const QVariant &data);

    // The address of the chosen interface ("NetConfig/Method": 1 "wlan0", 0 "eth0"), empty when it has none.
    QString getIP();

    // State, read in the link's own thread (tests).
    QString pcAddress() const { return m_pcAddress; }
    QHostAddress registeringHost() const { return m_registeringHost; }
    QString localAddress() const { return m_localAddress; }
    quint16 boundPort() const;
    unsigned char sendSequence() const { return m_writer.frameSeq(); }
    bool transferRunning() const { return m_tcp != nullptr; }

public Q_SLOTS:
    // Closes the UDP socket, sets the send sequence back to 0 and binds again to the address of the interface now
    // chosen. The registered PC and a running transfer are kept.
    void rebuildUdpSocket();
    // Starts a database transfer to the registered PC, ending one that is still running.
    void hasPendingFile();
    void processPendingDatagrams();
    void startTransfer();
    void displayError(QAbstractSocket::SocketError error);
    void updateClientProgress(qint64 numBytes);

Q_SIGNALS:
    void sendnetEvent(int id, QVariant data = QVariant());

private:
    NetWorkProc();

    void bindUdpSocket();
    void sendEvent(int id, QVariant data);
    void cmdCtl(const QByteArray &frame, const QHostAddress &sender);
    void cmdCtrAck(const QByteArray &frame);
    void cmdCtrResult(const QByteArray &frame);
    void cmdData(const QByteArray &frame);
    void cmdWarn(const QByteArray &frame);
    void tcpClientInit();
    // Closes the connection (after its last byte when complete, at once with a reset otherwise), the file and the
    // snapshot.
    void endTransfer(bool complete);

    QUdpSocket *m_udp = nullptr;
    quint16 m_port = 0;
    QString m_localAddress;
    QString m_pcAddress;
    QHostAddress m_registeringHost;
    FrameWriter m_writer;
    std::atomic<int> m_datagrams{0};

    QTcpSocket *m_tcp = nullptr;
    int m_tcpDescriptor = -1;   // the transfer's own descriptor of m_tcp's connection (see endTransfer)
    QFile m_localFile;
    qint64 m_totalBytes = 0;
    qint64 m_bytesWritten = 0;
    qint64 m_bytesToWrite = 0;
    qint64 m_loadSize = 0;
    QByteArray m_outBlock;
    qint64 m_largestRead = 0;
    ClockTimer *m_stallTimer = nullptr;   // restarted by every sign of progress of the transfer

    mutable QMutex m_lock;
    int m_rebuilds = 0;
    QThread *m_lastRebuildThread = nullptr;

    friend class TestAccess;
    static QMutex s_instanceLock;
    static NetWorkProc *m_pInstance;
    // The link's own UDP port, the PC's UDP port and the PC's TCP port for the database: 45454, 45454 and 4348
    // (tests on one host choose free ones, 0 for its own letting the system choose, before the link is made).
    static std::atomic<quint16> s_ownPort;
    static std::atomic<quint16> s_pcPort;
    static std::atomic<quint16> s_databasePort;
};
