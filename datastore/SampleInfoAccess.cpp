#include "SampleInfoAccess.h"

#include "DbConnection.h"
#include "DbFailure.h"
#include "HandedNumbers.h"
#include "ZSQLiteCipherDriver.h"
#include "datastore/Logging.h"
#include "platform/Clock.h"

#include <QDebug>
#include <QMap>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#define DB_INFO qCDebug(lcDatastore).noquote() << Q_FUNC_INFO << __LINE__ << "INFO:"

int SampleInfoAccess::m_count = -1;
quint64 SampleInfoAccess::s_countGeneration = 0;
int SampleInfoAccess::s_runs = -1;
quint64 SampleInfoAccess::s_runsGeneration = 0;
quint64 SampleInfoAccess::s_writes = 0;
int SampleInfoAccess::s_sliceRows = SliceRows;
std::function<void()> SampleInfoAccess::s_sliceHook;

namespace {

constexpr int ColumnCount = 92;
constexpr int HeaderColumns = 11; // Key to time

// Every statement names the table through this, and only through this.
QString statement(const char *text)
{
    return QString::fromLatin1(text).arg(SampleInfoAccess::SampleInfoTable);
}

// A statement as the debug log shows it: with its placeholders and, for a row written, the row's key. Never the
// bound values: the log is readable where the encrypted database is not, and they are the results themselves.
QString describe(const QString &text, const QString &rowKey = QString())
{
    return rowKey.isEmpty() ? text : text + QLatin1String(" key: ") + rowKey;
}

bool run(QSqlQuery &query, const QString &text, const QVariantList &values)
{
    query.setForwardOnly(true);
    if (!query.prepare(text))
        return false;
    for (const QVariant &v : values)
        query.addBindValue(v);
    return query.exec();
}

bool runPlain(const QString &text)
{
    QSqlQuery query(DbConnection::forThisThread());
    return query.exec(text);
}

void fillModel(SampleInfoModel *model, const QSqlQuery &query, int columns)
{
    auto text = [&](int i) { return query.value(i).toString(); };
    auto small = [&](int i) { return qint8(query.value(i).toInt()); };
    model->m_key = text(0);
    model->m_panelType = query.value(1).toInt();
    model->m_sampleId = text(2);
    model->m_sbtId = text(3);
    model->m_pieId = text(4);
    model->m_patientId = text(5);
    model->m_noteInfo = text(6);
    model->m_isDone = small(7);
    model->m_result = small(8);
    model->m_date = SampleInfoModel::dateFromColumn(query.value(9));
    model->m_time = SampleInfoModel::timeFromColumn(query.value(10));
    if (columns < ColumnCount)
        return;
    for (int i = 0; i < SampleInfoModel::CurvePoints; ++i)
        model->m_data[i] = SampleInfoModel::numberFromColumn(query.value(11 + i));
    model->m_ctValue = SampleInfoModel::numberFromColumn(query.value(51));
    for (int i = 0; i < SampleInfoModel::CurvePoints; ++i)
        model->m_proData[i] = SampleInfoModel::numberFromColumn(query.value(52 + i));
}

QVariantList headerValues(const SampleInfoModel *model)
{
    return {model->m_panelType,
            SampleInfoModel::textToColumn(model->m_sampleId),
            SampleInfoModel::textToColumn(model->m_sbtId),
            SampleInfoModel::textToColumn(model->m_pieId),
            SampleInfoModel::textToColumn(model->m_patientId),
            SampleInfoModel::textToColumn(model->m_noteInfo),
            int(model->m_isDone),
            int(model->m_result),
            SampleInfoModel::dateToColumn(model->m_date),
            SampleInfoModel::timeToColumn(model->m_time)};
}

// The row id of the earliest stored finished row among those stored before the row id bound (row ids grow with every
// insert, so their order is the storage order). Found in the isDone index, whose entries lie in isDone order and,
// within one value, in row-id order: the values the table holds are stepped through one seek each (d), and for each
// value but 0 the first entry below the bound is one seek more. So the look-up costs a few steps per distinct
// value (a run writes 1 and 2, and a row from outside holds no other), never one per row, whatever rows lie before
// the first finished one or share its value, or whatever value a file from before held. Rows that are no results (isDone 0 or NULL) are never
// walked. Bind the bound once (earliestStoredValues). The row found is then deleted by its row id, which names it
// alone: its key, read into a text and bound again, might not (a key from outside need not be valid UTF-8).
QString earliestStoredRow()
{
    return statement("WITH RECURSIVE d(v) AS (SELECT (SELECT MIN(isDone) FROM %1) "
                     "UNION ALL SELECT (SELECT MIN(isDone) FROM %1 WHERE isDone > d.v) FROM d WHERE d.v IS NOT NULL) "
                     "SELECT MIN((SELECT MIN(rowid) FROM %1 WHERE isDone = d.v AND rowid < ?1)) FROM d "
                     "WHERE d.v IS NOT NULL AND d.v != 0");
}
QVariantList earliestStoredValues(qint64 before) { return {QVariant(before)}; }

// No row id bound: every stored row lies below it.
constexpr qint64 AnyRow = std::numeric_limits<qint64>::max();

// The finished rows (isDone != 0 is true) counted as all rows less those where it is false (isDone = 0) or unknown
// (isDone IS NULL). Counting every row walks only the leaf pages of the narrowest index, and the two others look up
// a few entries of the isDone index: at half a million rows that is a few milliseconds, where testing isDone != 0
// row by row took a hundred.
QString finishedCount()
{
    return statement("SELECT (SELECT COUNT(*) FROM %1) - (SELECT COUNT(*) FROM %1 WHERE isDone = 0) "
                     "- (SELECT COUNT(*) FROM %1 WHERE isDone IS NULL)");
}

// The runs with a finished row, as the debug line of the run count names them. They are counted a slice of dates at
// a time (countRunsSlice), each slice grouped in the order of the dated index, which holds date, time and isDone:
// no row is read and nothing is sorted.
const QString &runCount()
{
    static const QString text =
        statement("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE ISDONE != 0 GROUP BY DATE,TIME);");
    return text;
}

// Keeps where a page of all finished rows lay (a whole page only, and only a page read through a query that ran).
template <typename Page>
void rememberPage(Page &page, const QList<SampleInfoModel *> &rows, int offset, int count, quint64 writes)
{
    page.offset = -1;
    if (count <= 0 || rows.size() != count)
        return;
    page.offset = offset;
    page.count = count;
    page.firstKey = rows.first()->m_key;
    page.lastKey = rows.last()->m_key;
    page.writes = writes;
    page.generation = DbConnection::generation();
}

// --- the day's keys ---
// A generated key is the date text followed by a number of three digits, 001 to DayMax. Whatever row holds such a
// key (a result, a row that is none, one downloaded or imported) holds it: a new row never takes it. Keys of any
// other form (an imported file may hold any text) never collide with a generated one and do not move the numbering.

QString dayKey(const QString &date, int number) { return date + QString::asprintf("%03d", number); }

// The day's keys in the key index, sought in the form alone: the day's numbers in a hundred blocks of ten (b), each
// block the range of the date, the block's two digits and one more character from "0" to "9". A key of at most
// KeyBytes bytes in such a range is one of the block's ten keys, so a key of another form (within the day's whole
// range, such as "<date>0:0", or any other) is never stepped over: each block costs one seek, however many rows
// hold keys around the day's. (A longer key, which no row from outside may hold any more, is still stepped over
// by the form's test.) Bind the date, the form's length and where its digits begin (dayKeyValues).
const char *const DayBlocks = "WITH RECURSIVE b(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM b WHERE n < 99) ";
const char *const DayBlockKeys = "Key >= ?1 || printf('%02d0', b.n) AND Key <= ?1 || printf('%02d9', b.n) "
                                 "AND length(Key) = ?2 AND substr(Key, ?3) GLOB '[0-9][0-9][0-9]'";
QVariantList dayKeyValues(const QString &date)
{
    return {date, int(date.size()) + 3, int(date.size()) + 1};
}
int numberOf(const QString &date, const QString &key) { return key.mid(date.size()).toInt(); }

// Whether a row holds the key, finished or not; *ok false when the look-up failed.
bool keyHeld(const QString &key, bool *ok)
{
    QSqlQuery query(DbConnection::forThisThread());
    *ok = run(query, statement("SELECT 1 FROM %1 WHERE Key = ?"), {key});
    const bool held = *ok && query.next();
    *ok = *ok && !query.lastError().isValid();
    return held;
}

sqlite3 *handleOfThisThread();

// How a read of the numbers rows hold ended. A read that failed (an I/O error, a lock, memory) leaves rows that may
// prove numbers unread; only a file that is no readable database (not one under the key, damaged, or without the
// sample table, as reads the operating system answered show it: what a start replaces by a backup or a new file)
// holds no row that proves one. A read the operating system refused is a failed read whatever code SQLite gives it
// (an EIO comes back as "database disk image is malformed"): `since` is the mark taken before the read began.
enum class HeldRead { Read, Failed, NoDatabase };

HeldRead readFailure(sqlite3 *db, int code, const DbFailure &since, QString *why)
{
    *why = QStringLiteral("%1 (%2)%3").arg(QString::fromUtf8(sqlite3_errstr(code))).arg(code).arg(since.systemError());
    if (since.fileIsWrong(code))
        return HeldRead::NoDatabase;
    if ((code & 0xff) == SQLITE_ERROR && db) {
        // With a null column name this asks only whether the table is there: SQLITE_ERROR when the schema was read
        // and holds no such table; a read of the schema that failed answers with its own code. The mark covers the
        // statement's reads and this one's.
        const QByteArray table(SampleInfoAccess::SampleInfoTable.data(), SampleInfoAccess::SampleInfoTable.size());
        if (sqlite3_table_column_metadata(db, "main", table.constData(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr)
                == SQLITE_ERROR
            && !since.medium())
            return HeldRead::NoDatabase;
    }
    return HeldRead::Failed;
}

// A key of the generated form: the date's eight digits and its number in three.
const char *const GeneratedKey =
    "length(Key) = 11 AND Key GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]'";

// The largest number each day's keys of the generated form hold, for the days from `from` to `to` (the days the
// record of the numbers handed out keeps, up to today): one seek at the top of each day's range in the key index,
// from the day's last key down to the first of the generated form (a key of another form within the day's range is
// stepped over, as the form's test finds it); with `later`, also for the days after `to`, which only a clock set back
// leaves rows of, a seek for the next key of the generated form past each day found. So the whole table is never
// walked. A day without rows has no mark. *why says what failed. Called with the database lock held.
HeldRead largestNumbersFrom(const QDate &from, const QDate &to, bool later, QMap<QString, int> *marks, QString *why)
{
    const DbFailure since;
    sqlite3 *db = handleOfThisThread();
    if (!db) {
        *why = QStringLiteral("the database cannot be opened");
        return HeldRead::Failed;
    }
    struct Statement
    {
        sqlite3_stmt *s = nullptr;
        ~Statement() { sqlite3_finalize(s); }
    } top, next;
    const QByteArray topSql =
        statement("SELECT Key FROM %1 WHERE Key >= ?1 AND Key <= ?2 AND %2 ORDER BY Key DESC LIMIT 1")
            .arg(QLatin1String(GeneratedKey))
            .toUtf8();
    // Bounded by the largest key of the form, so that keys of other forms past it (letters, say) are never stepped
    // over.
    const QByteArray nextSql =
        statement("SELECT Key FROM %1 WHERE Key > ?1 AND Key <= '99999999999' AND %2 ORDER BY Key LIMIT 1")
            .arg(QLatin1String(GeneratedKey))
            .toUtf8();
    int rc = sqlite3_prepare_v2(db, topSql.constData(), -1, &top.s, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, nextSql.constData(), -1, &next.s, nullptr);
    if (rc != SQLITE_OK)
        return readFailure(db, rc, since, why);
    const auto bind = [](sqlite3_stmt *s, int at, const QByteArray &text) {
        sqlite3_bind_text(s, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    };
    // The day's largest number into marks; false with *failure when the seek failed.
    const auto seekTop = [&](const QByteArray &day, int *failure) {
        sqlite3_reset(top.s);
        bind(top.s, 1, day + "000");
        bind(top.s, 2, day + "999");
        const int step = sqlite3_step(top.s);
        if (step == SQLITE_ROW) {
            const int number = std::atoi(reinterpret_cast<const char *>(sqlite3_column_text(top.s, 0)) + 8);
            if (number >= 1 && number <= SampleInfoAccess::DayMax)
                marks->insert(QString::fromLatin1(day), number);
        } else if (step != SQLITE_DONE) {
            *failure = step;
            return false;
        }
        return true;
    };
    int failure = SQLITE_OK;
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        if (!seekTop(day.toString(QStringLiteral("yyyyMMdd")).toLatin1(), &failure))
            return readFailure(db, failure, since, why);
    }
    QByteArray after = to.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "999";
    while (later) {
        sqlite3_reset(next.s);
        bind(next.s, 1, after);
        const int step = sqlite3_step(next.s);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW)
            return readFailure(db, step, since, why);
        const QByteArray day(reinterpret_cast<const char *>(sqlite3_column_text(next.s, 0)), 8);
        if (!seekTop(day, &failure))
            return readFailure(db, failure, since, why);
        after = day + "999";
    }
    return HeldRead::Read;
}

// The largest number each day's keys of the generated form hold among the rows the condition names: what the record
// of the numbers handed out keeps before those rows go. A walk of the rows the condition names.
HeldRead numbersHeld(const QString &condition, const QVariantList &values, QMap<QString, int> *marks, QString *why)
{
    const DbFailure since;
    QSqlQuery query(DbConnection::forThisThread());
    const bool ran = run(query,
                         statement("SELECT substr(Key, 1, 8), MAX(CAST(substr(Key, 9) AS INTEGER)) FROM %1 "
                                   "WHERE %2 AND %3 GROUP BY 1")
                             .arg(QLatin1String(GeneratedKey), condition),
                         values);
    while (ran && query.next()) {
        const int number = query.value(1).toInt();
        if (number >= 1 && number <= SampleInfoAccess::DayMax)
            marks->insert(query.value(0).toString(), number);
    }
    if (ran && !query.lastError().isValid())
        return HeldRead::Read;
    return readFailure(handleOfThisThread(), DbFailure::codeOf(query.lastError()), since, why);
}

// What holds each number of the day: nothing, a row that is no result, or a result (with its row id, which tells
// the order the rows were stored in). Read in one walk of the day's keys.
struct DayRows
{
    enum Holder : quint8 { Free, Other, Result };
    Holder holder[SampleInfoAccess::DayMax + 1] = {};
    qint64 rowid[SampleInfoAccess::DayMax + 1] = {};
};
// False when the rows could not be read whole.
bool readDayRows(const QString &date, DayRows *day)
{
    QSqlQuery query(DbConnection::forThisThread());
    if (!run(query,
             statement("%2SELECT Key, IFNULL(isDone != 0, 0), %1.rowid FROM b CROSS JOIN %1 WHERE %3")
                 .arg(QLatin1String(DayBlocks), QLatin1String(DayBlockKeys)),
             dayKeyValues(date)))
        return false;
    while (query.next()) {
        const int number = numberOf(date, query.value(0).toString());
        if (number < 1 || number > SampleInfoAccess::DayMax)
            continue;
        day->holder[number] = query.value(1).toInt() != 0 ? DayRows::Result : DayRows::Other;
        day->rowid[number] = query.value(2).toLongLong();
    }
    return !query.lastError().isValid();
}

// The first number of the day after `handed` (the last one handed out) that no row holds; 0 when none.
int firstFreeNumber(const DayRows &day, int handed)
{
    for (int number = handed + 1; number <= SampleInfoAccess::DayMax; ++number) {
        if (day.holder[number] == DayRows::Free)
            return number;
    }
    return 0;
}

// The first number of the day after `after` that no row holds: one look-up where the next number is free, else one
// walk of the day's keys into *day. 0 when none is free (*day then holds the day), -1 when the look-up failed.
int firstFreeAfter(const QString &date, int after, DayRows *day)
{
    if (after < SampleInfoAccess::DayMax) {
        bool read = false;
        const bool held = keyHeld(dayKey(date, after + 1), &read);
        if (!read)
            return -1;
        if (!held)
            return after + 1;
    }
    if (!readDayRows(date, day))
        return -1;
    return firstFreeNumber(*day, after);
}

// The number whose row makes room in a day whose every number after `handed` is held: a row that is no result (the
// one with the smallest number) stored before the row id bound. A result never goes to make room for another: 0 when
// no row that is none is left.
int numberToFree(const DayRows &day, int handed, qint64 before)
{
    for (int number = handed + 1; number <= SampleInfoAccess::DayMax; ++number) {
        if (day.holder[number] == DayRows::Other && day.rowid[number] < before)
            return number;
    }
    return 0;
}

// The row id the next row stored gets at the least: one past the largest held (SQLite gives a new row that, while
// the largest is below the greatest row id, which no file of the instrument's comes near: an import numbers its
// rows anew). 0 when it cannot be read: then no row is taken for stored before it.
qint64 nextRowId()
{
    QSqlQuery query(DbConnection::forThisThread());
    if (!run(query, statement("SELECT IFNULL(MAX(rowid), 0) FROM %1"), {}) || !query.next())
        return 0;
    const qint64 largest = query.value(0).toLongLong();
    return largest < AnyRow ? largest + 1 : AnyRow;
}

// A cap deletion and the insert it makes room for commit together. A savepoint rather than BEGIN, so that it
// also nests inside a transaction a caller may already have open on this connection.
const char *const AddSavepoint = "SAVEPOINT sample_add";
const char *const AddRelease = "RELEASE sample_add";
const char *const AddRollback = "ROLLBACK TO sample_add";

// --- sample ids in memory ---
// A search by sample id looks for the text anywhere in the id (LIKE '%text%'), which no index can look up: SQLite
// walks an index entry of every row for it, a tenth of a second at half a million rows, and the history screen runs
// three such statements for one search. So the ids are also kept here, their ASCII letters in lower case (LIKE
// ignores their case, and only theirs), each after a '\0': one pass of memmem finds the rows whose id holds the
// longest plain part of the text, and SQLite then applies the whole condition to those rows alone. The ids are read
// at the first search after the file is opened and follow the inserts; a row deleted since costs only a look-up that
// finds nothing, and an edit (which may change an id) has them read again at the next search.
struct SampleIds
{
    quint64 generation = 0;
    bool known = false;
    QByteArray text;
    std::vector<qsizetype> starts; // where each id's '\0' is in text
    std::vector<qint64> rowids;
    qsizetype deleted = 0; // rows deleted since the ids were read

