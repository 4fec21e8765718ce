// The file layer's failures as SQLite's own I/O error tests make them: every call a store, a log line or a whole
// run with its commit makes on the database's files (read, write, sync, truncation, size query, lock, reserved-lock
// check, delete) fails in turn, once with "disk full" and once with an I/O error. After each, the connection's view
// is what the file holds, the file is whole, nothing that was refused is there, nothing is left half done, and the
// next store on the same connection works.
#include "CipherTestVfs.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "datastore/DbConnection.h"
#include "datastore/DbManage.h"
#include "datastore/LogInfoAccess.h"
#include "datastore/LogInfoModel.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/SampleInfoModel.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <functional>
#include <sqlite3.h>

namespace {

const QString Key = QStringLiteral("io-failures");

void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg)
        qFatal("%s", qPrintable(message));
}

void fillRow(SampleInfoModel &m, const QString &sampleId, int curve = 0)
{
    m.m_date = QDate(2024, 3, 5);
    m.m_time = QTime(14, 7, 9);
    m.m_sampleId = sampleId;
    m.m_sbtId = m.m_pieId = QString::number(curve);
    m.m_isDone = curve < 8 ? 1 : 2;
    m.m_ctValue = 23.5;
}

// What the statements give on a connection: the sample ids and the log lines, in storage order.
QStringList contentOf(QSqlDatabase db)
{
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT SampleId FROM SampleInfoTable ORDER BY rowid")))
        return {QStringLiteral("unreadable: ") + q.lastError().text()};
    while (q.next())
        out << q.value(0).toString();
    if (!q.exec(QStringLiteral("SELECT Key || ' ' || Outline FROM LogInfoTable ORDER BY rowid")))
        return {QStringLiteral("unreadable: ") + q.lastError().text()};
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// An operation on the store: what it said it stored (sample ids, and log lines by their outline), and what it
// said it did not.
struct Outcome
{
    QStringList stored, refused;
};
using Operation = std::function<Outcome()>;

} // namespace

