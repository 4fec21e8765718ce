#include "DataScreenFixture.h"

#include "GuiStallProbe.h"
#include "ManualClock.h"

#include "core/CommandEventTypes.h"
#include "datastore/DatabaseImport.h"
#include "datastore/LogOpt.h"
#include "settings/UsbDataTransfer.h"

#include <QThread>
#include <atomic>
#include <cstdio>

namespace {

// The schema of a database file: each entry's type, name and statement, sorted.
QStringList schemaOf(const QString &path)
{
    QStringList out;
    {
        QSqlDatabase db = DbConnection::open(QStringLiteral("schema"), path, SystemConfig::GetInstance()->getDbKey());
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master")))
            while (query.next())
                out << query.value(0).toString() + " " + query.value(1).toString() + " " + query.value(2).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("schema"));
    out.sort();
    return out;
}

// The test's clock, but every look at the time off the GUI thread finds it later than the last by more than a
// step on a stick's database may take.
class SlowStepsClock : public ManualClock
{
public:
    qint64 monotonicMs() const override
    {
        const qint64 now = ManualClock::monotonicMs();
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            return now;
        return now + ++m_looks * (DatabaseImport::StepBoundMs + 1);
    }

private:
    mutable std::atomic<qint64> m_looks{0};
};

} // namespace

// What an import takes of a stick's database: its rows alone, into the program's own schema, and the instrument's
// own export at its largest; runs after an import store as ever.
class TestImportRows : public QObject
{
    Q_OBJECT
    std::unique_ptr<DataScreenFixture> f;

private Q_SLOTS:
    void init() { f = std::make_unique<DataScreenFixture>(); }
    void cleanup() { f.reset(); }