    void append(qint64 rowid, const char *id, qsizetype n);
};
SampleIds g_ids; // guarded by the database lock

// Beyond this many rows to look at, walking the index is as quick as looking them up one by one.
constexpr qsizetype MaxIdCandidates = 2000;

void foldAscii(char *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] >= 'A' && p[i] <= 'Z')
            p[i] = char(p[i] - 'A' + 'a');
    }
}

void SampleIds::append(qint64 rowid, const char *id, qsizetype n)
{
    starts.push_back(text.size());
    rowids.push_back(rowid);
    text.append('\0');
    const qsizetype at = text.size();
    text.append(id, n);
    foldAscii(text.data() + at, n);
}

void forgetIds() { g_ids = SampleIds(); }

bool idsKnown()
{
    return g_ids.known && g_ids.generation == DbConnection::generation();
}

sqlite3 *handleOfThisThread()
{
    const QVariant handle = DbConnection::forThisThread().driver()->handle();
    return handle.isValid() ? handle.value<sqlite3 *>() : nullptr;
}

// --- walking the rows date by date ---
// Counting the runs and reading the ids each walk an index entry of every row: hundreds of milliseconds at half a
// million rows, far too long to hold the database lock while a screen may want it. So both go in slices of whole dates
// (a run has one date), each one statement under the lock: first the rows without a date, then slice after slice the
// rows dated after the last slice's last date up to the date that lies sliceRows index entries further on, the last
// slice taking the rest. A date that is not text falls into a slice all the same: a number sorts before every text
// (into the first dated slice), a blob after every text (into the last), and a slice's end that is no text ends the
// walk with that last slice. Whoever counts ahead lets go of the lock between two slices; a screen that needs the
// result before it is complete does the remaining slices itself. A write to the table or a reopen between two slices
// starts the walk again.
class DateSlices
{
public:
    DateSlices() = default;
    DateSlices(const DateSlices &) = delete;
    DateSlices &operator=(const DateSlices &) = delete;
    ~DateSlices() { sqlite3_value_free(m_last); }

