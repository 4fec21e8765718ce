#include "DatabaseImport.h"

#include "HandedNumbers.h"
#include "IDBAccess.h"
#include "LogInfoAccess.h"
#include "SampleInfoAccess.h"
#include "SampleInfoModel.h"
#include "cipher/CipherDb.h"

#include "platform/Clock.h"
#include "platform/FileOps.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>

#include <sqlite3.h>

namespace DatabaseImport {

static_assert(DayLogLinesMax + DayLogLinesRoom == LogInfoAccess::LastCounter);

namespace {

// The largest row read from the foreign file at all: a row with every value of its column's shape fits well within
// it, and a row or value that claims more is refused by SQLite before it is read into memory.
constexpr int MaxRowBytes = 1 << 20;
// How many of SQLite's instructions run between two looks at the step's time.
constexpr int InstructionsPerLook = 1000;

struct Table
{
    QString name;
    QString fieldList;
    const QStringList *schema;
    // What the instrument can come to hold of the table: maxRows rows, or where the table has results (doneColumn
    // is isDone's index), maxRows results and maxOtherRows rows that are no results (isDone 0 or NULL).
    qint64 maxRows;
    int doneColumn;
    qint64 maxOtherRows;
    IDBAccess::ColumnShape (*shape)(int column);
    // Whether a row, its values each of their column's shape, is of the form the instrument writes as a whole (a
    // key that must match its own Date), with what it holds instead in *what; none where the shapes say it all.
    bool (*ownRow)(sqlite3_stmt *row, QString *what);
    // The day ("yyyyMMdd") whose numbers a row, of the instrument's own form, holds one of, and that number in *number:
    // the numbers the instrument hands out by the day to its own rows. Empty for a row that holds none.
    QByteArray (*numberedDay)(sqlite3_stmt *row, int *number);
    // The most of a weighed day's numbers that the rows of a file and what the day spent before it may take together,
    // so that the day keeps room for the instrument's own, and what more would cost. Where the numbers are kept as
    // handed out (handedOut), the largest number of the day a row above what is spent may hold: a door keeps it, and
    // with it every number below.
    qint64 dayMax;
    const char *dayFull;
    // Whether the numbers the table's rows are given are kept as handed out (HandedNumbers): then what the day has
    // spent before the file is its last number handed out, and a row of the file at or below it costs nothing more.
    // Otherwise the table alone numbers its rows, and a file replaces the table whole.
    bool handedOut;
};

QString text(sqlite3_stmt *statement, int column);
QString shown(const QString &name);

// A log row as the instrument writes it: the key its Date and a counter, Date and Time in their forms.
bool ownLogRow(sqlite3_stmt *row, QString *what)
{
    const QString key = text(row, 0);
    const QString date = text(row, 4);
    const QString time = text(row, 5);
    if (LogInfoAccess::isOwnForm(key, date, time))
        return true;
    *what = QStringLiteral("the key %1 with the Date %2 and the Time %3").arg(shown(key), shown(date), shown(time));
    return false;
}

// The day a sample key of the instrument's own form spells: "yyyyMMdd" and the day's number, 11 digits (the form
// SampleInfoAccess::isNumberedKey and the runs' numbering read). Empty for a key of any other form.
QByteArray sampleKeyDay(sqlite3_stmt *row, int *number)
{
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT || sqlite3_column_bytes(row, 0) != SampleInfoAccess::KeyBytes)
        return {};
    const auto *key = reinterpret_cast<const char *>(sqlite3_column_text(row, 0));
    *number = 0;
    for (int i = 0; i < SampleInfoAccess::KeyBytes; ++i) {
        if (key[i] < '0' || key[i] > '9')
            return {};
        if (i >= SampleInfoAccess::DateBytes)
            *number = *number * 10 + (key[i] - '0');
    }
    return QByteArray(key, SampleInfoAccess::DateBytes);
}

// The day of a log row, which its key begins with, and its counter (ownLogRow has seen that the key is the Date
// followed by a counter, and that the Date is a day).
QByteArray logDay(sqlite3_stmt *row, int *number)
{
    const auto *key = reinterpret_cast<const char *>(sqlite3_column_text(row, 0));
    *number = QByteArray(key + SampleInfoAccess::DateBytes, sqlite3_column_bytes(row, 0) - SampleInfoAccess::DateBytes)
                  .toInt();
    return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(row, 4)), sqlite3_column_bytes(row, 4));
}

