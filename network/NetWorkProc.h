#pragma once

// The PC link: a PC program on the same network registers itself ('P'), asks for the instrument's address and
// name ('R') and asks for a copy of the database ('Q'), in frames of the controller link's layout carried by UDP
// datagrams, one whole frame in each. The database goes to the registered PC over TCP behind a 48-byte header.
//
// Threads: the one instance is made (and its UDP socket bound) in the GUI thread, then moved with its sockets to
// "m_netThread"; from then on every slot and handler runs there. Only the rebuild counters are read from other
// threads, under m_lock. The database file is copied to a snapshot under the database lock, so a commit from
// another thread never reaches the PC half-written. A copy holds that lock, which every screen's query and the run's
// store wait for, as long as it takes: a snapshot of a database unchanged since is sent again, and a new copy waits
// until the lock has been free for twice as long as the last copy held it, however often the PC asks.
//
// The PC's end of the transfer connection is read by nobody: what the PC writes into it fills a small buffer and
// then stays with the PC, whose writes the connection's closed window stops. A complete transfer ends its sending
// side after the last byte and closes once the PC has taken everything (or has stalled), so that bytes the PC wrote
// and nobody read do not cut the stream with a reset.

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
    // After a copy of the database the lock rests this many times as long as the copy held it before the next
    // copy may take it.
    static const int CopyRestFactor = 2;
    // What is kept of what the PC writes into the transfer connection.
    static const int ReadBufferBytes = 4096;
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
    // Whether a complete transfer's connection waits for the PC to take its last bytes.
    bool transferClosing() const { return m_closingDescriptor >= 0; }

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
    // Closes the connection (after its last byte when complete, at once with a reset otherwise), the file and,
    // unless a new transfer takes it on, the snapshot.
    void endTransfer(bool complete, bool snapshotTakenOn = false);
    // The snapshot the transfer sends, current with the database: the last one again when the database is as it
    // was copied, otherwise a new copy. Not yet (the time to wait before a copy may be taken) while the lock rests
    // after the last copy.
    struct Snapshot
    {
        bool ready = false;
        qint64 waitMs = 0;
    };
    Snapshot currentSnapshot();
    // Waits for the PC to take the last bytes of a complete transfer on the descriptor, then closes it.
    void closeWhenTaken(int descriptor);
    void checkClosing();
    void closeClosing(bool reset);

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
    ClockTimer *m_copyTimer = nullptr;    // a connected transfer waiting for the lock's rest after the last copy

    // The database as the snapshot on storage copied it: file, identity, size, change time and the head of page 1,
    // where SQLite counts every change it commits; and the snapshot file as the copy left it. Empty when there is no
    // snapshot.
    QByteArray m_snapshotOf;
    QByteArray m_snapshotFile;
    qint64 m_nextCopyMs = 0;   // when the next copy may start (monotonic)
    int m_copies = 0;

    // A complete transfer's own descriptor while the PC takes its last bytes, the bytes it had not yet taken when
    // last looked at, and when that count last went down.
    int m_closingDescriptor = -1;
    int m_closingQueued = 0;
    qint64 m_closingProgressMs = 0;
    ClockTimer *m_closingTimer = nullptr;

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
