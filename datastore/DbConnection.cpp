#include "DbConnection.h"

#include "ZSQLiteCipherDriver.h"

#include <QMutex>
#include <atomic>

namespace {

std::atomic<quint64> g_generation{1};
std::atomic<quint64> g_connectionSerial{0};

QMutex g_fileLock; // guards the two texts below only; never held while a statement runs
QString g_path;
QString g_key;

// The calling thread's connection. Its destructor runs on the thread itself when the thread ends, which is the
// only thread allowed to close it.
struct ThreadConnection
{
    QString name;
    quint64 generation = 0;

    ~ThreadConnection() { drop(); }

    void drop()
    {
        if (name.isEmpty())
            return;
        DbConnection::Locker locker(&DbConnection::lock());
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        name.clear();
        generation = 0;
    }
};

thread_local ThreadConnection t_connection;

} // namespace

QRecursiveMutex &DbConnection::lock()
{
    static QRecursiveMutex mutex;
    return mutex;
}

QSqlDatabase DbConnection::forThisThread()
{
    Locker locker(&lock());
    ThreadConnection &mine = t_connection;
    const quint64 current = g_generation.load();
    if (!mine.name.isEmpty() && mine.generation == current) {
        QSqlDatabase db = QSqlDatabase::database(mine.name, false);
        if (db.isOpen())
            return db;
    }
    mine.drop();
    // A fresh name for every connection: thread ids are reused, and a name still held by a stray copy of an old
    // connection must not be handed out again.
    mine.name = QStringLiteral("vetpcr-db-%1").arg(++g_connectionSerial);
    mine.generation = current;
    return open(mine.name, databaseFile(), databaseKey());
}

void DbConnection::setDatabaseFile(const QString &path, const QString &key)
{
    {
        QMutexLocker guard(&g_fileLock);
        g_path = path;
        g_key = key;
    }
    bumpGeneration();
}

QString DbConnection::databaseFile()
{
    QMutexLocker guard(&g_fileLock);
    return g_path;
}

QString DbConnection::databaseKey()
{
    QMutexLocker guard(&g_fileLock);
    return g_key;
}

void DbConnection::bumpGeneration() { ++g_generation; }

quint64 DbConnection::generation() { return g_generation.load(); }

void DbConnection::closeThisThread() { t_connection.drop(); }

QSqlDatabase DbConnection::open(const QString &connectionName, const QString &path, const QString &key)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(new ZSQLiteCipherDriver, connectionName);
    db.setDatabaseName(path);
    db.setPassword(key);
    // An empty name would give a private in-memory database that nobody else sees.
    if (!path.isEmpty())
        db.open();
    return db;
}

void DbConnection::resetForTests()
{
    closeThisThread();
    {
        QMutexLocker guard(&g_fileLock);
        g_path.clear();
        g_key.clear();
    }
    bumpGeneration();
}
