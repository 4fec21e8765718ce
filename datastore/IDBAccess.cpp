/*
 * Decides whether a caller must create its table, by comparing the columns SQLite reports with a
 * field list. isCreate() looks the table up in sqlite_master, has storedColumns() compare the
 * layout and drops the table on a definite difference, while a failed read leaves it in place.
 * compareField() makes the same comparison without dropping anything. Both check the name first,
 * because storedColumns() writes it into its statement as it comes.
 */
#include "IDBAccess.h"

#include "DbConnection.h"
#include "datastore/Logging.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#define DB_INFO qCDebug(lcDatastore).noquote() << Q_FUNC_INFO << __LINE__ << "INFO:"

IDBAccess::IDBAccess(QObject *parent)
    : QObject(parent)
{
}

void IDBAccess::createTable() {}

bool IDBAccess::isPlainIdentifier(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

bool IDBAccess::isCreate(QString tableName, QString fieldList)
{
    if (!isPlainIdentifier(tableName)) {
        DB_INFO << "not a table name" << tableName;
        return false;
    }
    // Held from the lookup to the drop, so the answer still fits the table when it is acted on.
    // storedColumns() takes the same lock again on this thread, so it has to be recursive.
    DbConnection::Locker locker(&DbConnection::lock());
    bool exists = false;
    {
        // The block ends this query before the drop: SQLite refuses DROP TABLE while a SELECT is
        // still open on the connection.
        QSqlQuery query(DbConnection::forThisThread());
        query.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"));
        query.addBindValue(tableName);
        const bool ran = query.exec();
        exists = ran && query.next();
        if (!ran || query.lastError().isValid()) {
            // A schema that could not be read says nothing of the table: it may hold every row.
            DB_INFO << tableName << "cannot be read; nothing is created or dropped:" << query.lastError().text();
            return false;
        }
    }
    if (!exists) {
        DB_INFO << tableName << "is not Exist";
        return true;
    }
    DB_INFO << tableName << "isExist";
    switch (storedColumns(tableName, fieldList)) {
    case Columns::Same:
        return false;
    case Columns::Unread:
        DB_INFO << tableName << "columns cannot be read; the table stays as it is";
        return false;
    case Columns::Differ:
        break;
    }
    QSqlQuery(DbConnection::forThisThread()).exec(QStringLiteral("DROP TABLE %1").arg(tableName));
    DB_INFO << tableName << "delete";
    return true;
}

bool IDBAccess::compareField(QString tableName, QString fieldList)
{
    return isPlainIdentifier(tableName) && storedColumns(tableName, fieldList) == Columns::Differ;
}

IDBAccess::Columns IDBAccess::storedColumns(const QString &tableName, QString fieldList)
{
    fieldList.replace(QStringLiteral(" PRIMARY KEY NOT NULL,"), QStringLiteral(","));
    const QStringList expected = fieldList.split(QLatin1Char(','), Qt::KeepEmptyParts);

    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery query(DbConnection::forThisThread());
    if (!query.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(tableName)) || !query.exec())
        return Columns::Unread;

    int matched = 0;
    while (query.next()) {
        // Column numbers start at 0: with 3 expected columns, number 3 is a fourth one. This also
        // keeps at(matched) in range.
        if (query.value(0).toInt() >= expected.size()) {
            DB_INFO << "Field Count BIG";
            return Columns::Differ;
        }
        const QStringList parts = expected.at(matched).split(QLatin1Char(' '), Qt::KeepEmptyParts);
        const QString name = query.value(1).toString();
        const QString type = query.value(2).toString();
        // The comparison is case-sensitive: "text" against "TEXT" counts as a difference, and
        // isCreate() then drops the table.
        if (name == parts.value(0) && type == parts.value(1)) {
            ++matched;
            continue;
        }
        qCDebug(lcDatastore) << Q_FUNC_INFO << __LINE__ << "INFO:" << "strFieldTemp not compare " << parts.value(0)
                 << parts.value(1);
        qCDebug(lcDatastore) << Q_FUNC_INFO << __LINE__ << "INFO:" << "not compare Field" << matched << name;
        return Columns::Differ;
    }
    // A walk that ended on an error read only part of the columns.
    if (query.lastError().isValid())
        return Columns::Unread;
    // A missing table gives no rows and no error, so it ends here as Differ with matched at 0.
    if (matched != expected.size()) {
        DB_INFO << "Field Count SMALL";
        return Columns::Differ;
    }
    return Columns::Same;
}