    void restart()
    {
        sqlite3_value_free(m_last);
        m_last = nullptr;
        m_stage = Undated;
    }
    bool done() const { return m_stage == Done; }

    // Runs `select` on the next slice, its "%1" the table and its "%2" the slice's condition, and hands each row to
    // `row`. False when a statement failed.
    bool next(sqlite3 *db, const char *select, int sliceRows, const std::function<void(sqlite3_stmt *)> &row)
    {
        QString condition;
        sqlite3_value *upTo = nullptr;
        Stage stage = m_stage;
        switch (m_stage) {
        case Done:
            return true;
        case Undated:
            condition = QStringLiteral("date IS NULL");
            stage = Dated;
            break;
        case Dated: {
            // ?1 the last date read, ?2 the last date of this slice. The values are SQLite's own, so that they
            // compare as the stored ones do, whatever a file from elsewhere holds.
            const QString after = m_last ? QStringLiteral("date > ?1") : QStringLiteral("date IS NOT NULL");
            sqlite3_stmt *find = prepare(db, statement("SELECT date FROM %1 WHERE %2 ORDER BY date LIMIT 1 OFFSET ?3")
                                                 .arg(after));
            if (!find)
                return false;
            bindLast(find);
            sqlite3_bind_int(find, 3, qMax(sliceRows, 1));
            const int rc = sqlite3_step(find);
            if (rc == SQLITE_ROW && sqlite3_column_type(find, 0) == SQLITE_TEXT)
                upTo = sqlite3_value_dup(sqlite3_column_value(find, 0));
            sqlite3_finalize(find);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                return false;
            if (upTo) {
                condition = after + QStringLiteral(" AND date <= ?2");
            } else {
                condition = after;
                stage = Done;
            }
            break;
        }
        }
        sqlite3_stmt *stmt = prepare(db, QString::fromLatin1(select).arg(SampleInfoAccess::SampleInfoTable, condition));
        if (!stmt) {
            sqlite3_value_free(upTo);
            return false;
        }
        bindLast(stmt);
        if (upTo && sqlite3_bind_parameter_count(stmt) >= 2)
            sqlite3_bind_value(stmt, 2, upTo);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            row(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            sqlite3_value_free(upTo);
            return false;
        }
        if (upTo) {
            sqlite3_value_free(m_last);
            m_last = upTo;
        }
        m_stage = stage;
        return true;
    }

private:
    enum Stage { Undated, Dated, Done };

    static sqlite3_stmt *prepare(sqlite3 *db, const QString &text)
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, text.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        return stmt;
    }
    void bindLast(sqlite3_stmt *stmt) const
    {
        if (m_last && sqlite3_bind_parameter_count(stmt) >= 1)
            sqlite3_bind_value(stmt, 1, m_last);
    }

    Stage m_stage = Undated;
    sqlite3_value *m_last = nullptr; // the last date of the slices read so far
};

// A walk of the rows in slices, for the file and the table as they were at its start.
struct SliceWalk
{
    bool active = false;
    quint64 generation = 0;
    quint64 writes = 0;
    DateSlices slices;

    // Whether the walk goes on where it stopped; else it starts again from the beginning.
    bool goesOn(quint64 currentWrites)
    {
        const quint64 current = DbConnection::generation();
        if (active && generation == current && writes == currentWrites)
            return true;
        active = true;
        generation = current;
        writes = currentWrites;
        slices.restart();
        return false;
    }
};

// The ids read so far, while the reading is not complete. Guarded by the database lock.
struct IdReading : SliceWalk
{
    SampleIds ids;
};
IdReading g_idReading;

// The run count so far, while the counting is not complete. Guarded by the database lock.
struct RunTally : SliceWalk
{
    int runs = 0;
};
RunTally g_runTally;

// The longest part of a LIKE text without wildcards, folded as the ids are.
QByteArray longestPlainPart(const QString &text)
{
    QByteArray longest;
    const QByteArray utf8 = text.toUtf8();
    qsizetype from = 0;
    for (qsizetype i = 0; i <= utf8.size(); ++i) {
        if (i == utf8.size() || utf8.at(i) == '%' || utf8.at(i) == '_') {
            if (i - from > longest.size())
                longest = utf8.mid(from, i - from);
            from = i + 1;
        }
    }
    foldAscii(longest.data(), longest.size());
    return longest;
}

} // namespace

const QString &SampleInfoAccess::fieldList()
{
    static const QString list = [] {
        QStringList defs{QStringLiteral("Key TEXT PRIMARY KEY NOT NULL"), QStringLiteral("PanelType INT"),
                         QStringLiteral("SampleId TEXT"),  QStringLiteral("SBTId TEXT"),
                         QStringLiteral("PIEId TEXT"),     QStringLiteral("PatientId TEXT"),
                         QStringLiteral("NoteInfo TEXT"),  QStringLiteral("isDone INT"),
                         QStringLiteral("Result INT"),     QStringLiteral("date TEXT"),
                         QStringLiteral("time TEXT")};
        for (int i = 1; i <= SampleInfoModel::CurvePoints; ++i)
            defs << QStringLiteral("data%1 INT").arg(i);
        defs << QStringLiteral("ctvalue INT");
        for (int i = 1; i <= SampleInfoModel::CurvePoints; ++i)
            defs << QStringLiteral("prodata%1 INT").arg(i);
        return defs.join(QLatin1Char(','));
    }();
    return list;
}

