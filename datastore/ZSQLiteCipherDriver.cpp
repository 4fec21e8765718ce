/*
 * Implements Qt's QSqlDriver and QSqlResult interfaces on a SQLite handle that CipherDb opens with
 * the connection password. The driver owns the handle; each result owns one statement and enters
 * itself in the driver's list, which lets close() finalize the statements before it closes the
 * handle. A result goes through prepare(), then exec(), then row fetches that the cached base
 * class requests through gotoNext(). All stepping happens in fetchNext(), including the first step
 * inside exec(). Transactions and schema lookups run as ordinary queries on results of the same
 * driver.
 */
#include "ZSQLiteCipherDriver.h"

#include "cipher/CipherDb.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>

#include <sqlite3.h>

namespace {

// SQLite hands out NUL-terminated UTF-16; a missing text (no declared type, say) becomes a null string.
QString fromUtf16(const void *text)
{
    if (!text)
        return QString();
    return QString::fromUtf16(static_cast<const char16_t *>(text));
}

QString nativeCode(int code)
{
    return code == -1 ? QString() : QString::number(code);
}

QSqlError makeError(sqlite3 *access, const QString &description, QSqlError::ErrorType type, int code = -1)
{
    return QSqlError(description, fromUtf16(sqlite3_errmsg16(access)), type, nativeCode(code));
}

// A name is quoted unless it is quoted already; a dot separates schema and table, each quoted on its own.
QString escapeName(const QString &identifier)
{
    QString escaped = identifier;
    if (!identifier.isEmpty() && !identifier.startsWith(QLatin1Char('"'))
        && !identifier.endsWith(QLatin1Char('"'))) {
        // The order matters: embedded quotes are doubled first, then the outer pair is added and
        // the dot is split last, so the quotes added here are not doubled themselves. main.users
        // becomes "main"."users", and a"b becomes "a""b".
        escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
        escaped.prepend(QLatin1Char('"')).append(QLatin1Char('"'));
        escaped.replace(QLatin1Char('.'), QLatin1String("\".\""));
    }
    return escaped;
}

// The field type of a declared column type, as the table schema gives it.
QMetaType columnType(const QString &declaredType)
{
    // Whole names are compared, except for numeric, which may carry a size: numeric(10,2) is a
    // Double, while bigint or varchar(20) falls through to QString. Only the described field type
    // comes from here; the values follow their storage class in fetchNext().
    const QString type = declaredType.toLower();
    if (type == QLatin1String("integer") || type == QLatin1String("int"))
        return QMetaType(QMetaType::Int);
    if (type == QLatin1String("double") || type == QLatin1String("float") || type == QLatin1String("real")
        || type.startsWith(QLatin1String("numeric")))
        return QMetaType(QMetaType::Double);
    if (type == QLatin1String("blob"))
        return QMetaType(QMetaType::QByteArray);
    return QMetaType(QMetaType::QString);
}

// A bound value that is to be stored as SQL NULL: no value, or a null string, byte array, date or time.
bool isNullValue(const QVariant &value)
{
    // QVariant::isNull() does not ask the held object, so a variant holding a null QString gets
    // past this test and needs the switch below. An empty string that is not null is stored as ''.
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isNull();
    case QMetaType::QByteArray:
        return value.toByteArray().isNull();
    case QMetaType::QChar:
        return value.toChar().isNull();
    case QMetaType::QDate:
        return value.toDate().isNull();
    case QMetaType::QTime:
        return value.toTime().isNull();
    case QMetaType::QDateTime:
        return value.toDateTime().isNull();
    default:
        return false;
    }
}

// Opens the file through the page cipher, keyed with the connection password (an empty one gives a plain file).
// The key's fit is not checked here: the first statement that reads the file fails when it does not fit. The
// password bytes go to the cipher and nowhere else.
int openKeyed(const QString &path, sqlite3 **connection, int flags, const QString &password)
{
    return CipherDb::open(path, connection, flags, password.isEmpty() ? QByteArray() : password.toUtf8());
}

} // namespace

