// Writing the sample table: daily keys, the two caps, updates, deletes and the row counter that gates the cap.
#include "EveryDebugLine.h"
#include "SampleInfoFixture.h"
#include "TestAccess.h"
#include "TmpfsChild.h"

#include "datastore/DbManage.h"
#include "datastore/HandedNumbers.h"
#include "datastore/LogInfoAccess.h"
#include "datastore/LogOpt.h"

#include <QDir>
#include <QSqlDriver>
#include <sqlite3.h>

#include <QThread>
#include <cerrno>
#include <unistd.h>

class TestSampleInfoAccess : public QObject
{
    Q_OBJECT
    std::unique_ptr<SampleInfoFixture> f;

    static const QDate day() { return QDate(2024, 3, 5); }
    static QString key(int n) { return QStringLiteral("20240305%1").arg(n, 3, 10, QLatin1Char('0')); }
    static int finishedRows()
    {
        return SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable WHERE isDone != 0")).toInt();
    }

    // Rows of the day stored by an earlier run (10:00:00), the numbers x of 1 to 999 that the condition picks, in
    // the order of the numbers from `from` up to 999 and then from 1: the storage order is not the key order.
    static void holdDay(const QString &condition, const QString &unfinished = QStringLiteral("0"), int from = 1)
    {
        QVERIFY(SampleInfoFixture::exec(
            QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 999) "
                           "INSERT INTO SampleInfoTable(Key, SampleId, isDone, date, time) "
                           "SELECT '20240305' || substr('00' || x, -3), 'BEFORE', CASE WHEN %2 THEN 0 ELSE 1 END, '20240305', "
                           "'100000' FROM n WHERE %1 ORDER BY x < %3, x")
                .arg(condition, unfinished)
                .arg(from)));
        SampleInfoAccess::resetRowCount(); // the rows came behind the class's back
    }
    static QList<int> numbers(int first, int last)
    {
        QList<int> out;
        for (int n = first; n <= last; ++n)
            out << n;
        return out;
    }
    static QStringList keysOf(const QList<int> &numbers)
    {
        QStringList out;
        for (int n : numbers)
            out << key(n);
        return out;
    }

    // A run of 16 rows of the day at 14:07:09, its samples named "RUN": the keys it was given.
    static QStringList storeRunOfTheDay()
    {
        SampleInfoFixture::Run run;
        run.date = day();
        run.time = QTime(14, 7, 9);
        run.sampleIds = QStringList(8, QStringLiteral("RUN"));
        return SampleInfoFixture::addRun(run);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<SampleInfoFixture>();
        f->clock().setNow(QDateTime(day(), QTime(14, 7, 9)));
    }
    void cleanup() { f.reset(); }

    // The next number of the day is the first after the last one handed out (the record's mark) that no row holds:
    // a gap a delete left below the mark stays, and a row from outside (downloaded, imported) costs the day its own
    // number and no other.
    void nextDailyKey_data()
    {
        QTest::addColumn<QStringList>("stored"); // keys stored beforehand; a leading '-' marks an unfinished row
        QTest::addColumn<int>("handed");         // the day's last number handed out before
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty table") << QStringList() << 0 << key(1);
        QTest::newRow("second of the day") << QStringList{key(1)} << 1 << key(2);
        QTest::newRow("a gap a delete left stays") << QStringList{key(1), key(2), key(4), key(5), key(6), key(7)} << 7
                                                   << key(8);
        QTest::newRow("a gap between rows from outside is taken")
            << QStringList{key(1), key(2), key(4), key(5), key(6), key(7)} << 0 << key(3);
        QTest::newRow("other dates do not count") << QStringList{QStringLiteral("20240304050"), QStringLiteral("20240306070")}
                                                  << 0 << key(1);
        QTest::newRow("a downloaded key costs only its own number") << QStringList{key(1), key(42)} << 1 << key(2);
        QTest::newRow("a row from outside on the next number") << QStringList{key(2), key(3)} << 1 << key(4);
        // A key is taken whatever its row: one that is no result holds it as firmly.
        QTest::newRow("unfinished rows hold their numbers") << QStringList{key(1), QLatin1Char('-') + key(2)} << 0
                                                            << key(3);
        // Keys of other forms (an imported file may hold any text) within the day's range never collide with a
        // generated one: they neither move the numbering nor exhaust the day.
        QTest::newRow("keys of other forms do not count")
            << QStringList{key(3), QStringLiteral("20240305005z"), QStringLiteral("-20240305999x"),
                           QStringLiteral("2024030599"), QStringLiteral("202403055\u00e9"),
                           QStringLiteral("-20240305abc"), QStringLiteral("20240305004\u0001")}
            << 3 << key(4);
        // Keys of the longest form a row from outside may hold, lying between the day's numbers (the day's look-up
        // seeks its numbers in blocks of ten, which such keys lie between).
        QTest::newRow("keys of the longest form between the day's numbers")
            << QStringList{key(1), key(2), key(3), QStringLiteral("2024030500:"), QStringLiteral("202403050:0"),
                           QStringLiteral("2024030599~"), QStringLiteral("-2024030512/"), QStringLiteral("202403059")}
            << 0 << key(4);
    }
    void nextDailyKey()
    {
        QFETCH(QStringList, stored);
        QFETCH(int, handed);
        QFETCH(QString, expected);
        for (QString k : stored) {
            const bool finished = !k.startsWith(QLatin1Char('-'));
            k.remove(0, finished ? 0 : 1);
            QVERIFY(SampleInfoFixture::insert(k, QDate::fromString(k.left(8), QStringLiteral("yyyyMMdd")), finished ? 1 : 0));
        }
        if (handed > 0)
            QVERIFY(HandedNumbers::handOut(QStringLiteral("20240305"), handed));
        SampleInfoAccess access;
        auto m = SampleInfoFixture::result();
        QVERIFY(access.addModel(m.get()));
        QCOMPARE(m->m_key, expected);
        QVERIFY(access.exist(expected));
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT date || time FROM SampleInfoTable WHERE Key = ?"),
                                           {expected}).toString(),
                 QStringLiteral("20240305140709"));
    }

    // Past the day's last number a run takes the numbers no row holds, and nothing is removed while one is free,
    // whatever number the largest key holds.
    void pastTheDaysLastNumberARunTakesFreeNumbers_data()
    {
        QTest::addColumn<QString>("held"); // the numbers x held by results of an earlier run
        QTest::addColumn<QList<int>>("runNumbers");
        QTest::newRow("001, 002 and 999") << "x IN (1, 2, 999)" << numbers(3, 18);
        QTest::newRow("999 alone") << "x = 999" << numbers(1, 16);
        QTest::newRow("gaps between held numbers") << "x IN (1, 3, 5, 999)"
                                                   << (QList<int>{2, 4} + numbers(6, 19));
        QTest::newRow("the day's last free numbers") << "x NOT BETWEEN 100 AND 115" << numbers(100, 115);
    }
    void pastTheDaysLastNumberARunTakesFreeNumbers()
    {
        QFETCH(QString, held);
        QFETCH(QList<int>, runNumbers);
        holdDay(held);
        QVERIFY(SampleInfoFixture::insert(QStringLiteral("20240304001"), day().addDays(-1)));
        const QStringList before = SampleInfoFixture::storedKeys();

        const QStringList keys = storeRunOfTheDay();
        QCOMPARE(keys, keysOf(runNumbers));
        QStringList expected = before + keys;
        expected.sort();
        QCOMPARE(SampleInfoFixture::storedKeys(), expected);
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable WHERE SampleId = 'BEFORE'")).toInt(),
                 before.size() - 1);
        QCOMPARE(SampleInfoAccess::rowCount(), before.size() + 16);
        QCOMPARE(SampleInfoAccess::rowCount(), finishedRows());
    }

    // With every number of the day held, a run takes only the numbers of rows that are no results, stored before it
    // began (whatever date and time they carry: only what the run stored itself is its own); no result goes for
    // another. When no such row is left the store fails and says so, nothing removed, every row stored before still
    // there under its key.
    void aFullDayMakesRoomFromRowsThatAreNoResultsOnly_data()
    {
        QTest::addColumn<QString>("unfinished"); // the numbers x held by rows that are no results
        QTest::addColumn<QTime>("earlierTime");  // the time of the rows that fill the day
        QTest::addColumn<QList<int>>("runNumbers"); // the run's rows stored, up to its first that was not
        QTest::newRow("results of an earlier run, stored from 500 on") << "0" << QTime(10, 0, 0) << QList<int>();
        QTest::newRow("rows that are no results go first")
            << "x IN (700, 3)" << QTime(10, 0, 0) << QList<int>{3, 700};
        QTest::newRow("results carrying the run's date and time") << "0" << QTime(14, 7, 9) << QList<int>();
        QTest::newRow("rows that are no results carrying the run's date and time")
            << "x IN (700, 3)" << QTime(14, 7, 9) << QList<int>{3, 700};
    }
    void aFullDayMakesRoomFromRowsThatAreNoResultsOnly()
    {
        QFETCH(QString, unfinished);
        QFETCH(QTime, earlierTime);
        QFETCH(QList<int>, runNumbers);
        holdDay(QStringLiteral("1"), unfinished, 500);
        QVERIFY(SampleInfoFixture::exec(QStringLiteral("UPDATE SampleInfoTable SET time = '%1'")
                                            .arg(earlierTime.toString(QStringLiteral("hhmmss")))));
        QVERIFY(SampleInfoFixture::insert(QStringLiteral("20240304001"), day().addDays(-1)));
        const QVariantList results = SampleInfoFixture::column(
            QStringLiteral("SELECT Key FROM SampleInfoTable WHERE isDone != 0 ORDER BY Key"));
        const int before = SampleInfoAccess::rowCount();
        QCOMPARE(before, results.size());

        const QStringList keys = storeRunOfTheDay();
        QCOMPARE(keys, keysOf(runNumbers));
        // Every result of before is there, and every row of the run that was stored, under the key it was given.
        QCOMPARE(SampleInfoFixture::column(QStringLiteral("SELECT Key FROM SampleInfoTable WHERE isDone != 0 AND "
                                                          "SampleId != 'RUN' ORDER BY Key")),
                 results);
        QCOMPARE(SampleInfoFixture::column(QStringLiteral("SELECT Key FROM SampleInfoTable WHERE SampleId = 'RUN' "
                                                          "ORDER BY rowid")),
                 QVariantList(keys.cbegin(), keys.cend()));
        QCOMPARE(SampleInfoFixture::storedKeys().size(), 1000);
        QCOMPARE(SampleInfoAccess::rowCount(), before + int(runNumbers.size()));
        QCOMPARE(SampleInfoAccess::rowCount(), finishedRows());
        // The next row failed, and the log says why.
        QVERIFY(SampleInfoFixture::logged(QStringLiteral("no number of the date 20240305 is free")));
        auto next = SampleInfoFixture::result(QStringLiteral("RUN"));
        QVERIFY(!SampleInfoAccess().addModel(next.get()));
        // No key: every one of the day is a result's.
        QCOMPARE(next->m_key, QString());
        QCOMPARE(SampleInfoFixture::storedKeys().size(), 1000);
    }
    // Rows that hold keys of the day before a run (imported, downloaded, unfinished, or of another form) never make
    // a result of the run fail on its key, and never cost a result stored before: at the day's limit a row that is
    // no result makes room first.
    void aTakenKeyNeverCostsAResult_data()
    {
        QTest::addColumn<QStringList>("stored"); // as in nextDailyKey; "-1..999" is every key of the day, unfinished
        QTest::addColumn<QStringList>("runKeys");
        QStringList first16;
        for (int i = 1; i <= 16; ++i)
            first16 << key(i);
        QStringList after3;
        for (int i = 4; i <= 19; ++i)
            after3 << key(i);
        QTest::newRow("unfinished rows under the day's first keys")
            << QStringList{"-" + key(1), "-" + key(2), "-" + key(3)} << after3;
        QTest::newRow("results and unfinished rows under the day's first keys")
            << QStringList{key(1), "-" + key(2), key(3)} << after3;
        QTest::newRow("an unfinished row under the day's last key") << QStringList{"-" + key(999)} << first16;
        QTest::newRow("every key of the day held by an unfinished row") << QStringList{"-1..999"} << first16;
        QTest::newRow("results under keys of another form near the day's end")
            << QStringList{QStringLiteral("20240305998zz"), QStringLiteral("20240305999x"), QStringLiteral("-2024030599")}
            << first16;
    }
    void aTakenKeyNeverCostsAResult()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, runKeys);
        if (stored == QStringList{"-1..999"}) {
            stored.clear();
            QVERIFY(SampleInfoFixture::exec(QStringLiteral(
                "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 999) INSERT INTO "
                "SampleInfoTable(Key, SampleId, isDone, date) SELECT printf('20240305%03d', x), 'BEFORE', 0, "
                "'20240305' FROM n")));
        }
        QStringList results;
        for (QString k : std::as_const(stored)) {
            const bool finished = !k.startsWith(QLatin1Char('-'));
            k.remove(0, finished ? 0 : 1);
            QVERIFY(SampleInfoFixture::insert(k, day(), finished ? 1 : 0, QStringLiteral("BEFORE")));
            if (finished)
                results << k;
        }
        SampleInfoFixture::Run run;
        run.date = day();
        run.sampleIds = QStringList(8, QStringLiteral("RUN"));
        const QStringList keys = SampleInfoFixture::addRun(run);
        QCOMPARE(keys, runKeys);
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable WHERE SampleId = 'RUN'")).toInt(),
                 16);
        // Every result of before is still there, under its key.
        for (const QString &k : std::as_const(results))
            QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT SampleId FROM SampleInfoTable WHERE Key = ?"), {k}).toString(),
                     QStringLiteral("BEFORE"));
        QCOMPARE(SampleInfoAccess::rowCount(), results.size() + 16);
        QCOMPARE(SampleInfoAccess::rowCount(), finishedRows());
    }

    void theRowCapDeletesTheEarliestStoredFinishedRow()
    {
        // Storage order, not key order, decides; an unfinished row is never the one to go.
        QVERIFY(SampleInfoFixture::insert(QStringLiteral("20240301001"), QDate(2024, 3, 1), 0));
        QVERIFY(SampleInfoFixture::insert(QStringLiteral("20240304001"), QDate(2024, 3, 4)));
        QVERIFY(SampleInfoFixture::insert(QStringLiteral("20240302001"), QDate(2024, 3, 2)));
        SampleInfoAccess access;
        TestAccess::setSampleRowCount(50000);

        auto m = SampleInfoFixture::result();
        QVERIFY(access.addModel(m.get()));
        QCOMPARE(SampleInfoFixture::storedKeys(),
                 QStringList({QStringLiteral("20240301001"), QStringLiteral("20240302001"), key(1)}));
        QCOMPARE(SampleInfoAccess::rowCount(), 50000);

        TestAccess::setSampleRowCount(49999);
        QVERIFY(access.addModel(m.get()));
        QCOMPARE(SampleInfoFixture::storedKeys().size(), 4);
        QCOMPARE(SampleInfoAccess::rowCount(), 50000);
    }

    // The row cap removes the earliest stored result, whatever value marks it finished, found without walking the
    // rows that are no results; never a row of the run being stored, nor one stored since its first row. The run is
    // what its object stored: a row from outside carrying the run's date and time is no row of it.
    void theRowCapTakesTheEarliestResultOfAnEarlierRun_data()
    {
        // In storage order: "key:isDone"; "key:run" a result the run stored before (its key the run's); "key:stamp"
        // and "key:stamp0" a result and a row that is no result from outside with the run's date and time.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("removed");  // empty: none
        QTest::newRow("rows that are no results first, then an odd value")
            << QStringList{"a:0", "b:NULL", "c:7", "d:1", "e:2"} << "c";
        QTest::newRow("a text") << QStringList{"a:0", "t:'done'", "d:1"} << "t";
        QTest::newRow("a fraction") << QStringList{"f:0.5", "e:2"} << "f";
        QTest::newRow("a negative value") << QStringList{"n:-1", "e:2"} << "n";
        QTest::newRow("the ends of the byte, then the run's values")
            << QStringList{"a:0", "m:-128", "x:127", "d:1", "e:2"} << "m";
        QTest::newRow("values of every byte, the earliest stored in the middle of them")
            << QStringList{"p:127", "q:-5", "b:3", "n:-128", "d:1"} << "p";
        QTest::newRow("the result of an earlier run, then the run") << QStringList{"a:0", "d:1", "r:run"} << "d";
        QTest::newRow("the run, then a result stored since") << QStringList{"r:run", "d:1", "e:2"} << "";
        QTest::newRow("a result from outside with the run's date and time, then results")
            << QStringList{"s:stamp", "d:1", "e:2"} << "s";
        QTest::newRow("a row that is no result with the run's date and time, then results")
            << QStringList{"s:stamp0", "d:1", "e:2"} << "d";
        QTest::newRow("a result with the run's date and time, the run, then a result")
            << QStringList{"s:stamp", "r:run", "d:1"} << "s";
    }
    void theRowCapTakesTheEarliestResultOfAnEarlierRun()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, removed);
        SampleInfoAccess access;
        int runRows = 0;
        for (const QString &row : std::as_const(rows)) {
            const QString name = row.section(QLatin1Char(':'), 0, 0);
            const QString value = row.section(QLatin1Char(':'), 1);
            if (value == QLatin1String("run")) {
                auto m = SampleInfoFixture::result(QStringLiteral("RUN"));
                QVERIFY(access.addModel(m.get()));
                QCOMPARE(m->m_key, key(++runRows));
                continue;
            }
            const bool stamped = value.startsWith(QLatin1String("stamp"));
            QVERIFY(SampleInfoFixture::exec(QStringLiteral("INSERT INTO SampleInfoTable(Key, isDone, date, time) "
                                                           "VALUES('%1', %2, '%3', '%4')")
                                                .arg(name, stamped ? (value == QLatin1String("stamp") ? "1" : "0") : value,
                                                     stamped ? QStringLiteral("20240305") : QStringLiteral("20240301"),
                                                     stamped ? QStringLiteral("140709") : QStringLiteral("100000"))));
        }
        QStringList expected = SampleInfoFixture::storedKeys();
        TestAccess::setSampleRowCount(SampleInfoAccess::ModelMax);
        auto m = SampleInfoFixture::result();
        QVERIFY(access.addModel(m.get()));
        QCOMPARE(m->m_key, key(runRows + 1));
        expected.removeOne(removed);
        expected << m->m_key;
        expected.sort();
        QCOMPARE(SampleInfoFixture::storedKeys(), expected);
        QCOMPARE(SampleInfoAccess::rowCount(), SampleInfoAccess::ModelMax + (removed.isEmpty() ? 1 : 0));
    }

    // The row cap deletes the very row its look-up found, and counts it only when it went: the earliest result under
    // a key that no text names (its bytes are no UTF-8, as an imported file may hold them) goes like any other.
    void theRowCapDeletesTheRowItFound_data()
    {
        QTest::addColumn<bool>("store"); // through a new result at the cap, else delFirstModel()
        QTest::newRow("a new result at the cap") << true;
        QTest::newRow("delFirstModel") << false;
    }
    void theRowCapDeletesTheRowItFound()
    {
        QFETCH(bool, store);
        const QString odd = QStringLiteral("CAST(x'3230323430333031ff3031' AS TEXT)");
        QVERIFY(SampleInfoFixture::exec(QStringLiteral("INSERT INTO SampleInfoTable(Key, isDone, date, time) "
                                                       "VALUES(%1, 1, '20240301', '100000')")
                                            .arg(odd)));
        QVERIFY(SampleInfoFixture::insert(QStringLiteral("20240302001"), QDate(2024, 3, 2)));
        SampleInfoAccess::resetRowCount();
        QCOMPARE(SampleInfoAccess::rowCount(), 2);
        TestAccess::setSampleRowCount(SampleInfoAccess::ModelMax);
        SampleInfoAccess access;
        if (store) {
            auto m = SampleInfoFixture::result();
            QVERIFY(access.addModel(m.get()));
        } else {
            QCOMPARE(access.delFirstModel(), 1);
        }
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable WHERE Key = %1").arg(odd))
                     .toInt(),
                 0);
        QCOMPARE(SampleInfoFixture::storedKeys(),
                 store ? QStringList({QStringLiteral("20240302001"), key(1)}) : QStringList{QStringLiteral("20240302001")});
        QCOMPARE(SampleInfoAccess::rowCount(), SampleInfoAccess::ModelMax - (store ? 0 : 1));
    }

    // A cap makes room only for an insert that then succeeds: if the insert fails, the deleted row comes back.
    void aFailedInsertDeletesNothing_data()
    {
        QTest::addColumn<bool>("rowCap");
        QTest::newRow("row cap") << true;
        QTest::newRow("daily cap") << false;
    }
    void aFailedInsertDeletesNothing()
    {
        QFETCH(bool, rowCap);
        // The connection refuses the insert of the new result.
        QVERIFY(SampleInfoFixture::exec(QStringLiteral(
            "CREATE TEMP TRIGGER refuse BEFORE INSERT ON SampleInfoTable WHEN NEW.SampleId = 'refused' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        // The daily cap: every number of the day held by an earlier run, the first by a row that is no result.
        if (rowCap)
            QVERIFY(SampleInfoFixture::insert(key(1), day()));
        else
            holdDay(QStringLiteral("1"), QStringLiteral("x = 1"));
        QVERIFY(SampleInfoFixture::insert(QStringLiteral("20240304001"), QDate(2024, 3, 4)));
        const QStringList before = SampleInfoFixture::storedKeys();
        SampleInfoAccess access;
        if (rowCap)
            TestAccess::setSampleRowCount(50000);
        const int counted = SampleInfoAccess::rowCount();

        auto m = SampleInfoFixture::result(QStringLiteral("refused"));
        QVERIFY(!access.addModel(m.get()));
        // The key stays in the record. The row cap's room never frees the row's number: the row takes the number after
        // the day's held one, not that of the row the cap removed; the daily cap's room is the row that is no result.
        QCOMPARE(m->m_key, rowCap ? key(2) : key(1));
        QCOMPARE(SampleInfoFixture::storedKeys(), before);
        QCOMPARE(SampleInfoAccess::rowCount(), counted);

        // The connection is left outside any transaction: the next write stands on its own.
        QVERIFY(SampleInfoFixture::insert(QStringLiteral("20240307001"), QDate(2024, 3, 7)));
        DbConnection::bumpGeneration(); // reopen: only committed rows survive
        QVERIFY(SampleInfoAccess().exist(QStringLiteral("20240307001")));
    }

    // A result's key goes to the lab server with it, stored or not, and the server keeps what it is sent by that key:
    // no later row of the day takes a number handed out before, whatever then gave the process its database or its
    // memory anew. Each case ends as a restart leaves it, with nothing of the record read.
    void aNumberHandedOutIsNeverHandedOutAgain_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("a restart") << "restart";
        QTest::newRow("the history's delete of the day's rows") << "delete";
        QTest::newRow("a clear") << "clear";
        QTest::newRow("the file put back as it was before the run (an import or a restore)") << "replace";
    }
    void aNumberHandedOutIsNeverHandedOutAgain()
    {
        QFETCH(QString, then);
        const QString aside = f->env->app(QStringLiteral("aside"));
        QVERIFY(QDir().mkpath(aside));
        QVERIFY(DbManage::copyLiveDatabase(aside));
        const QString before = QDir(aside).filePath(QStringLiteral("AppDatabase.db"));
        QVERIFY(QFileInfo::exists(before));

        // Run A: three rows stored, then three the connection refuses, each sent under the key it was given.
        f->storeRun(3);
        QVERIFY(SampleInfoFixture::exec(QStringLiteral(
            "CREATE TEMP TRIGGER refuse BEFORE INSERT ON SampleInfoTable BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        QStringList sent = SampleInfoFixture::storedKeys();
        SampleInfoAccess access;
        for (int i = 0; i < 3; ++i) {
            auto m = SampleInfoFixture::result(QStringLiteral("REFUSED"), i);
            QVERIFY(!access.addModel(m.get()));
            QCOMPARE(access.keyRefusal(), SampleInfoAccess::KeyRefusal::None);
            sent << m->m_key;
        }
        QCOMPARE(sent, keysOf(numbers(1, 6)));
        QVERIFY(SampleInfoFixture::exec(QStringLiteral("DROP TRIGGER refuse")));

        if (then == QLatin1String("delete")) {
            QVERIFY(access.delModel(QStringLiteral("S1")));
            QCOMPARE(SampleInfoFixture::storedKeys(), QStringList());
        } else if (then == QLatin1String("clear")) {
            QVERIFY(DbManage::clearAllData());
        } else if (then == QLatin1String("replace")) {
            DbConnection::closeEveryThread();
            DbConnection::closeThisThread();
            QVERIFY(DbManage::replaceLiveDatabase(before));
        }
        TestAccess::reset<HandedNumbers>();
        DbConnection::bumpGeneration();
        SampleInfoAccess().createTable();
        QCOMPARE(HandedNumbers::last(QStringLiteral("20240305")), 6);

        // Run B of the same day, after the restart: numbers of its own.
        f->storeRun(3);
        QCOMPARE(SampleInfoFixture::storedKeys(),
                 then == QLatin1String("restart") ? keysOf(numbers(1, 3) + numbers(7, 9)) : keysOf(numbers(7, 9)));
    }

    // Rows from outside under numbers of the day (an import of today's, or a download of a past day that the clock is
    // then set back onto) cost the day their own numbers alone, wherever they lie: every run of the day after them
    // stores and sends each of its rows under a number no row held and none handed out before, rising within the run,
    // whether the runs number row by row or reserve their numbers as a run does.
    void rowsFromOutsideCostOnlyTheirOwnNumbers_data()
    {
        QTest::addColumn<QString>("held"); // the numbers x of the day held by rows from outside
        QTest::addColumn<int>("handed");   // the day's last number handed out before them
        QTest::addColumn<bool>("pastDay"); // downloaded rows of a past day, the clock then set back onto it
        QTest::addColumn<bool>("reserved");
        QTest::newRow("one row at 998") << "x = 998" << 0 << false << false;
        QTest::newRow("one row at 999, the runs reserving") << "x = 999" << 0 << false << true;
        QTest::newRow("998 and 999 after numbers handed out") << "x >= 998" << 20 << false << true;
        QTest::newRow("rows spread over the day") << "x % 50 = 0" << 0 << false << false;
        QTest::newRow("the import's bound at the top of the day") << "x > 999 - 608" << 0 << false << true;
        QTest::newRow("the import's bound spread over the day") << "x % 5 < 3" << 3 << false << true;
        QTest::newRow("a past day's row at 998, the clock set back onto it") << "x = 998" << 0 << true << false;
        QTest::newRow("a past day's rows spread, the clock set back onto it") << "x % 7 = 0" << 0 << true << true;
    }
    void rowsFromOutsideCostOnlyTheirOwnNumbers()
    {
        QFETCH(QString, held);
        QFETCH(int, handed);
        QFETCH(bool, pastDay);
        QFETCH(bool, reserved);
        const QDate runDay = pastDay ? day().addDays(-1) : day();
        const QString date = runDay.toString(QStringLiteral("yyyyMMdd"));
        const QString days =
            QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 999) ");
        QVERIFY(SampleInfoFixture::exec(
            days + QStringLiteral("INSERT INTO SampleInfoTable(Key, SampleId, isDone, date, time) SELECT '%1' || "
                                  "substr('00' || x, -3), 'OUTSIDE', 1 + x % 2, '%1', '080000' FROM n WHERE %2")
                       .arg(date, held)));
        SampleInfoAccess::resetRowCount();
        const QVariantList outsideKeys =
            SampleInfoFixture::column(QStringLiteral("SELECT Key FROM SampleInfoTable ORDER BY Key"));
        if (handed > 0)
            QVERIFY(HandedNumbers::handOut(date, handed));
        if (pastDay)
            f->clock().setNow(QDateTime(runDay, QTime(9, 0)));

        QList<int> sent;
        for (int run = 0; run < 3; ++run) {
            SampleInfoAccess access;
            if (reserved)
                access.reserveNumbers(runDay, 16);
            int previous = 0;
            for (int i = 0; i < 16; ++i) {
                auto m = SampleInfoFixture::result(QStringLiteral("RUN"), i, i < 8 ? 1 : 2);
                m->m_date = runDay;
                m->m_time = QTime(10 + run, 0);
                QVERIFY2(access.addModel(m.get()), qPrintable(QStringLiteral("run %1 row %2").arg(run).arg(i)));
                QVERIFY(m->m_key.startsWith(date));
                const int number = m->m_key.mid(date.size()).toInt();
                QVERIFY(number > previous);
                previous = number;
                sent << number;
            }
        }
        // The first 48 numbers after the mark that no row from outside held, each once.
        QList<int> expected;
        for (const QVariant &v : SampleInfoFixture::column(
                 days + QStringLiteral("SELECT x FROM n WHERE NOT (%1) AND x > %2 ORDER BY x LIMIT 48").arg(held).arg(handed)))
            expected << v.toInt();
        QCOMPARE(sent, expected);
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable WHERE SampleId = 'RUN'")).toInt(),
                 48);
        QCOMPARE(SampleInfoFixture::column(QStringLiteral("SELECT Key FROM SampleInfoTable WHERE SampleId = 'OUTSIDE' "
                                                          "ORDER BY Key")),
                 outsideKeys);
        QCOMPARE(SampleInfoAccess::rowCount(), finishedRows());
        // A start goes on after them.
        TestAccess::reset<HandedNumbers>();
        QCOMPARE(HandedNumbers::last(date), sent.last());
    }

    // A run's numbers are kept as handed out with one write of the record: reserved before its first row is stored
    // (the day's next free numbers), each passed over where a row has come to hold it since, and the rows past them
    // numbered as ever.
    void aRunsNumbersAreKeptWithOneWrite()
    {
        QVERIFY(SampleInfoFixture::insert(key(2), day()));
        QVERIFY(SampleInfoFixture::insert(key(4), day(), 0));
        QVERIFY(HandedNumbers::prepare()); // as every start makes it
        int writes = 0;
        const QString record = HandedNumbers::path();
        TestAccess::setFileOpsHook([&writes, record](FileOps::Step step, const QString &path) {
            writes += step == FileOps::Step::Write && path == record ? 1 : 0;
            return true;
        });
        SampleInfoAccess access;
        access.reserveNumbers(day(), 4);
        QCOMPARE(writes, 1);
        QCOMPARE(HandedNumbers::last(QStringLiteral("20240305")), 6);
        QVERIFY(SampleInfoFixture::insert(key(5), day())); // a reopen brought a row under a reserved number
        QStringList keys;
        for (int i = 0; i < 6; ++i) {
            auto m = SampleInfoFixture::result(QStringLiteral("RUN"), i);
            QVERIFY(access.addModel(m.get()));
            keys << m->m_key;
        }
        TestAccess::setFileOpsHook({});
        QCOMPARE(keys, keysOf({1, 3, 6, 7, 8, 9}));
        QCOMPARE(writes, 4);
        TestAccess::reset<HandedNumbers>();
        QCOMPARE(HandedNumbers::last(QStringLiteral("20240305")), 9);
        // Numbers reserved for another date are not taken.
        access.reserveNumbers(day().addDays(1), 2);
        auto m = SampleInfoFixture::result(QStringLiteral("RUN"));
        QVERIFY(access.addModel(m.get()));
        QCOMPARE(m->m_key, key(10));
    }

    // A read of the record of numbers handed out that fails at a start is never taken for an empty record: the rows
    // refused on a full medium and sent under 005 to 008 keep their numbers. While the record cannot be read no row
    // gets a number, nor is stored or sent, and nothing is written over the record; the next read that succeeds goes
    // on after the marks.
    void aRecordThatCannotBeReadGivesNoNumber_data()
    {
        QTest::addColumn<bool>("ioError"); // else a read of no bytes
        QTest::newRow("an I/O error") << true;
        QTest::newRow("a read of no bytes") << false;
    }
    void aRecordThatCannotBeReadGivesNoNumber()
    {
        QFETCH(bool, ioError);
        f->storeRun(4);
        QVERIFY(SampleInfoFixture::exec(QStringLiteral(
            "CREATE TEMP TRIGGER refuse BEFORE INSERT ON SampleInfoTable BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        {
            SampleInfoAccess access;
            for (int i = 0; i < 4; ++i) {
                auto m = SampleInfoFixture::result(QStringLiteral("REFUSED"), i);
                QVERIFY(!access.addModel(m.get()));
                QCOMPARE(m->m_key, key(5 + i));
            }
        }
        QVERIFY(SampleInfoFixture::exec(QStringLiteral("DROP TRIGGER refuse")));
        const QByteArray record = TestEnv::readFile(HandedNumbers::path());

        bool failing = true;
        TestAccess::setHandedNumbersReader([&](int fd, void *buffer, size_t bytes, off_t offset) -> ssize_t {
            if (!failing)
                return ::pread(fd, buffer, bytes, offset);
            errno = EIO;
            return ioError ? -1 : 0;
        });
        const auto restore = qScopeGuard([] { TestAccess::setHandedNumbersReader({}); });
        // A start: the database opened, its tables made, the record prepared.
        EveryDebugLine lines;
        TestAccess::reset<HandedNumbers>();
        DbConnection::bumpGeneration();
        SampleInfoAccess().createTable();
        QVERIFY(!HandedNumbers::prepare());
        SampleInfoAccess access;
        access.reserveNumbers(day(), 16);
        for (int i = 0; i < 2; ++i) {
            auto m = SampleInfoFixture::result(QStringLiteral("UNREAD"), i);
            QVERIFY(!access.addModel(m.get()));
            QCOMPARE(m->m_key, QString());
            QCOMPARE(access.keyRefusal(), SampleInfoAccess::KeyRefusal::Unread);
        }
        QCOMPARE(TestEnv::readFile(HandedNumbers::path()), record);
        QCOMPARE(SampleInfoFixture::storedKeys(), keysOf(numbers(1, 4)));
        QVERIFY(!lines.all().filter(QStringLiteral("the record of the numbers handed out cannot be read")).isEmpty());

        failing = false;
        auto next = SampleInfoFixture::result(QStringLiteral("AFTER"));
        QVERIFY(access.addModel(next.get()));
        QCOMPARE(next->m_key, key(9));
        TestAccess::reset<HandedNumbers>();
        QCOMPARE(HandedNumbers::last(QStringLiteral("20240305")), 9);
    }

    // The row cap's room is made after the row has its number: where the earliest stored results are the day's and
    // every number of it is held, the cap frees none for the row. The row is refused and nothing removed; with one
    // number free, that is the row's, and the number of the result the cap then removes is no later row's.
    void theRowCapNeverFreesTheRowsNumber_data()
    {
        QTest::addColumn<QString>("held"); // the numbers x held by results of an earlier run, stored from 500 on
        QTest::addColumn<QList<int>>("runNumbers");
        QTest::newRow("every number a result's") << "1" << QList<int>();
        QTest::newRow("one number free") << "x != 700" << QList<int>{700};
    }
    void theRowCapNeverFreesTheRowsNumber()
    {
        QFETCH(QString, held);
        QFETCH(QList<int>, runNumbers);
        holdDay(held, QStringLiteral("0"), 500);
        const QStringList before = SampleInfoFixture::storedKeys();
        TestAccess::setSampleRowCount(SampleInfoAccess::ModelMax);

        const QStringList keys = storeRunOfTheDay();
        QCOMPARE(keys, keysOf(runNumbers));
        const QStringList after = SampleInfoFixture::storedKeys();
        QStringList removed;
        for (const QString &k : before) {
            if (!after.contains(k))
                removed << k;
        }
        // The cap removed the earliest stored result for each row stored, and only then.
        QCOMPARE(removed, keysOf(numbers(500, 500 + int(runNumbers.size()) - 1)));
        for (const QString &k : keys)
            QVERIFY2(!removed.contains(k), qPrintable(k));
        auto next = SampleInfoFixture::result(QStringLiteral("RUN"));
        QVERIFY(!SampleInfoAccess().addModel(next.get()));
        QCOMPARE(next->m_key, QString());
        QCOMPARE(SampleInfoFixture::storedKeys(), after);
    }

    void insertModelKeepsItsKey()
    {
        auto m = SampleInfoFixture::result();
        m->m_key = QStringLiteral("20231231777");
        QVERIFY(SampleInfoAccess().insertModel(m.get()));
        QCOMPARE(SampleInfoAccess::rowCount(), 1);
        QVERIFY(!SampleInfoAccess().insertModel(m.get())); // stored already
        QCOMPARE(SampleInfoAccess::rowCount(), 1);

        // A key an unfinished row holds exists as well (the insert fails on it), though no result can be read under it.
        QVERIFY(SampleInfoFixture::insert(QStringLiteral("20231231778"), QDate(2023, 12, 31), 0));
        SampleInfoAccess access;
        QVERIFY(access.exist(QStringLiteral("20231231778")));
        QVERIFY(!access.exist(QStringLiteral("20231231779")));
        m->m_key = QStringLiteral("20231231778");
        QVERIFY(!access.insertModel(m.get()));
        QCOMPARE(SampleInfoAccess::rowCount(), 1);
        QCOMPARE(access.findKeyModel(QStringLiteral("20231231778")), 0);
        QCOMPARE(access.findKeyModel(QStringLiteral("20231231777")), 1);
    }

    void setModelUpdatesTheHeaderOnly()
    {
        auto m = SampleInfoFixture::result(QStringLiteral("before"), 3, 0);
        m->m_key = key(5);
        m->m_data[0] = 111;
        m->m_ctValue = 22.5;
        QVERIFY(SampleInfoAccess().insertModel(m.get()));
        QCOMPARE(SampleInfoAccess::rowCount(), 0);

        m->m_sampleId = QStringLiteral("after");
        m->m_isDone = 2;
        m->m_result = 1;
        m->m_data[0] = 999;
        m->m_ctValue = 0;
        SampleInfoAccess access;
        QVERIFY(access.setModel(m.get()));
        QCOMPARE(access.findKeyModel(key(5)), 1);
        const SampleInfoModel *back = access.m_modelLIst.first();
        QCOMPARE(back->m_sampleId, QStringLiteral("after"));
        QCOMPARE(back->m_result, qint8(1));
        QCOMPARE(back->m_data[0], 111.0);
        QCOMPARE(back->m_ctValue, 22.5);
        // The row became a finished one.
        QCOMPARE(SampleInfoAccess::rowCount(), 1);
    }

    void delModelRemovesEveryRowOfTheSampleAndCountsWhatWent()
    {
        for (int i = 1; i <= 3; ++i)
            QVERIFY(SampleInfoFixture::insert(key(i), day(), 1, QStringLiteral("S1")));
        QVERIFY(SampleInfoFixture::insert(key(4), day(), 0, QStringLiteral("S1")));
        QVERIFY(SampleInfoFixture::insert(key(5), day(), 1, QStringLiteral("s1")));
        QVERIFY(SampleInfoFixture::insert(key(6), day(), 1, QStringLiteral("")));
        QVERIFY(SampleInfoFixture::insert(key(7), day(), 2, QStringLiteral("S%")));
        SampleInfoAccess access;
        QCOMPARE(SampleInfoAccess::rowCount(), 6);

        QVERIFY(access.delModel(QStringLiteral("S1")));
        QCOMPARE(SampleInfoFixture::storedKeys(), QStringList({key(5), key(6), key(7)}));
        QCOMPARE(SampleInfoAccess::rowCount(), 3);

        QVERIFY(access.delModel(QStringLiteral("nobody")));
        QCOMPARE(SampleInfoAccess::rowCount(), 3);

        // Exact text: no wildcard, no letter case folding; an empty text removes the rows without a sample id.
        QVERIFY(access.delModel(QStringLiteral("S_")));
        QVERIFY(access.delModel(QString()));
        QCOMPARE(SampleInfoFixture::storedKeys(), QStringList({key(5), key(7)}));
        QCOMPARE(SampleInfoAccess::rowCount(), 2);
        QCOMPARE(SampleInfoAccess::rowCount(), finishedRows());
    }

    // What a clear keeps of every row is found in the key index, a day at a time: each day's largest number of the
    // generated form, whatever keys of other forms lie around and above it within the day's range, for the days the
    // record keeps and those after today (a clock set back); a day before them, or a number 000, gives no mark. The
    // record holds each mark once the keep has gone through.
    void everyRowsNumbersAreKeptFromTheKeyIndex()
    {
        const QStringList keys = {
            key(7), key(16), key(0), QStringLiteral("2024030598:"), QStringLiteral("20240305zz"),
            QStringLiteral("20240305"), QStringLiteral("2024030599"), // today: 16
            QStringLiteral("20240301999"),                                // a full day
            QStringLiteral("20230310999"), QStringLiteral("20230310"),    // 361 days before, within what is kept
            QStringLiteral("20220101005"),                                // further back than the record keeps
            QStringLiteral("20240310003"), QStringLiteral("2024031000a"), // days after today
            QStringLiteral("20250101020"), QStringLiteral("zzzzzzzzzzz"), QStringLiteral("99999999999"),
            QStringLiteral("2024x305001"), QStringLiteral("000")};
        for (const QString &k : keys)
            QVERIFY2(SampleInfoFixture::insert(k, day()), qPrintable(k));
        QCOMPARE(SampleInfoAccess::largestNumberHeld(QStringLiteral("20240305")), 16);
        QCOMPARE(SampleInfoAccess::largestNumberHeld(QStringLiteral("20240304")), 0);
        QCOMPARE(SampleInfoAccess::keepNumbersOfEveryRow(), SampleInfoAccess::NumbersKept::Kept);
        TestAccess::reset<HandedNumbers>();
        const QList<QPair<QString, int>> marks = {{"20240305", 16}, {"20240301", 999}, {"20230310", 999},
                                                  {"20220101", 0},  {"20240310", 3},   {"20250101", 20},
                                                  {"99999999", 999}, {"20240304", 0}};
        for (const auto &[date, mark] : marks)
            QVERIFY2(HandedNumbers::last(date) == mark, qPrintable(date));
    }

    void deletesFindNothingWithoutFinishedRows()
    {
        QVERIFY(SampleInfoFixture::insert(key(1), day(), 0));
        SampleInfoAccess access;
        QVERIFY(access.isEmpty());
        QCOMPARE(access.delFirstModel(), -1);
        QCOMPARE(access.delDataFirstModel(QStringLiteral("20240305")), -1);
        QVERIFY(access.getMaxKey(QStringLiteral("20240305")).isNull());
        QCOMPARE(SampleInfoFixture::storedKeys(), QStringList{key(1)});

        QVERIFY(SampleInfoFixture::insert(key(3), day()));
        QVERIFY(SampleInfoFixture::insert(key(2), day()));
        QVERIFY(!access.isEmpty());
        QCOMPARE(access.getMaxKey(QStringLiteral("20240305")), key(3));
        QCOMPARE(access.getDateModelNum(QStringLiteral("20240305")), 4);
        QVERIFY(HandedNumbers::handOut(QStringLiteral("20240305"), 7));
        QCOMPARE(access.getDateModelNum(QStringLiteral("20240305")), 8);
        QCOMPARE(access.delDataFirstModel(QStringLiteral("20240305")), 1); // smallest finished key of the date
        QCOMPARE(SampleInfoFixture::storedKeys(), QStringList({key(1), key(3)}));
        QCOMPARE(access.delFirstModel(), 1);
        QCOMPARE(SampleInfoFixture::storedKeys(), QStringList{key(1)});
        QCOMPARE(SampleInfoAccess::rowCount(), 0);
        QCOMPARE(access.getModelMax(), 50000);
    }

    // A stale count would make the cap delete rows that need not go, or keep too many.
    void theCounterIsCountedAgainWhenTheTableOrFileChanges()
    {
        f->storeRun(3);
        QCOMPARE(SampleInfoAccess::rowCount(), 3);

        // Rows that arrive behind the class's back (a restored backup) count after the reopen.
        for (int i = 100; i < 105; ++i)
            QVERIFY(SampleInfoFixture::exec(
                QStringLiteral("INSERT INTO SampleInfoTable(Key, isDone) VALUES('%1', 1)").arg(key(i))));
        QCOMPARE(SampleInfoAccess::rowCount(), 3);
        DbConnection::bumpGeneration();
        QCOMPARE(SampleInfoAccess::rowCount(), 8);

        TestAccess::setSampleRowCount(50000);
        SampleInfoAccess::resetRowCount();
        QCOMPARE(SampleInfoAccess::rowCount(), 8);

        // A table that is dropped and made anew starts from nothing; the day's numbers handed out before stay spent.
        TestAccess::setSampleRowCount(50000);
        QVERIFY(SampleInfoFixture::exec(QStringLiteral("ALTER TABLE SampleInfoTable ADD COLUMN extra INT")));
        SampleInfoAccess().createTable();
        QCOMPARE(SampleInfoAccess::rowCount(), 0);
        f->storeRun(2);
        QCOMPARE(SampleInfoFixture::storedKeys(), QStringList({key(4), key(5)}));
    }

    // A medium that fills while rows are stored (a real tmpfs, in a child of its own): whatever the store refused
    // is neither in the file nor in this connection's view, no transaction is left open, and once there is room
    // again the same connection stores the next rows; a log line and a plain statement the same.
    void aFullMediumRefusesWholeAndStoresOnceRoomIsBack()
    {
        VETPCR_RUN_IN_TMPFS_CHILD("aFullMediumRefusesWholeAndStoresOnceRoomIsBack", "512k", "TestSampleInfoAccess::aFullMediumRefusesWholeAndStoresOnceRoomIsBack()", true);
        QVERIFY(f->dbPath().startsWith(TmpfsChild::folder()));
        LogInfoAccess().createTable();
        SampleInfoAccess access;
        auto first = SampleInfoFixture::result(QStringLiteral("KEPT"));
        QVERIFY(access.addModel(first.get()));
        QVERIFY(LogOpt::GetInstance()->addLog(4));

        const QString filler = TmpfsChild::fill();
        QVERIFY(!filler.isEmpty());
        for (int i = 0; i < 3; ++i) {
            auto refused = SampleInfoFixture::result(QStringLiteral("REFUSED"), i);
            QVERIFY(!access.addModel(refused.get()));
            // Sent under its key: the record made while there was room holds the number on the full medium.
            QCOMPARE(refused->m_key, key(i + 2));
        }
        TestAccess::reset<HandedNumbers>();
        QCOMPARE(HandedNumbers::last(QStringLiteral("20240305")), 4);
        QVERIFY(!SampleInfoFixture::exec(QStringLiteral(
            "INSERT INTO SampleInfoTable(Key, SampleId, isDone) VALUES('20240301001', 'REFUSED', 1)")));
        QCOMPARE(LogInfoAccess().getModel(), 1);
        LogOpt::GetInstance()->addLog(3);

        // What this connection sees is what the file holds: another connection's view of it.
        const auto view = [] {
            return SampleInfoFixture::column(QStringLiteral("SELECT SampleId FROM SampleInfoTable ORDER BY rowid"));
        };
        QSqlDatabase other = DbConnection::open(QStringLiteral("other"), f->dbPath(), QString::fromLatin1(SampleInfoFixture::Key));
        const auto otherView = [&other] {
            QSqlQuery q(other);
            QVariantList out;
            if (q.exec(QStringLiteral("SELECT SampleId FROM SampleInfoTable ORDER BY rowid")))
                while (q.next())
                    out << q.value(0);
            return out;
        };
        QCOMPARE(view(), QVariantList{QStringLiteral("KEPT")});
        QCOMPARE(otherView(), QVariantList{QStringLiteral("KEPT")});
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM LogInfoTable")).toInt(), 1);
        {
            DbConnection::Locker locker(&DbConnection::lock());
            sqlite3 *db = *static_cast<sqlite3 *const *>(DbConnection::forThisThread().driver()->handle().data());
            QVERIFY(sqlite3_get_autocommit(db));
        }

        QVERIFY(QFile::remove(filler));
        auto next = SampleInfoFixture::result(QStringLiteral("AFTER"));
        QVERIFY(access.addModel(next.get()));
        QCOMPARE(next->m_key, key(5));
        QVERIFY(LogOpt::GetInstance()->addLog(4));
        QVERIFY(SampleInfoFixture::exec(QStringLiteral(
            "INSERT INTO SampleInfoTable(Key, SampleId, isDone) VALUES('20240301002', 'PLAIN', 1)")));
        const QVariantList expected{QStringLiteral("KEPT"), QStringLiteral("AFTER"), QStringLiteral("PLAIN")};
        QCOMPARE(view(), expected);
        QCOMPARE(otherView(), expected);
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM LogInfoTable")).toInt(), 2);
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    void twoThreadsNeverCollideOnAKey()
    {
        constexpr int PerThread = 60;
        QAtomicInt failures;
        auto work = [&](const QString &sampleId) {
            SampleInfoAccess access;
            for (int i = 0; i < PerThread; ++i) {
                SampleInfoModel m;
                m.m_date = day();
                m.m_time = QTime(9, 0, 0);
                m.m_sampleId = sampleId;
                m.m_isDone = 1;
                if (!access.addModel(&m))
                    failures.ref();
            }
        };
        QThread *a = QThread::create(work, QStringLiteral("A"));
        QThread *b = QThread::create(work, QStringLiteral("B"));
        a->start();
        b->start();
        QVERIFY(a->wait(60000));
        QVERIFY(b->wait(60000));
        delete a;
        delete b;

        QCOMPARE(failures.loadRelaxed(), 0);
        QStringList expected;
        for (int i = 1; i <= 2 * PerThread; ++i)
            expected << key(i);
        QCOMPARE(SampleInfoFixture::storedKeys(), expected);
        QCOMPARE(SampleInfoAccess::rowCount(), 2 * PerThread);
    }
};

VETPCR_TEST_MAIN(TestSampleInfoAccess)
#include "tst_sampleinfoaccess.moc"
