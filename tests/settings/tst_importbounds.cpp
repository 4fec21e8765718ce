#include "DataScreenFixture.h"
#include "../measure/SixteenCurveRun.h"

#include "core/CommandEventTypes.h"
#include "datastore/DatabaseImport.h"
#include "datastore/HandedNumbers.h"
#include "datastore/LogOpt.h"
#include "measure/Run.h"

#include <QScopeGuard>
#include <QtEndian>
#include <QSet>

namespace {

// n sample rows under the instrument's own keys from the day `from` ("YYYY-MM-DD") on, the day's numbers from first
// (001 unless given), 999 a day, each dated its day; isDone an SQL expression (of the row's place x, from 1).
QString ownKeyRows(int n, const QString &from, const QString &isDone, int first = 1)
{
    const QString number = QStringLiteral("(x + ") + QString::number(first - 2) + QStringLiteral(")");
    return QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ") + QString::number(n)
           + QStringLiteral("), d(x, day, number) AS (SELECT x, strftime('%Y%m%d', '") + from + QStringLiteral("', '+' || (")
           + number + QStringLiteral(" / 999) || ' days'), ") + number
           + QStringLiteral(" % 999 + 1 FROM n) INSERT INTO SampleInfoTable(Key, SampleId, isDone, date, time) SELECT "
                            "day || printf('%03d', number), 'FILE', ")
           + isDone + QStringLiteral(", day, '100000' FROM d");
}

} // namespace

// How many rows a stick's database may bring: no more than the instrument keeps, and of today no more than the day's
// runs leave room for, whatever files and runs came before.
class TestImportBounds : public QObject
{
    Q_OBJECT
    std::unique_ptr<DataScreenFixture> f;

private Q_SLOTS:
    void init() { f = std::make_unique<DataScreenFixture>(); }
    void cleanup() { f.reset(); }