// The tables an import takes, with what the program makes them from. The sample table must be there.
const QList<Table> &tables()
{
    static const QList<Table> list = {
        {QString(SampleInfoAccess::SampleInfoTable), SampleInfoAccess::fieldList(), &SampleInfoAccess::schema(),
         SampleInfoAccess::ModelMax, 7, SampleInfoAccess::OtherRowsMax, &SampleInfoAccess::columnShape, nullptr,
         &sampleKeyDay, DayRunRowsMax, "more than the instrument's runs store in a day", true},
        {QString::fromLatin1(LogInfoAccess::LogInfoTable), QString::fromLatin1(LogInfoAccess::FieldList),
         &LogInfoAccess::schema(), LogInfoAccess::MaxRows, -1, 0, &LogInfoAccess::columnShape, &ownLogRow, &logDay,
         DayLogLinesMax,
         "more than the instrument's own use writes in a day, its own lines would find too few counters", false},
    };
    return list;
}

const Table *tableNamed(const QString &name)
{
    for (const Table &table : tables())
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

struct Column
{
    QString name;
    QString type;
};

// The columns of a field list: each definition's name and declared type, in order.
QList<Column> columnsOf(const QString &fieldList)
{
    QList<Column> columns;
    for (const QString &definition : fieldList.split(QLatin1Char(','))) {
        const QStringList words = definition.split(QLatin1Char(' '));
        columns.append({words.value(0), words.value(1)});
    }
    return columns;
}

// Whether a value has its column's shape (IDBAccess::ColumnShape); what it holds instead when not.
bool hasShape(sqlite3_stmt *statement, int column, IDBAccess::ColumnShape shape, QString *what)
{
    const int type = sqlite3_column_type(statement, column);
    if (type == SQLITE_NULL)
        return true;
    // Bytes, not characters: a text's length in characters ends at its first NUL.
    const int bytes = type == SQLITE_TEXT || type == SQLITE_BLOB ? sqlite3_column_bytes(statement, column) : 0;
    switch (shape.kind) {
    case IDBAccess::ColumnShape::Text:
        if (type == SQLITE_TEXT && bytes <= shape.maxBytes)
            return true;
        break;
    case IDBAccess::ColumnShape::Number:
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT || (type == SQLITE_TEXT && bytes <= shape.maxBytes))
            return true;
        break;
    case IDBAccess::ColumnShape::Byte:
    case IDBAccess::ColumnShape::Channel:
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 value = sqlite3_column_int64(statement, column);
            if (shape.kind == IDBAccess::ColumnShape::Byte ? value >= -128 && value <= 127 : value >= 0 && value <= 2)
                return true;
        }
        break;
    }
    switch (type) {
    case SQLITE_INTEGER:
        *what = QStringLiteral("the integer %1").arg(sqlite3_column_int64(statement, column));
        break;
    case SQLITE_FLOAT:
        *what = QStringLiteral("a fraction");
        break;
    case SQLITE_TEXT:
        *what = QStringLiteral("a text of %1 bytes").arg(bytes);
        break;
    default:
        *what = QStringLiteral("a blob of %1 bytes").arg(bytes);
        break;
    }
    return false;
}

// A name from the foreign file as a debug line may show it: printable, and short.
QString shown(const QString &name)
{
    QString out;
    for (const QChar c : name.left(64))
        out += c.isPrint() ? c : QLatin1Char('?');
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString quoted(const QString &identifier) { return QLatin1Char('"') + identifier + QLatin1Char('"'); }

QString text(sqlite3_stmt *statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

class Connection
{
public:
    ~Connection() { sqlite3_close_v2(db); }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db)); }
    sqlite3 *db = nullptr;
};

class Statement
{
public:
    ~Statement() { sqlite3_finalize(s); }
    sqlite3_stmt *s = nullptr;
};