// Nothing is counted here: a COUNT walks an index entry per row (tens of milliseconds at half a million rows), and
// only what needs the count counts, once per open file.
SampleInfoAccess::SampleInfoAccess(QObject *parent)
    : IDBAccess(parent)
{
}

SampleInfoAccess::~SampleInfoAccess() { clearModelList(); }

// --- row counter ---

void SampleInfoAccess::ensureRowCount()
{
    // Called with the lock held. A new generation means the database was reopened (perhaps from a backup), so
    // the count of the old file means nothing any more.
    const quint64 generation = DbConnection::generation();
    if (m_count >= 0 && s_countGeneration == generation)
        return;
    QSqlQuery query(DbConnection::forThisThread());
    m_count = 0;
    if (run(query, finishedCount(), {}) && query.next())
        m_count = query.value(0).toInt();
    s_countGeneration = generation;
}

int SampleInfoAccess::rowCount()
{
    DbConnection::Locker locker(&DbConnection::lock());
    ensureRowCount();
    return m_count;
}

void SampleInfoAccess::resetRowCount()
{
    DbConnection::Locker locker(&DbConnection::lock());
    ++s_writes;
    m_count = -1;
    s_runs = -1;
    forgetIds();
}

// --- run counter ---
// Counting the runs walks an index entry for every row (a tenth of a second at half a million rows), and the
// history screen asks for it at every visit. It is counted once and then follows the inserts, which are what a
// run adds: a finished row starts a new run when no finished row of its date and time is stored yet. Any other
// change (an edit, a deletion, the cap's removal of the oldest row) has it counted again at the next use.

bool SampleInfoAccess::runsKnown()
{
    return s_runs >= 0 && s_runsGeneration == DbConnection::generation();
}

int SampleInfoAccess::keptRuns()
{
    // Called with the lock held: the slices not counted ahead yet, all in this one hold.
    while (!runsKnown()) {
        if (!countRunsSlice())
            return -1;
    }
    return s_runs;
}

bool SampleInfoAccess::countRunsSlice()
{
    // Called with the lock held.
    sqlite3 *db = handleOfThisThread();
    RunTally &tally = g_runTally;
    if (!tally.goesOn(s_writes))
        tally.runs = 0;
    const auto add = [&](sqlite3_stmt *stmt) { tally.runs += sqlite3_column_int(stmt, 0); };
    const bool ok = db
                    && tally.slices.next(db,
                                         "SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE ISDONE != 0 AND (%2) "
                                         "GROUP BY DATE,TIME)",
                                         s_sliceRows, add);
    if (!ok || tally.slices.done()) {
        tally.active = false;
        if (ok) {
            s_runs = tally.runs;
            s_runsGeneration = tally.generation;
        }
    }
    return ok;
}

bool SampleInfoAccess::readIdsSlice()
{
    // Called with the lock held. The ids come from an index that holds them, walked over the slice's dates.
    sqlite3 *db = handleOfThisThread();
    IdReading &reading = g_idReading;
    if (!reading.goesOn(s_writes))
        reading.ids = SampleIds();
    const bool ok = db && reading.slices.next(db, "SELECT rowid, SampleId FROM %1 WHERE %2", s_sliceRows,
                                              [&](sqlite3_stmt *stmt) {
                                                  // NULL never matches a LIKE, and a blob does not either in this
                                                  // SQLite.
                                                  const int type = sqlite3_column_type(stmt, 1);
                                                  if (type == SQLITE_NULL || type == SQLITE_BLOB)
                                                      return;
                                                  const auto *id =
                                                      reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1));
                                                  reading.ids.append(sqlite3_column_int64(stmt, 0), id,
                                                                     sqlite3_column_bytes(stmt, 1));
                                              });
    if (!ok || reading.slices.done()) {
        reading.active = false;
        if (ok) {
            g_ids = std::move(reading.ids);
            g_ids.known = true;
            g_ids.generation = reading.generation;
        }
        reading.ids = SampleIds();
    }
    return ok;
}

bool SampleInfoAccess::readIds()
{
    // Called with the lock held: the slices not read ahead yet, all in this one hold.
    while (!idsKnown()) {
        if (!readIdsSlice())
            return false;
    }
    return true;
}

bool SampleInfoAccess::countAhead()
{
    // Slice by slice, each in a hold of the lock of its own: a query of another thread that comes meanwhile waits
    // for one slice at most, and goes before the next.
    const auto inSlices = [](bool (*known)(), bool (*slice)()) {
        for (;;) {
            DbConnection::letWaitingIn();
            DbConnection::Locker locker(&DbConnection::lock());
            if (known())
                return true;
            if (s_sliceHook)
                s_sliceHook();
            if (!slice())
                return false;
        }
    };
    {
        DbConnection::Locker locker(&DbConnection::lock());
        ensureRowCount();
    }
    const bool runs = inSlices(&runsKnown, &countRunsSlice);
    const bool ids = inSlices(&idsKnown, &readIdsSlice);
    DB_INFO << "counted ahead: runs" << (runs ? 1 : 0) << "ids" << (ids ? 1 : 0);
    return runs && ids;
}

bool SampleInfoAccess::runHasFinishedRow(const SampleInfoModel *model, bool *has)
{
    // "IS" so that a run without a date or time (NULL) is found as GROUP BY groups it.
    QSqlQuery query(DbConnection::forThisThread());
    if (!run(query, statement("SELECT 1 FROM %1 WHERE date IS ? AND time IS ? AND ISDONE != 0 LIMIT 1"),
             {SampleInfoModel::dateToColumn(model->m_date), SampleInfoModel::timeToColumn(model->m_time)}))
        return false;
    *has = query.next();
    return true;
}

// --- table ---

const QStringList &SampleInfoAccess::schema()
{
    static const QStringList statements = {
        statement("CREATE TABLE %1(") + fieldList() + QLatin1Char(')'),
        statement("CREATE INDEX IF NOT EXISTS %1_index ON %1(date, SampleId, PatientId)"),
        // Every full row fills a page of its own, so anything that walks the rows reads (and decrypts) the whole
        // file. The counts, the pages in key order and the grouping into runs need only these four columns: they
        // walk this index instead, a few dozen entries to a page.
        statement("CREATE INDEX IF NOT EXISTS %1_keydone ON %1(Key, isDone, date, time)"),
        // The narrowest index there is: what the row counts walk (see finishedCount).
        statement("CREATE INDEX IF NOT EXISTS %1_done ON %1(isDone)"),
        // The rows in the order of their runs, with everything a search looks at: counting the runs walks this
        // index once instead of sorting every row, and a search by date and sample id reads no row it does not
        // list.
        statement("CREATE INDEX IF NOT EXISTS %1_dated ON %1(date, time, isDone, SampleId, PatientId)"),
    };
    return statements;
}

void SampleInfoAccess::createTable()
{
    DbConnection::Locker locker(&DbConnection::lock());
    if (!isCreate(SampleInfoTable, fieldList())) {
        // A table written before these indexes existed gets them once, here.
        ensureFinishedIndex();
        return;
    }
    // Whatever was counted belonged to the table that is gone.
    ++s_writes;
    m_count = -1;
    s_runs = -1;
    forgetIds();
    if (!runPlain(schema().at(0)))
        return;
    if (runPlain(schema().at(1)))
        DB_INFO << QStringLiteral("CREATE %1_index OK!").arg(SampleInfoTable);
    ensureFinishedIndex();
    ensureRowCount();
}

void SampleInfoAccess::ensureFinishedIndex()
{
    // Plain indexes, so that every reader of the file understands its schema. Nothing is written where they exist
    // already.
    for (const QString &index : schema().mid(2)) {
        if (!runPlain(index))
            DB_INFO << "an index could not be created:" << index;
    }
}

// --- rows from outside ---

IDBAccess::ColumnShape SampleInfoAccess::columnShape(int column)
{
    switch (column) {
    case 0:
        return {ColumnShape::Text, KeyBytes};
    case 2:
        return {ColumnShape::Text, SampleIdBytes};
    case 3:
    case 4:
        return {ColumnShape::Text, CurveIndexBytes};
    case 5: // PatientId
    case 6: // NoteInfo
        return {ColumnShape::Text, 0};
    case 7: // isDone
        return {ColumnShape::Channel, 1};
    case 8: // Result
        return {ColumnShape::Byte, 1};
    case 9:
        return {ColumnShape::Text, DateBytes};
    case 10:
        return {ColumnShape::Text, TimeBytes};
    default: // PanelType, the curves and the Ct
        return {ColumnShape::Number, NumberTextBytes};
    }
}