    // A file of more rows than the instrument can come to hold is refused, counted as its rows are taken, whatever
    // else it holds besides; the live rows stay. Results count against the row cap, rows that are no results (isDone
    // 0 or NULL) against what a download or an import can bring of them, each up to its own bound: the most an
    // instrument holds comes back whole.
    void importHoldsNoMoreThanTheInstrumentKeeps_data()
    {
        QTest::addColumn<int>("finished");   // finished rows added to a sound export of three
        QTest::addColumn<int>("unfinished"); // and rows that are no results, stored before them
        QTest::addColumn<QString>("last");   // the isDone of one more row, after the row "none" (isDone 0)
        QTest::addColumn<int>("logRows");    // rows of an operation log beside them
        QTest::addColumn<bool>("imported");
        const int results = SampleInfoAccess::ModelMax - 3;  // room for results besides the export's three
        const int others = SampleInfoAccess::OtherRowsMax - 1; // and for other rows besides "none"
        QTest::newRow("as many results and rows that are no results as the instrument can hold")
            << results << others - 1 << "0" << 0 << true;
        QTest::newRow("as many, the last one's isDone NULL") << results << others - 1 << "NULL" << 0 << true;
        QTest::newRow("as many, the last a result") << results - 1 << others << "1" << 0 << true;
        QTest::newRow("as many operation log rows as it keeps") << 0 << 0 << "1" << LogInfoAccess::MaxRows << true;
        QTest::newRow("one more result") << results << 0 << "2" << 0 << false;
        QTest::newRow("one more result, among as many rows that are no results") << results << others << "2" << 0
                                                                                 << false;
        QTest::newRow("one more row that is no result") << 0 << others << "0" << 0 << false;
        QTest::newRow("one more, its isDone NULL") << 0 << others << "NULL" << 0 << false;
        QTest::newRow("1,000 results and 60,000 rows that are no results") << 1000 << 60000 << "1" << 0 << false;
        QTest::newRow("an operation log of one more row than it keeps")
            << 0 << 0 << "1" << LogInfoAccess::MaxRows + 1 << false;
        QTest::newRow("four times as many") << 4 * SampleInfoAccess::ModelMax << 0 << "1" << 0 << false;
    }
    void importHoldsNoMoreThanTheInstrumentKeeps()
    {
        QFETCH(int, finished);
        QFETCH(int, unfinished);
        QFETCH(QString, last);
        QFETCH(int, logRows);
        QFETCH(bool, imported);
        const QString key = SystemConfig::GetInstance()->getDbKey();
        const QString stickFile = f->liveAndStickDatabases();
        {
            QSqlDatabase file = DbConnection::open(QStringLiteral("many"), stickFile, key);
            QSqlQuery query(file);
            const QString craft =
                QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                               "INSERT INTO SampleInfoTable(Key, SampleId, isDone, date) "
                               "SELECT printf('%2%07d', x), 'MANY', %3, '20230101' FROM n");
            QStringList statements;
            if (logRows > 0)
                statements << LogInfoAccess::schema().first()
                           << logLines(logRows, QStringLiteral("4"), QStringLiteral("'on'"), QStringLiteral("''"));
            if (unfinished > 0)
                statements << craft.arg(unfinished).arg(QStringLiteral("2022")).arg(QStringLiteral("0"));
            if (finished > 0)
                statements << craft.arg(finished).arg(QStringLiteral("2023")).arg(QStringLiteral("1 + x % 2"));
            statements << QStringLiteral("INSERT INTO SampleInfoTable(Key, SampleId, isDone) VALUES('none', 'NONE', 0), "
                                         "('last', 'LAST', %1)")
                              .arg(last);
            for (const QString &statement : std::as_const(statements))
                QVERIFY2(query.exec(statement), qPrintable(statement + ": " + query.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("many"));
        f->open();
        const QByteArray liveBefore = TestEnv::readFile(DataScreenFixture::live());
        f->importAnswered(imported);
        QVERIFY(QDir(Paths::appDir()).entryList({QStringLiteral("AppDatabase.db.*")}, QDir::Files | QDir::Hidden).isEmpty());
        if (!imported) {
            QCOMPARE(EveryDebugLine::all().filter(QStringLiteral(", the most the instrument keeps")).size(), 1);
            QVERIFY(!f->sentCommand(Cmd_reopenDatabase));
            QCOMPARE(TestEnv::readFile(DataScreenFixture::live()), liveBefore);
            QCOMPARE(storedIds(), (QStringList{"LIVE-1", "LIVE-2"}));
            return;
        }
        const int results = 3 + finished + (last == QLatin1String("0") || last == QLatin1String("NULL") ? 0 : 1);
        QCOMPARE(count(QStringLiteral("isDone != 0")), results);
        QCOMPARE(SampleInfoAccess::rowCount(), results);
        QCOMPARE(count(QString()), 3 + finished + unfinished + 2);
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT count(*) FROM LogInfoTable")).toInt(), logRows);
    }

    // The instrument numbers a day's results and log lines only on that day (the clock's day here is 5 March 2024),
    // its runs store at most DayRunRowsMax rows in one, and its own use writes far fewer than DayLogLinesMax lines. A
    // file with a row numbered in a later day, or one that leaves today no room for its own runs and lines, is
    // refused whole, the live file as it was: it would keep every run of those days from storing its rows, and the
    // log from storing its lines. So is one that leaves a past day the record of the numbers handed out keeps (from
    // 11 October 2022 on) less room: the clock can come back to it. A day further back full of downloaded rows, a
    // past day full of lines, as many of a day's results as runs store and as many of today's lines as the bound (at
    // the start or at the end of the day's counters) are taken. Either way, a run after the import stores every one
    // of its rows under today's numbers, and the log each of the day's lines that follow.
    void importLeavesTodayRoom_data()
    {
        QTest::addColumn<QStringList>("craft"); // statements run on a sound export of three rows and a log line
        QTest::addColumn<QString>("refusal");   // what the debug line of the refusal says; empty where taken
        const QString today = QStringLiteral("2024-03-05");
        const QString later = QStringLiteral("a day after the instrument's date 20240305");
        const QString full = QStringLiteral("rows numbered in today, 20240305");
        const auto lines = [](int n, const QString &from) {
            return logLines(n, QStringLiteral("4"), QStringLiteral("'on'"), QStringLiteral("''"), from);
        };
        QTest::newRow("a result of tomorrow") << QStringList{ownKeyRows(1, "2024-03-06", "1")} << later;
        QTest::newRow("a row that is no result, of tomorrow") << QStringList{ownKeyRows(1, "2024-03-06", "0")} << later;
        QTest::newRow("results of 49 days ahead") << QStringList{ownKeyRows(999, "2024-04-23", "1 + x % 2")} << later;
        QTest::newRow("a result under the largest key of the instrument's form")
            << QStringList{"INSERT INTO SampleInfoTable(Key, SampleId, isDone) VALUES('99999999999', 'FAR', 1)"} << later;
        QTest::newRow("every number of today and the next 49 days")
            << QStringList{ownKeyRows(50 * SampleInfoAccess::DayMax, today, "1 + x % 2")} << full;
        QTest::newRow("a full today of results") << QStringList{ownKeyRows(SampleInfoAccess::DayMax, today, "1 + x % 2")}
                                                 << full;
        QTest::newRow("one more of today than runs store")
            << QStringList{ownKeyRows(DatabaseImport::DayRunRowsMax + 1, today, "1 + x % 2")} << full;
        QTest::newRow("one more of today than runs store, rows that are no results")
            << QStringList{ownKeyRows(DatabaseImport::DayRunRowsMax + 1, today, "0")} << full;
        const QString tooManyLines = QStringLiteral("LogInfoTable holds more than 4999 rows numbered in today");
        QTest::newRow("a full today of log lines") << QStringList{lines(LogInfoAccess::LastCounter, today)}
                                                   << tooManyLines;
        QTest::newRow("a today of log lines with one counter free")
            << QStringList{lines(LogInfoAccess::LastCounter - 1, today)} << tooManyLines;
        QTest::newRow("one more of today's log lines than the bound")
            << QStringList{lines(DatabaseImport::DayLogLinesMax + 1, today)} << tooManyLines;
        QTest::newRow("a log line of tomorrow") << QStringList{lines(1, "2024-03-06")} << later;
        QTest::newRow("a full day of downloaded rows further back than the record keeps")
            << QStringList{ownKeyRows(SampleInfoAccess::DayMax, "2022-10-10", "x % 3")} << QString();
        QTest::newRow("a full past day of downloaded rows the record keeps")
            << QStringList{ownKeyRows(SampleInfoAccess::DayMax, "2024-03-04", "x % 3")}
            << QStringLiteral("rows numbered in 20240304, one of them at 609, above 0, what that day has spent");
        QTest::newRow("a row of the first day the record keeps at the day's last number")
            << QStringList{ownKeyRows(1, "2022-10-11", "1", SampleInfoAccess::DayMax)}
            << QStringLiteral("rows numbered in 20221011, one of them at 999");
        QTest::newRow("as many of today as runs store")
            << QStringList{ownKeyRows(DatabaseImport::DayRunRowsMax, today, "1 + x % 2")} << QString();
        QTest::newRow("a full past day of log lines") << QStringList{lines(LogInfoAccess::LastCounter, "2024-03-04")}
                                                      << QString();
        QTest::newRow("today's log lines at the bound") << QStringList{lines(DatabaseImport::DayLogLinesMax, today)}
                                                        << QString();
        QTest::newRow("today's log lines at the bound, under the day's last counters")
            << QStringList{QStringLiteral("WITH RECURSIVE n(x) AS (SELECT %1 UNION ALL SELECT x + 1 FROM n WHERE x < %2) "
                                          "INSERT INTO LogInfoTable SELECT '20240305' || printf('%04d', x), 4, 'on', '', "
                                          "'20240305', '100000' FROM n")
                               .arg(LogInfoAccess::LastCounter - DatabaseImport::DayLogLinesMax + 1)
                               .arg(LogInfoAccess::LastCounter)}
            << QString();
    }
    void importLeavesTodayRoom()
    {
        QFETCH(QStringList, craft);
        QFETCH(QString, refusal);
        const QString key = SystemConfig::GetInstance()->getDbKey();
        const QString stickFile = f->liveAndStickDatabases();
        const qint64 fileRows = DataScreenFixture::craftStickDatabase(stickFile, key, craft, true);
        if (QTest::currentTestFailed())
            return;
        f->open();
        const QByteArray liveBefore = TestEnv::readFile(DataScreenFixture::live());
        f->commands->clear();
        const bool imported = refusal.isEmpty();
        f->importAnswered(imported);
        QVERIFY(QDir(Paths::appDir()).entryList({QStringLiteral("AppDatabase.db.*")}, QDir::Files | QDir::Hidden).isEmpty());
        const QStringList refused = EveryDebugLine::all().filter(QStringLiteral("database import refused"));
        QCOMPARE(f->sentCommand(Cmd_reopenDatabase), imported);
        if (imported) {
            QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
            QCOMPARE(count(QString()), fileRows);
        } else {
            QCOMPARE(refused.size(), 1);
            QVERIFY2(refused.first().contains(refusal), qPrintable(refused.first()));
            QCOMPARE(TestEnv::readFile(DataScreenFixture::live()), liveBefore);
            QCOMPARE(storedIds(), (QStringList{"LIVE-1", "LIVE-2"}));
        }

        // A run then stores all sixteen rows under numbers of today no row held, and the log its line.
        const QString todays = QStringLiteral("Key GLOB '20240305[0-9][0-9][0-9]'");
        const qint64 todayBefore = count(todays);
        const auto logCount = [] {
            return SampleInfoFixture::scalar(QStringLiteral("SELECT count(*) FROM LogInfoTable")).toInt();
        };
        const int logBefore = logCount();
        QCOMPARE(runOfSixteen(QStringLiteral("RUN")), Run::Curves);
        QCOMPARE(count(QStringLiteral("SampleId = 'RUN' AND ") + todays), qint64(Run::Curves));
        QCOMPARE(count(todays), todayBefore + Run::Curves);
        for (int line = 0; line < 15; ++line)
            LogOpt::GetInstance()->addLog(line % 2 ? LogOpt::Log_PowerOn : LogOpt::Log_Shutdown);
        QCOMPARE(logCount(), logBefore + 15);
    }

    // The instrument's own export made today after as many runs as it can make in a day, with a past day full of
    // downloaded rows and the day's log lines, comes back whole through its own import; a run after it stores every
    // row.
    void ownExportOfTodayComesBack()
    {
        QVERIFY(SampleInfoFixture::exec(ownKeyRows(SampleInfoAccess::DayMax, QStringLiteral("2024-03-04"),
                                                   QStringLiteral("x % 3"))));
        for (int run = 0; run < DatabaseImport::RunsADayMax; ++run) {
            SampleInfoFixture::Run stored;
            stored.time = QTime(0, 0).addSecs(run * 2200);
            stored.sampleIds = QStringList(8, QStringLiteral("TODAY"));
            QCOMPARE(SampleInfoFixture::addRun(stored).size(), Run::Curves);
            LogOpt::GetInstance()->addLog(LogOpt::Log_PowerOn);
        }
        SampleInfoAccess::resetRowCount();
        QCOMPARE(count(QStringLiteral("Key GLOB '20240305[0-9][0-9][0-9]'")), qint64(DatabaseImport::DayRunRowsMax));
        const auto digest = [] {
            return SampleInfoFixture::column(QStringLiteral(
                "SELECT count(*) || ' ' || total(isDone != 0) || ' ' || min(Key) || ' ' || max(Key) FROM SampleInfoTable "
                "UNION ALL SELECT count(*) || ' ' || min(Key) || ' ' || max(Key) FROM LogInfoTable"));
        };
        const QVariantList held = digest();
        f->mountStick();
        f->open();
        QVERIFY(!QFileInfo::exists(DataScreenFixture::stick(QStringLiteral("AppDatabase.db"))));
        f->exportBackToStick();

        f->importTaken();
        QVERIFY(f->sentCommand(Cmd_reopenDatabase));
        QCOMPARE(digest(), held);
        QCOMPARE(runOfSixteen(QStringLiteral("RUN")), Run::Curves);
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT min(Key) FROM SampleInfoTable WHERE SampleId = 'RUN'"))
                     .toString(),
                 QStringLiteral("20240305%1").arg(DatabaseImport::DayRunRowsMax + 1));
    }