    // Stick files under the device key that a sound export becomes by a few statements of its maker's. Only the
    // rows of the instrument's own tables are ever taken, into a database of the program's own schema: whatever
    // else a file holds (SQL that runs on a write or a read, columns other than the program's, a value that hides
    // its length, a key or an isDone of a shape the instrument never writes, a log line not of its form, more rows
    // than the instrument keeps, a step that never ends) refuses it, the live rows staying as they were. The screen
    // answers all along; after an import, a run's row takes the day's first number and, stored as a run stores it,
    // stays through two starts, each of which stores its log line.
    void importTakesRowsOnly_data()
    {
        QTest::addColumn<QStringList>("craft"); // statements run on a sound export of three rows and a log line
        QTest::addColumn<bool>("slowSteps");    // every step on the file seen to take longer than its bound
        QTest::addColumn<bool>("imported");
        QTest::newRow("a sound export") << QStringList{} << false << true;
        QTest::newRow("a plain index of its own")
            << QStringList{"CREATE INDEX mine ON SampleInfoTable(PatientId, NoteInfo COLLATE NOCASE)"} << false << true;
        QTest::newRow("as many small rows as the instrument keeps")
            << QStringList{"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 49997) "
                           "INSERT INTO SampleInfoTable(Key, SampleId, isDone) SELECT printf('m%07d', x), 'M', 0 FROM n"}
            << false << true;
        // Rows that are no results count like any other.
        QTest::newRow("a million small rows")
            << QStringList{"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000000) "
                           "INSERT INTO SampleInfoTable(Key, SampleId, isDone) SELECT printf('m%07d', x), 'M', 0 FROM n"}
            << false << false;
        // Keys and an isDone only in the shapes the instrument writes, so that no store steps over them. Keys of the
        // longest form within the day's range but not of the day's form (the clock's day is 5 March 2024) are taken:
        // the day's look-up seeks its own form alone, and a run of the day still starts at 001.
        QTest::newRow("keys of the longest form in the day's range, none of the day's")
            << QStringList{"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000) "
                           "INSERT INTO SampleInfoTable(Key, SampleId, isDone, date) SELECT '20240305' "
                           "|| char(49 + x % 8) || char(58 + (x / 8) % 69) || char(33 + (x / 552) % 94), 'K', "
                           "1 + x % 2, '20240305' FROM n"}
            << false << true;
        QTest::newRow("a key of 12 bytes in the day's range")
            << QStringList{"INSERT INTO SampleInfoTable(Key, SampleId, isDone) VALUES('20240305998-', 'LONG', 1)"}
            << false << false;
        QTest::newRow("keys of 256 bytes in the day's range")
            << QStringList{"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 100) "
                           "INSERT INTO SampleInfoTable(Key, SampleId, isDone) "
                           "SELECT '20240305998-' || printf('%0244d', x), 'LONG', 1 FROM n"}
            << false << false;
        QTest::newRow("an isDone of a 2,000-byte text")
            << QStringList{"UPDATE SampleInfoTable SET isDone = replace(hex(zeroblob(1000)), '0', 'x') "
                           "WHERE SampleId = 'STICK-2'"}
            << false << false;
        QTest::newRow("an isDone a text") << QStringList{"UPDATE SampleInfoTable SET isDone = 'done' WHERE SampleId = 'STICK-2'"}
                                          << false << false;
        QTest::newRow("an isDone a fraction") << QStringList{"UPDATE SampleInfoTable SET isDone = 0.5 WHERE SampleId = 'STICK-2'"}
                                              << false << false;
        QTest::newRow("an isDone past its byte") << QStringList{"UPDATE SampleInfoTable SET isDone = 128 WHERE SampleId = 'STICK-2'"}
                                                 << false << false;
        QTest::newRow("an isDone of no channel") << QStringList{"UPDATE SampleInfoTable SET isDone = 3 WHERE SampleId = 'STICK-2'"}
                                                 << false << false;
        // Log lines only in the form the instrument writes them: the key its own Date followed by a counter 0001 to
        // 9999, Date and Time in their forms. A line under the empty key would be the first the log's cap deletes,
        // and lines under the day's keys with another Date would have the day's lines take keys already held.
        const auto logLine = [](const char *values) {
            return QStringList{QStringLiteral("INSERT INTO LogInfoTable VALUES(") + QLatin1String(values)
                               + QStringLiteral(")")};
        };
        QTest::newRow("log lines of the day's last number and its first, a leap day, midnight and its last second")
            << QStringList{"INSERT INTO LogInfoTable VALUES('202403059999', 4, 'on', '', '20240305', '235959'), "
                           "('202403050001', 6, 'on', '', '20240305', '000000'), "
                           "('202402290001', 4, 'on', '', '20240229', '120000')"}
            << false << true;
        QTest::newRow("a log line under the empty key") << logLine("'', 4, 'on', '', '20240305', '100000'") << false
                                                        << false;
        QTest::newRow("a log key of the day under another date")
            << logLine("'202403050001', 4, 'on', '', '20240101', '100000'") << false << false;
        QTest::newRow("a log key of the day's number 0000")
            << logLine("'202403050000', 4, 'on', '', '20240305', '100000'") << false << false;
        QTest::newRow("a log key of 11 bytes") << logLine("'20240305001', 4, 'on', '', '20240305', '100000'") << false
                                               << false;
        QTest::newRow("a log key with a letter in its number")
            << logLine("'20240305000a', 4, 'on', '', '20240305', '100000'") << false << false;
        QTest::newRow("a log date that is no day") << logLine("'202402300001', 4, 'on', '', '20240230', '100000'")
                                                   << false << false;
        QTest::newRow("a log date NULL") << logLine("'202403050001', 4, 'on', '', NULL, '100000'") << false << false;
        QTest::newRow("a log time that is no time") << logLine("'202403050001', 4, 'on', '', '20240305', '240000'")
                                                    << false << false;
        QTest::newRow("a log time of 5 bytes") << logLine("'202403050001', 4, 'on', '', '20240305', '10000'") << false
                                               << false;
        QTest::newRow("a log time NULL") << logLine("'202403050001', 4, 'on', '', '20240305', NULL") << false << false;
        QTest::newRow("a trigger on the sample table")
            << QStringList{"CREATE TRIGGER t AFTER INSERT ON SampleInfoTable BEGIN "
                           "DELETE FROM SampleInfoTable WHERE Key = NEW.Key; END"}
            << false << false;
        QTest::newRow("a trigger on the operation log")
            << QStringList{"CREATE TRIGGER t AFTER INSERT ON LogInfoTable BEGIN DELETE FROM SampleInfoTable; END"}
            << false << false;
        QTest::newRow("a view in place of the sample table")
            << QStringList{"ALTER TABLE SampleInfoTable RENAME TO Hidden",
                           "CREATE VIEW SampleInfoTable AS SELECT * FROM Hidden"}
            << false << false;
        QTest::newRow("an endless recursive view in place of the sample table")
            << QStringList{"DROP TABLE SampleInfoTable",
                           "CREATE VIEW SampleInfoTable AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
                           "SELECT x + 1 FROM n) SELECT x AS Key, x AS SampleId FROM n"}
            << false << false;
        QTest::newRow("a sample id over its bound behind a NUL")
            << QStringList{"UPDATE SampleInfoTable SET SampleId = char(0) || hex(zeroblob(150)) WHERE SampleId = 'STICK-2'"}
            << false << false;
        QTest::newRow("a sample id of 2 MiB behind a NUL")
            << QStringList{"UPDATE SampleInfoTable SET SampleId = char(0) || hex(zeroblob(1048576)) "
                           "WHERE SampleId = 'STICK-2'"}
            << false << false;
        QTest::newRow("a generated column")
            << QStringList{"ALTER TABLE SampleInfoTable ADD COLUMN g INT GENERATED ALWAYS AS (length(NoteInfo)) VIRTUAL"}
            << false << false;
        QTest::newRow("an expression index")
            << QStringList{"CREATE INDEX e ON SampleInfoTable(length(NoteInfo) + length(PatientId))"} << false << false;
        QTest::newRow("a partial index")
            << QStringList{"CREATE INDEX p ON SampleInfoTable(SampleId) WHERE isDone = 1"} << false << false;
        QTest::newRow("other columns under the sample table's name")
            << QStringList{"DROP TABLE SampleInfoTable",
                           "CREATE TABLE SampleInfoTable(Key TEXT PRIMARY KEY NOT NULL, SampleId TEXT)",
                           "INSERT INTO SampleInfoTable VALUES('k1', 'STICK-1')"}
            << false << false;
        QTest::newRow("an extra table") << QStringList{"CREATE TABLE Extra(x)", "INSERT INTO Extra VALUES(1)"}
                                        << false << false;
        // Not the file's doing: every step of its reading is seen to take longer than its bound.
        QTest::newRow("steps over their time bound")
            << QStringList{"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 50) "
                           "INSERT INTO SampleInfoTable(Key, SampleId) SELECT 'slow' || x, 'SLOW' FROM n"}
            << true << false;
    }
    void importTakesRowsOnly()
    {
        QFETCH(QStringList, craft);
        QFETCH(bool, slowSteps);
        QFETCH(bool, imported);
        const QString key = SystemConfig::GetInstance()->getDbKey();
        DataScreenFixture::makeDatabase(DataScreenFixture::live(), key, {"LIVE-1", "LIVE-2"});
        const QStringList programSchema = schemaOf(DataScreenFixture::live());
        f->mountStick();
        const QString stickFile = DataScreenFixture::stick(QStringLiteral("AppDatabase.db"));
        const QStringList stickIds = {"STICK-1", "STICK-2", "STICK-3"};
        DataScreenFixture::makeDatabase(stickFile, key, stickIds);
        DataScreenFixture::craftStickDatabase(stickFile, key, craft);
        if (QTest::currentTestFailed())
            return;
        f->open();
        const QByteArray liveBefore = TestEnv::readFile(DataScreenFixture::live());
        f->commands->clear();
        EveryDebugLine::clear();

        SlowStepsClock slow;
        if (slowSteps)
            Clock::setInstance(&slow);
        f->answer({"saveBtn"});
        GuiStallProbe probe;
        f->press("btn_Importing");
        f->flushDeletes();
        const qint64 worst = probe.worstMs();
        Clock::setInstance(&f->env->clock());
        qInfo("longest wait of the GUI thread: %lld ms", worst);
        QVERIFY2(worst <= GuiStallProbe::BoundMs, qPrintable(QString::number(worst)));
        QCOMPARE(f->shown, (QStringList{"是否導入AppDatabase.db",
                                        imported ? "AppDatabase.db導入成功!" : "AppDatabase.db導入失敗!"}));
        QVERIFY(QDir(Paths::appDir()).entryList({QStringLiteral("AppDatabase.db.*")}, QDir::Files | QDir::Hidden).isEmpty());
        if (!imported) {
            QCOMPARE(EveryDebugLine::all().filter(QStringLiteral("database import refused")).size(), 1);
            QVERIFY(!f->sentCommand(Cmd_reopenDatabase));
            QCOMPARE(TestEnv::readFile(DataScreenFixture::live()), liveBefore);
            QCOMPARE(storedIds(), (QStringList{"LIVE-1", "LIVE-2"}));
            return;
        }
        // Rows only: the program's own tables and indexes, whatever else the file held.
        QCOMPARE(schemaOf(DataScreenFixture::live()), programSchema);
        const qint64 rows = count(QString());
        QCOMPARE(count(QStringLiteral("SampleId LIKE 'STICK-%'")), 3);
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT count(*) FROM LogInfoTable WHERE Key = '202403010001'")).toInt(), 1);

        // A run's row and a log line after the import, then two starts, each with its power-on line.
        auto after = SampleInfoFixture::result(QStringLiteral("AFTER"));
        QVERIFY(SampleInfoAccess().addModel(after.get()));
        QCOMPARE(after->m_key, QStringLiteral("20240305001"));
        const auto logCount = [] {
            return SampleInfoFixture::scalar(QStringLiteral("SELECT count(*) FROM LogInfoTable")).toInt();
        };
        const int logBefore = logCount();
        for (int start = 1; start <= 2; ++start) {
            f->db->closeDb();
            QCOMPARE(f->db->openDb(), 2);
            f->db->CreateAllTable();
            LogOpt::GetInstance()->addLog(LogOpt::Log_PowerOn);
            QCOMPARE(count(QStringLiteral("SampleId = 'AFTER'")), 1);
            QCOMPARE(count(QString()), rows + 1);
            QCOMPARE(logCount(), logBefore + start);
        }
    }

