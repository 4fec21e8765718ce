#pragma once

// The database workload of the cipher benchmarks, written against the plain SQLite C interface only, so that it
// builds both against the system's libsqlite3 (the page cipher, plain SQLite) and against SQLCipher, which exports
// the same symbols and therefore lives in an executable of its own.
//
// A table shaped like the sample table: 92 columns of INTEGER, REAL and TEXT (two of them curve-like texts),
// about 800 bytes a row. Phases: insert 50,000 rows in transactions of 16; read the 8 newest rows; count the
// rows; scan the whole table reading every column. The reads run on freshly opened connections, so each one
// reads its pages from the file (through the operating system's cache) and decrypts them.
//
// The phases run in slices, and bench_cipher alternates the engines slice by slice: on a shared machine whose
// disk and processors are busy by turns, each engine then meets the same conditions.

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace CipherBench {

constexpr int Rows = 50000;
constexpr int RowsPerTransaction = 16;
constexpr int Columns = 92;

struct Result
{
    double insertSeconds = 0;
    double newestMs = 0; // milliseconds of reading the 8 newest rows (one read, or a round's total)
    double countMs = 0;
    double scanMs = 0;
};

inline char typeOf(int column)
{
    if (column == 0)
        return 'K';
    return "IRT"[column % 3];
}

inline std::string schema()
{
    std::string sql = "CREATE TABLE sample(c0 INTEGER PRIMARY KEY";
    for (int c = 1; c < Columns; ++c)
        sql += ", c" + std::to_string(c) + (typeOf(c) == 'I' ? " INTEGER" : typeOf(c) == 'R' ? " REAL" : " TEXT");
    return sql + ")";
}

inline std::string insertSql()
{
    std::string sql = "INSERT INTO sample VALUES(?";
    for (int c = 1; c < Columns; ++c)
        sql += ",?";
    return sql + ")";
}

inline void bindRow(sqlite3_stmt *stmt, int row)
{
    sqlite3_bind_int64(stmt, 1, row + 1);
    for (int c = 1; c < Columns; ++c) {
        switch (typeOf(c)) {
        case 'I':
            sqlite3_bind_int64(stmt, c + 1, (row * 31 + c) % 100000);
            break;
        case 'R':
            sqlite3_bind_double(stmt, c + 1, row * 0.37 + c * 1.01);
            break;
        default: {
            std::string text;
            if (c == 2 || c == 5) {
                // Curve-like text: 20 values.
                for (int i = 0; i < 20; ++i)
                    text += std::to_string((row + i * c) % 9973) + ".25,";
            } else {
                text = "S" + std::to_string(row) + "-field-" + std::to_string(c);
            }
            sqlite3_bind_text(stmt, c + 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    }
}

using Clock = std::chrono::steady_clock;

inline volatile double sink = 0; // keeps the column reads from being optimised away

inline double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline bool check(int rc, sqlite3 *db, const char *what)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return false;
}

// Opens a connection on the benchmark file, keyed as the engine needs, and ready for use.
using Opener = std::function<sqlite3 *()>;

inline bool createTable(sqlite3 *db)
{
    return check(sqlite3_exec(db, schema().c_str(), nullptr, nullptr, nullptr), db, "schema");
}

// Inserts rows [from, from + count) in transactions of 16 under the given synchronous setting; the seconds taken.
inline bool insertRows(sqlite3 *db, const char *synchronous, int from, int count, double *seconds)
{
    const std::string sync = std::string("PRAGMA synchronous = ") + synchronous;
    sqlite3_stmt *stmt = nullptr;
    if (!check(sqlite3_exec(db, sync.c_str(), nullptr, nullptr, nullptr), db, "synchronous")
        || !check(sqlite3_prepare_v2(db, insertSql().c_str(), -1, &stmt, nullptr), db, "prepare"))
        return false;
    const auto start = Clock::now();
    for (int row = from; row < from + count; row += RowsPerTransaction) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int r = row; r < row + RowsPerTransaction && r < from + count; ++r) {
            bindRow(stmt, r);
            if (!check(sqlite3_step(stmt), db, "insert"))
                return false;
            sqlite3_reset(stmt);
        }
        if (!check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit"))
            return false;
    }
    *seconds = msSince(start) / 1000.0;
    sqlite3_finalize(stmt);
    return true;
}

// Runs `sql` on `times` fresh connections, stepping every row and reading every column; the milliseconds of all
// runs, each from the statement's preparation to its last row (opening and key set-up excluded).
inline double timedRead(const Opener &open, const char *sql, int times, long long *rowsSeen)
{
    double total = 0;
    for (int i = 0; i < times; ++i) {
        sqlite3 *db = open();
        // Loads the schema (and lets engines that derive keys lazily do it) before the clock starts.
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        const auto start = Clock::now();
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        long long rows = 0;
        double read = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++rows;
            const int n = sqlite3_column_count(stmt);
            for (int c = 0; c < n; ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                    read += sqlite3_column_bytes(stmt, c);
                else
                    read += sqlite3_column_double(stmt, c);
            }
        }
        sqlite3_finalize(stmt);
        total += msSince(start);
        sink = read;
        *rowsSeen = rows;
        sqlite3_close(db);
    }
    return total;
}

// One round of the three reads; the totals of the round's runs (40 reads of the 8 newest rows, one count, one
// scan). The rounds of the engines alternate, so that they share the machine's ups and downs.
constexpr int NewestPerRound = 40;

inline bool readRound(const Opener &open, Result *result)
{
    long long rows = 0;
    result->newestMs = timedRead(open, "SELECT * FROM sample ORDER BY c0 DESC LIMIT 8", NewestPerRound, &rows);
    if (rows != 8)
        return false;
    result->countMs = timedRead(open, "SELECT count(*) FROM sample", 1, &rows);
    result->scanMs = timedRead(open, "SELECT * FROM sample", 1, &rows);
    return rows == Rows;
}

} // namespace CipherBench