    // What a day has spent of its numbers is spent, whichever file or run spent it: the numbers up to the last one
    // handed out today are never handed out again, and every door that takes rows away (a clear, an import, a
    // delete) first keeps the largest number of today they hold, and with it every number below. So an import weighs
    // a file's rows of today by the largest of them above what the day has spent, not by their count: one row at 999
    // would leave the day no number at the next door. Two files that each hold no more than a day's runs store, a run
    // between them, would otherwise leave the day's later runs no number at all. Rows at or below what is spent cost
    // nothing: the same file, the instrument's own export, or a file below an earlier file's high row comes back. The
    // numbers the live rows hold are kept as handed out before a file takes their place, so without a run between,
    // the second file is weighed with the first's rows of today. While the record cannot be read, or today's entry in
    // it is lost (both copies failing their checks), a file with rows of today is refused, and while it cannot be
    // read, any file once the live rows hold a number it would have to keep. A past day the record keeps is weighed
    // as today is: the clock can come back to it. The steps: "take a-b" and "refuse a-b" import a file of today's
    // numbers a to b (none: no row of a day the record keeps), or of the numbers of the day named after them, "stay
    // a-b" one refused as it would take the live file's place, since the live rows' numbers cannot be kept, "run" a
    // run of sixteen through the run's own path, on the clock's day, "room n" the numbers the clock's day has left
    // for its runs, "clock" the clock moved onto the day named, "clear" the clear as the service screen clears,
    // "download a-b" the named day's numbers a to b stored in the live file as a download stores them, "take own"
    // the instrument's own export brought back, "take again" the stick's file imported once more, "unreadable" and
    // "readable" the record's reads failing from a start on, and back, "lose" both copies of the day's entry damaged
    // (today's where none is named), then a start.
    void importWeighsWhatTheDayHasSpent_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("A of 001-608, a run, B of 625-999") << QStringList{"take 1-608", "run", "refuse 625-999", "run"};
        QTest::newRow("A of 001-384, a run, B of 401-999") << QStringList{"take 1-384", "run", "refuse 401-999", "run"};
        QTest::newRow("A, a run, one row at the day's last number")
            << QStringList{"take 1-608", "run", "refuse 999-999", "run"};
        QTest::newRow("one row at the day's last number") << QStringList{"refuse 999-999", "run", "clear", "run"};
        QTest::newRow("one row at the first number that leaves less than the runs' room")
            << QStringList{"refuse 609-609", "run", "clear", "run"};
        QTest::newRow("one row at the last number that leaves the runs' room, then the clear")
            << QStringList{"take 608-608", "clear", "run"};
        QTest::newRow("one row at the last number that leaves the runs' room, then an import of past days")
            << QStringList{"take 608-608", "take none", "run"};
        QTest::newRow("one row at 608, a run, then a file below it and the clear")
            << QStringList{"take 608-608", "run", "take 17-600", "clear", "run"};
        QTest::newRow("one row at 500, then a file reaching past it")
            << QStringList{"take 500-500", "take 33-608", "run"};
        QTest::newRow("one row at 500, then a file reaching one further")
            << QStringList{"take 500-500", "refuse 33-609", "clear", "run"};
        QTest::newRow("the same A twice, a run between")
            << QStringList{"take 1-608", "run", "take 1-608", "run", "run"};
        QTest::newRow("B without a run between") << QStringList{"take 1-608", "refuse 625-999", "run", "run"};
        QTest::newRow("own export after runs and an earlier import")
            << QStringList{"take 1-384", "run", "run", "run", "take own", "run"};
        QTest::newRow("own export after an import of 001-608 and runs")
            << QStringList{"take 1-608", "run", "run", "take own", "clear", "run"};
        QTest::newRow("another instrument's day after a few runs")
            << QStringList{"run", "run", "run", "take 1-384", "run"};
        QTest::newRow("after a run, as many above it as the day allows") << QStringList{"run", "take 17-608", "run"};
        QTest::newRow("after a run, one more above it") << QStringList{"run", "refuse 17-609", "run"};
        QTest::newRow("the record unread")
            << QStringList{"unreadable", "refuse 1-16", "refuse 1-1 2024-03-04", "take none", "download 1-1 2024-03-01",
                           "stay none", "readable", "take 17-608", "take 1-1 2024-03-04", "run"};
        QTest::newRow("the record unread after a run")
            << QStringList{"run", "unreadable", "refuse 1-16", "stay none", "readable", "take 17-608", "run"};
        QTest::newRow("today's entry lost") << QStringList{"run", "run", "lose", "refuse 33-640", "take none"};
        const QString yesterday = QStringLiteral(" 2024-03-04");
        QTest::newRow("yesterday's row at the day's last number, or at the first that leaves less than the runs' room")
            << QStringList{"refuse 999-999" + yesterday, "refuse 609-609" + yesterday, "clear", "clock" + yesterday,
                           "run"};
        QTest::newRow("yesterday's row at the last number that leaves the runs' room, a clear, the clock back onto it")
            << QStringList{"take 608-608" + yesterday, "clear", "clock" + yesterday, "room 391", "run"};
        QTest::newRow("yesterday's runs, then a file above them")
            << QStringList{"clock" + yesterday, "run", "run", "clock 2024-03-05", "take 33-608" + yesterday,
                           "refuse 33-640" + yesterday, "clear", "clock" + yesterday, "run"};
        QTest::newRow("another instrument's yesterday, the clock back onto it")
            << QStringList{"take 1-608" + yesterday, "clock" + yesterday, "run", "clear", "run"};
        QTest::newRow("the own export of a day of downloaded rows")
            << QStringList{"download 1-999" + yesterday, "run", "take own", "clear", "take again", "run"};
        QTest::newRow("yesterday's entry lost")
            << QStringList{"clock" + yesterday, "run", "run", "clock 2024-03-05", "lose" + yesterday,
                           "refuse 1-1" + yesterday, "take 1-32", "run"};
    }
    void importWeighsWhatTheDayHasSpent()
    {
        QFETCH(QStringList, steps);
        const QString key = SystemConfig::GetInstance()->getDbKey();
        f->mountStick();
        const QString stickFile = DataScreenFixture::stick(QStringLiteral("AppDatabase.db"));
        f->open();
        bool unreadable = false;
        TestAccess::setHandedNumbersReader([&unreadable](int fd, void *buffer, size_t bytes, off_t offset) -> ssize_t {
            if (!unreadable)
                return ::pread(fd, buffer, bytes, offset);
            errno = EIO;
            return -1;
        });
        const auto restore = qScopeGuard([] { TestAccess::setHandedNumbersReader({}); });
        QStringList sent; // every key a run handed out
        int runs = 0;
        QString lost; // the day whose entry is lost
        const auto clockDay = [this] { return SampleInfoModel::dateToColumn(f->env->clock().now().date()); };
        for (const QString &step : std::as_const(steps)) {
            const QStringList words = step.split(QLatin1Char(' '));
            // The day a step names last, "yyyyMMdd"; today where it names none.
            const QDate named = QDate::fromString(words.last(), Qt::ISODate);
            const QString day = named.isValid() ? SampleInfoModel::dateToColumn(named) : QStringLiteral("20240305");
            if (step == QLatin1String("run")) {
                const QString id = QStringLiteral("RUN%1").arg(++runs);
                QCOMPARE(runOfSixteen(id), Run::Curves);
                for (const QVariant &k : SampleInfoFixture::column(
                         QStringLiteral("SELECT Key FROM SampleInfoTable WHERE SampleId = '%1' AND "
                                        "Key GLOB '%2[0-9][0-9][0-9]'")
                             .arg(id, clockDay())))
                    sent << k.toString();
                QCOMPARE(count(QStringLiteral("SampleId = '%1'").arg(id)), qint64(Run::Curves));
            } else if (words.at(0) == QLatin1String("room")) {
                // The numbers after the day's mark that no row holds.
                const int mark = HandedNumbers::last(clockDay());
                const qint64 held = count(QStringLiteral("Key GLOB '%1[0-9][0-9][0-9]' AND CAST(substr(Key, 9) AS "
                                                         "INTEGER) > %2")
                                              .arg(clockDay())
                                              .arg(mark));
                QCOMPARE(SampleInfoAccess::DayMax - mark - held, words.at(1).toLongLong());
            } else if (words.at(0) == QLatin1String("clock")) {
                f->env->clock().setNow(QDateTime(named, QTime(12, 0)));
            } else if (step == QLatin1String("unreadable") || step == QLatin1String("readable")) {
                unreadable = step == QLatin1String("unreadable");
                // As a start finds it: what the record held is read anew.
                TestAccess::reset<HandedNumbers>();
            } else if (words.at(0) == QLatin1String("lose")) {
                // Each copy of the day's entry fails its check (a byte of its CRC-32 changed), as a damaged medium
                // leaves it; the date and the mark read as they were.
                QByteArray record = TestEnv::readFile(HandedNumbers::path());
                const quint32 number = qToLittleEndian(quint32(day.toUInt()));
                const QByteArray date(reinterpret_cast<const char *>(&number), 4);
                int damaged = 0;
                for (int at = 0; at + 16 <= record.size(); at += 16) {
                    if (record.mid(at, 4) == date) {
                        record[at + 8] = char(record.at(at + 8) ^ 0x5a);
                        ++damaged;
                    }
                }
                QCOMPARE(damaged, 2);
                QFile file(HandedNumbers::path());
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(record) == record.size());
                file.close();
                TestAccess::reset<HandedNumbers>();
                bool isLost = false;
                QCOMPARE(HandedNumbers::last(day, &isLost), 0);
                QVERIFY(isLost);
                lost = day;
            } else if (step == QLatin1String("clear")) {
                QVERIFY(DbManage::clearAllData());
                emit f->screen()->sendCmd(Cmd_reopenDatabase, QVariant());
                QCOMPARE(count(QString()), qint64(0));
            } else if (words.at(0) == QLatin1String("download")) {
                const QStringList span = words.at(1).split(QLatin1Char('-'));
                const int first = span.at(0).toInt();
                QVERIFY(SampleInfoFixture::exec(ownKeyRows(span.at(1).toInt() - first + 1, words.at(2),
                                                           QStringLiteral("x % 3"), first)));
                SampleInfoAccess::resetRowCount();
            } else if (step == QLatin1String("take own")) {
                const QVariantList held = SampleInfoFixture::column(QStringLiteral("SELECT Key FROM SampleInfoTable"));
                f->exportBackToStick();
                f->importTaken();
                QCOMPARE(SampleInfoFixture::column(QStringLiteral("SELECT Key FROM SampleInfoTable")), held);
            } else if (step == QLatin1String("take again")) {
                f->importTaken();
            } else {
                // A stick file of a row of a day further back than the record keeps and, but for "none", the day's
                // numbers first to last.
                QFile::remove(stickFile);
                QStringList craft = SampleInfoAccess::schema();
                craft << ownKeyRows(1, QStringLiteral("2022-03-01"), QStringLiteral("1"));
                if (words.at(1) != QLatin1String("none")) {
                    const QStringList span = words.at(1).split(QLatin1Char('-'));
                    const int first = span.at(0).toInt();
                    craft << ownKeyRows(span.at(1).toInt() - first + 1,
                                        named.isValid() ? words.last() : QStringLiteral("2024-03-05"),
                                        QStringLiteral("1 + x % 2"), first);
                }
                const qint64 fileRows = DataScreenFixture::craftStickDatabase(stickFile, key, craft, true);
                if (QTest::currentTestFailed())
                    return;
                const bool taken = words.at(0) == QLatin1String("take");
                const QByteArray liveBefore = TestEnv::readFile(DataScreenFixture::live());
                f->importAnswered(taken);
                if (taken) {
                    QCOMPARE(count(QString()), fileRows);
                    // What the runs after it have of the day once the next door keeps the rows' numbers: at least
                    // what a file leaves them, where it took any.
                    const int mark = HandedNumbers::last(day);
                    const int top = SampleInfoFixture::scalar(
                                        QStringLiteral("SELECT IFNULL(MAX(CAST(substr(Key, 9) AS INTEGER)), 0) FROM "
                                                       "SampleInfoTable WHERE Key GLOB '%1[0-9][0-9][0-9]'")
                                            .arg(day))
                                        .toInt();
                    if (top > mark)
                        QVERIFY2(top <= DatabaseImport::DayRunRowsMax,
                                 qPrintable(QStringLiteral("%1 spent, a row at %2").arg(mark).arg(top)));
                } else if (words.at(0) == QLatin1String("stay")) {
                    const QStringList refused = EveryDebugLine::all().filter(QStringLiteral("database import refused"));
                    QCOMPARE(refused.size(), 1);
                    QVERIFY2(refused.first().contains(QStringLiteral("could not replace the live one")),
                             qPrintable(refused.first()));
                    QCOMPARE(EveryDebugLine::all()
                                 .filter(QStringLiteral("the live rows hold cannot be kept as handed out"))
                                 .size(),
                             1);
                    QCOMPARE(TestEnv::readFile(DataScreenFixture::live()), liveBefore);
                } else {
                    const QStringList refused = EveryDebugLine::all().filter(QStringLiteral("database import refused"));
                    QCOMPARE(refused.size(), 1);
                    const bool today = day == QLatin1String("20240305");
                    QVERIFY2(refused.first().contains(QStringLiteral("rows numbered in ")
                                                      + (today ? QStringLiteral("today, ") + day : day))
                                 && refused.first().contains(QStringLiteral("spent cannot be read")) == unreadable
                                 && refused.first().contains(QStringLiteral("entry of %1 is lost")
                                                                 .arg(today ? QStringLiteral("today")
                                                                            : QStringLiteral("that day")))
                                        == (lost == day),
                             qPrintable(refused.first()));
                    QCOMPARE(TestEnv::readFile(DataScreenFixture::live()), liveBefore);
                }
            }
            if (QTest::currentTestFailed()) {
                qWarning().noquote() << "at the step" << step;
                return;
            }
        }
        // No run's key was handed out twice, and each run's took numbers no earlier one had.
        QCOMPARE(QSet<QString>(sent.begin(), sent.end()).size(), sent.size());
        QCOMPARE(sent.size(), runs * Run::Curves);
    }
};

VETPCR_TEST_MAIN(TestImportBounds)
#include "tst_importbounds.moc"