bool SampleInfoAccess::hasOwnShape(const SampleInfoModel &model, QString *why)
{
    // Result is one byte in the record, the date and time are written in their forms, and a number becomes its
    // six-digit text: only the channel and the texts can be other than the instrument writes them.
    if (model.m_isDone < 0 || model.m_isDone > 2) {
        *why = QStringLiteral("its channel is %1, which the instrument never writes").arg(int(model.m_isDone));
        return false;
    }
    const struct
    {
        const char *column;
        const QString &text;
        int bound;
    } texts[] = {{"Key", model.m_key, KeyBytes},
                 {"SampleId", model.m_sampleId, SampleIdBytes},
                 {"SBTId", model.m_sbtId, CurveIndexBytes},
                 {"PIEId", model.m_pieId, CurveIndexBytes},
                 {"PatientId", model.m_patientId, 0},
                 {"NoteInfo", model.m_noteInfo, 0}};
    for (const auto &t : texts) {
        const qsizetype bytes = t.text.toUtf8().size();
        if (bytes > t.bound) {
            *why = QStringLiteral("its %1 holds %2 bytes, more than the %3 the instrument writes")
                       .arg(QLatin1String(t.column))
                       .arg(bytes)
                       .arg(t.bound);
            return false;
        }
    }
    return true;
}

bool SampleInfoAccess::isNumberedKey(const QString &key, const QDate &today)
{
    if (key.size() != KeyBytes)
        return false;
    for (const QChar c : key)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // Eight digits compare as text as the dates they spell do.
    return QStringView(key).left(KeyBytes - 3) >= SampleInfoModel::dateToColumn(today);
}

// --- writes ---

bool SampleInfoAccess::insertRow(SampleInfoModel *model, const QString &key)
{
    static const QString text = [] {
        QString marks = QStringLiteral("?");
        for (int i = 1; i < ColumnCount; ++i)
            marks += QLatin1String(",?");
        return statement("INSERT INTO %1 VALUES(%2)").arg(marks);
    }();
    QVariantList values{key};
    values += headerValues(model);
    for (double v : model->m_data)
        values << SampleInfoModel::numberToColumn(v);
    values << SampleInfoModel::numberToColumn(model->m_ctValue);
    for (double v : model->m_proData)
        values << SampleInfoModel::numberToColumn(v);

    DB_INFO << "sqlStr: " << describe(text, key);
    QSqlQuery query(DbConnection::forThisThread());
    const bool ok = run(query, text, values);
    DB_INFO << "ret is" << (ok ? 1 : 0);
    ++s_writes;
    if (ok && idsKnown()) {
        sqlite3 *db = handleOfThisThread();
        const QString id = SampleInfoModel::textToColumn(model->m_sampleId);
        // A text Qt and SQLite might turn into different bytes (a lone surrogate) has the ids read anew.
        if (db && id.isValidUtf16()) {
            const QByteArray utf8 = id.toUtf8();
            g_ids.append(sqlite3_last_insert_rowid(db), utf8.constData(), utf8.size());
        } else {
            forgetIds();
        }
    }
    return ok;
}

bool SampleInfoAccess::addModel(SampleInfoModel *model)
{
    if (!model)
        return false;
    DbConnection::Locker locker(&DbConnection::lock());
    ensureRowCount();
    m_keyRefusal = KeyRefusal::None;
    sqlite3 *const db = handleOfThisThread();
    const bool outermost = db && sqlite3_get_autocommit(db);
    // A statement that fails with an I/O error or on a full medium has SQLite roll back the whole transaction, and
    // what runs after it would stand on its own: from then on nothing of this call may be written.
    const auto transactionStands = [db] { return db && !sqlite3_get_autocommit(db); };
    if (!runPlain(QString::fromLatin1(AddSavepoint)) || !transactionStands()) {
        m_keyRefusal = KeyRefusal::Unread;
        return false;
    }

    const QString date = SampleInfoModel::dateToColumn(model->m_date);
    // A row of another date and time than the last one this object stored (or of another file) begins a run: the
    // rows stored from then on are never removed to make room for a row of it. Known from the run itself, so no
    // row from outside, whatever date and time it carries, is taken for one of the run's.
    const QString time = SampleInfoModel::timeToColumn(model->m_time);
    if (m_run.from < 0 || m_run.generation != DbConnection::generation() || m_run.date != date
        || m_run.time != time)
        m_run = RunRows{date, time, DbConnection::generation(), nextRowId()};
    // The row's number first, then the row cap's room: a row whose day has no number for it is refused before the
    // cap removes anything, and no number the cap frees is this row's.
    bool kept = false;
    bool spent = false;
    const int number = nextNumber(date, &kept, &spent);
    // The number is the row's only once the record keeps it where a restart finds it (where the run's reservation
    // has not kept it already): a row stored or sent under a number the record does not hold would, after a restart
    // and an import, a clear or a delete, see the number handed out again.
    if (number > 0 && !kept)
        kept = keepNumber(date, number);
    int removed = 0;
    if (number > 0 && kept && m_count > ModelMax - 1)
        removed += qMax(0, deleteFirstRow(earliestStoredRow(), earliestStoredValues(m_run.from)));

    if (number < 0 || !transactionStands()) {
        // The day's numbers could not be read (or what was read went with a failed transaction): no key can be
        // told free, so none is given, and the row is sent nowhere under a guessed one.
        model->m_key.clear();
        m_keyRefusal = KeyRefusal::Unread;
        qCDebug(lcDatastore).noquote() << QStringLiteral("the numbers of the date %1 could not be read: the row is "
                                                         "not stored")
                                              .arg(date);
    } else if (number == 0) {
        // No key: every number of the day is a result's or was handed out before, and a row sent on under one of
        // them would take another result's place wherever the key names it (the lab server's copy).
        model->m_key.clear();
        m_keyRefusal = spent ? KeyRefusal::DaySpent : KeyRefusal::DayFull;
        qCDebug(lcDatastore).noquote()
            << (spent ? QStringLiteral("every number of the date %1 that no row holds was handed out before: the row "
                                       "is not stored, and no result removed")
                      : QStringLiteral("no number of the date %1 is free, and no row that is no result makes room: "
                                       "the row is not stored, and no result removed"))
                   .arg(date);
    } else if (!kept) {
        // Neither stored nor sent: nothing on the instrument would keep the number from being handed out again.
        model->m_key.clear();
        m_keyRefusal = KeyRefusal::NotKept;
        qCDebug(lcDatastore).noquote() << QStringLiteral("the number %1 of the date %2 could not be kept as handed "
                                                         "out: the row is not stored")
                                              .arg(number)
                                              .arg(date);
    } else {
        // Kept before the row is stored: a row the store then refuses is still sent under its key.
        const QString key = dayKey(date, number);
        model->m_key = key;
        // A removed row may have been the last finished one of its run.
        bool runStored = true;
        const bool followRuns =
            removed == 0 && runsKnown() && (model->m_isDone == 0 || runHasFinishedRow(model, &runStored));
        if (transactionStands() && insertRow(model, key) && transactionStands()
            && runPlain(QString::fromLatin1(AddRelease))) {
            m_count += (model->m_isDone != 0 ? 1 : 0) - removed;
            if (!followRuns)
                s_runs = -1;
            else if (!runStored)
                ++s_runs;
            return true;
        }
    }
    // Nothing of this call stays: the row a cap removed comes back. Where SQLite rolled the transaction back
    // already, so did it the removal. A release that could not commit leaves a transaction this call began open,
    // and every later statement of the connection would go into it: it ends here.
    if (transactionStands()) {
        runPlain(QString::fromLatin1(AddRollback));
        runPlain(QString::fromLatin1(AddRelease));
        if (outermost && transactionStands())
            runPlain(QStringLiteral("ROLLBACK"));
    }
    return false;
}

int SampleInfoAccess::nextNumber(const QString &date, bool *kept, bool *spent)
{
    // A number reserved for the run, while no row holds it (a reopen may have brought one under it since).
    while (m_reserved.date == date && !m_reserved.numbers.isEmpty()) {
        const int number = m_reserved.numbers.takeFirst();
        bool read = false;
        const bool held = keyHeld(dayKey(date, number), &read);
        if (!read)
            return -1;
        if (!held) {
            *kept = m_reserved.kept;
            return number;
        }
    }
    // The first number after the last one handed out that no row holds: a row from outside costs the day its own
    // number and no other, wherever that lies.
    const int handed = HandedNumbers::last(date);
    if (handed < 0)
        return -1;
    const int after = qMin(handed, DayMax);
    DayRows day;
    int number = firstFreeAfter(date, after, &day);
    if (number != 0)
        return number;
    // Every number after the last one handed out is held. A row of the date makes room only where it is no result,
    // stored before this row's run began; no result is removed for another, and a number handed out before is never
    // taken again, held or not.
    const int freed = numberToFree(day, after, m_run.from);
    if (freed && deleteRow(day.rowid[freed]) == 1)
        number = freed;
    *spent = number == 0 && firstFreeNumber(day, 0) != 0;
    return number;
}