// --------------------------------------------------------------------------------------------------------------

class ZSQLiteCipherDriverPrivate
{
public:
    sqlite3 *access = nullptr;
    QList<ZSQLiteCipherResult *> results; // every live result of this driver, whose statements close() ends
};

class ZSQLiteCipherResultPrivate
{
public:
    explicit ZSQLiteCipherResultPrivate(ZSQLiteCipherResult *owner) : q(owner) {}

    // The connection of the driver as it is now: null once the driver is closed or gone, so that a query object
    // that outlives its connection never touches a closed handle.
    sqlite3 *access() const
    {
        const ZSQLiteCipherDriver *drv = driver.data();
        return drv ? drv->d->access : nullptr;
    }

    void cleanup()
    {
        finalize();
        columns.clear();
        skippedStatus = false;
        skipRow = false;
        q->setAt(QSql::BeforeFirstRow);
        q->setActive(false);
        q->cleanup();
    }

    // May run more than once for a result: close() comes here through the driver's list, and the
    // result's destructor does so again later. Nulling stmt turns the second call into a no-op and
    // lets fetchNext() notice that the statement is gone.
    void finalize()
    {
        if (!stmt)
            return;
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }

    void initColumns(bool emptyResultSet);
    bool fetchNext(ZSqliteCipherCachedResult::ValueCache &values, int index, bool initialFetch);

    ZSQLiteCipherResult *q;
    QPointer<const ZSQLiteCipherDriver> driver;
    sqlite3_stmt *stmt = nullptr;
    // exec() steps the first row already; the first fetch then hands out that row and its status.
    bool skippedStatus = false;
    bool skipRow = false;
    // Empty until the first step of an execution. fetchNext() takes that as the sign to call
    // initColumns(), and exec() as the sign of a statement without a result set.
    QSqlRecord columns;
    QList<QVariant> firstRow;
};

// Describes the result columns and sizes the row cache through init(), so it has to run before a
// row is written to the cache. A plain INSERT has a column count of 0 and leaves columns empty.
void ZSQLiteCipherResultPrivate::initColumns(bool emptyResultSet)
{
    const int count = sqlite3_column_count(stmt);
    if (count <= 0)
        return;

    q->init(count);

    for (int i = 0; i < count; ++i) {
        const QString name = fromUtf16(sqlite3_column_name16(stmt, i)).remove(QLatin1Char('"'));
        // The declared type decides, as it does for the driver's record(); only an expression column without
        // one takes the storage class of its first value.
        const QString declaredType = fromUtf16(sqlite3_column_decltype16(stmt, i));
        // sqlite3_column_type() is undefined when there is no row.
        const int storage = emptyResultSet ? -1 : sqlite3_column_type(stmt, i);

        QMetaType type;
        if (!declaredType.isEmpty()) {
            type = columnType(declaredType);
        } else {
            switch (storage) {
            case SQLITE_INTEGER:
                type = QMetaType(QMetaType::Int);
                break;
            case SQLITE_FLOAT:
                type = QMetaType(QMetaType::Double);
                break;
            case SQLITE_BLOB:
                type = QMetaType(QMetaType::QByteArray);
                break;
            case SQLITE_TEXT:
                type = QMetaType(QMetaType::QString);
                break;
            // Without a row, or with NULL in the first one, an expression column has no type to go
            // by and keeps the invalid QMetaType.
            default:
                break;
            }
        }

        QSqlField field(name, type);
        field.setSqlType(storage);
        columns.append(field);
    }
}

