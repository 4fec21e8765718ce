// The PC link against a PC written here: a UDP peer and a TCP server on 127.0.0.1, on ports the system chooses.
// The interface list is a fake with "wlan0" on 127.0.0.1 and "eth0" on 127.0.0.2.
#include "network/NetWorkProc.h"
#include "FakeNetworkInterfaces.h"
#include "TestAccess.h"

#include "TestEnv.h"
#include "tests/network/HttpPeer.h"
#include "tests/shell/MainWindowFixture.h"

#include "core/DebugLog.h"
#include "core/SystemConfig.h"
#include "datastore/DbConnection.h"
#include "datastore/SampleInfoAccess.h"
#include "platform/FileOps.h"
#include "platform/NetworkInterfaces.h"
#include "core/CommandEventTypes.h"

#include <QDataStream>
#include <QMutex>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>
#include <atomic>
#include <functional>
#include <memory>
#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>

namespace {

QMutex g_logLock;
QStringList g_log;
bool g_keepLog = true;
// Called with each line as it is written, on the thread that writes it (set and cleared by the test's thread while
// no other writes).
std::function<void(const QString &)> g_onLine;

void collect(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    {
        QMutexLocker l(&g_logLock);
        if (g_keepLog)
            g_log << msg;
    }
    if (g_onLine)
        g_onLine(msg);
}

bool logged(const QString &text)
{
    QMutexLocker l(&g_logLock);
    for (const QString &line : std::as_const(g_log))
        if (line.contains(text))
            return true;
    return false;
}

QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

// A frame from the PC.
QByteArray pcFrame(unsigned char cmd, const QByteArray &params = QByteArray(), unsigned char type = Frame::Command)
{
    return Frame::build(Frame::ToHost, type, 0, cmd, params);
}

const QByteArray Localhost = bytes({0x7F, 0x00, 0x00, 0x01});

struct Header
{
    qint64 total = -1, nameField = -1;
    QString name;
};

Header readHeader(const QByteArray &stream)
{
    Header h;
    QDataStream in(stream);
    in.setVersion(QDataStream::Qt_4_0);
    in >> h.total >> h.nameField >> h.name;
    return h;
}

// A plain listening TCP socket on 127.0.0.1 (a port the system chooses), with the receive buffer its connections
// take (0: the system's); -1 when it cannot be made.
int plainListener(quint16 *port, int receiveBuffer = 0)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (receiveBuffer > 0)
        ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || ::listen(listener, 4) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        if (listener >= 0)
            ::close(listener);
        return -1;
    }
    *port = ntohs(addr.sin_port);
    return listener;
}