void SampleInfoAccess::reserveNumbers(const QDate &date, int count)
{
    DbConnection::Locker locker(&DbConnection::lock());
    m_reserved = Reserved();
    const QString text = SampleInfoModel::dateToColumn(date);
    const int handed = HandedNumbers::last(text);
    DayRows day;
    if (count <= 0 || handed < 0 || handed >= DayMax || !readDayRows(text, &day))
        return;
    QList<int> numbers;
    for (int number = firstFreeNumber(day, handed); number > 0 && numbers.size() < count;
         number = firstFreeNumber(day, number))
        numbers << number;
    if (numbers.isEmpty())
        return;
    // Handed out from here on, used or not: a row of the run is sent under its number whether or not it is stored.
    // keepNumber() marks them kept once the record holds them; where it does not, each row tries again.
    m_reserved = Reserved{text, numbers, false};
    keepNumber(text, numbers.last());
}

bool SampleInfoAccess::keepNumber(const QString &date, int number)
{
    // With the numbers reserved for the rows to come of the date, so that one write that succeeds keeps them all.
    const bool reserved = m_reserved.date == date && !m_reserved.numbers.isEmpty();
    const int upTo = reserved ? qMax(number, m_reserved.numbers.last()) : number;
    // A write the medium refused once may be taken the second time (the record is read anew before it).
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (HandedNumbers::handOut(date, upTo)) {
            if (reserved)
                m_reserved.kept = true;
            return true;
        }
    }
    return false;
}

bool SampleInfoAccess::insertModel(SampleInfoModel *model)
{
    if (!model)
        return false;
    DbConnection::Locker locker(&DbConnection::lock());
    ensureRowCount();
    bool runStored = true;
    const bool followRuns = runsKnown() && (model->m_isDone == 0 || runHasFinishedRow(model, &runStored));
    if (!insertRow(model, model->m_key))
        return false;
    if (model->m_isDone != 0)
        ++m_count;
    if (!followRuns)
        s_runs = -1;
    else if (!runStored)
        ++s_runs;
    return true;
}

bool SampleInfoAccess::setModel(SampleInfoModel *model)
{
    if (!model)
        return false;
    DbConnection::Locker locker(&DbConnection::lock());
    ensureRowCount();
    const QVariantList key{SampleInfoModel::textToColumn(model->m_key)};
    int wasFinished = -1;
    {
        QSqlQuery query(DbConnection::forThisThread());
        if (run(query, statement("SELECT isDone FROM %1 WHERE Key = ?"), key) && query.next())
            wasFinished = query.value(0).toInt() != 0 ? 1 : 0;
    }
    QSqlQuery query(DbConnection::forThisThread());
    const bool ok = run(query,
                        statement("UPDATE %1 SET PanelType = ?, SampleId = ?, SBTId = ?, PIEId = ?, PatientId = ?, "
                                  "NoteInfo = ?, isDone = ?, Result = ?, date = ?, time = ? WHERE Key = ?"),
                        headerValues(model) + key);
    // The update may turn a row into a finished one or back, move it to another run, or change its id.
    ++s_writes;
    s_runs = -1;
    forgetIds();
    if (ok && wasFinished >= 0)
        m_count += (model->m_isDone != 0 ? 1 : 0) - wasFinished;
    return ok;
}

bool SampleInfoAccess::delModel(QString sampleId)
{
    DbConnection::Locker locker(&DbConnection::lock());
    ensureRowCount();
    const QVariantList values{SampleInfoModel::textToColumn(sampleId)};
    // The rows' numbers are kept as handed out before the rows go: they may be all that still proves them.
    if (keepNumbersOf(QStringLiteral("SampleId = ?"), values) != NumbersKept::Kept) {
        qCWarning(lcDatastore) << "the rows of a sample id are not deleted: their numbers are not kept as handed out";
        return false;
    }
    int finished = -1;
    {
        QSqlQuery query(DbConnection::forThisThread());
        if (run(query, statement("SELECT COUNT(*) FROM %1 WHERE ISDONE != 0 AND SampleId = ?"), values)
            && query.next())
            finished = query.value(0).toInt();
    }
    QSqlQuery query(DbConnection::forThisThread());
    s_runs = -1;
    ++s_writes;
    forgetIds();
    if (!run(query, statement("DELETE FROM %1 WHERE SampleId = ?"), values))
        return false;
    if (finished >= 0)
        m_count -= finished;
    else
        m_count = -1; // not known how many went: count again at the next use
    return true;
}

SampleInfoAccess::NumbersKept SampleInfoAccess::keepNumbersOf(const QString &condition, const QVariantList &values)
{
    DbConnection::Locker locker(&DbConnection::lock());
    QMap<QString, int> marks;
    QString why;
    const HeldRead read =
        condition.isEmpty()
            ? largestNumbersFrom(HandedNumbers::earliestDay(), Clock::instance()->now().date(), true, &marks, &why)
            : numbersHeld(condition, values, &marks, &why);
    if (read != HeldRead::Read) {
        qCWarning(lcDatastore).noquote()
            << QStringLiteral("the numbers the rows hold cannot be read, %1: %2")
                   .arg(read == HeldRead::NoDatabase ? QStringLiteral("the file is no readable database")
                                                     : QStringLiteral("the read failed"),
                        why);
        return read == HeldRead::NoDatabase ? NumbersKept::NoDatabase : NumbersKept::ReadFailed;
    }
    return HandedNumbers::keepHeld(marks) ? NumbersKept::Kept : NumbersKept::NotKept;
}

SampleInfoAccess::NumbersKept SampleInfoAccess::keepNumbersOfEveryRow() { return keepNumbersOf(QString(), {}); }

int SampleInfoAccess::largestNumberHeld(const QString &date)
{
    const QDate day = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
    QMap<QString, int> marks;
    return !day.isValid() || largestNumbersHeld(day, day, &marks) ? marks.value(date) : -1;
}

bool SampleInfoAccess::largestNumbersHeld(const QDate &from, const QDate &to, QMap<QString, int> *marks)
{
    DbConnection::Locker locker(&DbConnection::lock());
    marks->clear();
    QString why;
    const HeldRead read = largestNumbersFrom(from, to, false, marks, &why);
    if (read == HeldRead::Failed) {
        qCWarning(lcDatastore).noquote() << QStringLiteral("the numbers the rows of %1 to %2 hold cannot be read: %3")
                                                .arg(from.toString(QStringLiteral("yyyyMMdd")),
                                                     to.toString(QStringLiteral("yyyyMMdd")), why);
        marks->clear();
        return false;
    }
    // A file that is no readable database holds no row that proves a number.
    if (read == HeldRead::NoDatabase)
        marks->clear();
    return true;
}

int SampleInfoAccess::deleteFirstRow(const QString &select, const QVariantList &values)
{
    qint64 rowid = 0;
    {
        QSqlQuery query(DbConnection::forThisThread());
        if (!run(query, select, values) || !query.next() || query.value(0).isNull())
            return -1;
        rowid = query.value(0).toLongLong();
    }
    return deleteRow(rowid);
}

int SampleInfoAccess::deleteRow(qint64 rowid)
{
    QSqlQuery query(DbConnection::forThisThread());
    s_runs = -1;
    ++s_writes;
    // The ids of rows deleted since they were read only cost a look-up; too many of them, and they are read anew.
    if (++g_ids.deleted > qsizetype(g_ids.rowids.size() / 2) + 1000)
        forgetIds();
    // Counted as deleted only when the row went: a delete that found nothing removed nothing.
    return run(query, statement("DELETE FROM %1 WHERE rowid = ?"), {QVariant(rowid)}) && query.numRowsAffected() == 1
               ? 1
               : 0;
}

int SampleInfoAccess::delFirstModel()
{
    DbConnection::Locker locker(&DbConnection::lock());
    ensureRowCount();
    const int result = deleteFirstRow(earliestStoredRow(), earliestStoredValues(AnyRow));
    if (result == 1)
        --m_count;
    return result;
}

int SampleInfoAccess::delDataFirstModel(QString date)
{
    DbConnection::Locker locker(&DbConnection::lock());
    ensureRowCount();
    const int result = deleteFirstRow(
        statement("SELECT rowid FROM %1 WHERE ISDONE != 0 AND date = ? ORDER BY Key ASC LIMIT 1"),
        {SampleInfoModel::textToColumn(date)});
    if (result == 1)
        --m_count;
    return result;
}

// --- key look-ups ---

QVariant SampleInfoAccess::maxKeyOf(const QString &date)
{
    QSqlQuery query(DbConnection::forThisThread());
    if (!run(query, statement("SELECT MAX(CAST(Key AS INT)) FROM %1 WHERE ISDONE != 0 AND date = ?"),
             {SampleInfoModel::textToColumn(date)})
        || !query.next())
        return {};
    return query.value(0);
}