// The foreign file, read on a connection that runs none of the SQL the file defines, every step of it bounded in
// time.
class Foreign
{
public:
    bool open(const QString &path, const QString &key, QString *why)
    {
        if (CipherDb::open(path, &m_connection.db, SQLITE_OPEN_READONLY, key.toUtf8()) != SQLITE_OK) {
            *why = QStringLiteral("the file cannot be opened: ") + m_connection.error();
            return false;
        }
        const int settings[][2] = {{SQLITE_DBCONFIG_DEFENSIVE, 1},
                                   {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                                   {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
                                   {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
                                   {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0}};
        for (const auto &setting : settings) {
            if (sqlite3_db_config(m_connection.db, setting[0], setting[1], nullptr) != SQLITE_OK) {
                *why = QStringLiteral("the reading connection cannot be made safe");
                return false;
            }
        }
        sqlite3_limit(m_connection.db, SQLITE_LIMIT_LENGTH, MaxRowBytes);
        sqlite3_progress_handler(m_connection.db, InstructionsPerLook, &Foreign::look, this);
        for (const char *pragma : {"PRAGMA query_only = 1", "PRAGMA cell_size_check = 1"}) {
            Statement statement;
            if (!prepare(pragma, &statement, why) || step(&statement) != SQLITE_DONE) {
                *why = failure();
                return false;
            }
        }
        return true;
    }

    // Prepares a statement; the first one also reads the file's schema, which counts as a step.
    bool prepare(const QString &sql, Statement *statement, QString *why)
    {
        arm();
        if (sqlite3_prepare_v2(m_connection.db, sql.toUtf8().constData(), -1, &statement->s, nullptr) == SQLITE_OK)
            return true;
        *why = failure();
        return false;
    }

    int step(Statement *statement)
    {
        arm();
        return sqlite3_step(statement->s);
    }

    // Why the last prepare or step failed.
    QString failure() const
    {
        if (m_passed)
            return QStringLiteral("a step on the file took longer than %1 ms").arg(StepBoundMs);
        return QStringLiteral("the file cannot be read: ") + m_connection.error();
    }

private:
    void arm()
    {
        m_started = Clock::instance()->monotonicMs();
        m_passed = false;
    }

    static int look(void *self)
    {
        auto *foreign = static_cast<Foreign *>(self);
        if (Clock::instance()->monotonicMs() - foreign->m_started <= StepBoundMs)
            return 0;
        foreign->m_passed = true;
        return 1;
    }

    Connection m_connection;
    qint64 m_started = 0;
    bool m_passed = false;
};

// The names of the tables the file holds, when its schema holds nothing but the instrument's tables and indexes
// on them; otherwise false with the first thing it holds besides.
bool knownSchema(Foreign &foreign, QStringList *present, QString *why)
{
    Statement statement;
    if (!foreign.prepare(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"), &statement, why))
        return false;
    int rc = SQLITE_ROW;
    while ((rc = foreign.step(&statement)) == SQLITE_ROW) {
        const QString type = text(statement.s, 0);
        const QString name = text(statement.s, 1);
        const Table *table = tableNamed(text(statement.s, 2));
        if (table && type == QLatin1String("table") && name.compare(table->name, Qt::CaseInsensitive) == 0
            && text(statement.s, 3).startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive)) {
            present->append(table->name);
            continue;
        }
        // Whether it is a plain one is looked at with its table.
        if (table && type == QLatin1String("index"))
            continue;
        *why = QStringLiteral("the file's schema holds the %1 %2").arg(shown(type), shown(name));
        return false;
    }
    if (rc != SQLITE_DONE) {
        *why = foreign.failure();
        return false;
    }
    if (!present->contains(tables().first().name)) {
        *why = QStringLiteral("the file holds no %1").arg(tables().first().name);
        return false;
    }
    return true;
}

// Whether the table has exactly the columns the program makes it with, none of them generated or hidden.
bool knownColumns(Foreign &foreign, const Table &table, QString *why)
{
    Statement statement;
    if (!foreign.prepare(QStringLiteral("SELECT name, type, hidden FROM pragma_table_xinfo(?1)"), &statement, why))
        return false;
    sqlite3_bind_text(statement.s, 1, table.name.toUtf8().constData(), -1, SQLITE_TRANSIENT);
    const QList<Column> expected = columnsOf(table.fieldList);
    int seen = 0;
    int rc = SQLITE_ROW;
    while ((rc = foreign.step(&statement)) == SQLITE_ROW) {
        const bool same = seen < expected.size() && text(statement.s, 0) == expected.at(seen).name
                          && text(statement.s, 1) == expected.at(seen).type
                          && sqlite3_column_int(statement.s, 2) == 0;
        if (!same) {
            *why = QStringLiteral("column %1 of %2 is not the program's").arg(seen + 1).arg(table.name);
            return false;
        }
        ++seen;
    }
    if (rc != SQLITE_DONE) {
        *why = foreign.failure();
        return false;
    }
    if (seen != expected.size()) {
        *why = QStringLiteral("%1 has %2 columns, the program's %3").arg(table.name).arg(seen).arg(expected.size());
        return false;
    }
    return true;
}

// Whether every index of the table is a plain one: on whole columns, with a built-in collation, without a WHERE.
bool plainIndexes(Foreign &foreign, const Table &table, QString *why)
{
    QStringList names;
    {
        Statement list;
        if (!foreign.prepare(QStringLiteral("SELECT name, partial FROM pragma_index_list(?1)"), &list, why))
            return false;
        sqlite3_bind_text(list.s, 1, table.name.toUtf8().constData(), -1, SQLITE_TRANSIENT);
        int rc = SQLITE_ROW;
        while ((rc = foreign.step(&list)) == SQLITE_ROW) {
            if (sqlite3_column_int(list.s, 1) != 0) {
                *why = QStringLiteral("the index %1 is a partial one").arg(shown(text(list.s, 0)));
                return false;
            }
            names << text(list.s, 0);
        }
        if (rc != SQLITE_DONE) {
            *why = foreign.failure();
            return false;
        }
    }
    static const QStringList collations = {QStringLiteral("BINARY"), QStringLiteral("NOCASE"), QStringLiteral("RTRIM")};
    for (const QString &name : std::as_const(names)) {
        Statement info;
        if (!foreign.prepare(QStringLiteral("SELECT cid, coll, key FROM pragma_index_xinfo(?1)"), &info, why))
            return false;
        sqlite3_bind_text(info.s, 1, name.toUtf8().constData(), -1, SQLITE_TRANSIENT);
        int rc = SQLITE_ROW;
        while ((rc = foreign.step(&info)) == SQLITE_ROW) {
            if (sqlite3_column_int(info.s, 2) == 0)
                continue; // the row id the index points at
            // -2 is an expression.
            if (sqlite3_column_int(info.s, 0) < 0 || !collations.contains(text(info.s, 1), Qt::CaseInsensitive)) {
                *why = QStringLiteral("the index %1 is not a plain one").arg(shown(name));
                return false;
            }
        }
        if (rc != SQLITE_DONE) {
            *why = foreign.failure();
            return false;
        }
    }
    return true;
}

bool hasRow(Foreign &foreign, const Table &table, QString *why)
{
    Statement statement;
    if (!foreign.prepare(QStringLiteral("SELECT 1 FROM %1 NOT INDEXED LIMIT 1").arg(quoted(table.name)), &statement, why))
        return false;
    const int rc = foreign.step(&statement);
    if (rc == SQLITE_ROW)
        return true;
    *why = rc == SQLITE_DONE ? QStringLiteral("%1 holds no row").arg(table.name) : foreign.failure();
    return false;
}

bool run(Connection &target, const QString &sql, QString *why)
{
    if (sqlite3_exec(target.db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    *why = QStringLiteral("the new database cannot be written: ") + target.error();
    return false;
}

// What a day whose rows an import weighs has spent of its numbers before the file: a row at or below it costs nothing.
// -1 when it is not known, for the reason `unknown` gives, and then no row of the day is taken.
struct Spent
{
    int numbers = 0;
    QString unknown;
};
// The days weighed, by "yyyyMMdd".
using SpentDays = QHash<QByteArray, Spent>;

// Every row of the table, value by value, each of its column's shape, none numbered in a day after today ("yyyyMMdd")
// and none numbered in a weighed day (with what each has spent) that leaves it too little room. The foreign table is
// walked itself (NOT INDEXED): none of its indexes is read.
bool copyRows(Foreign &foreign, Connection &target, const Table &table, const QByteArray &today,
              const SpentDays &weighed, QString *why)
{
    const QList<Column> columns = columnsOf(table.fieldList);
    QStringList names;
    QStringList marks;
    QList<IDBAccess::ColumnShape> shapes;
    for (int i = 0; i < columns.size(); ++i) {
        names << quoted(columns.at(i).name);
        marks << QStringLiteral("?");
        shapes << table.shape(i);
    }
    Statement read;
    if (!foreign.prepare(QStringLiteral("SELECT %1 FROM %2 NOT INDEXED").arg(names.join(QLatin1Char(',')), quoted(table.name)),
                         &read, why))
        return false;
    Statement write;
    const QString insert = QStringLiteral("INSERT INTO %1 VALUES(%2)").arg(quoted(table.name), marks.join(QLatin1Char(',')));
    if (sqlite3_prepare_v2(target.db, insert.toUtf8().constData(), -1, &write.s, nullptr) != SQLITE_OK) {
        *why = QStringLiteral("the new database cannot be written: ") + target.error();
        return false;
    }
    // Counted as the rows go by, so a file of too many costs no walk of its own and is refused at the first row
    // past the bound: results against the results the instrument keeps, and rows that are no results against what
    // it can come to hold of them (whatever it can hold, its own export included, comes back).
    qint64 rows = 0;
    qint64 others = 0;
    qint64 counted = 0;
    int rc = SQLITE_ROW;
    while ((rc = foreign.step(&read)) == SQLITE_ROW) {
        for (int i = 0; i < columns.size(); ++i) {
            QString what;
            if (!hasShape(read.s, i, shapes.at(i), &what)) {
                *why = QStringLiteral("a row of %1 holds %2 in %3, which the instrument never writes there")
                           .arg(table.name, what, columns.at(i).name);
                return false;
            }
            sqlite3_bind_value(write.s, i + 1, sqlite3_column_value(read.s, i));
        }
        QString held;
        if (table.ownRow && !table.ownRow(read.s, &held)) {
            *why = QStringLiteral("a row of %1 holds %2, which the instrument never writes").arg(table.name, held);
            return false;
        }
        // The instrument numbers a day's rows only on that day: a row of a later day would take a number its own
        // rows come to need, and a day the clock can come back to fuller than its own rows make it leaves its runs
        // and lines without one. What an earlier file or a run has spent of the day is spent already: a row at or
        // below it costs nothing.
        int number = 0;
        const QByteArray day = table.numberedDay(read.s, &number);
        if (!day.isEmpty() && day > today) {
            *why = QStringLiteral("a row of %1 is numbered in %2, a day after the instrument's date %3")
                       .arg(table.name, shown(QString::fromLatin1(day)), QString::fromLatin1(today));
            return false;
        }
        const auto spent = day.isEmpty() ? weighed.cend() : weighed.constFind(day);
        // Today named as ever, another day by its date.
        const auto named = [&] {
            return day == today ? QStringLiteral("today, ") + QString::fromLatin1(today) : QString::fromLatin1(day);
        };
        const auto that = [&] { return day == today ? QStringLiteral("today") : QStringLiteral("that day"); };
        if (spent != weighed.cend() && spent->numbers < 0) {
            *why = QStringLiteral("%1 holds rows numbered in %2, and the numbers %3 has spent %4")
                       .arg(table.name, named(), that(), spent->unknown);
            return false;
        }
        // A table whose numbers are kept as handed out spends, at the next door that takes the file's rows away
        // (a clear, an import, a delete), every number of the day up to its largest row, however few rows lie below
        // it: so its largest number above what is spent is weighed, not how many rows it has. The log numbers its
        // lines among its keys alone, and past the last counter takes the first one free: there the count is what
        // costs.
        if (spent != weighed.cend() && number > spent->numbers
            && (table.handedOut ? number > table.dayMax : spent->numbers + ++counted > table.dayMax)) {
            if (table.handedOut)
                *why = QStringLiteral("%1 holds rows numbered in %2, one of them at %3, above %4, what %5 has spent: "
                                      "once a door keeps it as handed out, every number of %5 up to it is spent, %6")
                           .arg(table.name, named())
                           .arg(number)
                           .arg(spent->numbers)
                           .arg(that(), QLatin1String(table.dayFull));
            else
                *why = QStringLiteral("%1 holds more than %2 rows numbered in %3: %4")
                           .arg(table.name)
                           .arg(table.dayMax)
                           .arg(named(), QLatin1String(table.dayFull));
            return false;
        }
        const bool other = table.doneColumn >= 0 && sqlite3_column_int64(read.s, table.doneColumn) == 0;
        if (other ? ++others > table.maxOtherRows : ++rows > table.maxRows) {
            *why = QStringLiteral("%1 holds more than %2 %3, the most the instrument keeps")
                       .arg(table.name)
                       .arg(other ? table.maxOtherRows : table.maxRows)
                       .arg(table.doneColumn < 0 ? QStringLiteral("rows")
                            : other              ? QStringLiteral("rows that are no results")
                                                 : QStringLiteral("results"));
            return false;
        }
        if (sqlite3_step(write.s) != SQLITE_DONE) {
            *why = QStringLiteral("a row of %1 cannot be stored: ").arg(table.name) + target.error();
            return false;
        }
        sqlite3_reset(write.s);
    }
    if (rc != SQLITE_DONE) {
        *why = foreign.failure();
        return false;
    }
    return true;
}

// What each day the record of the numbers handed out keeps (HandedNumbers::earliestDay() to the instrument's date)
// has spent of its numbers before the file: the numbers up to its last one handed out (which its runs took or skipped
// past the rows of earlier files, and which are never handed out again), and the largest number of the day the live
// rows hold, which the import's own door keeps before the file takes their place (DbManage::replaceLiveDatabase()).
// Not known while the record cannot be read, nor for a day whose entry in it is lost (what it held may lie above
// anything the record holds besides), nor while the live rows cannot be read (they may hold any number); a live file
// that is no readable database proves none. One seek of the key index a day.
SpentDays spentOfDays(const QDate &today)
{
    const QDate earliest = HandedNumbers::earliestDay();
    QMap<QString, int> held;
    const bool rowsRead = SampleInfoAccess::largestNumbersHeld(earliest, today, &held);
    // A record that cannot be read is tried again at every look: one is enough.
    const bool recordRead = HandedNumbers::last(SampleInfoModel::dateToColumn(today)) >= 0;
    SpentDays days;
    for (QDate day = earliest; day <= today; day = day.addDays(1)) {
        const QString text = SampleInfoModel::dateToColumn(day);
        bool lost = false;
        const int handed = recordRead ? HandedNumbers::last(text, &lost) : -1;
        Spent spent;
        if (handed < 0)
            spent = {-1, QStringLiteral("cannot be read")};
        else if (lost)
            spent = {-1, QStringLiteral("are not known: the record's entry of %1 is lost")
                             .arg(day == today ? QStringLiteral("today") : QStringLiteral("that day"))};
        else if (!rowsRead)
            spent = {-1, QStringLiteral("are not known: the live rows' numbers cannot be read")};
        else
            spent.numbers = qMin(qMax(handed, held.value(text)), SampleInfoAccess::DayMax);
        days.insert(text.toLatin1(), spent);
    }
    return days;
}

bool build(const QString &foreignPath, const QString &targetPath, const QString &key, qint64 maxBytes, QString *why)
{
    Foreign foreign;
    if (!foreign.open(foreignPath, key, why))
        return false;
    QStringList present;
    if (!knownSchema(foreign, &present, why))
        return false;
    for (const QString &name : std::as_const(present)) {
        const Table &table = *tableNamed(name);
        if (!knownColumns(foreign, table, why) || !plainIndexes(foreign, table, why))
            return false;
    }
    if (!hasRow(foreign, tables().first(), why))
        return false;

    Connection target;
    if (CipherDb::open(targetPath, &target.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, key.toUtf8()) != SQLITE_OK) {
        *why = QStringLiteral("the new database cannot be made: ") + target.error();
        return false;
    }
    // New files have pages of 1024 bytes; the file may not grow past maxBytes.
    if (!run(target, QStringLiteral("PRAGMA max_page_count = %1").arg(qMax<qint64>(1, maxBytes / 1024)), why))
        return false;
    // The tables first and their indexes once the rows are in, which is quicker than keeping them on every insert.
    for (const Table &table : tables())
        if (!run(target, table.schema->first(), why))
            return false;
    if (!run(target, QStringLiteral("BEGIN"), why))
        return false;
    // The instrument's date at the import: what its runs and lines are numbered in from now on.
    const QDate date = Clock::instance()->now().date();
    const QByteArray today = SampleInfoModel::dateToColumn(date).toLatin1();
    const SpentDays numbered = spentOfDays(date);
    // The log numbers its lines among its keys alone, and a file replaces the table whole: its lines of today count.
    const SpentDays lines = {{today, Spent()}};
    for (const QString &name : std::as_const(present)) {
        const Table &table = *tableNamed(name);
        if (!copyRows(foreign, target, table, today, table.handedOut ? numbered : lines, why))
            return false;
    }
    if (!run(target, QStringLiteral("COMMIT"), why))
        return false;
    for (const Table &table : tables())
        for (const QString &index : table.schema->mid(1))
            if (!run(target, index, why))
                return false;
    return true;
}

} // namespace

bool rebuild(const QString &foreign, const QString &target, const QString &key, qint64 maxBytes, QString *why)
{
    if (QFileInfo::exists(target)) {
        *why = QStringLiteral("%1 exists already").arg(target);
        return false;
    }
    const bool built = build(foreign, target, key, maxBytes, why);
    if (!built) {
        FileOps::remove(target);
        FileOps::remove(target + QStringLiteral("-journal"));
    }
    return built;
}

} // namespace DatabaseImport
