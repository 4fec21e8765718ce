// Writer processes for the cipher's crash tests, and the soak that runs them by the hundred.
//
//   cipher_crashtool writer <db> <key#> <rekeyEvery> <faultAt> <kill|ioerror|none> <maxTransactions>
//       Commits transactions (and re-keys every rekeyEvery of them) and reports each on stdout; the faultAt-th
//       writing operation kills the process or fails.
//   cipher_crashtool hot <db> <key#> <snapshot>
//       Commits three transactions, copies the database to <snapshot>, then dies in the middle of a transaction
//       that has already written pages into the database.
//   cipher_crashtool rekey <db> <oldKey#> <newKey#> <faultAt> <kill|ioerror|none>
//       Re-keys and reports "R <result> <ops>".
//   cipher_crashtool stale <db> <key#>
//       Opens and reads the database, reports "O <rows> 0", waits for a line on stdin, then tries to read and
//       to write and reports "S <read result> <write result>".
//   cipher_crashtool soak [--kills N] [--dir D] [--rekey-every R] [--seed S]
//       The crash rounds at scale; prints the totals and exits 1 if anything was lost or damaged.
//
// Key numbers stand for keys (CipherCrashRig::keyOf), so no key is ever passed on a command line.

#include "CipherCrashRig.h"
#include "CipherTestVfs.h"
#include "SoakOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>

namespace {

void report(const char *kind, long long value)
{
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%s %lld %lld\n", kind, value,
                                CipherTestVfs::state().ops.load());
    if (::write(STDOUT_FILENO, line, size_t(n)) != n)
        _exit(5);
}

CipherTestVfs::Fault faultOf(const QString &name)
{
    if (name == QLatin1String("kill"))
        return CipherTestVfs::Fault::Kill;
    if (name == QLatin1String("ioerror"))
        return CipherTestVfs::Fault::IoError;
    return CipherTestVfs::Fault::None;
}

sqlite3 *openOrDie(const QString &path, int keyNumber)
{
    sqlite3 *db = nullptr;
    if (CipherDb::open(path, &db, SQLITE_OPEN_READWRITE, CipherCrashRig::keyOf(keyNumber)) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        _exit(2);
    }
    sqlite3_busy_timeout(db, 10000);
    return db;
}