// Steps one row and writes it to values from slot index on; a negative index steps without
// copying. exec() calls it with initialFetch set, the cached base through gotoNext() without.
// False means the end of the rows or an error, and only the last error tells which.
bool ZSQLiteCipherResultPrivate::fetchNext(ZSqliteCipherCachedResult::ValueCache &values, int index,
                                           bool initialFetch)
{
    // exec() has stepped this row already, and another step here would lose it. Slot 0 is the
    // right place because exec() empties the cache, so the first row starts there.
    if (skipRow) {
        Q_ASSERT(!initialFetch);
        skipRow = false;
        for (int i = 0; i < firstRow.size(); ++i)
            values[i] = firstRow.at(i);
        return skippedStatus;
    }
    skipRow = initialFetch;

    if (initialFetch) {
        // exec() passes firstRow itself as values, so it needs one slot per column before the copy
        // below writes to it.
        firstRow.clear();
        firstRow.resize(sqlite3_column_count(stmt));
    }

    if (!stmt) {
        q->setLastError(QSqlError(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"),
                                  QCoreApplication::translate("QSQLiteResult", "No query"),
                                  QSqlError::ConnectionError));
        q->setAt(QSql::AfterLastRow);
        return false;
    }

    int res = sqlite3_step(stmt);
    switch (res) {
    case SQLITE_ROW:
        if (columns.isEmpty())
            initColumns(false);
        if (index < 0 && !initialFetch)
            return true;
        for (int i = 0; i < columns.count(); ++i) {
            // With 3 columns, the second row of a scrollable result gets index 3 and fills slots 3
            // to 5.
            QVariant &slot = values[i + index];
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_BLOB:
                slot = QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)),
                                  sqlite3_column_bytes(stmt, i));
                break;
            // Read as 64 bits even where the field is described as Int, so that a large row id is
            // not cut.
            case SQLITE_INTEGER:
                slot = qint64(sqlite3_column_int64(stmt, i));
                break;
            // The precision policy touches only values stored as floating point: under
            // LowPrecisionInt32 a stored 2.7 is read as 2.
            case SQLITE_FLOAT:
                switch (q->numericalPrecisionPolicy()) {
                case QSql::LowPrecisionInt32:
                    slot = sqlite3_column_int(stmt, i);
                    break;
                case QSql::LowPrecisionInt64:
                    slot = qint64(sqlite3_column_int64(stmt, i));
                    break;
                case QSql::LowPrecisionDouble:
                case QSql::HighPrecision:
                default:
                    slot = sqlite3_column_double(stmt, i);
                    break;
                }
                break;
            case SQLITE_NULL:
                slot = QVariant(QMetaType::fromType<QString>());
                break;
            default:
                // SQLite gives the length in bytes, so 6 bytes of UTF-16 make 3 QChars. Passing a
                // length keeps text with embedded NUL characters whole.
                slot = QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(stmt, i)),
                               sqlite3_column_bytes16(stmt, i) / qsizetype(sizeof(QChar)));
                break;
            }
        }
        return true;
    case SQLITE_DONE:
        if (columns.isEmpty())
            initColumns(true);
        q->setAt(QSql::AfterLastRow);
        sqlite3_reset(stmt);
        return false;
    case SQLITE_CONSTRAINT:
    case SQLITE_ERROR:
        // The step result is generic here; the reset gives the specific code and message.
        res = sqlite3_reset(stmt);
        q->setLastError(makeError(access(), QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"),
                                  QSqlError::ConnectionError, res));
        q->setAt(QSql::AfterLastRow);
        return false;
    default:
        q->setLastError(makeError(access(), QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"),
                                  QSqlError::ConnectionError, res));
        sqlite3_reset(stmt);
        q->setAt(QSql::AfterLastRow);
        return false;
    }
}

// --------------------------------------------------------------------------------------------------------------

ZSQLiteCipherResult::ZSQLiteCipherResult(const ZSQLiteCipherDriver *db)
    : ZSqliteCipherCachedResult(db)
    , d(std::make_unique<ZSQLiteCipherResultPrivate>(this))
{
    d->driver = db;
    db->d->results.append(this);
}

ZSQLiteCipherResult::~ZSQLiteCipherResult()
{
    if (const ZSQLiteCipherDriver *drv = d->driver.data())
        drv->d->results.removeOne(this);
    d->cleanup();
}

QVariant ZSQLiteCipherResult::handle() const
{
    return QVariant::fromValue(d->stmt);
}