int SampleInfoAccess::getDateModelNum(QString date)
{
    DbConnection::Locker locker(&DbConnection::lock());
    // The number the date's next row takes: after the last one handed out, the first no row holds (a downloaded or
    // imported key of the date holds its number like any other, a row that is no result included). Gaps that deletes
    // left below the last number handed out stay. DayMax + 1 when none is free; 0 when the numbers cannot be read.
    const QString text = SampleInfoModel::textToColumn(date);
    const int handed = HandedNumbers::last(text);
    DayRows day;
    const int number = handed < 0 ? -1 : firstFreeAfter(text, qMin(handed, DayMax), &day);
    return number < 0 ? 0 : number > 0 ? number : DayMax + 1;
}

QString SampleInfoAccess::getMaxKey(QString date)
{
    DbConnection::Locker locker(&DbConnection::lock());
    const QVariant max = maxKeyOf(date);
    return max.isNull() ? QString() : max.toString();
}

bool SampleInfoAccess::exist(QString key)
{
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery query(DbConnection::forThisThread());
    return run(query, statement("SELECT Key FROM %1 WHERE Key = ?"), {SampleInfoModel::textToColumn(key)})
           && query.next();
}

bool SampleInfoAccess::existFinished(const QString &key)
{
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery query(DbConnection::forThisThread());
    return run(query, statement("SELECT Key FROM %1 WHERE ISDONE != 0 AND Key = ?"),
               {SampleInfoModel::textToColumn(key)})
           && query.next();
}

bool SampleInfoAccess::isEmpty()
{
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery query(DbConnection::forThisThread());
    return !(run(query, statement("SELECT Key FROM %1 WHERE ISDONE != 0 LIMIT 1"), {}) && query.next());
}

// --- reads ---

void SampleInfoAccess::clearModelList()
{
    qDeleteAll(m_modelLIst);
    m_modelLIst.clear();
}

int SampleInfoAccess::readModels(const QString &text, const QVariantList &values, bool *ran)
{
    clearModelList();
    {
        DbConnection::Locker locker(&DbConnection::lock());
        QSqlQuery query(DbConnection::forThisThread());
        const bool ok = run(query, text, values);
        if (ran)
            *ran = ok;
        if (ok) {
            while (query.next()) {
                auto *model = new SampleInfoModel;
                fillModel(model, query, ColumnCount);
                m_modelLIst.append(model);
            }
        }
    }
    DB_INFO << "m_modelLIst size is" << m_modelLIst.size();
    return int(m_modelLIst.size());
}

int SampleInfoAccess::_getModel(QString &text) { return readModels(text, {}); }

int SampleInfoAccess::getModel(int offset, int count)
{
    if (m_isQuery && m_sqlQueryStr.clause.isEmpty()) {
        clearModelList();
        return 0;
    }
    QString text;
    QVariantList values;
    if (m_isQuery) {
        DbConnection::Locker locker(&DbConnection::lock());
        const Condition condition = narrowedById(m_sqlQueryStr);
        values = condition.values;
        values << count << offset;
        if (condition.datesOnly) {
            // A period alone: along the index of keys, which also holds each row's isDone and date, the rows of the
            // period come newest first and the walk ends with the page, so only the rows shown (and those skipped
            // before them) are read; through the dated index every row of the period would be read and sorted to
            // show eight. Not when a text is looked for: the dated index holds the ids, and finds a rare one
            // without reading the rows that do not match.
            text = statement("SELECT * FROM %1 INDEXED BY %1_keydone WHERE ISDONE != 0 AND (%2) "
                             "ORDER BY Key DESC LIMIT ? OFFSET ?")
                       .arg(condition.clause);
            DB_INFO << "getModel sqlStr: " << describe(text);
            bool ran = false;
            const int n = readModels(text, values, &ran);
            if (ran)
                return n;
        }
        // A text looked for (or a file without the index).
        text = statement("SELECT * FROM %1 WHERE ISDONE != 0 AND (%2) ORDER BY Key DESC LIMIT ? OFFSET ?")
                   .arg(condition.clause);
        DB_INFO << "getModel sqlStr: " << describe(text);
        return readModels(text, values);
    } else {
        // A page in the older half is read from the oldest end, where its offset is small, and turned round:
        // skipping rows costs as many as are skipped. Keys are unique, so the two orders are each other's reverse.
        // The count is the kept one (a COUNT walks an index entry per row, tens of milliseconds at half a million
        // rows); it moves with every write of this class under the lock held here, so it sees the rows the read sees.
        // The first page needs no count at all.
        DbConnection::Locker locker(&DbConnection::lock());
        if (readNeighbourPage(offset, count))
            return int(m_modelLIst.size());
        if (offset > 0 && count > 0)
            ensureRowCount();
        const int total = offset > 0 && count > 0 ? qMax(m_count, 0) : 0;
        if (offset > total / 2 && count > 0) {
            const int end = total - offset; // rows after the page's in ascending order: up to it
            if (end <= 0) {
                clearModelList();
                return 0;
            }
            const int from = qMax(0, end - count);
            text = statement("SELECT * FROM %1 WHERE ISDONE != 0 ORDER BY Key ASC LIMIT ? OFFSET ?");
            DB_INFO << "getModel sqlStr: " << describe(text);
            const int n = readModels(text, {end - from, from});
            std::reverse(m_modelLIst.begin(), m_modelLIst.end());
            rememberPage(m_lastPage, m_modelLIst, offset, count, s_writes);
            return n;
        }
        text = statement("SELECT * FROM %1 WHERE ISDONE != 0 ORDER BY Key DESC LIMIT ? OFFSET ?");
        values << count << offset;
        DB_INFO << "getModel sqlStr: " << describe(text);
        const int n = readModels(text, values);
        rememberPage(m_lastPage, m_modelLIst, offset, count, s_writes);
        return n;
    }
    values << count << offset;
    DB_INFO << "getModel sqlStr: " << describe(text);
    return readModels(text, values);
}

bool SampleInfoAccess::readNeighbourPage(int offset, int count)
{
    // Called with the lock held.
    const Page &last = m_lastPage;
    if (last.offset < 0 || last.writes != s_writes || last.generation != DbConnection::generation()
        || count != last.count || count <= 0)
        return false;
    QString text;
    QString key;
    bool older;
    if (offset == last.offset + count) {
        older = true; // the next page: the keys below the last one's oldest
        key = last.lastKey;
        text = statement("SELECT * FROM %1 WHERE ISDONE != 0 AND Key < ? ORDER BY Key DESC LIMIT ?");
    } else if (offset == last.offset - count) {
        older = false; // the previous page: the keys above the last one's newest, read upwards and turned round
        key = last.firstKey;
        text = statement("SELECT * FROM %1 WHERE ISDONE != 0 AND Key > ? ORDER BY Key ASC LIMIT ?");
    } else {
        return false;
    }
    DB_INFO << "getModel sqlStr: " << describe(text);
    readModels(text, {key, count});
    if (!older)
        std::reverse(m_modelLIst.begin(), m_modelLIst.end());
    rememberPage(m_lastPage, m_modelLIst, offset, count, s_writes);
    return true;
}

int SampleInfoAccess::getqcModel(int offset, int count, int curveIndex)
{
    if (m_isQuery && m_sqlQueryStr.clause.isEmpty()) {
        clearModelList();
        return 0;
    }
    QString text;
    QVariantList values{QString::number(curveIndex)};
    if (m_isQuery) {
        DbConnection::Locker locker(&DbConnection::lock());
        const Condition condition = narrowedById(m_sqlQueryStr);
        text = statement("SELECT * FROM %1 WHERE ISDONE != 0 AND SBTId = ? AND (%2) "
                         "ORDER BY Key DESC LIMIT ? OFFSET ?")
                   .arg(condition.clause);
        values += condition.values;
        values << count << offset;
        return readModels(text, values);
    } else {
        text = statement("SELECT * FROM %1 WHERE ISDONE != 0 AND SBTId = ? ORDER BY Key DESC LIMIT ? OFFSET ?");
    }
    values << count << offset;
    return readModels(text, values);
}

int SampleInfoAccess::getAllModel()
{
    // One row of each run, the run's row with the largest key. The runs are found in the key index ("+" keeps
    // the grouping from walking the date index row by row); only their rows are read whole.
    return readModels(statement("SELECT * FROM %1 WHERE Key IN (SELECT MAX(Key) FROM %1 WHERE ISDONE != 0 "
                                "GROUP BY +DATE, +TIME) ORDER BY key DESC;"),
                      {});
}

int SampleInfoAccess::getAllSampleModel()
{
    return readModels(statement("SELECT * FROM %1 WHERE ISDONE != 0 ORDER BY key DESC;"), {});
}