qint64 progressOf(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    qint64 t = -1;
    if (sqlite3_prepare_v2(db, "SELECT txn FROM progress", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        t = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    if (t < 0) {
        std::fprintf(stderr, "cannot read progress: %s\n", sqlite3_errmsg(db));
        _exit(2);
    }
    return t;
}

int writer(const QStringList &a)
{
    const QString path = a.value(0);
    int keyNumber = a.value(1).toInt();
    const int rekeyEvery = a.value(2).toInt();
    const long long faultAt = a.value(3).toLongLong();
    const CipherTestVfs::Fault fault = faultOf(a.value(4));
    const int maxTransactions = a.value(5).toInt();

    sqlite3 *db = openOrDie(path, keyNumber);
    // A small cache makes large transactions write pages into the database before they commit.
    sqlite3_exec(db, "PRAGMA cache_size = 8", nullptr, nullptr, nullptr);
    qint64 t = progressOf(db);
    CipherTestVfs::failAt(faultAt, fault);
    for (int i = 0; i < maxTransactions; ++i) {
        ++t;
        if (const int rc = CipherCrashRig::runTransaction(db, t); rc != SQLITE_OK) {
            std::fprintf(stderr, "transaction %lld: %s\n", t, sqlite3_errstr(rc));
            return 3;
        }
        report("C", t);
        if (rekeyEvery && t % rekeyEvery == 0) {
            if (const int rc = CipherDb::rekey(db, CipherCrashRig::keyOf(keyNumber + 1)); rc != SQLITE_OK) {
                std::fprintf(stderr, "re-key: %s\n", sqlite3_errstr(rc));
                return 4;
            }
            report("K", ++keyNumber);
        }
    }
    sqlite3_close(db);
    return 0;
}

int hot(const QStringList &a)
{
    const QString path = a.value(0);
    sqlite3 *db = openOrDie(path, a.value(1).toInt());
    sqlite3_exec(db, "PRAGMA cache_size = 8", nullptr, nullptr, nullptr);
    qint64 t = progressOf(db);
    for (int i = 0; i < 3; ++i) {
        if (CipherCrashRig::runTransaction(db, ++t) != SQLITE_OK)
            return 3;
        report("C", t);
    }
    QFile::remove(a.value(2));
    if (!QFile::copy(path, a.value(2)))
        return 3;
    // Far more pages than the cache holds: SQLite writes some into the database before the commit.
    if (sqlite3_exec(db,
                     "BEGIN;"
                     "UPDATE items SET val = val || 'uncommitted';"
                     "INSERT INTO items(id, val, txn) SELECT id + 1000000, val || 'uncommitted', -1 FROM items;",
                     nullptr, nullptr, nullptr)
        != SQLITE_OK)
        return 3;
    std::raise(SIGKILL);
    return 3;
}

int rekey(const QStringList &a)
{
    sqlite3 *db = openOrDie(a.value(0), a.value(1).toInt());
    sqlite3_exec(db, "PRAGMA cache_size = 8", nullptr, nullptr, nullptr);
    progressOf(db); // the old key opens it
    CipherTestVfs::failAt(a.value(3).toLongLong(), faultOf(a.value(4)));
    const int rc = CipherDb::rekey(db, CipherCrashRig::keyOf(a.value(2).toInt()));
    CipherTestVfs::failAt(0, CipherTestVfs::Fault::None);
    report("R", rc);
    sqlite3_close(db);
    return 0;
}

int stale(const QStringList &a)
{
    sqlite3 *db = openOrDie(a.value(0), a.value(1).toInt());
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM items", -1, &stmt, nullptr);
    const long long rows = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    report("O", rows);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 3;
    const int readRc = sqlite3_exec(db, "SELECT count(*) FROM items", nullptr, nullptr, nullptr);
    const int writeRc =
        sqlite3_exec(db, "INSERT INTO items(id, val, txn) VALUES(-7, 'written by a stale connection', -7)", nullptr,
                     nullptr, nullptr);
    char out[64];
    const int n = std::snprintf(out, sizeof out, "S %d %d\n", readRc, writeRc);
    if (::write(STDOUT_FILENO, out, size_t(n)) != n)
        return 5;
    sqlite3_close(db);
    return 0;
}

int soak(const QStringList &a)
{
    const SoakOptions options(a, 200, {{QStringLiteral("--rekey-every"), 4}});
    const int kills = options.kills;
    const int rekeyEvery = options.value(QStringLiteral("--rekey-every"));
    QString dir = options.dir;
    const quint64 seed = options.seed;
    QTemporaryDir temp;
    if (dir.isEmpty())
        dir = temp.path();
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/soak.db");
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));

    std::printf("soak: seed %llu, %d kills wanted, re-key every %d transactions, database %s\n",
                static_cast<unsigned long long>(seed), kills, rekeyEvery, qPrintable(path));
    std::fflush(stdout);
    QRandomGenerator random(seed);
    CipherCrashRig::Rig rig(QCoreApplication::applicationFilePath(), path, rekeyEvery);
    if (!rig.create()) {
        std::printf("soak: cannot create the database\n");
        return 1;
    }
    CipherCrashRig::Totals totals;
    QElapsedTimer timer;
    timer.start();
    while (totals.kills < kills && totals.rounds < kills * 2) {
        const long long span = std::max<long long>(rig.opsPerCycle(), 100);
        // Half the writers kill themselves at a drawn writing operation, the other half are killed by this
        // process as soon as it has read a drawn number of reports.
        const bool started = random.bounded(2) == 0
                                 ? rig.round(1 + qint64(random.bounded(quint64(span + span / 4))), 0, totals)
                                 : rig.round(0, 1 + int(random.bounded(quint32(2 * rekeyEvery + 2))), totals);
        if (!started)
            break;
        if (totals.rounds % 25 == 0) {
            std::printf("  after %d rounds: %d kills, %lld transactions, %d re-keys\n", totals.rounds, totals.kills,
                        totals.transactions, totals.rekeys);
            std::fflush(stdout);
        }
    }
    const bool good = totals.lostTransactions == 0 && totals.integrityFailures == 0 && totals.stateMismatches == 0
                      && totals.touchedUnderWrongKey == 0 && totals.failures.isEmpty();
    std::printf("soak: %d rounds in %.1f s\n"
                "  kills (SIGKILL)                        %d\n"
                "  committed transactions reported        %lld\n"
                "  committed re-keys reported             %d\n"
                "  lost committed transactions            %lld\n"
                "  integrity failures                     %d\n"
                "  contents not at a transaction boundary %d\n"
                "  hot journals refused under other key   %d\n"
                "  files changed by a refused open        %d\n"
                "soak: %s\n",
                totals.rounds, timer.elapsed() / 1000.0, totals.kills, totals.transactions, totals.rekeys,
                totals.lostTransactions, totals.integrityFailures, totals.stateMismatches,
                totals.hotJournalRefusals, totals.touchedUnderWrongKey, good ? "PASS" : "FAIL");
    for (const QString &failure : std::as_const(totals.failures))
        std::printf("  failure: %s\n", qPrintable(failure));
    return good ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString mode = args.isEmpty() ? QString() : args.takeFirst();
    if (mode != QLatin1String("soak"))
        CipherTestVfs::install(); // below the cipher, which registers at its first open
    if (mode == QLatin1String("writer"))
        return writer(args);
    if (mode == QLatin1String("hot"))
        return hot(args);
    if (mode == QLatin1String("rekey"))
        return rekey(args);
    if (mode == QLatin1String("stale"))
        return stale(args);
    if (mode == QLatin1String("soak"))
        return soak(args);
    std::fprintf(stderr, "usage: cipher_crashtool writer|hot|rekey|stale|soak ...\n");
    return 64;
}
