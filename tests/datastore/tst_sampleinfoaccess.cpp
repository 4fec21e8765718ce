// Writing the sample table: daily keys, the two caps, updates, deletes and the row counter that gates the cap.
#include "SampleInfoFixture.h"
#include "TestAccess.h"

#include <QThread>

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

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<SampleInfoFixture>();
        f->clock().setNow(QDateTime(day(), QTime(14, 7, 9)));
    }
    void cleanup() { f.reset(); }

    void nextDailyKey_data()
    {
        QTest::addColumn<QStringList>("stored"); // keys stored beforehand; a leading '-' marks an unfinished row
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty table") << QStringList() << key(1);
        QTest::newRow("second of the day") << QStringList{key(1)} << key(2);
        QTest::newRow("gap stays") << QStringList{key(1), key(2), key(4), key(5), key(6), key(7)} << key(8);
        QTest::newRow("other dates do not count") << QStringList{QStringLiteral("20240304050"), QStringLiteral("20240306070")}
                                                  << key(1);
        QTest::newRow("downloaded key counts") << QStringList{key(1), key(42)} << key(43);
        // A key is taken whatever its row: one that is no result holds it as firmly.
        QTest::newRow("unfinished rows count") << QStringList{key(1), QLatin1Char('-') + key(9)} << key(10);
        // Keys of other forms (an imported file may hold any text) within the day's range never collide with a
        // generated one: they neither move the numbering nor exhaust the day.
        QTest::newRow("keys of other forms do not count")
            << QStringList{key(3), QStringLiteral("20240305005z"), QStringLiteral("-20240305999x"),
                           QStringLiteral("2024030599"), QStringLiteral("202403055\u00e9"),
                           QStringLiteral("-20240305abc"), QStringLiteral("20240305004\u0001")}
            << key(4);
    }
    void nextDailyKey()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, expected);
        for (QString k : stored) {
            const bool finished = !k.startsWith(QLatin1Char('-'));
            k.remove(0, finished ? 0 : 1);
            QVERIFY(SampleInfoFixture::insert(k, QDate::fromString(k.left(8), QStringLiteral("yyyyMMdd")), finished ? 1 : 0));
        }
        SampleInfoAccess access;
        auto m = SampleInfoFixture::result();
        QVERIFY(access.addModel(m.get()));
        QCOMPARE(m->m_key, expected);
        QVERIFY(access.exist(expected));
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT date || time FROM SampleInfoTable WHERE Key = ?"),
                                           {expected}).toString(),
                 QStringLiteral("20240305140709"));
    }

    void theDailyCounterWrapsAfter999()
    {
        QVERIFY(SampleInfoFixture::insert(key(1), day(), 1, QStringLiteral("first")));
        QVERIFY(SampleInfoFixture::insert(key(2), day()));
        QVERIFY(SampleInfoFixture::insert(key(999), day()));
        QVERIFY(SampleInfoFixture::insert(QStringLiteral("20240304001"), day().addDays(-1)));
        SampleInfoAccess access;
        QCOMPARE(SampleInfoAccess::rowCount(), 4);
        for (const char *name : {"new one", "newer one"}) {
            auto m = SampleInfoFixture::result(QString::fromLatin1(name));
            QVERIFY(access.addModel(m.get()));
            QCOMPARE(m->m_key, key(1));
            // The date's oldest row made room; nothing else went.
            QCOMPARE(SampleInfoFixture::storedKeys(),
                     QStringList({QStringLiteral("20240304001"), key(1), key(2), key(999)}));
            QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT SampleId FROM SampleInfoTable WHERE Key = ?"),
                                               {key(1)}).toString(),
                     QString::fromLatin1(name));
            QCOMPARE(SampleInfoAccess::rowCount(), 4);
        }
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
        QVERIFY(SampleInfoFixture::insert(key(1), day()));
        QVERIFY(SampleInfoFixture::insert(QStringLiteral("20240304001"), QDate(2024, 3, 4)));
        if (!rowCap) {
            QVERIFY(SampleInfoFixture::insert(key(2), day()));
            QVERIFY(SampleInfoFixture::insert(key(999), day()));
        }
        const QStringList before = SampleInfoFixture::storedKeys();
        SampleInfoAccess access;
        if (rowCap)
            TestAccess::setSampleRowCount(50000);
        const int counted = SampleInfoAccess::rowCount();

        auto m = SampleInfoFixture::result(QStringLiteral("refused"));
        QVERIFY(!access.addModel(m.get()));
        QCOMPARE(m->m_key, key(1)); // the key stays in the record
        QCOMPARE(SampleInfoFixture::storedKeys(), before);
        QCOMPARE(SampleInfoAccess::rowCount(), counted);

        // The connection is left outside any transaction: the next write stands on its own.
        QVERIFY(SampleInfoFixture::insert(key(500), day()));
        DbConnection::bumpGeneration(); // reopen: only committed rows survive
        QVERIFY(SampleInfoAccess().exist(key(500)));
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

        // A table that is dropped and made anew starts from nothing.
        TestAccess::setSampleRowCount(50000);
        QVERIFY(SampleInfoFixture::exec(QStringLiteral("ALTER TABLE SampleInfoTable ADD COLUMN extra INT")));
        SampleInfoAccess().createTable();
        QCOMPARE(SampleInfoAccess::rowCount(), 0);
        f->storeRun(2);
        QCOMPARE(SampleInfoFixture::storedKeys(), QStringList({key(1), key(2)}));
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