// The next connection of a plain listener (non-blocking), or -1 when none comes within 10 s.
int acceptPlain(int listener)
{
    int connection = -1;
    (void)QTest::qWaitFor([&] { return (connection = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0; },
                          10000);
    return connection;
}

// Reads a plain non-blocking connection until its end; how it ended: 0 in order, else the read's error (ETIME when
// no end came within 20 s). *got receives the number of bytes read.
int readToEnd(int connection, qint64 *got)
{
    *got = 0;
    ssize_t n = 0;
    int error = 0;
    char piece[4096];
    const bool ended = QTest::qWaitFor([&] {
        while ((n = ::recv(connection, piece, sizeof piece, 0)) > 0)
            *got += n;
        error = n < 0 ? errno : 0;
        return n == 0 || (n < 0 && error != EAGAIN);
    }, 20000);
    return ended ? error : ETIME;
}

// Whether the first bytes of a transfer reach the PC's end of the connection within 10 s.
bool bytesArrived(int connection)
{
    int queued = 0;
    return QTest::qWaitFor([&] { return ::ioctl(connection, FIONREAD, &queued) == 0 && queued > 0; }, 10000);
}

QString endText(int error) { return error ? QString::fromLocal8Bit(strerror(error)) : QStringLiteral("the end"); }

// The resident memory of this process, in MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// The rows of the sample table in a copy of the database under its key; -1 when it cannot be read.
int rowsIn(const QString &path, const QString &key)
{
    int rows = -1;
    {
        QSqlDatabase db = DbConnection::open(QStringLiteral("check"), path, key);
        QSqlQuery q(db);
        if (db.isOpen() && q.exec(QStringLiteral("SELECT count(*) FROM SampleInfoTable")) && q.next())
            rows = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

void insertRow(int i)
{
    SampleInfoModel m;
    m.m_date = QDate(2024, 1, 1);
    m.m_time = QTime(10, 0, 0);
    m.m_key = QStringLiteral("20240101%1").arg(i, 3, 10, QLatin1Char('0'));
    m.m_sampleId = QStringLiteral("S%1").arg(i);
    m.m_isDone = 1;
    QVERIFY(SampleInfoAccess().insertModel(&m));
}

} // namespace

class TestNetWorkProc : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    FakeNetworkInterfaces interfaces;
    std::unique_ptr<QUdpSocket> pc;
    std::unique_ptr<QTcpServer> server;
    NetWorkProc *link = nullptr;

    QString dbPath() const { return env->app(QStringLiteral("AppDatabase.db")); }

    void makeLink()
    {
        TestAccess::reset<NetWorkProc>();
        link = NetWorkProc::GetInstance();
        QVERIFY(link->boundPort() != 0);
    }

    void send(const QByteArray &datagram)
    {
        QCOMPARE(pc->writeDatagram(datagram, QHostAddress::LocalHost, link->boundPort()), qint64(datagram.size()));
    }

    // The next datagram the PC receives (empty after the time-out).
    QByteArray receive()
    {
        if (!pc->hasPendingDatagrams())
            (void)QTest::qWaitFor([this] { return pc->hasPendingDatagrams(); }, 5000);
        return pc->hasPendingDatagrams() ? pc->receiveDatagram().data() : QByteArray();
    }

    // Sends junk that is no frame and waits until the link has taken it: every datagram sent before it has been
    // handled by then.
    void settle()
    {
        const int before = TestAccess::datagramCount(*link);
        send(bytes({0x11, 0x22, 0x33}));
        QTRY_VERIFY(TestAccess::datagramCount(*link) > before);
    }

    void registerPc()
    {
        send(pcFrame('P', Localhost));
        QCOMPARE(receive().size(), 10);
        QCOMPARE(link->pcAddress(), QStringLiteral("127.0.0.1"));
    }

    // Everything one connection of the PC's server receives until the link closes it; "no connection" or
    // "not closed" when that does not come.
    QByteArray receiveStream(QTcpSocket **out = nullptr)
    {
        if (!QTest::qWaitFor([this] { return server->hasPendingConnections(); }, 10000))
            return QByteArrayLiteral("no connection");
        QTcpSocket *conn = server->nextPendingConnection();
        if (out)
            *out = conn;
        QByteArray got;
        if (!QTest::qWaitFor(
                [&] { return got += conn->readAll(), conn->state() == QAbstractSocket::UnconnectedState; }, 20000))
            return QByteArrayLiteral("not closed");
        got += conn->readAll();
        return got;
    }

    // A listener of the PC's, with a small receive buffer, that the link's transfers go to, and the PC registered;
    // *listener is left as it is when that fails.
    void listenAsThePc(int *listener)
    {
        quint16 port = 0;
        const int own = plainListener(&port, 64 * 1024);
        QVERIFY(own >= 0);
        TestAccess::setPcLinkPorts(0, pc->localPort(), port);
        registerPc();
        *listener = own;
    }

    // Starts the transfer of a database of StalledDatabaseBytes to a PC whose small receive buffer stalls it early;
    // *pcEnd becomes the PC's end of the connection once bytes have reached it (left as it is when that fails).
    static constexpr int StalledDatabaseBytes = 24 * 1024 * 1024;
    void startStalledTransfer(int *pcEnd)
    {
        env->writeFile(QStringLiteral("AppDatabase.db"), QByteArray(StalledDatabaseBytes, 'x'));
        int listener = -1;
        listenAsThePc(&listener);
        QVERIFY(listener >= 0);
        send(pcFrame('Q'));
        const int connection = acceptPlain(listener);
        ::close(listener);
        QVERIFY(connection >= 0);
        QVERIFY(bytesArrived(connection));
        *pcEnd = connection;
    }

private Q_SLOTS:
    void init()
    {
        {
            QMutexLocker l(&g_logLock);
            g_log.clear();
            g_keepLog = true;
        }
        qInstallMessageHandler(collect);
        env = std::make_unique<TestEnv>();
        interfaces.interfaces = {{QStringLiteral("eth0"), QStringLiteral("02:00:00:00:00:02"), true, true,
                                  {QStringLiteral("127.0.0.2")}},
                                 {QStringLiteral("wlan0"), QStringLiteral("02:00:00:00:00:01"), true, true,
                                  {QStringLiteral("127.0.0.1")}}};
        TestAccess::setNetworkInterfaces(&interfaces);
        SystemConfig::GetInstance()->setNetworkMethod(1);

        pc = std::make_unique<QUdpSocket>();
        QVERIFY(pc->bind(QHostAddress::LocalHost, 0));
        server = std::make_unique<QTcpServer>();
        QVERIFY(server->listen(QHostAddress::LocalHost, 0));
        TestAccess::setPcLinkPorts(0, pc->localPort(), server->serverPort());
        makeLink();
    }

    void cleanup()
    {
        link = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        server.reset();
        pc.reset();
        TestAccess::setNetworkInterfaces(nullptr);
        env.reset();
        qInstallMessageHandler(nullptr);
        g_onLine = nullptr;
    }

    // ---- datagrams ----

    // Each datagram stands alone: exactly one whole frame is taken, anything else is dropped whole.
    void datagrams_data()
    {
        QTest::addColumn<QList<QByteArray>>("datagrams");
        QTest::addColumn<QList<QByteArray>>("frames");

        // Result frames raise an event carrying the frame, which shows what the link took.
        const QByteArray a = pcFrame(0x81, "abc", Frame::Result);
        const QByteArray b = pcFrame(0x82, "\x01\x02", Frame::Result);
        const QByteArray nine = pcFrame(0x83, QByteArray(), Frame::Result);
        const QByteArray junk = bytes({0x01, 0xFA, 0x02, 0x33});
        const QByteArray tail = bytes({0x44, 0x55});
        QByteArray reply = Frame::build(Frame::FromHost, Frame::Result, 0, 0x81, "abc");
        QByteArray wrongCheck = a;
        wrongCheck[wrongCheck.size() - 2] = char((quint8(a.at(a.size() - 2)) + 1) & 7);
        QByteArray highBits = a;
        highBits[highBits.size() - 2] = char(quint8(a.at(a.size() - 2)) | 0x08);
        QByteArray wrongEnd = a;
        wrongEnd[wrongEnd.size() - 1] = char(0xFC);
        // Length 8: shorter than any frame, yet its check and end byte are right for the bytes it spans.
        QByteArray short8 = bytes({0xFA, 0x01, 0x00, 0x08, 0x03, 0x00});
        short8.append(char(Frame::checkValue(short8))).append(char(0xFB));

        QTest::newRow("one frame") << QList<QByteArray>{a} << QList<QByteArray>{a};
        QTest::newRow("9-byte frame at once") << QList<QByteArray>{nine} << QList<QByteArray>{nine};
        QTest::newRow("two frames in one datagram") << QList<QByteArray>{a + b} << QList<QByteArray>{};
        QTest::newRow("frame split over two") << QList<QByteArray>{a.left(5), a.mid(5)} << QList<QByteArray>{};
        QTest::newRow("half, then a whole frame") << QList<QByteArray>{a.left(5), b} << QList<QByteArray>{b};
        QTest::newRow("junk before") << QList<QByteArray>{junk + a} << QList<QByteArray>{};
        QTest::newRow("junk after") << QList<QByteArray>{a + tail} << QList<QByteArray>{};
        QTest::newRow("direction 0x02") << QList<QByteArray>{reply} << QList<QByteArray>{};
        QTest::newRow("wrong check") << QList<QByteArray>{wrongCheck} << QList<QByteArray>{};
        QTest::newRow("check with bits 3-7 set") << QList<QByteArray>{highBits} << QList<QByteArray>{};
        QTest::newRow("wrong end byte") << QList<QByteArray>{wrongEnd} << QList<QByteArray>{};
        QTest::newRow("length below 9") << QList<QByteArray>{short8} << QList<QByteArray>{};
    }

    void datagrams()
    {
        QFETCH(QList<QByteArray>, datagrams);
        QFETCH(QList<QByteArray>, frames);
        QSignalSpy events(link, &NetWorkProc::sendnetEvent);
        for (const QByteArray &d : datagrams)
            send(d);
        settle();
        QCOMPARE(events.size(), frames.size());
        for (int i = 0; i < frames.size(); ++i)
            QCOMPARE(events.at(i).at(1).toByteArray(), frames.at(i));
        QMutexLocker l(&g_logLock);
        // The test's own settling junk is dropped too.
        QCOMPARE(g_log.filter(QStringLiteral("is not one whole frame")).size(), datagrams.size() - frames.size() + 1);
    }

    // A registered PC's request is its own, whatever bytes a third host sends around it.
    // A flood from any host: each line per datagram is written for the first datagrams of each second, then once a
    // minute with the count of those left out; lines of other kinds still come, and the link still answers.
    void floodOfDatagramsIsBounded()
    {
        for (int batch = 0; batch < 20; ++batch) {
            for (int i = 0; i < 20; ++i)
                send(bytes({0x01, 0x02, 0x03}));
            settle();
        }
        const int taken = TestAccess::datagramCount(*link);
        QVERIFY(taken > 100);
        {
            QMutexLocker l(&g_logLock);
            // Ten, then the first past the second's share.
            QCOMPARE(g_log.filter(QStringLiteral("read netPort1")).size(), 11);
            QCOMPARE(g_log.filter(QStringLiteral("is not one whole frame")).size(), 11);
        }
        env->clock().advance(60000);
        for (int i = 0; i < 10; ++i)
            send(bytes({0x01, 0x02, 0x03}));
        settle();
        QVERIFY(logged(QStringLiteral("(%1 more lines like this left out since its last one)").arg(taken - 11)));
        registerPc();
        QVERIFY(logged(QStringLiteral("clientlocalhost is")));
    }

    // Datagrams as long as UDP carries, fifty a second for a minute from any host, half of them whole frames: the
    // lines they cause carry a bounded dump each, so the debug log grows by less than a megabyte, and the minute's
    // line that stands for those left out carries its count before the dump, where no cut of the line reaches it.
    void floodOfLongDatagramsKeepsTheLogSmall()
    {
        QVERIFY(QDir().mkpath(DebugLog::logFolder()));
        qInstallMessageHandler(debugMessageHandler);
        const QString day = DebugLog::logFilePath(env->clock().now().date());
        const QByteArray frame = Frame::build(Frame::ToHost, Frame::Warning, 0, 0x01, QByteArray(65507 - 9, 'w'));
        const QByteArray junk(65507, char(0x5A));
        QCOMPARE(frame.size(), junk.size());
        const int before = TestAccess::datagramCount(*link);
        for (int second = 0; second <= 60; ++second) {
            for (int i = 0; i < 25; ++i) {
                send(frame);
                send(junk);
                settle();
            }
            env->clock().advance(1000);
        }
        QCOMPARE(TestAccess::datagramCount(*link) - before, 61 * 25 * 3);
        qInstallMessageHandler(collect);
        TestAccess::reset<DebugLog>();

        // Everything in the day's file: a part would mean its 32 MiB were full.
        const QStringList files = QDir(DebugLog::logFolder()).entryList(QDir::Files);
        const qint64 grown = QFileInfo(day).size();
        std::fprintf(stderr, "a minute of 65,507-byte datagrams at 50 a second: the log grew by %lld bytes and %lld "
                     "full parts\n", static_cast<long long>(grown), static_cast<long long>(files.size() - 1));
        QCOMPARE(files, QStringList{QFileInfo(day).fileName()});
        QVERIFY2(grown < 1000 * 1000, qPrintable(QString::number(grown)));
        const QString text = QString::fromUtf8(TestEnv::readFile(day));
        for (const char *kind : {"read netPort1", "curData:"}) {
            const QRegularExpression counted(QLatin1String(kind) + QStringLiteral(
                " \\(\\d+ more lines like this left out since its last one\\) +[0-9a-f]{512} \\.\\.\\. \\(65507 bytes in all\\)\n"));
            QVERIFY2(counted.match(text).hasMatch(), kind);
        }
    }

    void thirdHostNeverTakesTheRequest_data()
    {
        QTest::addColumn<QStringList>("senders");   // "pc" (127.0.0.1, registered) or "third" (127.0.0.3)
        QTest::addColumn<QList<QByteArray>>("datagrams");
        QTest::addColumn<bool>("starts");
        const QByteArray q = pcFrame('Q');
        QTest::newRow("PC's 'Q', then a stray byte") << QStringList{"pc", "third"}
                                                     << QList<QByteArray>{q, bytes({0x00})} << true;
        QTest::newRow("third host's half, then PC's 'Q'") << QStringList{"third", "pc"}
                                                          << QList<QByteArray>{q.left(5), q} << true;
        QTest::newRow("PC's half, third host's rest") << QStringList{"pc", "third"}
                                                      << QList<QByteArray>{q.left(5), q.mid(5)} << false;
        QTest::newRow("third host's half, PC's rest") << QStringList{"third", "pc"}
                                                      << QList<QByteArray>{q.left(5), q.mid(5)} << false;
        QTest::newRow("third host's whole 'Q'") << QStringList{"third"} << QList<QByteArray>{q} << false;
    }
    void thirdHostNeverTakesTheRequest()
    {
        QFETCH(QStringList, senders);
        QFETCH(QList<QByteArray>, datagrams);
        QFETCH(bool, starts);
        env->writeFile(QStringLiteral("AppDatabase.db"), "data");
        registerPc();
        QUdpSocket third;
        QVERIFY(third.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
        for (int i = 0; i < datagrams.size(); ++i) {
            if (senders.at(i) == QLatin1String("pc"))
                send(datagrams.at(i));
            else
                third.writeDatagram(datagrams.at(i), QHostAddress::LocalHost, link->boundPort());
        }
        settle();
        if (starts) {
            QCOMPARE(receiveStream().size(), 48 + 4);
        } else {
            QVERIFY(!link->transferRunning());
            QVERIFY(!server->hasPendingConnections());
        }
        // Replies only ever go to the registered PC.
        QVERIFY(!third.hasPendingDatagrams());
    }

    // Frames of the types 2 to 5 raise the controller's events with the whole frame; others raise nothing.
    void eventsOfOtherTypes()
    {
        QSignalSpy events(link, &NetWorkProc::sendnetEvent);
        const QHostAddress from(QHostAddress::LocalHost);
        const QByteArray nack = pcFrame(0x10, bytes({0x03}), Frame::Acknowledge);
        const QByteArray data91 = pcFrame(0x91, "xyz", Frame::Data);
        const QByteArray stop = pcFrame(0x92, QByteArray(), Frame::Result);
        for (const QByteArray &f : {nack, pcFrame(0x10, bytes({0x00}), Frame::Acknowledge), data91,
                                    pcFrame(0x90, "x", Frame::Data), stop, pcFrame(0x77, "x", Frame::Result),
                                    pcFrame(0x91, "x", Frame::Warning)})
            link->netDataTranslate(f, from);
        QCOMPARE(events.size(), 3);
        QCOMPARE(events.at(0), (QVariantList{int(WS_CMD_ACK_ERR), nack}));
        QCOMPARE(events.at(1), (QVariantList{int(WS_ITEM_TEST_DATA), data91}));
        QCOMPARE(events.at(2), (QVariantList{int(WS_STOP_TEST_DONE), stop}));
    }

    // ---- replies ----

    void pcAddressAcknowledged()
    {
        send(pcFrame('P', Localhost));
        QCOMPARE(receive(), bytes({0xFA, 0x02, 0x00, 0x0A, 0x02, 0x00, 0x50, 0x00, 0x00, 0xFB}));
        QCOMPARE(link->pcAddress(), QStringLiteral("127.0.0.1"));
        QCOMPARE(link->registeringHost(), QHostAddress(QHostAddress::LocalHost));
    }

    void deviceInfoParams_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray ff(1, char(0xFF));
        const QString dogs = QString::fromUtf8("狗狗狗狗狗狗狗");   // 21 bytes: the 20th is inside the 7th
        QTest::newRow("5 characters") << "192.168.1.7" << "Vet01"
                                      << bytes({192, 168, 1, 7}) + QByteArray("Vet01") + ff.repeated(15);
        QTest::newRow("cut inside a character") << "10.0.0.1" << dogs
                                                << bytes({10, 0, 0, 1}) + dogs.toUtf8().left(20);
        QTest::newRow("no local address") << QString() << "Vet01"
                                          << ff.repeated(4) + QByteArray("Vet01") + ff.repeated(15);
        QTest::newRow("three parts") << "10.0.1" << "" << ff.repeated(24);
        QTest::newRow("parts cut to 8 bits") << "300.1.2.3" << "" << bytes({44, 1, 2, 3}) + ff.repeated(20);
    }

    void deviceInfoParams()
    {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QFETCH(QByteArray, expected);
        QCOMPARE(NetWorkProc::deviceInfoParams(address, name), expected);
    }

    // 'R' answers only a registered PC, with the socket's address and the instrument name.
    void deviceQuery()
    {
        SystemConfig::GetInstance()->set_instrument_name(QStringLiteral("Vet01"));
        send(pcFrame('R'));
        registerPc();   // the first datagram the PC gets is the acknowledgement: nothing answered the 'R'
        send(pcFrame('R'));
        const QByteArray reply = receive();
        QByteArray params = Localhost + QByteArray("Vet01") + QByteArray(15, char(0xFF));
        QCOMPARE(reply.size(), 33);
        QCOMPARE(reply, Frame::build(Frame::FromHost, Frame::Acknowledge, quint8(reply.at(5)), 0x52, params));
    }

    void sequenceWrapsAfter254()
    {
        registerPc();
        QList<int> seqs{0};
        for (int i = 0; i < 255; ++i) {
            send(pcFrame('R'));
            const QByteArray r = receive();
            QCOMPARE(r.size(), 33);
            seqs << quint8(r.at(5));
        }
        QList<int> expected;
        for (int i = 0; i <= 254; ++i)
            expected << i;
        expected << 0;
        QCOMPARE(seqs, expected);
    }

    // ---- registration ----

    // Through the socket: a PC registers only the address it sends from.
    void registrationFromItsOwnAddress()
    {
        send(pcFrame('P', bytes({0xC0, 0xA8, 0x01, 0x64})));
        settle();
        QVERIFY(link->pcAddress().isEmpty());
        QVERIFY(!pc->hasPendingDatagrams());

        registerPc();
        send(pcFrame('P', bytes({0xC0, 0xA8, 0x01, 0x64})));
        settle();
        QCOMPARE(link->pcAddress(), QStringLiteral("127.0.0.1"));
        QVERIFY(!pc->hasPendingDatagrams());
    }

    void databaseRequestSender_data()
    {
        QTest::addColumn<QByteArray>("pFrame");
        QTest::addColumn<QString>("qFrom");
        QTest::addColumn<bool>("starts");
        QTest::newRow("registered host") << pcFrame('P', Localhost) << "127.0.0.1" << true;
        QTest::newRow("another host") << pcFrame('P', Localhost) << "127.0.0.2" << false;
        QTest::newRow("before any 'P'") << QByteArray() << "127.0.0.1" << false;
        QTest::newRow("'P' of 3 bytes") << pcFrame('P', Localhost.left(3)) << "127.0.0.1" << false;
    }

    // At the handler, senders given as values.
    void databaseRequestSender()
    {
        QFETCH(QByteArray, pFrame);
        QFETCH(QString, qFrom);
        QFETCH(bool, starts);
        if (!pFrame.isEmpty())
            link->netDataTranslate(pFrame, QHostAddress(QHostAddress::LocalHost));
        link->netDataTranslate(pcFrame('Q'), QHostAddress(qFrom));
        QCOMPARE(link->transferRunning(), starts);
    }

    // ---- the transfer ----

    void transfer_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("small") << 3000;
        QTest::newRow("one byte over a block") << 65537;
    }

    void transfer()
    {
        QFETCH(int, size);
        QByteArray file(size, '\0');
        for (int i = 0; i < size; ++i)
            file[i] = char(QRandomGenerator::global()->bounded(256));
        env->writeFile(QStringLiteral("AppDatabase.db"), file);
        registerPc();
        send(pcFrame('Q'));
        const QByteArray stream = receiveStream();

        QCOMPARE(stream.size(), 48 + size);
        const Header h = readHeader(stream);
        QCOMPARE(h.total, qint64(48 + size));
        QCOMPARE(h.nameField, qint64(32));
        QCOMPARE(stream.mid(16, 4), bytes({0, 0, 0, 28}));
        QCOMPARE(h.name, QStringLiteral("AppDatabase.db"));
        QByteArray utf16be;
        for (char c : QByteArray("AppDatabase.db"))
            utf16be.append('\0').append(c);
        QCOMPARE(stream.mid(20, 28), utf16be);
        QCOMPARE(stream.mid(48), file);
        QVERIFY(TestAccess::largestFileRead(*link) <= 65536);
        QTRY_VERIFY(!link->transferRunning());
        QVERIFY(!QFile::exists(NetWorkProc::snapshotPath()));
        QVERIFY(logged(QStringLiteral("/app/AppDatabase.db")));
    }

    // A second request ends the running connection; the new one carries the whole stream.
    void secondRequestRestarts()
    {
        // Larger than what loopback buffers hold while the PC reads nothing, so the first transfer stalls.
        QByteArray file(24 * 1024 * 1024, 'x');
        file[12345] = 'y';
        env->writeFile(QStringLiteral("AppDatabase.db"), file);
        registerPc();
        send(pcFrame('Q'));
        QTRY_VERIFY_WITH_TIMEOUT(server->hasPendingConnections(), 10000);
        QTcpSocket *first = server->nextPendingConnection();
        first->setReadBufferSize(1024);
        QTRY_VERIFY(first->bytesAvailable() > 0);
        QVERIFY(link->transferRunning());

        send(pcFrame('Q'));
        QTcpSocket *second = nullptr;
        const QByteArray stream = receiveStream(&second);
        QVERIFY(second != first);
        QCOMPARE(stream.size(), 48 + file.size());
        QCOMPARE(readHeader(stream).total, qint64(48 + file.size()));
        QVERIFY(stream.mid(48) == file);
        first->setReadBufferSize(0);
        QTRY_COMPARE(first->state(), QAbstractSocket::UnconnectedState);
    }

    // A PC that takes the connection and then reads nothing holds the transfer for 10 s of no progress, no longer;
    // the transfer is reset, so that the PC, reading what reached it later and slowly, sees its stream cut, not a
    // short stream that ends as if it were whole. Qt reports a reset and an orderly end alike: the PC's end here
    // is a plain socket.
    void stalledTransferClosed()
    {
        const qint64 total = 48 + StalledDatabaseBytes;
        int pcEnd = -1;
        startStalledTransfer(&pcEnd);
        QVERIFY(pcEnd >= 0);
        // Each step of the test clock is a full 10 s; the step after the last progress closes the transfer.
        QTRY_VERIFY_WITH_TIMEOUT((env->clock().advance(NetWorkProc::TransferStallMs), !link->transferRunning()), 20000);
        QVERIFY(logged(QStringLiteral("made no progress")));
        QVERIFY(!QFile::exists(NetWorkProc::snapshotPath()));

        qint64 got = 0;
        const int end = readToEnd(pcEnd, &got);
        ::close(pcEnd);
        QVERIFY2(end == ECONNRESET,
                 qPrintable(QStringLiteral("read %1 of %2 bytes, then %3").arg(got).arg(total).arg(endText(end))));
        QVERIFY(got < total);
    }

    // Two requests back to back: the second ends the first transfer before Qt has reported its connection, while
    // Qt still counts it as connecting. The PC, whose end of it is already there, sees that connection reset, not
    // ended in order after nothing as if the database were empty; the second carries the whole stream.
    void transferCutWhileConnecting()
    {
        env->writeFile(QStringLiteral("AppDatabase.db"), QByteArray(3000, 'x'));
        quint16 port = 0;
        const int listener = plainListener(&port);
        QVERIFY(listener >= 0);
        TestAccess::setPcLinkPorts(0, pc->localPort(), port);
        registerPc();
        // Both are in the socket before the link reads, and it takes all that wait in one go.
        send(pcFrame('Q'));
        send(pcFrame('Q'));
        const int cut = acceptPlain(listener);
        const int whole = acceptPlain(listener);
        ::close(listener);
        QVERIFY(cut >= 0 && whole >= 0);
        qint64 got = 0;
        const int cutEnd = readToEnd(cut, &got);
        ::close(cut);
        QVERIFY2(cutEnd == ECONNRESET, qPrintable(QStringLiteral("read %1 bytes, then %2").arg(got).arg(endText(cutEnd))));
        const int wholeEnd = readToEnd(whole, &got);
        ::close(whole);
        QCOMPARE(wholeEnd, 0);
        QCOMPARE(got, qint64(48 + 3000));
        QTRY_VERIFY(!link->transferRunning());
    }

    // The PC ends its side partway through. Qt then closes its descriptor of the connection itself, before the link
    // hears of the error; by the time the link ends the transfer that number may belong to another socket of the
    // program (here one the test opens the moment the link logs the error, as another thread could). The PC sees
    // the transfer reset, and the other socket is left alone: it ends in order when closed.
    void transferCutAfterThePcEndedItsSide()
    {
        quint16 otherPort = 0;
        const int otherListener = plainListener(&otherPort);
        QVERIFY(otherListener >= 0);
        int pcEnd = -1;
        startStalledTransfer(&pcEnd);
        QVERIFY(pcEnd >= 0);
        const QTcpSocket *transfer = link->findChild<QTcpSocket *>();
        QVERIFY(transfer);
        const int qtNumber = int(transfer->socketDescriptor());
        QVERIFY(qtNumber >= 0);

        int other = -1;
        QList<int> below;   // free numbers below Qt's, which a new socket takes first
        g_onLine = [&](const QString &line) {
            if (other >= 0 || !line.contains(QStringLiteral("TCP Client erro. ")))
                return;
            while ((other = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) >= 0 && other < qtNumber)
                below << other;
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(otherPort);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::connect(other, reinterpret_cast<const sockaddr *>(&to), sizeof to);
        };
        ::shutdown(pcEnd, SHUT_WR);
        QTRY_VERIFY(!link->transferRunning());
        g_onLine = nullptr;
        for (int fd : std::as_const(below))
            ::close(fd);
        QCOMPARE(other, qtNumber);   // Qt had let its number go before the link heard of the end

        qint64 got = 0;
        const int otherEnd = acceptPlain(otherListener);
        ::close(otherListener);
        QVERIFY(otherEnd >= 0);
        ::close(other);
        const int otherEnded = readToEnd(otherEnd, &got);
        ::close(otherEnd);
        QVERIFY2(otherEnded == 0, qPrintable(QStringLiteral("the other socket ended with %1").arg(endText(otherEnded))));

        const int end = readToEnd(pcEnd, &got);
        ::close(pcEnd);
        QVERIFY2(end == ECONNRESET, qPrintable(QStringLiteral("read %1 bytes, then %2").arg(got).arg(endText(end))));
    }

    // A PC that writes into the transfer connection while it reads the stream slowly. What it writes is not kept:
    // the process's memory stays where it was, the PC's writes stop once a few kilobytes wait unread, and the stream
    // goes on meanwhile. The PC gets the whole stream, ended in order: the unread bytes do not turn the end into a
    // reset that would drop its last part.
    void aPcThatWritesBackIsNotKept()
    {
        const int size = 16 * 1024 * 1024;
        QByteArray file(size, 'x');
        file[size / 2] = 'y';
        env->writeFile(QStringLiteral("AppDatabase.db"), file);
        int listener = -1;
        listenAsThePc(&listener);
        QVERIFY(listener >= 0);
        send(pcFrame('Q'));
        const int connection = acceptPlain(listener);
        ::close(listener);
        QVERIFY(connection >= 0);
        QByteArray stream(48 + size, '\0');   // made before the memory is measured
        const QByteArray junk(256 * 1024, 'j');
        const qint64 junkBytes = 64 * 1024 * 1024;
        qint64 written = 0;
        qint64 got = 0;
        qint64 beyond = 0;
        int error = 0;
        double before = -1;
        double peak = 0;
        char scratch[16384];
        const bool ended = QTest::qWaitFor([&] {
            // As much as the connection takes, then a little of the stream.
            ssize_t n = 0;
            while (written < junkBytes
                   && (n = ::send(connection, junk.constData(), size_t(junk.size()), MSG_DONTWAIT | MSG_NOSIGNAL)) > 0)
                written += n;
            for (int i = 0; i < 4; ++i) {
                const qint64 room = stream.size() - got;
                n = room > 0 ? ::recv(connection, stream.data() + got, size_t(qMin<qint64>(sizeof scratch, room)), 0)
                             : ::recv(connection, scratch, sizeof scratch, 0);
                if (n <= 0)
                    break;
                (room > 0 ? got : beyond) += n;
            }
            error = n < 0 ? errno : 0;
            if (before < 0 && got > 0)
                before = residentMb();
            peak = qMax(peak, residentMb());
            return n == 0 || (n < 0 && error != EAGAIN);
        }, 120000);
        ::close(connection);
        QVERIFY2(ended, qPrintable(QStringLiteral("read %1 of %2 bytes").arg(got).arg(stream.size())));
        QVERIFY2(error == 0, qPrintable(QStringLiteral("read %1 of %2 bytes, then %3")
                                            .arg(got).arg(stream.size()).arg(endText(error))));
        QCOMPARE(got, qint64(stream.size()));
        QCOMPARE(beyond, qint64(0));
        QCOMPARE(readHeader(stream).total, qint64(stream.size()));
        QVERIFY(stream.mid(48) == file);
        // Kept, the PC's writes would be tens of MB. The address sanitizer holds freed memory back for a while,
        // the stream's chunks among them, so under it the bound takes the file's size on top.
#ifdef __SANITIZE_ADDRESS__
        const double bound = 8 + size / 1e6;
#else
        const double bound = 8;
#endif
        QVERIFY2(peak - before < bound, qPrintable(QStringLiteral("the PC wrote %1 MB; resident %2 MB before, %3 MB at "
                                                              "most").arg(written / 1e6).arg(before).arg(peak)));
        QVERIFY(logged(QStringLiteral("/app/AppDatabase.db")));
        QVERIFY(!link->transferRunning());
        // Its end taken, the connection goes at the next look.
        QTRY_VERIFY((env->clock().advance(1000), !link->transferClosing()));
    }

    // A storm of requests from the registered PC over a large database: each request ends the transfer before it and
    // starts a new one, and each new one sends the copy the first one took, the database being unchanged. The
    // database lock is held for that one copy only, not once per request. The newest connection carries the whole
    // stream; every earlier one is cut.
    void aRequestStormCopiesTheDatabaseOnce()
    {
        QByteArray file(StalledDatabaseBytes, 'x');
        file[4096] = 'y';
        env->writeFile(QStringLiteral("AppDatabase.db"), file);
        int listener = -1;
        listenAsThePc(&listener);
        QVERIFY(listener >= 0);
        QList<int> connections;
        for (int round = 0; round < 20; ++round) {
            send(pcFrame('Q'));
            const int connection = acceptPlain(listener);
            QVERIFY(connection >= 0);
            connections << connection;
            // The transfer has begun: its header is there.
            QVERIFY(bytesArrived(connection));
        }
        ::close(listener);
        QCOMPARE(TestAccess::databaseCopies(*link), 1);
        QVERIFY(QFile::exists(NetWorkProc::snapshotPath()));

        qint64 got = 0;
        for (int i = 0; i < connections.size() - 1; ++i) {
            const int end = readToEnd(connections[i], &got);
            ::close(connections[i]);
            QVERIFY2(end == ECONNRESET, qPrintable(QStringLiteral("connection %1: %2 bytes, then %3").arg(i).arg(got)
                                                        .arg(endText(end))));
        }
        const int end = readToEnd(connections.last(), &got);
        ::close(connections.last());
        QCOMPARE(end, 0);
        QCOMPARE(got, qint64(48 + file.size()));
        QTRY_VERIFY(!link->transferRunning());
        QVERIFY(!QFile::exists(NetWorkProc::snapshotPath()));
        QCOMPARE(TestAccess::databaseCopies(*link), 1);
    }

    // What stands at the snapshot's name is sent again only while it is the file the copy left: a link put there in
    // its place (to any file) makes a new copy, and the PC gets the database, not what the link leads to.
    void onlyTheCopyItselfIsSentAgain()
    {
        QByteArray file(StalledDatabaseBytes, 'x');
        env->writeFile(QStringLiteral("AppDatabase.db"), file);
        env->writeFile(QStringLiteral("other.txt"), QByteArray(5000, 's'));
        int listener = -1;
        listenAsThePc(&listener);
        QVERIFY(listener >= 0);
        send(pcFrame('Q'));
        const int first = acceptPlain(listener);
        QVERIFY(first >= 0);
        QVERIFY(bytesArrived(first));
        QVERIFY(QFile::remove(NetWorkProc::snapshotPath()));
        QVERIFY(QFile::link(env->app(QStringLiteral("other.txt")), NetWorkProc::snapshotPath()));

        send(pcFrame('Q'));
        const int second = acceptPlain(listener);
        ::close(listener);
        QVERIFY(second >= 0);
        qint64 got = 0;
        QCOMPARE(readToEnd(second, &got), 0);
        ::close(second);
        ::close(first);
        QCOMPARE(got, qint64(48 + file.size()));
        QCOMPARE(TestAccess::databaseCopies(*link), 2);
        QCOMPARE(env->readFile(env->app(QStringLiteral("other.txt"))), QByteArray(5000, 's'));
    }

    // The copy that goes to the PC is the database as it is: while nothing changes the last copy is sent again; a
    // commit since makes a new one, which waits until the lock has rested twice as long as the last copy held it,
    // the PC's connection held meanwhile.
    void aChangedDatabaseIsCopiedAgainAfterARest()
    {
        const QString key = QStringLiteral("pc-link-key");
        DbConnection::setDatabaseFile(dbPath(), key);
        SampleInfoAccess().createTable();
        insertRow(1);
        // Each copy takes a second of the test's clock.
        TestAccess::setFileOpsHook([this](FileOps::Step step, const QString &path) {
            if (step == FileOps::Step::Copy && path == NetWorkProc::snapshotPath())
                env->clock().advance(1000);
            return true;
        });
        int listener = -1;
        listenAsThePc(&listener);
        QVERIFY(listener >= 0);
        auto request = [&] {
            send(pcFrame('Q'));
            return acceptPlain(listener);
        };
        auto rowsOf = [&](int connection, int round) {
            QByteArray stream;
            char piece[65536];
            const bool ended = QTest::qWaitFor([&] {
                ssize_t n;
                while ((n = ::recv(connection, piece, sizeof piece, 0)) > 0)
                    stream.append(piece, int(n));
                return n == 0;
            }, 20000);
            ::close(connection);
            if (!ended || stream.size() < 48 || readHeader(stream).total != stream.size())
                return -1;
            const QString copy = env->app(QStringLiteral("copy%1.db").arg(round));
            env->writeFile(QFileInfo(copy).fileName(), stream.mid(48));
            return rowsIn(copy, key);
        };

        // The first request copies at once; the second, the database unchanged, sends the same copy.
        const int first = request();
        QVERIFY(first >= 0);
        QVERIFY(bytesArrived(first));
        const int second = request();
        QVERIFY(second >= 0);
        QCOMPARE(rowsOf(second, 0), 1);
        ::close(first);
        QCOMPARE(TestAccess::databaseCopies(*link), 1);

        // A commit: the next request needs a new copy, which waits for the rest of the lock.
        insertRow(2);
        const int third = request();
        QVERIFY(third >= 0);
        QTRY_VERIFY(TestAccess::waitsForACopy(*link));
        env->clock().advance(2 * 1000 - 1);
        QVERIFY(TestAccess::waitsForACopy(*link));
        QCOMPARE(TestAccess::databaseCopies(*link), 1);
        env->clock().advance(1);
        QCOMPARE(rowsOf(third, 1), 2);
        QCOMPARE(TestAccess::databaseCopies(*link), 2);
        ::close(listener);
        TestAccess::setFileOpsHook({});
    }

    void refusedConnection()
    {
        env->writeFile(QStringLiteral("AppDatabase.db"), "data");
        const HeldPort closed(HeldPort::Closed);
        TestAccess::setPcLinkPorts(0, pc->localPort(), closed.port());
        registerPc();
        send(pcFrame('Q'));
        QTRY_VERIFY(logged(QStringLiteral("TCP Client erro. \"")));
        QTRY_VERIFY(!link->transferRunning());
        send(pcFrame('R'));
        QCOMPARE(receive().size(), 33);
    }

    void unreadableDatabase()
    {
        registerPc();   // no database file
        send(pcFrame('Q'));
        QCOMPARE(receiveStream(), QByteArray());
        QVERIFY(logged(QStringLiteral("client: open file error!")));
        QVERIFY(!link->transferRunning());
    }

    // A writer commits rows while the PC fetches the database: every copy is a whole database under its key.
    void snapshotUnderTheLock()
    {
        const QString key = QStringLiteral("pc-link-key");
        DbConnection::setDatabaseFile(dbPath(), key);
        SampleInfoAccess().createTable();
        {
            QMutexLocker l(&g_logLock);
            g_keepLog = false;   // the writer's lines would bury the output
        }
        std::atomic<bool> stop{false};
        std::atomic<int> inserted{0};
        QThread *writer = QThread::create([&] {
            SampleInfoAccess access;
            for (int i = 0; !stop && i < 90000; ++i) {
                SampleInfoModel m;
                m.m_date = QDate(2024, 1, 1).addDays(i / 900);
                m.m_time = QTime(10, 0, 0);
                m.m_key = m.m_date.toString(QStringLiteral("yyyyMMdd"))
                          + QStringLiteral("%1").arg(i % 900 + 1, 3, 10, QLatin1Char('0'));
                m.m_sampleId = QStringLiteral("S%1").arg(i);
                m.m_isDone = 1;
                if (access.insertModel(&m))
                    ++inserted;
            }
            DbConnection::closeThisThread();
        });
        writer->start();
        registerPc();
        QTRY_VERIFY(inserted > 20);
        for (int round = 0; round < 10; ++round) {
            send(pcFrame('Q'));
            const QByteArray stream = receiveStream();
            QVERIFY(stream.size() > 48);
            const QString copy = env->app(QStringLiteral("copy%1.db").arg(round));
            env->writeFile(QFileInfo(copy).fileName(), stream.mid(48));
            {
                QSqlDatabase db = DbConnection::open(QStringLiteral("check"), copy, key);
                QVERIFY(db.isOpen());
                QSqlQuery q(db);
                QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
                QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
                QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM SampleInfoTable")) && q.next());
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("check"));
        }
        stop = true;
        writer->wait();
        delete writer;
    }

    // Random datagrams of valid and broken frames in random splits: nothing crashes and the buffer stays bounded.
    void fuzz()
    {
        {
            QMutexLocker l(&g_logLock);
            g_keepLog = false;
        }
        const int rounds = Fuzz::rounds(200);
        QRandomGenerator rng(Fuzz::seed());
        const QHostAddress from(QStringLiteral("127.0.0.9"));
        for (int round = 0; round < rounds; ++round) {
            QByteArray stream;
            for (int p = rng.bounded(1, 30); p > 0; --p) {
                QByteArray params(rng.bounded(0, 40), '\0');
                for (char &c : params)
                    c = char(rng.bounded(256));
                const quint8 cmd = quint8(QByteArray("PQR\x81\x91\x92").at(rng.bounded(6)));
                QByteArray f = Frame::build(quint8(rng.bounded(1, 3)), quint8(rng.bounded(0, 7)), 0, cmd, params);
                switch (rng.bounded(5)) {
                case 0: f[f.size() - 2] = char(rng.bounded(256)); break;
                case 1: f[2] = char(rng.bounded(256)); break;
                case 2: f = f.left(rng.bounded(int(f.size()))); break;
                default: break;
                }
                stream += f;
            }
            if (rng.bounded(10) == 0)
                stream += QByteArray(70000, char(0xFA));
            for (int at = 0; at < stream.size();) {
                const int n = qMin(int(stream.size()) - at, int(rng.bounded(1, 300)));
                link->netPortProc(stream.mid(at, n), from);
                at += n;
            }
        }
        QVERIFY(!link->transferRunning());
    }

    // ---- through the main window ----

    // Command 37 rebinds on "m_netThread": the sequence starts again, the PC stays registered; after a change of
    // method the link is bound to the other interface.
    void rebuildThroughTheMainWindow()
    {
        cleanup();
        TestAccess::setNetworkInterfaces(&interfaces);
        pc = std::make_unique<QUdpSocket>();
        QVERIFY(pc->bind(QHostAddress::LocalHost, 0));
        TestAccess::setPcLinkPorts(0, pc->localPort(), 1);
        auto fx = std::make_unique<MainWindowFixture>();
        SystemConfig::GetInstance()->setNetworkMethod(1);
        MainWindow *w = fx->makeAndRun();
        link = NetWorkProc::GetInstance();
        QThread *netThread = link->thread();
        QCOMPARE(netThread->objectName(), QStringLiteral("m_netThread"));
        auto inLink = [this](auto f) {
            decltype(f()) r{};
            QMetaObject::invokeMethod(link, [&] { r = f(); }, Qt::BlockingQueuedConnection);
            return r;
        };
        const quint16 port = inLink([this] { return link->boundPort(); });
        QVERIFY(port != 0);
        auto sendTo = [&](const QByteArray &d) { pc->writeDatagram(d, QHostAddress::LocalHost, port); };

        sendTo(pcFrame('P', Localhost));
        QCOMPARE(receive().at(5), char(0));
        sendTo(pcFrame('R'));
        QCOMPARE(receive().at(5), char(1));

        emit w->currentFunWidget()->sendCmd(Cmd_rebuildUdpSocket);
        QTRY_COMPARE(TestAccess::rebuildCount(*link), 1);
        QCOMPARE(TestAccess::lastRebuildThread(*link), netThread);
        QCOMPARE(inLink([this] { return int(link->sendSequence()); }), 0);
        const quint16 again = inLink([this] { return link->boundPort(); });
        pc->writeDatagram(pcFrame('R'), QHostAddress::LocalHost, again);
        const QByteArray reply = receive();   // still registered: the reply comes, with sequence 0
        QCOMPARE(reply.size(), 33);
        QCOMPARE(reply.at(5), char(0));

        SystemConfig::GetInstance()->setNetworkMethod(0);
        emit w->currentFunWidget()->sendCmd(Cmd_rebuildUdpSocket);
        QTRY_COMPARE(TestAccess::rebuildCount(*link), 2);
        QCOMPARE(inLink([this] { return link->localAddress(); }), QStringLiteral("127.0.0.2"));
        QCOMPARE(inLink([this] { return link->pcAddress(); }), QStringLiteral("127.0.0.1"));

        fx.reset();
        link = nullptr;
    }
};

VETPCR_TEST_MAIN(TestNetWorkProc)
#include "tst_networkproc.moc"