    // The instrument at the largest it can come to be: as many results as the row cap keeps, as many rows that are
    // no results as a download or an import can bring, as long an operation log as it keeps, every value as wide as
    // the instrument writes it (sample ids of 20 three-byte characters, curve values that are fractions, log texts
    // at their bound). What its export writes comes back whole through its own import, within the import's byte
    // bound, and a run stores after it as ever.
    void exportOfTheLargestStateComesBack()
    {
        QStringList numbers;
        for (int i = 1; i <= SampleInfoModel::CurvePoints; ++i)
            numbers << QStringLiteral("x % 9000 + %1.125").arg(i);
        const QString curves = numbers.join(QLatin1Char(','));
        // n rows from day `from` on, 999 numbers a day, the day's numbers and dates in the instrument's forms. (Put
        // together without arg(): printf's and strftime's formats hold what arg() reads as its own.)
        const auto upTo = [](int n) -> QString {
            return QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ")
                   + QString::number(n) + QStringLiteral(") ");
        };
        const auto rows = [&](int n, const QString &from, const QString &isDone) -> QString {
            return upTo(n) + QStringLiteral(", d(x, day) AS (SELECT x, strftime('%Y%m%d', '") + from
                   + QStringLiteral("', '+' || ((x - 1) / 999) || ' days') FROM n) "
                                    "INSERT INTO SampleInfoTable SELECT day || printf('%03d', (x - 1) % 999 + 1), x % 40, "
                                    "replace(printf('%20s', ''), ' ', '貓'), 10 + x % 6, 10 + x % 6, '', '', ")
                   + isDone + QStringLiteral(", x % 2, day, '235959', ") + curves + QStringLiteral(", x % 40 + 0.25, ")
                   + curves + QStringLiteral(" FROM d");
        };
        const QString logText = QStringLiteral("replace(printf('%") + QString::number(LogInfoAccess::TextBytes)
                                + QStringLiteral("s', ''), ' ', 'o')");
        const QStringList statements = {
            rows(SampleInfoAccess::OtherRowsMax, QStringLiteral("2021-01-01"), QStringLiteral("0")),
            rows(SampleInfoAccess::ModelMax, QStringLiteral("2023-01-01"), QStringLiteral("1 + x % 2")),
            logLines(LogInfoAccess::MaxRows, QStringLiteral("x % 1000"), logText, logText)};
        // The log as long as the instrument keeps it, not a row more: the lines of this start go first.
        QVERIFY(SampleInfoFixture::exec(QStringLiteral("BEGIN")));
        QVERIFY(SampleInfoFixture::exec(QStringLiteral("DELETE FROM LogInfoTable")));
        for (const QString &statement : statements)
            QVERIFY2(SampleInfoFixture::exec(statement), qPrintable(statement));
        QVERIFY(SampleInfoFixture::exec(QStringLiteral("COMMIT")));
        SampleInfoAccess::resetRowCount();
        LogInfoAccess::resetRowCount();
        const auto digest = [] {
            return SampleInfoFixture::column(
                QStringLiteral("SELECT count(*) || ' ' || total(isDone != 0) || ' ' || total(length(CAST(SampleId AS BLOB))) "
                               "|| ' ' || max(length(CAST(Key AS BLOB))) || ' ' || total(data1) || ' ' || total(prodata40) "
                               "|| ' ' || min(Key) || ' ' || max(Key) FROM SampleInfoTable "
                               "UNION ALL SELECT count(*) || ' ' || total(length(Outline) + length(Daily)) FROM LogInfoTable"));
        };
        const QVariantList held = digest();
        QCOMPARE(SampleInfoAccess::rowCount(), SampleInfoAccess::ModelMax);
        QCOMPARE(count(QStringLiteral("isDone = 0")), qint64(SampleInfoAccess::OtherRowsMax));
        f->mountStick();
        f->open();

        f->answer({"saveBtn"});
        f->press("btn_Export");
        f->flushDeletes();
        QCOMPARE(f->shown, (QStringList{"是否進行數據導出？", "數據導出成功!"}));
        const QString exported = DataScreenFixture::stick(Isn + QStringLiteral("/AppDatabase.db"));
        const qint64 size = QFileInfo(exported).size();
        std::fprintf(stderr, "the export of the largest state: %lld bytes, the import's bound %lld\n", size,
                     UsbDataTransfer::MaxDatabaseBytes);
        QVERIFY(size <= UsbDataTransfer::MaxDatabaseBytes);
        QVERIFY(QFile::rename(exported, DataScreenFixture::stick(QStringLiteral("AppDatabase.db"))));

        f->importTaken();
        QVERIFY(f->sentCommand(Cmd_reopenDatabase));
        QCOMPARE(digest(), held);
        QCOMPARE(SampleInfoAccess::rowCount(), SampleInfoAccess::ModelMax);

        // A run's row then takes the day's first number, the row cap making room as ever.
        auto after = SampleInfoFixture::result(QStringLiteral("AFTER"));
        QVERIFY(SampleInfoAccess().addModel(after.get()));
        QCOMPARE(after->m_key, QStringLiteral("20240305001"));
        QCOMPARE(SampleInfoAccess::rowCount(), SampleInfoAccess::ModelMax);
        QCOMPARE(count(QString()), qint64(SampleInfoAccess::ModelMax + SampleInfoAccess::OtherRowsMax));
    }