int SampleInfoAccess::findKeyModel(QString key)
{
    if (key.isEmpty()) {
        qCDebug(lcDatastore) << "int SampleInfoAccess::findKeyModel(QString)" << "options is Empty!!";
        return 0;
    }
    if (!existFinished(key)) {
        qCDebug(lcDatastore) << "int SampleInfoAccess::findKeyModel(QString)" << "not exist!!";
        return 0;
    }
    return readModels(statement("SELECT * FROM %1 WHERE ISDONE != 0 AND Key = ?"), {key});
}

int SampleInfoAccess::getFirstModel()
{
    clearModelList();
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery query(DbConnection::forThisThread());
    if (run(query, statement("SELECT * FROM %1 WHERE ISDONE != 0 LIMIT 1"), {}) && query.next()) {
        auto *model = new SampleInfoModel;
        fillModel(model, query, HeaderColumns);
        m_modelLIst.prepend(model);
    }
    return int(m_modelLIst.size());
}

int SampleInfoAccess::getPast3TestsSampleModel()
{
    DbConnection::Locker locker(&DbConnection::lock()); // the count and the read see the same rows
    const QString countText = statement("SELECT COUNT(*) FROM %1 GROUP BY date,time ORDER BY key DESC LIMIT 3 OFFSET 0;");
    DB_INFO << "getPast3TestsSampleModel" << "sqlStr: " << countText;
    int rows = 0;
    {
        QSqlQuery query(DbConnection::forThisThread());
        if (run(query, countText, {})) {
            while (query.next()) {
                const int runRows = query.value(0).toInt();
                DB_INFO << "count" << runRows;
                rows += runRows;
            }
        }
    }
    DB_INFO << "sum" << rows;
    const QString readText = statement("SELECT * FROM %1 ORDER BY Key DESC LIMIT ? OFFSET 0");
    DB_INFO << "getPast3TestsSampleModel" << "sqlStr: " << describe(readText);
    return readModels(readText, {rows});
}

int SampleInfoAccess::getPast31DaysSampleModel(QDate day)
{
    const QVariantList values{SampleInfoModel::dateToColumn(day.addDays(-31)),
                              SampleInfoModel::dateToColumn(day.addDays(1))};
    const QString text = statement("SELECT * FROM %1 WHERE ISDONE != 0 AND date > ? AND date < ? ORDER BY date DESC");
    DB_INFO << "getPast31DaysSampleModel" << "sqlStr: " << describe(text);
    return readModels(text, values);
}

QSqlQuery SampleInfoAccess::getCtvalue(QString sampleId)
{
    DbConnection::Locker locker(&DbConnection::lock());
    const QString text = statement("SELECT * FROM %1 WHERE ISDONE != 0 AND SampleId = ? ORDER BY Key DESC");
    const QVariantList values{SampleInfoModel::textToColumn(sampleId)};
    DB_INFO << "sqlStr: " << describe(text);
    QSqlQuery query(DbConnection::forThisThread());
    run(query, text, values);
    return query;
}

// --- counts ---

int SampleInfoAccess::countOf(const QString &text, const QVariantList &values, const char *label)
{
    DB_INFO << label << describe(text);
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery query(DbConnection::forThisThread());
    if (!run(query, text, values) || !query.next())
        return 0;
    return query.value(0).toInt();
}

int SampleInfoAccess::getModelNum()
{
    // The kept row counter: counted once per open file and moved by every insert and delete since, so the history
    // screen's page bar costs no walk over the table at each visit.
    DB_INFO << "sqlStr: " << describe(finishedCount());
    DbConnection::Locker locker(&DbConnection::lock());
    ensureRowCount();
    return qMax(m_count, 0);
}

int SampleInfoAccess::runsOf(const Condition &condition)
{
    if (condition.clause.isEmpty()) {
        DB_INFO << "sqlStr: " << describe(runCount());
        DbConnection::Locker locker(&DbConnection::lock());
        return qMax(keptRuns(), 0);
    }
    DbConnection::Locker locker(&DbConnection::lock());
    const Condition narrowed = narrowedById(condition);
    return countOf(
        statement("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE ISDONE != 0 AND (%2) GROUP BY DATE,TIME);")
            .arg(narrowed.clause),
        narrowed.values, "sqlStr: ");
}

int SampleInfoAccess::getModelTestNum() { return runsOf(Condition()); }

int SampleInfoAccess::getFindModelTestNum()
{
    // Without a stored condition there is nothing to filter by, so nothing is found.
    if (m_sqlQueryStr.clause.isEmpty())
        return 0;
    return runsOf(m_sqlQueryStr);
}

int SampleInfoAccess::getFindModelNum(QDate &from, QDate &to, QString sampleId, QString patientId)
{
    DbConnection::Locker locker(&DbConnection::lock());
    const Condition condition = narrowedById(makeCondition(from, to, sampleId, patientId));
    m_findNum = countOf(statement("SELECT COUNT(*) FROM %1 WHERE ISDONE != 0 AND (%2);").arg(condition.clause),
                        condition.values, "sqlStr: ");
    return m_findNum;
}

int SampleInfoAccess::getFindQcqaModelNum(QDate &from, QDate &to, QString sampleId, QString patientId)
{
    DbConnection::Locker locker(&DbConnection::lock());
    const Condition condition = narrowedById(makeCondition(from, to, sampleId, patientId));
    // A run has sixteen rows.
    m_findNum = countOf(statement("SELECT COUNT(*) FROM %1 WHERE ISDONE != 0 AND (%2);").arg(condition.clause),
                        condition.values, "sqlStr: ")
                / 16;
    return m_findNum;
}

// --- search condition ---

SampleInfoAccess::Condition SampleInfoAccess::makeCondition(const QDate &from, const QDate &to,
                                                            const QString &sampleId, const QString &patientId)
{
    auto pattern = [](const QString &text) -> QString {
        return text.isEmpty() ? QStringLiteral("%") : QLatin1Char('%') + text + QLatin1Char('%');
    };
    Condition c;
    c.clause = QStringLiteral("date >= ? AND date <= ? AND SampleId LIKE ? AND PatientId LIKE ?");
    c.values = {SampleInfoModel::dateToColumn(from), SampleInfoModel::dateToColumn(to), pattern(sampleId),
                pattern(patientId)};
    c.sampleId = sampleId;
    c.datesOnly = sampleId.isEmpty() && patientId.isEmpty();
    return c;
}

SampleInfoAccess::Condition SampleInfoAccess::narrowedById(const Condition &condition)
{
    const QByteArray part = condition.sampleId.isEmpty() ? QByteArray() : longestPlainPart(condition.sampleId);
    if (part.isEmpty() || part.contains('\0'))
        return condition;
    if (!readIds())
        return condition;
    // Every row whose id holds the part, once: the search goes on after the id of each hit.
    QByteArray list = "[";
    qsizetype found = 0;
    const char *const begin = g_ids.text.constData();
    const char *const end = begin + g_ids.text.size();
    const char *at = begin;
    while (at < end) {
        const void *hit = memmem(at, size_t(end - at), part.constData(), size_t(part.size()));
        if (!hit)
            break;
        const qsizetype pos = static_cast<const char *>(hit) - begin;
        const auto next = std::upper_bound(g_ids.starts.begin(), g_ids.starts.end(), pos);
        const size_t index = size_t(next - g_ids.starts.begin()) - 1;
        if (++found > MaxIdCandidates)
            return condition;
        if (found > 1)
            list += ',';
        list += QByteArray::number(g_ids.rowids[index]);
        at = next == g_ids.starts.end() ? end : begin + *next;
    }
    list += ']';
    Condition narrowed;
    narrowed.clause = QStringLiteral("rowid IN (SELECT value FROM json_each(?)) AND ") + condition.clause;
    narrowed.values = QVariantList{QString::fromLatin1(list)} + condition.values;
    narrowed.sampleId = condition.sampleId;
    return narrowed;
}

void SampleInfoAccess::setsqlQueryStr(QDate &from, QDate &to, QString sampleId, QString patientId)
{
    m_sqlQueryStr = makeCondition(from, to, sampleId, patientId);
}

void SampleInfoAccess::setsqlQueryStr(QString clause)
{
    m_sqlQueryStr = Condition{clause, {}, QString()};
}

// --- rows from outside the instrument ---

int SampleInfoAccess::heldRows()
{
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery query(DbConnection::forThisThread());
    if (!run(query, statement("SELECT COUNT(*) FROM %1"), {}) || !query.next())
        return -1;
    return query.value(0).toInt();
}

QString SampleInfoAccess::lastFailureHere()
{
    DbConnection::Locker locker(&DbConnection::lock());
    sqlite3 *db = handleOfThisThread();
    if (!db || sqlite3_errcode(db) == SQLITE_OK)
        return QString();
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(sqlite3_errmsg(db))).arg(sqlite3_extended_errcode(db));
}