bool ZSQLiteCipherResult::reset(const QString &query)
{
    if (!prepare(query))
        return false;
    return exec();
}

bool ZSQLiteCipherResult::prepare(const QString &query)
{
    if (!driver() || !driver()->isOpen() || driver()->isOpenError())
        return false;

    // Has to come before sqlite3_prepare16_v2() overwrites stmt, or the previous statement would
    // leak and keep the connection from closing.
    d->cleanup();
    setSelect(false);

    sqlite3 *access = d->access();
    const void *tail = nullptr;
    const int res = sqlite3_prepare16_v2(access, query.constData(), int((query.size() + 1) * sizeof(QChar)),
                                         &d->stmt, &tail);
    if (res != SQLITE_OK) {
        setLastError(makeError(access, QCoreApplication::translate("QSQLiteResult", "Unable to execute statement"),
                               QSqlError::StatementError, res));
        d->finalize();
        return false;
    }
    // SQLite compiles only the first statement and points tail at the rest. "SELECT 1; " leaves
    // white space and passes; "SELECT 1; SELECT 2" leaves text and is refused rather than run in
    // part.
    if (tail && !fromUtf16(tail).trimmed().isEmpty()) {
        setLastError(makeError(access,
                               QCoreApplication::translate("QSQLiteResult",
                                                           "Unable to execute multiple statements at a time"),
                               QSqlError::StatementError, SQLITE_MISUSE));
        d->finalize();
        return false;
    }
    return true;
}

