// Reading the sample table: pages, counts, the search condition and the selections of the report, curve and
// upload code.
#include "SampleInfoFixture.h"
#include "TestAccess.h"

#include "datastore/SampleCountAhead.h"
#include "datastore/ZSQLiteCipherDriver.h"

#include <QSemaphore>
#include <QSqlDriver>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>

class TestSampleInfoQuery : public QObject
{
    Q_OBJECT
    std::unique_ptr<SampleInfoFixture> f;

    static QStringList toStrings(const QVariantList &values)
    {
        QStringList out;
        for (const QVariant &v : values)
            out << v.toString();
        return out;
    }

    static QString key(const QDate &d, int n)
    {
        return d.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    }

    // One row per date, sample ids and patients chosen for the search cases; one unfinished row in range.
    static void storeSearchRows()
    {
        struct Row { int month, day; const char *sampleId, *patientId; qint8 isDone; };
        const Row rows[] = {
            {2, 29, "ab1", "", 1},  {3, 1, "ab2", "", 1},    {3, 15, "xABy", "", 2}, {3, 31, "ab4", "", 1},
            {4, 1, "ab5", "", 1},   {3, 10, "", "", 1},      {3, 11, "zz", "P77", 1}, {3, 12, "a_b", "", 1},
            {3, 20, "ab9", "", 0},
        };
        for (const Row &r : rows) {
            const QDate d(2024, r.month, r.day);
            auto m = SampleInfoFixture::result(QString::fromUtf8(r.sampleId), 0, r.isDone);
            m->m_key = key(d, 1);
            m->m_date = d;
            m->m_patientId = QString::fromUtf8(r.patientId);
            QVERIFY(SampleInfoAccess().insertModel(m.get()));
        }
    }

    // Every statement this thread's connection runs while it lives.
    struct StatementTrace
    {
        StatementTrace()
        {
            DbConnection::Locker locker(&DbConnection::lock());
            const QVariant handle = DbConnection::forThisThread().driver()->handle();
            if (!handle.isValid())
                QFAIL("no connection to trace");
            sqlite3_trace_v2(
                handle.value<sqlite3 *>(), SQLITE_TRACE_STMT,
                [](unsigned, void *list, void *, void *sql) {
                    static_cast<QStringList *>(list)->append(QString::fromUtf8(static_cast<const char *>(sql)));
                    return 0;
                },
                &statements);
        }
        ~StatementTrace()
        {
            DbConnection::Locker locker(&DbConnection::lock());
            sqlite3_trace_v2(DbConnection::forThisThread().driver()->handle().value<sqlite3 *>(), 0, nullptr,
                             nullptr);
        }
        QStringList statements;
    };

