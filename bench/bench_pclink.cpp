// The PC link on an encrypted database of 50,000 sample rows: how long the database lock is held for the snapshot
// that goes to the PC, against copying and flushing the same file with the system's own tools, and the rate of the
// transfer over loopback.
#include "BenchSampleRows.h"
#include "FakeNetworkInterfaces.h"
#include "BenchTools.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "core/SystemConfig.h"
#include "datastore/DbConnection.h"
#include "datastore/SampleInfoAccess.h"
#include "network/NetWorkProc.h"
#include "platform/NetworkInterfaces.h"
#include "platform/Syncer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <cstdio>

namespace {

// Filled as 3,125 groups of 16, since the fill passes i / 16 and i % 16: row 49,999 becomes group
// 3124, place 15.
constexpr int Rows = 50000;

// Drops Qt's log messages while the bench runs; the figures go through printf and still appear.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

using BenchTools::msSince;
using BenchTools::runTool;

// Qt Test runs the slots in the order they are declared, so both measurements share the database
// that initTestCase fills once, and cleanupTestCase undoes the process-wide settings at the end.
class BenchPcLink : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Handed over by pointer, so it is a member: it has to live until cleanupTestCase sets the
    // pointer back to null.
    FakeNetworkInterfaces interfaces;

    QString dbPath() const { return env->app(QStringLiteral("AppDatabase.db")); }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>();
        TestAccess::reset<SystemConfig>();
        qInstallMessageHandler(quiet);
        DbConnection::setDatabaseFile(dbPath(), QStringLiteral("bench-key"));
        SampleInfoAccess access;
        access.createTable();
        {
            // One transaction around all the inserts spares a commit for each row. The lock is
            // held throughout, and the inner scope releases it before the file's size is read.
            DbConnection::Locker locker(&DbConnection::lock());
            QSqlDatabase db = DbConnection::forThisThread();
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("BEGIN")));
            SampleInfoModel m;
            for (int i = 0; i < Rows; ++i) {
                BenchSampleRows::fillResult(m, i / 16, i % 16);
                QVERIFY(access.insertModel(&m));
            }
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("COMMIT")));
        }
        std::printf("encrypted database: %d rows, %.1f MB\n", Rows, QFileInfo(dbPath()).size() / 1e6);
        TestAccess::setRealSync(true);
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(nullptr);
        TestAccess::setNetworkInterfaces(nullptr);
        TestAccess::reset<DbConnection>();
        TestAccess::reset<SystemConfig>();
    }

    void snapshotAgainstCopyAndSync()
    {
        const QString copy = env->app(QStringLiteral("plain-copy.db"));
        const QString snapshot = NetWorkProc::snapshotPath();
        // Start values above any real time, so the first round always replaces them.
        double tools = 1e9, held = 1e9;
        // Best of three each, both starting with the file in the cache.
        for (int round = 0; round < 3; ++round) {
            // Reading the whole file first puts it in the page cache, so cp does not pay for the
            // disk in round one.
            QVERIFY(runTool(QStringLiteral("cat"), {dbPath()}));
            QElapsedTimer t;
            t.start();
            QVERIFY(runTool(QStringLiteral("cp"), {dbPath(), copy}));
            QVERIFY(runTool(QStringLiteral("sync"), {}));
            // The time is taken before the copy is removed, so the removal is not counted.
            tools = qMin(tools, msSince(t));
            QFile::remove(copy);

            t.restart();
            QVERIFY(NetWorkProc::takeDatabaseSnapshot(dbPath(), snapshot));
            held = qMin(held, msSince(t));
        }
        QFile::remove(snapshot);
        std::printf("lock held for the snapshot:   %8.1f ms\n", held);
        std::printf("cp + sync of the same file:   %8.1f ms\n", tools);
        std::printf("ratio: %.2fx (goal at most 1.3x)\n", held / tools);
        std::fflush(stdout);
    }

    void transferOverLoopback()
    {
        interfaces.interfaces = {{QStringLiteral("wlan0"), QString(), true, true, {QStringLiteral("127.0.0.1")}}};
        TestAccess::setNetworkInterfaces(&interfaces);
        QTcpServer server;
        // Port 0 lets the system pick a free port, which is then passed on to the link.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        TestAccess::setPcLinkPorts(0, 9, server.serverPort());
        // The interfaces and ports are set before this, so the link made next starts with them.
        TestAccess::reset<NetWorkProc>();
        NetWorkProc *link = NetWorkProc::GetInstance();
        const QHostAddress pc(QHostAddress::LocalHost);
        link->netDataTranslate(Frame::build(Frame::ToHost, Frame::Command, 0, 'P', QByteArray("\x7F\0\0\x01", 4)), pc);

        QElapsedTimer t;
        t.start();
        link->netDataTranslate(Frame::build(Frame::ToHost, Frame::Command, 0, 'Q', QByteArray()), pc);
        QTRY_VERIFY(server.hasPendingConnections());
        QTcpSocket *conn = server.nextPendingConnection();
        qint64 received = 0;
        // Each poll empties the socket and then checks whether the sender has closed it, which
        // marks the end of the stream.
        QTRY_VERIFY_WITH_TIMEOUT((received += conn->readAll().size(), conn->state() == QAbstractSocket::UnconnectedState),
                                 60000);
        received += conn->readAll().size();
        const double ms = msSince(t);
        // The stream is 48 bytes longer than the file: a file of 10,000,000 bytes must arrive as
        // 10,000,048.
        QCOMPARE(received, QFileInfo(dbPath()).size() + 48);
        // Bytes / 1000 / ms gives MB/s: 50,000,000 bytes in 500 ms are 100 MB/s.
        std::printf("transfer of %.1f MB over loopback (snapshot included): %8.1f ms, %.1f MB/s\n", received / 1e6,
                    ms, received / 1e3 / ms);
        std::fflush(stdout);
        TestAccess::reset<NetWorkProc>();
    }
};

QTEST_MAIN(BenchPcLink)
#include "bench_pclink.moc"