    // Stick files the import takes whose rows once kept the row cap from making room for a run: rows that are no
    // results carrying the date and time of the runs that follow, stored first (taken for rows of those runs, they
    // sheltered every result after them), or the earliest result under a key whose bytes are no UTF-8 (a delete by
    // its text found nothing, and the row was counted as gone). Runs past the cap then keep the table at what the
    // instrument keeps, each row removing the earliest result, and the instrument's own export comes back through its
    // own import.
    void runsAfterAnImportKeepTheRowCap_data()
    {
        QTest::addColumn<bool>("stamped"); // else the key that is no UTF-8
        QTest::newRow("rows carrying the runs' date and time") << true;
        QTest::newRow("the earliest result under a key that is no UTF-8") << false;
    }
    void runsAfterAnImportKeepTheRowCap()
    {
        QFETCH(bool, stamped);
        const QString key = SystemConfig::GetInstance()->getDbKey();
        f->mountStick();
        const QString stickFile = DataScreenFixture::stick(QStringLiteral("AppDatabase.db"));
        DataScreenFixture::makeDatabase(stickFile, key, {});
        const QString odd = QStringLiteral("CAST(x'3230323330313031ff3031' AS TEXT)");
        {
            QSqlDatabase file = DbConnection::open(QStringLiteral("crafted"), stickFile, key);
            QSqlQuery query(file);
            const QString upTo = QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) ");
            QStringList statements;
            // Every second of the hour the runs are stamped in, the first rows of the file.
            if (stamped)
                statements << upTo.arg(3600)
                                  + QStringLiteral("INSERT INTO SampleInfoTable(Key, SampleId, isDone, date, time) SELECT "
                                                   "printf('S%06d', x), 'STAMPED', 0, '20240305', "
                                                   "printf('12%02d%02d', (x - 1) / 60, (x - 1) % 60) FROM n");
            else
                statements << QStringLiteral("INSERT INTO SampleInfoTable(Key, SampleId, isDone, date, time) "
                                             "VALUES(%1, 'ODD', 1, '20230101', '100000')")
                                  .arg(odd);
            statements << upTo.arg(SampleInfoAccess::ModelMax - (stamped ? 0 : 1))
                              + QStringLiteral("INSERT INTO SampleInfoTable(Key, SampleId, isDone, date, time) SELECT "
                                               "printf('2023%07d', x), 'MANY', 1 + x % 2, '20230102', '100000' FROM n");
            for (const QString &statement : std::as_const(statements))
                QVERIFY2(query.exec(statement), qPrintable(statement + ": " + query.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("crafted"));
        f->open();
        f->answer({"saveBtn"});
        f->press("btn_Importing");
        f->flushDeletes();
        QCOMPARE(f->shown, (QStringList{"是否導入AppDatabase.db", "AppDatabase.db導入成功!"}));
        QCOMPARE(SampleInfoAccess::rowCount(), SampleInfoAccess::ModelMax);

        // Three runs in that hour, each stored as a run stores it.
        for (int run = 1; run <= 3; ++run) {
            SampleInfoFixture::Run stored;
            stored.time = QTime(12, 10 * run, 0);
            stored.sampleIds = QStringList(8, QStringLiteral("RUN"));
            QCOMPARE(SampleInfoFixture::addRun(stored).size(), 16);
        }
        QCOMPARE(count(QStringLiteral("SampleId = 'RUN'")), 48);
        QCOMPARE(count(QStringLiteral("isDone != 0")), qint64(SampleInfoAccess::ModelMax));
        QCOMPARE(SampleInfoAccess::rowCount(), SampleInfoAccess::ModelMax);
        // The earliest results went, the rows that are no results stayed.
        QCOMPARE(count(QStringLiteral("SampleId = 'STAMPED'")), stamped ? 3600 : 0);
        QCOMPARE(count(QStringLiteral("Key = %1").arg(odd)), 0);
        QCOMPARE(count(QStringLiteral("SampleId = 'MANY'")), qint64(SampleInfoAccess::ModelMax - 48));
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT min(Key) FROM SampleInfoTable WHERE SampleId = 'MANY'"))
                     .toString(),
                 stamped ? QStringLiteral("20230000049") : QStringLiteral("20230000048"));

        const auto digest = [] {
            return SampleInfoFixture::column(QStringLiteral(
                "SELECT count(*) || ' ' || total(isDone != 0) || ' ' || min(Key) || ' ' || max(Key) FROM SampleInfoTable"));
        };
        const QVariantList held = digest();
        QVERIFY(QFileInfo::exists(stickFile));
        f->exportBackToStick();
        f->importTaken();
        QCOMPARE(digest(), held);
        QCOMPARE(SampleInfoAccess::rowCount(), SampleInfoAccess::ModelMax);
    }
};

VETPCR_TEST_MAIN(TestImportRows)
#include "tst_importrows.moc"
