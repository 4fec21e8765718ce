// The numbers a run gives its rows when the record of numbers handed out cannot keep them: a number reaches a row or
// the lab server only once the record holds it, so no restart followed by an import, a clear or a delete hands it out
// again. Runs go through the run's own path; the import through the real data screen, the clear as the service
// screen clears.
#include "../settings/DataScreenFixture.h"
#include "SixteenCurveRun.h"

#include "core/CommandEventTypes.h"
#include "datastore/HandedNumbers.h"
#include "platform/FileOps.h"

#include <QSet>

class TestRunNumbers : public QObject
{
    Q_OBJECT
    std::unique_ptr<DataScreenFixture> f;

    static QStringList notKeptLines()
    {
        return EveryDebugLine::all().filter(QStringLiteral("its number could not be kept; it is not uploaded"));
    }

private Q_SLOTS:
    void init() { f = std::make_unique<DataScreenFixture>(); }
    void cleanup() { f.reset(); }

    // A run whose writes of the record fail stores and uploads only the rows whose numbers a write kept (each row
    // tries its own write, twice, with the numbers reserved after it), and logs each row it refused. After a restart
    // the record holds the numbers of every row that went anywhere, so an import of a file with no row of today, a
    // clear or a delete of the day's rows, and a run after them send no key twice.
    void aNumberTheRecordCannotKeepIsNeverSent_data()
    {
        QTest::addColumn<QString>("failing"); // which writes of the record fail during the second run
        QTest::addColumn<int>("stored");      // the second run's rows stored and sent
        QTest::addColumn<QString>("then");    // what takes the day's rows away after the restart
        QTest::newRow("every write, an import") << "every" << 0 << "import";
        QTest::newRow("every write, a clear") << "every" << 0 << "clear";
        QTest::newRow("every write, a delete") << "every" << 0 << "delete";
        QTest::newRow("every other write, an import") << "every other" << 16 << "import";
        QTest::newRow("every other write, a clear") << "every other" << 16 << "clear";
        // The run's reservation and its first row's two tries fail; the second row's write keeps the rest.
        QTest::newRow("the first four writes, an import") << "first four" << 15 << "import";
    }
    void aNumberTheRecordCannotKeepIsNeverSent()
    {
        QFETCH(QString, failing);
        QFETCH(int, stored);
        QFETCH(QString, then);
        f->mountStick();
        f->open();
        QStringList sent; // every key uploaded, as the lab server keeps them
        QCOMPARE(runOfSixteen(QStringLiteral("RUN1"), &sent), Run::Curves);

        const QString record = HandedNumbers::path();
        int writes = 0;
        TestAccess::setFileOpsHook([&](FileOps::Step step, const QString &path) {
            if (step != FileOps::Step::Write || path != record)
                return true;
            ++writes;
            if (failing == QLatin1String("every"))
                return false;
            if (failing == QLatin1String("every other"))
                return writes % 2 == 0;
            return writes > 4;
        });
        EveryDebugLine::clear();
        const QStringList before = sent;
        QCOMPARE(runOfSixteen(QStringLiteral("RUN2"), &sent), stored);
        TestAccess::setFileOpsHook({});
        QCOMPARE(sent.size() - before.size(), stored);
        QCOMPARE(count(QStringLiteral("SampleId = 'RUN2'")), qint64(stored));
        QCOMPARE(notKeptLines().size(), Run::Curves - stored);
        if (stored < Run::Curves)
            QVERIFY(!EveryDebugLine::all().filter(QStringLiteral("is not kept: the write was refused")).isEmpty());

        // A start, then what takes the day's rows away.
        TestAccess::reset<HandedNumbers>();
        if (then == QLatin1String("import")) {
            const QString stickFile = DataScreenFixture::stick(QStringLiteral("AppDatabase.db"));
            QStringList craft = SampleInfoAccess::schema();
            craft << QStringLiteral("INSERT INTO SampleInfoTable(Key, SampleId, isDone, date, time) VALUES "
                                    "('20240301001', 'PAST', 1, '20240301', '100000')");
            DataScreenFixture::craftStickDatabase(stickFile, SystemConfig::GetInstance()->getDbKey(), craft);
            f->importTaken();
        } else if (then == QLatin1String("clear")) {
            QVERIFY(DbManage::clearAllData());
            emit f->screen()->sendCmd(Cmd_reopenDatabase, QVariant());
        } else {
            SampleInfoAccess access;
            access.delModel(QStringLiteral("RUN1"));
            access.delModel(QStringLiteral("RUN2"));
        }
        QCOMPARE(count(QStringLiteral("date = '20240305'")), qint64(0));

        QCOMPARE(runOfSixteen(QStringLiteral("RUN3"), &sent), Run::Curves);
        QCOMPARE(QSet<QString>(sent.begin(), sent.end()).size(), sent.size());
        QCOMPARE(sent.size(), 2 * Run::Curves + stored);
    }
};

VETPCR_TEST_MAIN(TestRunNumbers)
#include "tst_runnumbers.moc"