// Clears the state of the last run, resets the statement, binds the values and steps the first
// row, in that order. It can be repeated after one prepare(), since a reset keeps the compiled
// statement.
bool ZSQLiteCipherResult::exec()
{
    // The values stay owned by the result until the next execution, so SQLite may point into them.
    const QList<QVariant> &values = boundValues();

    d->skippedStatus = false;
    d->skipRow = false;
    d->columns.clear();
    clearValues();
    setLastError(QSqlError());

    sqlite3 *access = d->access();
    // Binding needs a reset statement: SQLite refuses new values for one that has been stepped and
    // not reset.
    int res = sqlite3_reset(d->stmt);
    if (res != SQLITE_OK) {
        setLastError(makeError(access, QCoreApplication::translate("QSQLiteResult", "Unable to reset statement"),
                               QSqlError::StatementError, res));
        d->finalize();
        return false;
    }

    const int paramCount = sqlite3_bind_parameter_count(d->stmt);
    // A mismatch keeps the statement, unlike the other failures here, so the caller can bind the
    // right number of values and execute again.
    if (paramCount != values.size()) {
        setLastError(QSqlError(QCoreApplication::translate("QSQLiteResult", "Parameter count mismatch"), QString(),
                               QSqlError::StatementError));
        return false;
    }
    for (int i = 0; i < paramCount; ++i) {
        const QVariant &value = values.at(i);
        const int pos = i + 1;
        if (isNullValue(value)) {
            res = sqlite3_bind_null(d->stmt, pos);
        } else {
            switch (value.typeId()) {
            case QMetaType::QByteArray: {
                // constData() reaches the byte array inside the bound variant. SQLITE_STATIC
                // relies on that, because SQLite still reads these bytes in later steps, long
                // after this block has ended.
                const auto *bytes = static_cast<const QByteArray *>(value.constData());
                res = sqlite3_bind_blob(d->stmt, pos, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
                break;
            }
            case QMetaType::Int:
                res = sqlite3_bind_int(d->stmt, pos, value.toInt());
                break;
            case QMetaType::Double:
                res = sqlite3_bind_double(d->stmt, pos, value.toDouble());
                break;
            // An unsigned value such as 4000000000 does not fit sqlite3_bind_int(), so it takes
            // the 64-bit call.
            case QMetaType::UInt:
            case QMetaType::LongLong:
                res = sqlite3_bind_int64(d->stmt, pos, value.toLongLong());
                break;
            case QMetaType::QString: {
                const auto *text = static_cast<const QString *>(value.constData());
                res = sqlite3_bind_text16(d->stmt, pos, text->utf16(), int(text->size() * sizeof(QChar)),
                                          SQLITE_STATIC);
                break;
            }
            default: {
                // Every other type is stored as its text; SQLite keeps its own copy of the converted text.
                const QString text = value.toString();
                res = sqlite3_bind_text16(d->stmt, pos, text.utf16(), int(text.size() * sizeof(QChar)),
                                          SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (res != SQLITE_OK) {
            setLastError(makeError(access, QCoreApplication::translate("QSQLiteResult", "Unable to bind parameters"),
                                   QSqlError::StatementError, res));
            d->finalize();
            return false;
        }
    }

    d->skippedStatus = d->fetchNext(d->firstRow, 0, true);
    // A false status may just mean that there are no rows, so the error, cleared at the start,
    // decides: an UPDATE ends with SQLITE_DONE and no error, and counts as a success.
    if (lastError().isValid()) {
        setSelect(false);
        setActive(false);
        return false;
    }
    setSelect(!d->columns.isEmpty());
    setActive(true);
    return true;
}

bool ZSQLiteCipherResult::gotoNext(ValueCache &row, int index)
{
    return d->fetchNext(row, index, false);
}

int ZSQLiteCipherResult::size()
{
    // SQLite does not know the number of rows before it has stepped through them, and -1 tells Qt
    // so.
    return -1;
}

int ZSQLiteCipherResult::numRowsAffected()
{
    sqlite3 *access = d->access();
    // The count belongs to the connection and not to this statement: it is that of the latest
    // INSERT, UPDATE or DELETE, so it has to be read before another query changes it.
    return access ? sqlite3_changes(access) : -1;
}

QVariant ZSQLiteCipherResult::lastInsertId() const
{
    sqlite3 *access = d->access();
    if (isActive() && access) {
        // Kept per connection as well. 0 means that no row id has been recorded yet, and the
        // caller gets an invalid variant.
        const qint64 id = sqlite3_last_insert_rowid(access);
        if (id)
            return id;
    }
    return QVariant();
}

QSqlRecord ZSQLiteCipherResult::record() const
{
    if (!isActive() || !isSelect())
        return QSqlRecord();
    return d->columns;
}

void ZSQLiteCipherResult::virtual_hook(int id, void *data)
{
    ZSqliteCipherCachedResult::virtual_hook(id, data);
}

void ZSQLiteCipherResult::detachFromResultSet()
{
    // Ends the read of a finished query (and with it its lock on the file) but keeps the statement for reuse.
    if (d->stmt)
        sqlite3_reset(d->stmt);
}

// --------------------------------------------------------------------------------------------------------------

ZSQLiteCipherDriver::ZSQLiteCipherDriver(QObject *parent)
    : QSqlDriver(parent)
    , d(std::make_unique<ZSQLiteCipherDriverPrivate>())
{
}

ZSQLiteCipherDriver::ZSQLiteCipherDriver(sqlite3 *connection, QObject *parent)
    : QSqlDriver(parent)
    , d(std::make_unique<ZSQLiteCipherDriverPrivate>())
{
    d->access = connection;
    setOpen(true);
    setOpenError(false);
}

ZSQLiteCipherDriver::~ZSQLiteCipherDriver()
{
    // A driver destroyed while open would otherwise leave the file open and locked.
    close();
}

bool ZSQLiteCipherDriver::hasFeature(DriverFeature feature) const
{
    // NamedPlaceholders is left out, so QSqlResult rewrites named placeholders to positional ones
    // and exec() can match values to parameters by position. QuerySize is left out to agree with
    // size().
    switch (feature) {
    case Transactions:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LastInsertId:
    case SimpleLocking:
    case LowPrecisionNumbers:
    case FinishQuery:
        return true;
    default:
        return false;
    }
}

bool ZSQLiteCipherDriver::open(const QString &db, const QString &user, const QString &password,
                               const QString &host, int port, const QString &connectOptions)
{
    Q_UNUSED(user)
    Q_UNUSED(host)
    Q_UNUSED(port)

    if (isOpen())
        close();
    if (db.isEmpty())
        return false;

    bool sharedCache = false;
    int openMode = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int timeOut = 5000;
    const QString busyTimeout = QStringLiteral("QSQLITE_BUSY_TIMEOUT=");
    const QStringList options = QString(connectOptions).remove(QLatin1Char(' ')).split(QLatin1Char(';'));
    for (const QString &option : options) {
        if (option.startsWith(busyTimeout)) {
            bool ok = false;
            // A number that does not parse keeps the default: with "QSQLITE_BUSY_TIMEOUT=abc" the
            // timeout stays at 5000 ms.
            const int value = option.mid(busyTimeout.size()).toInt(&ok);
            if (ok)
                timeOut = value;
        }
        // Replaces both default flags, so SQLITE_OPEN_CREATE goes too and SQLite does not create a
        // missing file.
        if (option == QLatin1String("QSQLITE_OPEN_READONLY"))
            openMode = SQLITE_OPEN_READONLY;
        if (option == QLatin1String("QSQLITE_ENABLE_SHARED_CACHE"))
            sharedCache = true;
    }

    // The switch is process-wide and applies to connections opened afterwards. It therefore has to
    // precede openKeyed(), and it is also set when false, to undo what an earlier open() chose.
    sqlite3_enable_shared_cache(sharedCache);

    if (openKeyed(db, &d->access, openMode, password) != SQLITE_OK) {
        setLastError(makeError(d->access, tr("Error opening database"), QSqlError::ConnectionError));
        setOpenError(true);
        // A failed open still hands out a handle, which has to be released.
        sqlite3_close(d->access);
        d->access = nullptr;
        return false;
    }

    sqlite3_busy_timeout(d->access, timeOut);
    setOpen(true);
    setOpenError(false);
    return true;
}

// Results outlive this call but lose their statements; a later step on one of them finds stmt null
// and reports an error.
void ZSQLiteCipherDriver::close()
{
    if (!isOpen())
        return;
    // SQLite refuses to close a connection that still has statements.
    for (ZSQLiteCipherResult *result : std::as_const(d->results))
        result->d->finalize();
    if (sqlite3_close(d->access) != SQLITE_OK)
        setLastError(makeError(d->access, tr("Error closing database"), QSqlError::ConnectionError));
    d->access = nullptr;
    setOpen(false);
    setOpenError(false);
}

QSqlResult *ZSQLiteCipherDriver::createResult() const
{
    return new ZSQLiteCipherResult(this);
}

// BEGIN is deferred in SQLite and takes no lock on the file yet, so a busy file shows up at the
// first read or write of the transaction and not here.
bool ZSQLiteCipherDriver::beginTransaction()
{
    if (!isOpen() || isOpenError())
        return false;
    QSqlQuery q(createResult());
    if (!q.exec(QStringLiteral("BEGIN"))) {
        setLastError(QSqlError(tr("Unable to begin transaction"), q.lastError().databaseText(),
                               QSqlError::TransactionError));
        return false;
    }
    return true;
}

// A COMMIT that fails as busy leaves the transaction open in SQLite, so it can be tried again or
// rolled back.
bool ZSQLiteCipherDriver::commitTransaction()
{
    if (!isOpen() || isOpenError())
        return false;
    QSqlQuery q(createResult());
    if (!q.exec(QStringLiteral("COMMIT"))) {
        setLastError(QSqlError(tr("Unable to commit transaction"), q.lastError().databaseText(),
                               QSqlError::TransactionError));
        return false;
    }
    return true;
}

bool ZSQLiteCipherDriver::rollbackTransaction()
{
    if (!isOpen() || isOpenError())
        return false;
    QSqlQuery q(createResult());
    if (!q.exec(QStringLiteral("ROLLBACK"))) {
        setLastError(QSqlError(tr("Unable to rollback transaction"), q.lastError().databaseText(),
                               QSqlError::TransactionError));
        return false;
    }
    return true;
}

QStringList ZSQLiteCipherDriver::tables(QSql::TableType type) const
{
    QStringList names;
    if (!isOpen())
        return names;

    QSqlQuery q(createResult());
    q.setForwardOnly(true);

    QString sql = QStringLiteral("SELECT name FROM sqlite_master WHERE %1 "
                                 "UNION ALL SELECT name FROM sqlite_temp_master WHERE %1");
    if ((type & QSql::Tables) && (type & QSql::Views))
        sql = sql.arg(QStringLiteral("type='table' OR type='view'"));
    else if (type & QSql::Tables)
        sql = sql.arg(QStringLiteral("type='table'"));
    else if (type & QSql::Views)
        sql = sql.arg(QStringLiteral("type='view'"));
    else
        sql.clear();

    if (!sql.isEmpty() && q.exec(sql)) {
        while (q.next())
            names.append(q.value(0).toString());
    }
    // SQLite's schema table does not list itself, so its name is added by hand.
    if (type & QSql::SystemTables)
        names.append(QStringLiteral("sqlite_master"));
    return names;
}

namespace {

// The columns of a table from its schema, or only those of its primary key.
QSqlIndex tableInfo(QSqlQuery &q, const QString &tableName, bool onlyPrimaryKey)
{
    QString schema;
    QString table = tableName;
    const int separator = tableName.indexOf(QLatin1Char('.'));
    if (separator > -1) {
        schema = tableName.left(separator + 1);
        table = tableName.mid(separator + 1);
    }
    q.exec(QLatin1String("PRAGMA ") + schema + QLatin1String("table_info (") + escapeName(table)
           + QLatin1String(")"));

    QSqlIndex index;
    while (q.next()) {
        // table_info gives the column's place in the primary key, counted from 1, or 0 for a
        // column outside it. In a key of two columns the values are 1 and 2, and both count as
        // true.
        const bool isPrimaryKey = q.value(5).toInt();
        if (onlyPrimaryKey && !isPrimaryKey)
            continue;
        const QString typeName = q.value(2).toString().toLower();
        QSqlField field(q.value(1).toString(), columnType(typeName));
        // Only INTEGER PRIMARY KEY is the row id that SQLite fills in; INT PRIMARY KEY is not.
        if (isPrimaryKey && typeName == QLatin1String("integer"))
            field.setAutoValue(true);
        field.setRequired(q.value(3).toInt() != 0);
        // The default is the SQL text from the schema, so a text default of 'new' keeps its
        // quotes.
        field.setDefaultValue(q.value(4));
        index.append(field);
    }
    return index;
}

} // namespace

QSqlIndex ZSQLiteCipherDriver::primaryIndex(const QString &tableName) const
{
    if (!isOpen())
        return QSqlIndex();
    QString table = tableName;
    // tableInfo() quotes the table name itself, so it gets the bare one: "users" is passed on as
    // users.
    if (isIdentifierEscaped(table, QSqlDriver::TableName))
        table = stripDelimiters(table, QSqlDriver::TableName);
    QSqlQuery q(createResult());
    q.setForwardOnly(true);
    return tableInfo(q, table, true);
}

QSqlRecord ZSQLiteCipherDriver::record(const QString &tableName) const
{
    if (!isOpen())
        return QSqlRecord();
    QString table = tableName;
    if (isIdentifierEscaped(table, QSqlDriver::TableName))
        table = stripDelimiters(table, QSqlDriver::TableName);
    QSqlQuery q(createResult());
    q.setForwardOnly(true);
    return tableInfo(q, table, false);
}

QVariant ZSQLiteCipherDriver::handle() const
{
    return QVariant::fromValue(d->access);
}

QString ZSQLiteCipherDriver::escapeIdentifier(const QString &identifier, IdentifierType type) const
{
    // Field and table names are treated alike, so a dot separates in both: t.id becomes "t"."id".
    Q_UNUSED(type)
    return escapeName(identifier);
}