    // When a write lands in countAheadKeepsUpWithWrites.
    enum When { WhileWaiting, BetweenRunSlices, BetweenIdSlices, AfterCounting };

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<SampleInfoFixture>();
        f->clock().setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 0, 0)));
    }
    void cleanup() { f.reset(); }

    void pagesOfTheNewestRows()
    {
        f->storeRun(16);
        f->storeRun(4);
        QVERIFY(SampleInfoFixture::insert(key(QDate(2024, 3, 6), 1), QDate(2024, 3, 6), 0)); // newest, unfinished
        SampleInfoAccess access;
        QCOMPARE(access.getModelNum(), 20);

        QCOMPARE(access.getModel(0, 8), 8);
        QCOMPARE(SampleInfoFixture::keys(access).first(), key(QDate(2024, 3, 5), 20));
        QCOMPARE(SampleInfoFixture::keys(access).last(), key(QDate(2024, 3, 5), 13));
        QCOMPARE(access.getModel(16, 8), 4);
        QCOMPARE(SampleInfoFixture::keys(access),
                 QStringList({key(QDate(2024, 3, 5), 4), key(QDate(2024, 3, 5), 3), key(QDate(2024, 3, 5), 2),
                              key(QDate(2024, 3, 5), 1)}));
        QCOMPARE(access.getModel(24, 8), 0);
        QVERIFY(access.m_modelLIst.isEmpty());
        QCOMPARE(access.m_findNum, 0); // counting all rows leaves the search count alone

        QCOMPARE(access.getModelTestNum(), 2);
        QCOMPARE(access.getAllModel(), 2); // one row of each run, newest run first
        QCOMPARE(access.m_modelLIst.first()->m_time, QTime(9, 1, 0));
        QCOMPARE(access.m_modelLIst.last()->m_time, QTime(9, 0, 0));
        QCOMPARE(access.getAllSampleModel(), 20);
        QCOMPARE(SampleInfoFixture::keys(access).first(), key(QDate(2024, 3, 5), 20));

        // Curve index filter: FAM well 3 of each run.
        QCOMPARE(access.getqcModel(0, 8, 3), 2);
        QCOMPARE(access.m_modelLIst.first()->m_sbtId, QStringLiteral("3"));
    }

    // Whatever isDone holds (a program of another make may leave it empty or write text), the row count and every
    // page, from either end of the listing, are those of the plain test "isDone != 0" in descending key order.
    void pagesAndCountsFollowTheFinishedTest()
    {
        const QVariant values[] = {1, 2, 0, QVariant(), QStringLiteral("x"), 0.5, 1, 0, 2, QVariant(), 1};
        int n = 0;
        for (const QVariant &v : values) {
            const QString k = key(QDate(2024, 3, 5), ++n);
            QVERIFY(SampleInfoFixture::insert(k, QDate(2024, 3, 5)));
            DbConnection::Locker locker(&DbConnection::lock());
            QSqlQuery q(DbConnection::forThisThread());
            QVERIFY(q.prepare(QStringLiteral("UPDATE SampleInfoTable SET isDone = ? WHERE Key = ?")));
            q.addBindValue(v);
            q.addBindValue(k);
            QVERIFY(q.exec());
        }
        QStringList listing;
        {
            DbConnection::Locker locker(&DbConnection::lock());
            QSqlQuery q(DbConnection::forThisThread());
            QVERIFY(q.exec(QStringLiteral("SELECT Key FROM SampleInfoTable WHERE isDone != 0 ORDER BY Key DESC")));
            while (q.next())
                listing << q.value(0).toString();
        }
        QCOMPARE(listing.size(), 7);
        SampleInfoAccess::resetRowCount();
        SampleInfoAccess access;
        QCOMPARE(access.getModelNum(), 7);
        QCOMPARE(SampleInfoAccess::rowCount(), 7);
        for (int size : {1, 3, 8}) {
            for (int offset = 0; offset <= listing.size(); ++offset) {
                access.getModel(offset, size);
                QCOMPARE(SampleInfoFixture::keys(access), listing.mid(offset, size));
            }
        }
    }

    // The row count and every page come from the kept counter: once it is counted, no statement counts the table
    // again (a COUNT walks an index entry per row, tens of milliseconds at half a million rows). The counter follows
    // the writes, so the count and the pages from both ends stay those of the table.
    void countAndPagesReadTheKeptCount()
    {
        f->storeRun(16);
        f->storeRun(4);
        SampleInfoAccess access;
        QCOMPARE(access.getModelNum(), 20); // counted here at the latest
        StatementTrace trace;
        const QStringList &statements = trace.statements;
        QStringList listing; // newest key first
        for (int n = 20; n > 0; --n)
            listing << key(QDate(2024, 3, 5), n);
        // Steps to the next and the previous page (read from the neighbour's key), jumps, and the end.
        const int offsets[] = {0, 8, 16, 8, 0, 12, 16, 24, 8, 0};
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(access.getModelNum(), int(listing.size()));
            for (int offset : offsets) {
                access.getModel(offset, 8);
                QCOMPARE(SampleInfoFixture::keys(access), listing.mid(offset, 8));
            }
            QCOMPARE(access.delFirstModel(), 1); // the oldest row goes, and the counter with it
            listing.removeLast();
        }
        // A write between two steps moves every page: the next one is not read from the old page's key.
        access.getModel(0, 8);
        f->clock().setNow(QDateTime(QDate(2024, 3, 6), QTime(9, 0, 0)));
        f->storeRun(1);
        listing.prepend(key(QDate(2024, 3, 6), 1));
        access.getModel(8, 8);
        QCOMPARE(SampleInfoFixture::keys(access), listing.mid(8, 8));
        QCOMPARE(access.getModelNum(), int(listing.size()));
        QVERIFY(!statements.isEmpty());
        for (const QString &text : std::as_const(statements))
            QVERIFY2(!text.contains(QLatin1String("COUNT("), Qt::CaseInsensitive), qPrintable(text));
    }

    // After a reopen (an import, a restore) the counts of the old file mean nothing. The history's first page
    // needs none and counts nothing; a page of the older half, read from the oldest end, counts once.
    void theFirstPageAfterAReopenCountsNothing()
    {
        f->storeRun(16);
        f->storeRun(4);
        DbConnection::closeThisThread();
        DbConnection::bumpGeneration();
        StatementTrace trace;
        const auto counted = [&trace] {
            return std::count_if(trace.statements.cbegin(), trace.statements.cend(), [](const QString &text) {
                return text.contains(QLatin1String("COUNT("), Qt::CaseInsensitive);
            });
        };
        QStringList listing; // newest key first
        for (int n = 20; n > 0; --n)
            listing << key(QDate(2024, 3, 5), n);

        SampleInfoAccess access;
        QCOMPARE(access.getModel(0, 8), 8);
        QCOMPARE(SampleInfoFixture::keys(access), listing.mid(0, 8));
        QVERIFY(!trace.statements.isEmpty());
        QCOMPARE(counted(), 0);

        QCOMPARE(access.getModel(16, 8), 4);
        QCOMPARE(SampleInfoFixture::keys(access), listing.mid(16, 8));
        QCOMPARE(counted(), 1);
        QCOMPARE(access.getModelNum(), 20);
        QCOMPARE(counted(), 1);
    }

    // The run count is counted once and then follows the inserts; whatever else changes the table has it
    // counted again. After every kind of write it equals the plain grouping of the finished rows.
    void runCountFollowsEveryWrite()
    {
        const auto sqlRuns = [] {
            return SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM SampleInfoTable "
                                                            "WHERE isDone != 0 GROUP BY date, time)"))
                .toInt();
        };
        SampleInfoAccess access;
        QCOMPARE(access.getModelTestNum(), 0);
        const QDate d(2024, 3, 5);
        const struct
        {
            qint8 isDone;
            QTime time;
            int runs;
        } inserts[] = {
            {0, QTime(10, 0), 0}, // unfinished: no run yet
            {2, QTime(10, 0), 1}, // the first finished row of that run
            {1, QTime(10, 0), 1}, // same run
            {1, QTime(11, 0), 2}, // another time, another run
            {1, QTime(), 3},      // no time: a run of its own
            {2, QTime(), 3},
        };
        int n = 0;
        for (const auto &row : inserts) {
            QVERIFY(SampleInfoFixture::insert(key(d, ++n), d, row.isDone, QStringLiteral("S1"), row.time));
            QCOMPARE(access.getModelTestNum(), row.runs);
            QCOMPARE(access.getModelTestNum(), sqlRuns());
        }
        f->storeRun(3, QStringLiteral("S2")); // through addModel
        QCOMPARE(access.getModelTestNum(), 4);
        QCOMPARE(access.getModelTestNum(), sqlRuns());

        auto edited = SampleInfoFixture::result(QStringLiteral("S1"), 0, 0);
        edited->m_key = key(d, 4);
        edited->m_date = d;
        edited->m_time = QTime(11, 0);
        QVERIFY(access.setModel(edited.get())); // the only finished row of the 11:00 run is no longer finished
        QCOMPARE(access.getModelTestNum(), sqlRuns());
        QCOMPARE(access.getModelTestNum(), 3);

        QCOMPARE(access.delFirstModel(), 1);
        QCOMPARE(access.getModelTestNum(), sqlRuns());
        QVERIFY(access.delModel(QStringLiteral("S2")));
        QCOMPARE(access.getModelTestNum(), sqlRuns());
        QCOMPARE(access.getModelTestNum(), 2);

        // The cap removes the oldest finished row as it adds one.
        TestAccess::setSampleRowCount(SampleInfoAccess::ModelMax);
        f->storeRun(1, QStringLiteral("S3"));
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable WHERE isDone != 0"))
                     .toInt(),
                 3);
        QCOMPARE(access.getModelTestNum(), sqlRuns());
    }

    void countsOfAnEmptyTable()
    {
        SampleInfoAccess access;
        QCOMPARE(access.getModelNum(), 0);
        QCOMPARE(access.getModelTestNum(), 0);
        QCOMPARE(access.getAllModel(), 0);
        QCOMPARE(access.getPast3TestsSampleModel(), 0);
        QCOMPARE(access.getFirstModel(), 0);
        QCOMPARE(access.getQcModelNum(), 0);
    }

    void search_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("sampleId");
        QTest::addColumn<QString>("patientId");
        QTest::addColumn<QStringList>("dates"); // of the rows found, newest key first

        const QDate march1(2024, 3, 1), march31(2024, 3, 31);
        QTest::newRow("contains, letter case ignored, both ends of the range")
            << march1 << march31 << "ab" << "" << QStringList{"20240331", "20240315", "20240301"};
        QTest::newRow("empty text matches an empty sample id too")
            << march1 << march31 << "" << ""
            << QStringList{"20240331", "20240315", "20240312", "20240311", "20240310", "20240301"};
        QTest::newRow("underscore is a wildcard") << march1 << march31 << "a_" << ""
                                                   << QStringList{"20240331", "20240315", "20240312", "20240301"};
        QTest::newRow("percent sign is a wildcard") << march1 << march31 << "a%4" << "" << QStringList{"20240331"};
        QTest::newRow("patient id") << march1 << march31 << "" << "p7" << QStringList{"20240311"};
        QTest::newRow("one day") << QDate(2024, 2, 29) << QDate(2024, 2, 29) << "" << "" << QStringList{"20240229"};
        QTest::newRow("quote in the text is just text")
            << march1 << march31 << "'; DROP TABLE SampleInfoTable; --" << "" << QStringList();
    }
    void search()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, sampleId);
        QFETCH(QString, patientId);
        QFETCH(QStringList, dates);
        storeSearchRows();

        SampleInfoAccess access;
        QCOMPARE(access.getFindModelNum(from, to, sampleId, patientId), dates.size());
        QCOMPARE(access.m_findNum, dates.size());
        QVERIFY(access.getSqlQueryStr().isEmpty()); // counting does not store the condition

        access.setsqlQueryStr(from, to, sampleId, patientId);
        QVERIFY(!access.m_isQuery);
        QCOMPARE(access.getModel(0, 50), 8); // not in force yet: every finished row
        access.m_isQuery = true;
        QCOMPARE(access.getModel(0, 50), dates.size());
        QStringList found;
        for (const SampleInfoModel *m : access.m_modelLIst)
            found << SampleInfoModel::dateToColumn(m->m_date);
        QCOMPARE(found, dates);
        QCOMPARE(access.getFindModelTestNum(), dates.size()); // every row here is its own run
        QCOMPARE(access.getModel(1, 50), qMax(0, int(dates.size()) - 1));
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable")).toInt(), 9);
    }

    // A search by sample id finds its rows through the ids kept in memory, read at the first search and then
    // following the writes: after every kind of write, counts, run counts and pages equal plain SQLite's LIKE.
    void idSearchFollowsEveryWrite()
    {
        const QDate from(2000, 1, 1), to(2099, 12, 31);
        const QStringList texts{QStringLiteral("ab"), QStringLiteral("AB"), QStringLiteral("b_"),
                                QStringLiteral("x%z"), QStringLiteral("\u00c9t"), QStringLiteral("\u00e9t"),
                                QStringLiteral("new"), QStringLiteral("S")};
        const auto check = [&](const char *step) {
            for (const QString &text : texts) {
                const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
                const QString where = QStringLiteral("FROM SampleInfoTable WHERE isDone != 0 AND SampleId LIKE ?");
                const int rows = SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) ") + where, {pattern}).toInt();
                const int runs = SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 ") + where
                                                               + QStringLiteral(" GROUP BY date, time)"),
                                                           {pattern})
                                     .toInt();
                QStringList keys;
                for (const QVariant &k : SampleInfoFixture::column(QStringLiteral("SELECT Key ") + where
                                                                       + QStringLiteral(" ORDER BY Key DESC"),
                                                                   {pattern}))
                    keys << k.toString();
                SampleInfoAccess access;
                QDate f = from, t = to;
                QVERIFY2(access.getFindModelNum(f, t, text, QString()) == rows, step);
                access.setsqlQueryStr(f, t, text, QString());
                access.m_isQuery = true;
                QVERIFY2(access.getFindModelTestNum() == runs, step);
                access.getModel(0, 1000);
                QVERIFY2(SampleInfoFixture::keys(access) == keys, step);
            }
        };
        const QDate d(2024, 3, 4); // a day before the clock's, whose keys addModel hands out
        int n = 0;
        const auto insert = [&](const QString &id, qint8 isDone = 1) {
            return SampleInfoFixture::insert(key(d, ++n), d, isDone, id, QTime(10, n % 3, 0));
        };
        QVERIFY(insert(QStringLiteral("xAby")));
        QVERIFY(insert(QStringLiteral("\u00c9tude")));
        QVERIFY(insert(QStringLiteral("zab"), 0));
        check("before the first search");
        QVERIFY(insert(QStringLiteral("ABC")));
        QVERIFY(insert(QStringLiteral("\u00e9t\u00e9")));
        QVERIFY(insert(QStringLiteral("xyz")));
        QVERIFY(insert(QString())); // no id at all
        f->storeRun(3, QStringLiteral("newAB"));
        check("after inserts");

        auto edited = SampleInfoFixture::result(QStringLiteral("renamed"), 0, 1);
        edited->m_key = key(d, 1);
        edited->m_date = d;
        QVERIFY(SampleInfoAccess().setModel(edited.get())); // "xAby" is no longer found
        check("after an edit");

        QCOMPARE(SampleInfoAccess().delFirstModel(), 1);
        QVERIFY(SampleInfoAccess().delModel(QStringLiteral("ABC")));
        check("after deletes");
        // The newest row (the smallest key of its date) goes, and the next one takes its row number.
        QVERIFY(SampleInfoFixture::insert(key(d, 0), d, 1, QStringLiteral("xABz")));
        check("before a row number is used again");
        QCOMPARE(SampleInfoAccess().delDataFirstModel(QStringLiteral("20240304")), 1);
        QVERIFY(insert(QStringLiteral("Sab")));
        check("after a row number was used again");
    }

    // The run count and the ids worked out ahead on a thread with its own connection, a slice of dates at a time.
    // Every kind of write the program makes, landing while the thread waits to count (the test holds the database
    // lock meanwhile), between two slices of its count or of its reading of the ids (the slices on 5 March, where
    // the write lands, done already), or after it has counted, leaves the history's run count and the id search
    // what plain SQLite finds.
    void countAheadKeepsUpWithWrites_data()
    {
        QTest::addColumn<int>("write");
        QTest::addColumn<int>("when");
        const char *const writes[] = {"a new run",  "a row of a stored run", "an unfinished row", "an edit",
                                      "a delete by id", "the earliest row deleted", "a reopen"};
        for (int w = 0; w < int(std::size(writes)); ++w) {
            QTest::addRow("%s while it waits", writes[w]) << w << int(WhileWaiting);
            QTest::addRow("%s between two slices of the run count", writes[w]) << w << int(BetweenRunSlices);
            QTest::addRow("%s between two slices of the ids", writes[w]) << w << int(BetweenIdSlices);
            QTest::addRow("%s after it counted", writes[w]) << w << int(AfterCounting);
        }
    }
    void countAheadKeepsUpWithWrites()
    {
        QFETCH(int, write);
        QFETCH(int, when);
        const QDate d(2024, 3, 5);
        f->storeRun(3, QStringLiteral("ab1"));
        f->storeRun(2, QStringLiteral("xy2"));
        QVERIFY(SampleInfoFixture::insert(key(d.addDays(1), 1), d.addDays(1), 1, QStringLiteral("cd3")));
        QVERIFY(SampleInfoFixture::insert(key(d.addDays(2), 1), d.addDays(2), 1, QStringLiteral("cd4")));
        const auto makeWrite = [&] {
            auto m = SampleInfoFixture::result(QStringLiteral("newAB"), 0, 1);
            switch (write) {
            case 0:
                return SampleInfoFixture::insert(key(d, 50), d, 1, QStringLiteral("newAB"), QTime(12, 0));
            case 1:
                return SampleInfoFixture::insert(key(d, 50), d, 1, QStringLiteral("newAB"), QTime(9, 0));
            case 2:
                return SampleInfoFixture::insert(key(d, 50), d, 0, QStringLiteral("newAB"), QTime(13, 0));
            case 3: // the only run of "xy2" becomes unfinished under another id
                m->m_key = key(d, 4);
                m->m_date = d;
                m->m_time = QTime(9, 1);
                m->m_isDone = 0;
                if (!SampleInfoAccess().setModel(m.get()))
                    return false;
                m->m_key = key(d, 5);
                return SampleInfoAccess().setModel(m.get());
            case 4:
                return SampleInfoAccess().delModel(QStringLiteral("ab1"));
            case 5:
                return SampleInfoAccess().delFirstModel() == 1;
            default:
                DbConnection::bumpGeneration();
                return true;
            }
        };
        // A slice per date: the rows without a date, then 5 March, then 6 and 7 March, then the rest. The third
        // slice of either walk starts with the rows of 5 March behind it.
        std::atomic<int> slices{0}, idSlices{0}, written{-1};
        TestAccess::setSampleCountSlices(1, [&] {
            ++slices;
            const bool runsKept = TestAccess::sampleCountsKept();
            if (runsKept)
                ++idSlices;
            const bool due = (when == BetweenRunSlices && !runsKept && slices == 3)
                             || (when == BetweenIdSlices && idSlices == 3);
            if (written < 0 && due)
                written = makeWrite() ? 1 : 0;
        });
        SampleCountAhead worker;
        if (when == WhileWaiting) {
            DbConnection::Locker locker(&DbConnection::lock());
            worker.start();
            QVERIFY(makeWrite());
        } else if (when == AfterCounting) {
            worker.start();
            QVERIFY(worker.wait(60000));
            QVERIFY(makeWrite());
        } else {
            worker.start();
        }
        QVERIFY(worker.wait(60000));
        if (when == BetweenRunSlices || when == BetweenIdSlices)
            QCOMPARE(written.load(), 1);
        QVERIFY(SampleInfoFixture::logged(QStringLiteral("counted ahead: runs 1 ids 1")));

        SampleInfoAccess access;
        QCOMPARE(access.getModelTestNum(),
                 SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM SampleInfoTable "
                                                          "WHERE isDone != 0 GROUP BY date, time)"))
                     .toInt());
        QDate from(2000, 1, 1), to(2099, 12, 31);
        for (const QString &text :
             {QStringLiteral("ab"), QStringLiteral("xy"), QStringLiteral("new"), QStringLiteral("cd")}) {
            const int rows = SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable "
                                                                      "WHERE isDone != 0 AND SampleId LIKE ?"),
                                                       {QString(QLatin1Char('%') + text + QLatin1Char('%'))})
                                 .toInt();
            QCOMPARE(access.getFindModelNum(from, to, text, QString()), rows);
        }
    }

    // A query of the GUI thread that comes while the count ahead holds the database lock for a slice waits for that
    // slice only: it has the lock before the next slice starts, and finds what plain SQLite finds, whether it needs
    // what is being counted (then it counts the rest itself) or not.
    void aQueryWaitsForOneSliceAtMost_data()
    {
        QTest::addColumn<int>("query");
        QTest::addColumn<int>("atSlice");
        const char *const queries[] = {"the run count", "a search by id", "the history's first page",
                                       "a period's first page"};
        for (int q = 0; q < int(std::size(queries)); ++q) {
            QTest::addRow("%s, while the runs are counted", queries[q]) << q << 3;
            QTest::addRow("%s, while the ids are read", queries[q]) << q << 20;
        }
    }
    void aQueryWaitsForOneSliceAtMost()
    {
        QFETCH(int, query);
        QFETCH(int, atSlice);
        // Twelve days of two runs, a row without a date, one whose date is not text (a file from elsewhere), and
        // one that is not finished.
        for (int day = 1; day <= 12; ++day) {
            f->clock().setNow(QDateTime(QDate(2024, 4, day), QTime(9, 0, 0)));
            f->storeRun(2, QStringLiteral("ab%1").arg(day));
            f->storeRun(1, QStringLiteral("xy%1").arg(day));
        }
        QVERIFY(SampleInfoFixture::insert(key(QDate(2024, 4, 3), 90), QDate(2024, 4, 3), 0, QStringLiteral("ab99")));
        QVERIFY(SampleInfoFixture::insert(QStringLiteral("undated"), QDate(2024, 4, 4), 1, QStringLiteral("ab98")));
        QVERIFY(SampleInfoFixture::exec(
            QStringLiteral("UPDATE SampleInfoTable SET date = NULL WHERE Key = 'undated'")));
        QVERIFY(SampleInfoFixture::insert(QStringLiteral("blobdated"), QDate(2024, 4, 5), 1, QStringLiteral("zz1")));
        QVERIFY(SampleInfoFixture::exec(
            QStringLiteral("UPDATE SampleInfoTable SET date = X'3230323430343035' WHERE Key = 'blobdated'")));
        DbConnection::closeThisThread();
        DbConnection::bumpGeneration(); // nothing known of the file: everything is counted ahead

        QSemaphore asked;
        std::atomic<int> slices{0};
        TestAccess::setSampleCountSlices(2, [&] {
            if (++slices != atSlice)
                return;
            asked.release();
            // The slice goes on once the query waits for the lock.
            while (TestAccess::threadsWaitingForDatabase() == 0)
                QThread::yieldCurrentThread();
        });
        SampleCountAhead worker;
        worker.start();
        QVERIFY(asked.tryAcquire(1, 60000));
        int slicesBefore = -1;
        QVariant got;
        SampleInfoAccess access;
        QDate from(2000, 1, 1), to(2099, 12, 31), first(2024, 4, 3), last(2024, 4, 5);
        {
            // The query's own hold of the lock, with a look at the slices from within it.
            DbConnection::Locker locker(&DbConnection::lock());
            slicesBefore = slices;
            switch (query) {
            case 0:
                got = access.getModelTestNum();
                break;
            case 1:
                got = access.getFindModelNum(from, to, QStringLiteral("b1"), QString());
                break;
            case 2:
                access.getModel(0, 8);
                got = SampleInfoFixture::keys(access);
                break;
            default:
                access.setsqlQueryStr(first, last, QString(), QString());
                access.m_isQuery = true;
                access.getModel(0, 8);
                got = SampleInfoFixture::keys(access);
                break;
            }
        }
        QVERIFY(worker.wait(60000));
        QCOMPARE(slicesBefore, atSlice);
        QVERIFY(SampleInfoFixture::logged(QStringLiteral("counted ahead: runs 1 ids 1")));

        QVariant expected;
        switch (query) {
        case 0:
            expected = SampleInfoFixture::scalar(QStringLiteral(
                "SELECT COUNT(*) FROM (SELECT 1 FROM SampleInfoTable WHERE isDone != 0 GROUP BY date, time)"));
            break;
        case 1:
            expected = SampleInfoFixture::scalar(
                QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable WHERE isDone != 0 AND SampleId LIKE '%b1%' "
                               "AND date BETWEEN '20000101' AND '20991231'"));
            break;
        case 2:
            expected = toStrings(SampleInfoFixture::column(
                QStringLiteral("SELECT Key FROM SampleInfoTable WHERE isDone != 0 ORDER BY Key DESC LIMIT 8")));
            break;
        default:
            expected = toStrings(SampleInfoFixture::column(
                QStringLiteral("SELECT Key FROM SampleInfoTable WHERE isDone != 0 AND date BETWEEN '20240403' AND "
                               "'20240405' ORDER BY Key DESC LIMIT 8")));
            break;
        }
        if (query <= 1)
            QCOMPARE(got.toInt(), expected.toInt());
        else
            QCOMPARE(got.toStringList(), expected.toStringList());
        // What the count ahead kept is right as well.
        QCOMPARE(SampleInfoAccess().getModelTestNum(),
                 SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM SampleInfoTable "
                                                          "WHERE isDone != 0 GROUP BY date, time)"))
                     .toInt());
        QCOMPARE(SampleInfoAccess().getFindModelNum(from, to, QStringLiteral("ab"), QString()),
                 SampleInfoFixture::scalar(QStringLiteral("SELECT COUNT(*) FROM SampleInfoTable WHERE isDone != 0 "
                                                          "AND SampleId LIKE '%ab%' AND date IS NOT NULL"))
                     .toInt());
    }

    // A period alone is read along the index of keys, newest first, its page without sorting the period's rows; a
    // text looked for goes through the dated index, which holds the ids, so that rows that do not match are not
    // read. A row whose key does not begin with its date (a downloaded one, an edited one) is found all the same.
    void searchPlans_data()
    {
        QTest::addColumn<QString>("sampleId");
        QTest::addColumn<QString>("patientId");
        QTest::addColumn<bool>("alongTheKeys");
        QTest::newRow("a period") << QString() << QString() << true;
        QTest::newRow("a patient id") << QString() << QStringLiteral("P7") << false;
        QTest::newRow("a sample id") << QStringLiteral("ab") << QString() << false;
    }
    void searchPlans()
    {
        QFETCH(QString, sampleId);
        QFETCH(QString, patientId);
        QFETCH(bool, alongTheKeys);
        storeSearchRows();
        QVERIFY(SampleInfoFixture::insert(QStringLiteral("20990101001"), QDate(2024, 3, 14), 1,
                                          QStringLiteral("ab0")));
        QVERIFY(SampleInfoFixture::exec(
            QStringLiteral("UPDATE SampleInfoTable SET PatientId = 'P77' WHERE Key = '20990101001'")));
        QDate from(2024, 3, 1), to(2024, 3, 31);
        SampleInfoAccess access;
        access.setsqlQueryStr(from, to, sampleId, patientId);
        access.m_isQuery = true;
        StatementTrace trace;
        QVERIFY(access.getModel(0, 2) > 0);
        QCOMPARE(SampleInfoFixture::keys(access).first(), QStringLiteral("20990101001"));
        const QStringList reads = trace.statements.filter(QStringLiteral("ORDER BY Key DESC LIMIT"));
        QCOMPARE(reads.size(), 1);
        QStringList details; // the plan's fourth column
        {
            DbConnection::Locker locker(&DbConnection::lock());
            auto *db = DbConnection::forThisThread().driver()->handle().value<sqlite3 *>();
            sqlite3_stmt *stmt = nullptr;
            const QByteArray explain = (QStringLiteral("EXPLAIN QUERY PLAN ") + reads.first()).toUtf8();
            QCOMPARE(sqlite3_prepare_v2(db, explain.constData(), -1, &stmt, nullptr), SQLITE_OK);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                details << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
            sqlite3_finalize(stmt);
        }
        const QString text = details.join(QLatin1String("; "));
        QVERIFY2(text.contains(QLatin1String("SampleInfoTable_keydone")) == alongTheKeys, qPrintable(text));
        if (alongTheKeys)
            QVERIFY2(!text.contains(QLatin1String("TEMP B-TREE")), qPrintable(text));
    }

    void filteredReadsWithoutAConditionFindNothing()
    {
        f->storeRun(4);
        SampleInfoAccess access;
        access.m_isQuery = true;
        QCOMPARE(access.getModel(0, 8), 0);
        QCOMPARE(access.getqcModel(0, 8, 0), 0);
        QCOMPARE(access.getFindModelTestNum(), 0);
        access.m_isQuery = false;
        QCOMPARE(access.getModel(0, 8), 4);
    }

    void qcCountIsInWholeRuns()
    {
        SampleInfoAccess access;
        QDate from(2024, 3, 1), to(2024, 3, 31);
        for (int i = 0; i < 15; ++i)
            f->storeRun(1, QStringLiteral("QC"));
        QCOMPARE(access.getFindQcqaModelNum(from, to, QStringLiteral("QC"), QString()), 0);
        for (int i = 0; i < 25; ++i)
            f->storeRun(1, QStringLiteral("QC"));
        QCOMPARE(access.getFindQcqaModelNum(from, to, QStringLiteral("QC"), QString()), 2);
        QCOMPARE(access.m_findNum, 2);
    }

    void theLastThreeRunsIncludeUnfinishedRows()
    {
        f->storeRun(16);               // older run, not read
        f->storeRun(16);
        f->storeRun(2);
        const QDateTime last = f->clock().now();
        f->storeRun(4);
        // An unfinished row of the newest run belongs to it.
        auto m = SampleInfoFixture::result(QStringLiteral("S1"), 0, 0);
        m->m_key = key(QDate(2024, 3, 5), 900);
        m->m_date = last.date();
        m->m_time = last.time();
        QVERIFY(SampleInfoAccess().insertModel(m.get()));

        SampleInfoAccess access;
        QCOMPARE(access.getPast3TestsSampleModel(), 23);
        QCOMPARE(SampleInfoFixture::keys(access).first(), key(QDate(2024, 3, 5), 900));
        QCOMPARE(SampleInfoFixture::keys(access).last(), key(QDate(2024, 3, 5), 17));
    }

    void theLast31Days()
    {
        storeSearchRows();
        SampleInfoAccess access;
        QCOMPARE(access.getPast31DaysSampleModel(QDate(2024, 3, 31)), 6);
        QStringList dates;
        for (const SampleInfoModel *m : access.m_modelLIst)
            dates << SampleInfoModel::dateToColumn(m->m_date);
        QCOMPARE(dates, QStringList({"20240331", "20240315", "20240312", "20240311", "20240310", "20240301"}));
        QCOMPARE(access.getPast31DaysSampleModel(QDate(2024, 3, 30)), 6); // 29 February is day 31 back
        QCOMPARE(access.m_modelLIst.last()->m_date, QDate(2024, 2, 29));
    }

    void findKeyModelKeepsThePreviousReadWhenNothingIsFound()
    {
        f->storeRun(3);
        QVERIFY(SampleInfoFixture::insert(key(QDate(2024, 3, 5), 50), QDate(2024, 3, 5), 0));
        SampleInfoAccess access;
        QCOMPARE(access.getModel(0, 8), 3);
        QCOMPARE(access.findKeyModel(QString()), 0);
        QCOMPARE(access.findKeyModel(QStringLiteral("20240305999")), 0);
        QCOMPARE(access.findKeyModel(key(QDate(2024, 3, 5), 50)), 0); // unfinished
        QCOMPARE(access.m_modelLIst.size(), 3);
        QVERIFY(SampleInfoFixture::logged(QStringLiteral("options is Empty!!")));
        QVERIFY(SampleInfoFixture::logged(QStringLiteral("not exist!!")));

        QCOMPARE(access.findKeyModel(key(QDate(2024, 3, 5), 2)), 1);
        QCOMPARE(SampleInfoFixture::keys(access), QStringList{key(QDate(2024, 3, 5), 2)});
        access.clearModelList();
        QVERIFY(access.m_modelLIst.isEmpty());
    }

    void firstModelCarriesTheHeaderOnly()
    {
        QVERIFY(SampleInfoFixture::insert(key(QDate(2024, 3, 1), 1), QDate(2024, 3, 1), 0));
        auto m = SampleInfoFixture::result(QStringLiteral("first"));
        m->m_key = key(QDate(2024, 3, 9), 1);
        m->m_data[0] = 1234;
        m->m_ctValue = 20.5;
        m->m_proData[5] = 7;
        QVERIFY(SampleInfoAccess().insertModel(m.get()));
        QVERIFY(SampleInfoFixture::insert(key(QDate(2024, 3, 2), 1), QDate(2024, 3, 2)));

        SampleInfoAccess access;
        QCOMPARE(access.getFirstModel(), 1);
        const SampleInfoModel *first = access.m_modelLIst.first();
        QCOMPARE(first->m_key, m->m_key); // earliest stored finished row, whatever its key
        QVERIFY(*first == *m);
        QCOMPARE(first->m_data[0], 0.0);
        QCOMPARE(first->m_ctValue, 0.0);
        QCOMPARE(first->m_proData[5], 0.0);
    }

    void ctValueQueryOfASample()
    {
        f->storeRun(2, QStringLiteral("A"));
        f->storeRun(1, QStringLiteral("B"));
        f->storeRun(1, QStringLiteral("A"));
        SampleInfoAccess access;
        QSqlQuery q = access.getCtvalue(QStringLiteral("A"));
        QStringList found;
        while (q.next())
            found << q.value(0).toString();
        QCOMPARE(found, QStringList({key(QDate(2024, 3, 5), 4), key(QDate(2024, 3, 5), 2), key(QDate(2024, 3, 5), 1)}));
    }

    // Program-made statements and clauses go in as they are.
    void rawStatementsOfTheProgram()
    {
        f->storeRun(3);
        SampleInfoAccess access;
        QString statement = QStringLiteral("SELECT * FROM SampleInfoTable WHERE SBTId = '1'");
        QCOMPARE(access._getModel(statement), 1);
        QCOMPARE(access.m_modelLIst.first()->m_sbtId, QStringLiteral("1"));

        access.setsqlQueryStr(QStringLiteral("SBTId != '0'"));
        QCOMPARE(access.getSqlQueryStr(), QStringLiteral("SBTId != '0'"));
        access.m_isQuery = true;
        QCOMPARE(access.getModel(0, 8), 2);
        QCOMPARE(access.getFindModelTestNum(), 1);
    }
};

VETPCR_TEST_MAIN(TestSampleInfoQuery)
#include "tst_sampleinfoquery.moc"
