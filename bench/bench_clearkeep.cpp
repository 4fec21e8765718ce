// What the clear does on the screen's thread before anything goes: the record of the numbers handed out keeps each
// day's largest number the live rows hold (SampleInfoAccess::keepNumbersOfEveryRow(), the record written and
// flushed). Timed side by side, in turns, on two encrypted databases of the sample table: 100,000 rows (the most the
// instrument holds, half of them results, over 120 days) and 5 rows. For comparison, a walk of every row grouped by
// day, which finds the same marks without the key index. The rows carry their header columns only: the keep reads the
// key index and nothing else. Then the import's new file (DatabaseImport::rebuild, on the stick's worker thread) from
// each database's own export brought back over it, whose rows of every day the record keeps are weighed against what
// the day has spent (the record's mark and the live rows' largest number, one seek of the key index a day): with 5
// rows the weighing is most of the work.
#include "BenchTools.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "datastore/DatabaseImport.h"
#include "datastore/DbConnection.h"
#include "datastore/HandedNumbers.h"
#include "datastore/SampleInfoAccess.h"
#include "platform/Clock.h"
#include "settings/UsbDataTransfer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int ManyRows = 100000;
constexpr int Days = 120;
constexpr int Turns = 15;
const QString Key = QStringLiteral("bench-key");

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

using BenchTools::median;
using BenchTools::msSince;

class BenchClearKeep : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    QString many, few;

    // n rows over the days before today, the last of them today, each day's numbers from 001 up.
    static bool fill(const QString &path, int n)
    {
        DbConnection::setDatabaseFile(path, Key);
        SampleInfoAccess().createTable();
        DbConnection::Locker locker(&DbConnection::lock());
        QSqlQuery query(DbConnection::forThisThread());
        const int days = n < Days ? 1 : Days;
        const int perDay = (n + days - 1) / days;
        // Put together without arg(): printf's and strftime's formats hold what arg() reads as its own.
        const QString insert =
            QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < ")
            + QString::number(n - 1)
            + QStringLiteral("), d(x, day) AS (SELECT x, strftime('%Y%m%d', '2024-03-05', '-' || (")
            + QString::number(days - 1) + QStringLiteral(" - x / ") + QString::number(perDay)
            + QStringLiteral(") || ' days') FROM n) INSERT INTO SampleInfoTable(Key, PanelType, SampleId, isDone, "
                             "date, time) SELECT day || printf('%03d', x % ")
            + QString::number(perDay) + QStringLiteral(" + 1), 3, 'S' || (x / 8), 1 - x % 2, day, '100000' FROM d");
        return query.exec(insert);
    }

    // The export of the file at path, as the data screen writes it to a stick.
    static QString exported(const QString &path) { return path + QStringLiteral(".export"); }

    // The import of the file's own export over it, timed.
    double import(const QString &path)
    {
        DbConnection::setDatabaseFile(path, Key);
        const QString target = env->app(QStringLiteral("built.db"));
        QFile::remove(target);
        QString why;
        QElapsedTimer t;
        t.start();
        const bool built =
            DatabaseImport::rebuild(exported(path), target, Key, UsbDataTransfer::MaxDatabaseBytes, &why);
        const double ms = msSince(t);
        if (!built) {
            std::fprintf(stderr, "the import was refused: %s\n", qPrintable(why));
            std::abort();
        }
        return ms;
    }

    // The keep on the file at path, timed.
    static double keep(const QString &path)
    {
        DbConnection::setDatabaseFile(path, Key);
        QElapsedTimer t;
        t.start();
        const bool kept = SampleInfoAccess::keepNumbersOfEveryRow() == SampleInfoAccess::NumbersKept::Kept;
        const double ms = msSince(t);
        if (!kept)
            qFatal("the keep failed");
        return ms;
    }

    static double walk(const QString &path)
    {
        DbConnection::setDatabaseFile(path, Key);
        DbConnection::Locker locker(&DbConnection::lock());
        QSqlQuery query(DbConnection::forThisThread());
        QElapsedTimer t;
        t.start();
        int days = 0;
        if (query.exec(QStringLiteral("SELECT substr(Key, 1, 8), MAX(CAST(substr(Key, 9) AS INTEGER)) FROM "
                                      "SampleInfoTable WHERE Key GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]"
                                      "[0-9][0-9]' GROUP BY 1")))
            while (query.next())
                ++days;
        const double ms = msSince(t);
        if (days == 0)
            qFatal("the walk found no day");
        return ms;
    }

    static void print(const char *what, const std::vector<double> &v)
    {
        std::printf("%-44s min %7.2f  median %7.2f  max %7.2f ms\n", what, *std::min_element(v.begin(), v.end()),
                    median(v), *std::max_element(v.begin(), v.end()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        env = std::make_unique<TestEnv>();
        env->clock().setNow(QDateTime(QDate(2024, 3, 5), QTime(14, 0)));
        qInstallMessageHandler(quiet);
        many = env->app(QStringLiteral("many.db"));
        few = env->app(QStringLiteral("few.db"));
        QVERIFY(fill(many, ManyRows));
        QVERIFY(fill(few, 5));
        DbConnection::closeThisThread();
        QVERIFY(QFile::copy(many, exported(many)) && QFile::copy(few, exported(few)));
        QVERIFY(HandedNumbers::prepare());
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(nullptr);
        TestAccess::reset<DbConnection>();
        env.reset();
    }

    void keepSideBySide()
    {
        std::vector<double> manyKeep, fewKeep, manyWalk, fewWalk;
        // In turns, so that whatever else the host does falls on both.
        for (int turn = 0; turn < Turns; ++turn) {
            manyKeep.push_back(keep(many));
            fewKeep.push_back(keep(few));
            manyWalk.push_back(walk(many));
            fewWalk.push_back(walk(few));
        }
        std::printf("the clear's keep, %d turns each:\n", Turns);
        print("  100,000 rows over 120 days", manyKeep);
        print("  5 rows", fewKeep);
        std::printf("  difference of the medians: %.2f ms (goal: at most 50 ms)\n", median(manyKeep) - median(fewKeep));
        std::printf("a walk of every row grouped by day, for comparison:\n");
        print("  100,000 rows", manyWalk);
        print("  5 rows", fewWalk);
        std::fflush(stdout);
    }

    void importSideBySide()
    {
        std::vector<double> manyImport, fewImport;
        for (int turn = 0; turn < Turns; ++turn) {
            manyImport.push_back(import(many));
            fewImport.push_back(import(few));
        }
        std::printf("the import's new file from the database's own export, %d turns each:\n", Turns);
        print("  100,000 rows over 120 days", manyImport);
        print("  5 rows", fewImport);
        std::fflush(stdout);
    }
};

QTEST_MAIN(BenchClearKeep)
#include "bench_clearkeep.moc"