class TestIoFailures : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    QString path;
    QByteArray seeded; // the file as each case starts it

    // The seeded file back in place, the connection opened anew on it and its counts read, so that a case's calls
    // are the operation's alone.
    void restore()
    {
        DbConnection::closeThisThread();
        QFile::remove(path + QStringLiteral("-journal"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(seeded), seeded.size());
        file.close();
        DbConnection::bumpGeneration();
        SampleInfoAccess::rowCount();
        LogInfoAccess::rowCount();
    }

    static QSqlDatabase view() { return DbConnection::forThisThread(); }

    // Every call the operation makes fails in turn; after each the checks below hold.
    void failEveryCall(const Operation &operation, bool full)
    {
        restore();
        const long long before = CipherTestVfs::state().calls.load();
        const Outcome clean = operation();
        const long long calls = CipherTestVfs::state().calls.load() - before;
        QVERIFY(clean.refused.isEmpty());
        QVERIFY(calls > 5);
        for (long long at = 1; at <= calls; ++at) {
            restore();
            CipherTestVfs::failCall(at, full);
            const Outcome outcome = operation();
            CipherTestVfs::failCall(0, full);
            const QString where = QStringLiteral("call %1 of %2 failing with %3")
                                      .arg(at)
                                      .arg(calls)
                                      .arg(full ? QStringLiteral("disk full") : QStringLiteral("an I/O error"));
            checkAfter(outcome, where);
            if (QTest::currentTestFailed())
                return;
        }
    }

    void checkAfter(const Outcome &outcome, const QString &where)
    {
        DbConnection::Locker locker(&DbConnection::lock());
        QSqlDatabase db = view();
        sqlite3 *handle = *static_cast<sqlite3 *const *>(db.driver()->handle().data());
        QVERIFY2(sqlite3_get_autocommit(handle), qPrintable(where + QStringLiteral(": a transaction is left open")));
        const QStringList seen = contentOf(db);
        QStringList inFile;
        {
            QSqlDatabase other = DbConnection::open(QStringLiteral("the-file"), path, Key);
            inFile = contentOf(other);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("the-file"));
        QVERIFY2(seen == inFile, qPrintable(where + QStringLiteral(": the connection sees ") + seen.join(QLatin1Char(','))
                                            + QStringLiteral(", the file holds ") + inFile.join(QLatin1Char(','))));
        for (const QString &stored : outcome.stored)
            QVERIFY2(inFile.filter(stored).size() == 1, qPrintable(where + QStringLiteral(": stored, not in the file: ") + stored));
        for (const QString &refused : outcome.refused)
            QVERIFY2(inFile.filter(refused).isEmpty(), qPrintable(where + QStringLiteral(": refused, in the file: ") + refused + QStringLiteral(" of ") + inFile.join(QLatin1Char(','))));
        QSqlQuery check(db);
        QVERIFY2(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next()
                     && check.value(0).toString() == QLatin1String("ok"),
                 qPrintable(where + QStringLiteral(": integrity check")));
        check.finish();

        // The same connection goes on storing.
        SampleInfoModel next;
        fillRow(next, QStringLiteral("NEXT"));
        QVERIFY2(SampleInfoAccess().addModel(&next), qPrintable(where + QStringLiteral(": the next store failed")));
        QSqlDatabase other = DbConnection::open(QStringLiteral("the-file"), path, Key);
        const QStringList after = contentOf(other);
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("the-file"));
        QVERIFY2(after.contains(QStringLiteral("NEXT")), qPrintable(where + QStringLiteral(": the next store is not in the file")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        CipherTestVfs::install();
        // No case here crashes: the syncs are counted and can fail, but cost no time.
        CipherTestVfs::state().realSync = false;
    }

    void init()
    {
        qInstallMessageHandler(quiet);
        TestAccess::setRealSync(false); // the backup rotation's flushes of the file system
        env = std::make_unique<TestEnv>(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        path = env->app(QStringLiteral("AppDatabase.db"));
        DbConnection::setDatabaseFile(path, Key);
        SampleInfoAccess().createTable();
        LogInfoAccess().createTable();
        SampleInfoModel first;
        fillRow(first, QStringLiteral("FIRST"));
        QVERIFY(SampleInfoAccess().addModel(&first));
        LogInfoModel line;
        line.m_id = 4;
        line.m_outline = QStringLiteral("LOG-FIRST");
        line.m_date = QDate(2024, 3, 5);
        line.m_time = QTime(14, 0, 0);
        QVERIFY(LogInfoAccess().addModel(&line));
        DbConnection::closeThisThread();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        seeded = file.readAll();
    }
    void cleanup()
    {
        CipherTestVfs::failCall(0, false);
        DbConnection::closeThisThread();
        env.reset();
        qInstallMessageHandler(nullptr);
    }

    void everyCallFails_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("full");
        for (const char *operation : {"store", "log line", "run and its commit"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, disk full").arg(QLatin1String(operation))))
                << QString::fromLatin1(operation) << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, I/O error").arg(QLatin1String(operation))))
                << QString::fromLatin1(operation) << false;
        }
    }
    void everyCallFails()
    {
        QFETCH(QString, operation);
        QFETCH(bool, full);
        DbManage manager;
        const QMap<QString, Operation> operations{
            {QStringLiteral("store"),
             [] {
                 SampleInfoModel m;
                 fillRow(m, QStringLiteral("STORED"));
                 Outcome o;
                 (SampleInfoAccess().addModel(&m) ? o.stored : o.refused) << QStringLiteral("STORED");
                 return o;
             }},
            {QStringLiteral("log line"),
             [] {
                 LogInfoModel line;
                 line.m_id = 3;
                 line.m_outline = QStringLiteral("LOG-NEW");
                 line.m_date = QDate(2024, 3, 5);
                 line.m_time = QTime(14, 7, 9);
                 Outcome o;
                 (LogInfoAccess().addModel(&line) ? o.stored : o.refused) << QStringLiteral("LOG-NEW");
                 return o;
             }},
            {QStringLiteral("run and its commit"),
             [&manager] {
                 // A run's rows through one access object, as the run stores them, then the run's commit. Four
                 // rows, FAM and HEX of two wells: every row after the second makes the same calls again.
                 SampleInfoAccess access;
                 Outcome o;
                 for (int curve : {0, 8, 1, 9}) {
                     SampleInfoModel m;
                     fillRow(m, QStringLiteral("RUN%1").arg(curve, 2, 10, QLatin1Char('0')), curve);
                     (access.addModel(&m) ? o.stored : o.refused) << m.m_sampleId;
                 }
                 manager.commitExecToDb();
                 return o;
             }},
        };
        failEveryCall(operations.value(operation), full);
    }
};

VETPCR_TEST_MAIN(TestIoFailures)
#include "tst_iofailures.moc"
