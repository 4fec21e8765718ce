#pragma once

#include "ZSqliteCipherCachedResult.h"

#include <QMetaType>
#include <QSqlDriver>
#include <QSqlRecord>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

Q_DECLARE_OPAQUE_POINTER(sqlite3 *)
Q_DECLARE_METATYPE(sqlite3 *)
Q_DECLARE_OPAQUE_POINTER(sqlite3_stmt *)
Q_DECLARE_METATYPE(sqlite3_stmt *)

class ZSQLiteCipherDriverPrivate;
class ZSQLiteCipherResultPrivate;
class ZSQLiteCipherDriver;

// One statement of a ZSQLiteCipherDriver connection. Rows are stepped from SQLite on demand and kept by the
// cached base, so scrollable queries work on a forward-only back end. The first row is stepped already by exec(),
// so that a statement that cannot read the file fails there and not at the first next().
class ZSQLiteCipherResult : public ZSqliteCipherCachedResult
{
    friend class ZSQLiteCipherDriver;
    friend class ZSQLiteCipherResultPrivate;

public:
    explicit ZSQLiteCipherResult(const ZSQLiteCipherDriver *db);
    ~ZSQLiteCipherResult() override;

    QVariant handle() const override;

protected:
    bool exec() override;
    bool prepare(const QString &query) override;
    bool reset(const QString &query) override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;
    QVariant lastInsertId() const override;
    void virtual_hook(int id, void *data) override;
    void detachFromResultSet() override;
    bool gotoNext(ValueCache &row, int index) override;

private:
    std::unique_ptr<ZSQLiteCipherResultPrivate> d;
};

// The Qt SQL driver of the application database: SQLite with every page encrypted under the connection's
// password. Made directly and handed to QSqlDatabase::addDatabase(driver, name); the connection then owns it.
//
// open() applies the password as the page key; with an empty password the file is a plain SQLite database.
// Whether the key fits is not checked at open (which succeeds whatever the key): the first statement that reads
// the file fails with SQLite's not-a-database error when it does not. The password is never written into SQL
// text, a debug line or an error.
//
// Connect options (";"-separated): "QSQLITE_BUSY_TIMEOUT=<ms>" (default 5000), "QSQLITE_OPEN_READONLY",
// "QSQLITE_ENABLE_SHARED_CACHE".
class ZSQLiteCipherDriver : public QSqlDriver
{
    Q_OBJECT
    friend class ZSQLiteCipherResult;
    friend class ZSQLiteCipherResultPrivate;

public:
    explicit ZSQLiteCipherDriver(QObject *parent = nullptr);
    // Wraps a connection that is open already; the driver closes it when it is closed or destroyed.
    explicit ZSQLiteCipherDriver(sqlite3 *connection, QObject *parent = nullptr);
    ~ZSQLiteCipherDriver() override;

    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QStringList tables(QSql::TableType type) const override;
    QSqlIndex primaryIndex(const QString &tableName) const override;
    QSqlRecord record(const QString &tableName) const override;
    QString escapeIdentifier(const QString &identifier, IdentifierType type) const override;
    QVariant handle() const override;
    bool hasFeature(DriverFeature feature) const override;
    void close() override;
    QSqlResult *createResult() const override;
    bool open(const QString &db, const QString &user, const QString &password, const QString &host, int port,
              const QString &connectOptions) override;

private:
    std::unique_ptr<ZSQLiteCipherDriverPrivate> d;
};
