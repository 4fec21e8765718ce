#include "DbConnection.h"

#include "ZSQLiteCipherDriver.h"

#include <QMutex>
#include <QSet>
#include <QSqlDriver>
#include <QThread>
#include <atomic>

namespace {

std::atomic<quint64> g_generation{1};
std::atomic<quint64> g_connectionSerial{0};
std::atomic<int> g_waiting{0}; // threads waiting for the database lock

QMutex g_fileLock; // guards the two texts below only; never held while a statement runs
QString g_path;
QString g_key;

struct ThreadConnection;

// Every thread's open connection, so that a reopen can close them all before the file is replaced. Guarded by
// the database lock.
QSet<ThreadConnection *> &openConnections()
{
    static QSet<ThreadConnection *> all;
    return all;
}

// The calling thread's connection. Its destructor runs on the thread itself when the thread ends; it is removed
// from Qt's list only there. Another thread may close its driver (under the database lock), never remove it.
struct ThreadConnection
{
    QString name;
    quint64 generation = 0;
    QSqlDriver *driver = nullptr; // valid while registered in openConnections()

    ~ThreadConnection() { drop(); }

    void drop()
    {
        if (name.isEmpty())
            return;
        DbConnection::Locker locker(&DbConnection::lock());
        openConnections().remove(this);
        driver = nullptr;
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

DbConnection::Locker::Locker(QRecursiveMutex *mutex)
    : m_mutex(mutex)
{
    if (m_mutex->tryLock())
        return;
    ++g_waiting;
    m_mutex->lock();
    --g_waiting;
}

DbConnection::Locker::~Locker() { m_mutex->unlock(); }

int DbConnection::waitingThreads() { return g_waiting.load(); }

void DbConnection::letWaitingIn()
{
    // A mutex hands itself to no one in particular: the thread that lets go can take it again before a waiting
    // thread has woken. So the stepping thread stands aside until the waiting ones have it.
    while (g_waiting.load() > 0)
        QThread::yieldCurrentThread();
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
    QSqlDatabase db = open(mine.name, databaseFile(), databaseKey());
    mine.driver = db.driver();
    openConnections().insert(&mine);
    return db;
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

void DbConnection::closeEveryThread(const QSqlDriver *keep)
{
    Locker locker(&lock());
    // Only the driver is closed here: the connection's entry belongs to its own thread, which finds it closed at
    // its next use and replaces it. Nothing else runs on it meanwhile, since every use holds this lock.
    for (ThreadConnection *connection : std::as_const(openConnections())) {
        if (connection->driver && connection->driver != keep)
            connection->driver->close();
    }
}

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

