/*
 * Checks that DbConnection gives threads separate, differently named connections to one file,
 * replaces a connection only when it is next asked for, and hands out a closed one when no file is
 * set. Qt Test runs init() before and cleanup() after each test slot. The file path is static
 * state in DbConnection, so init() must set it again to undo what an earlier test left there.
 */
#include "TestEnv.h"

#include "datastore/DbConnection.h"

#include <QSqlQuery>
#include <QThread>
#include <QtTest>

class TestDbConnection : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

    // Returns an invalid QVariant when the statement fails or yields no row.
    static QVariant scalar(const QString &statement)
    {
        // Declared before the query so that it is destroyed after it, keeping the lock held for
        // the query's whole life.
        DbConnection::Locker locker(&DbConnection::lock());
        QSqlQuery q(DbConnection::forThisThread());
        if (!q.exec(statement) || !q.next())
            return {};
        return q.value(0);
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        DbConnection::setDatabaseFile(env->app(QStringLiteral("AppDatabase.db")), QString());
    }
    void cleanup()
    {
        env.reset();
    }

    void eachThreadHasItsOwnConnectionToTheSameFile()
    {
        QVERIFY(DbConnection::forThisThread().isOpen());
        QVERIFY(QSqlQuery(DbConnection::forThisThread()).exec(QStringLiteral("CREATE TABLE t(v INT)")));
        QVERIFY(QSqlQuery(DbConnection::forThisThread()).exec(QStringLiteral("INSERT INTO t VALUES(7)")));
        const QString mine = DbConnection::forThisThread().connectionName();

        QString theirs;
        QVariant seen;
        // The lambda writes to this function's locals by reference, so they are read only after
        // wait() has succeeded.
        QThread *worker = QThread::create([&] {
            theirs = DbConnection::forThisThread().connectionName();
            seen = scalar(QStringLiteral("SELECT v FROM t"));
        });
        worker->start();
        QVERIFY(worker->wait(30000));
        delete worker;

        QVERIFY(!theirs.isEmpty());
        QVERIFY(theirs != mine);
        QCOMPARE(seen.toInt(), 7);
        QCOMPARE(DbConnection::forThisThread().connectionName(), mine);
    }

    void aNewGenerationReopensLazily()
    {
        const QString first = DbConnection::forThisThread().connectionName();
        DbConnection::bumpGeneration();
        QVERIFY(QSqlDatabase::contains(first)); // nothing happens until the thread asks again
        const QString second = DbConnection::forThisThread().connectionName();
        QVERIFY(second != first);
        // The request for the second connection also dropped the first from Qt's registry.
        QVERIFY(!QSqlDatabase::contains(first));

        // A new file takes effect at the next use as well.
        DbConnection::setDatabaseFile(env->app(QStringLiteral("Other.db")), QString());
        QCOMPARE(DbConnection::forThisThread().databaseName(), env->app(QStringLiteral("Other.db")));
    }

    void noFileGivesAClosedConnection()
    {
        DbConnection::setDatabaseFile(QString(), QString());
        QVERIFY(!DbConnection::forThisThread().isOpen());
        // SELECT 1 needs no table, so only the closed connection can make it fail.
        QVERIFY(!scalar(QStringLiteral("SELECT 1")).isValid());
    }
};

VETPCR_TEST_MAIN(TestDbConnection)
#include "tst_dbconnection.moc"
