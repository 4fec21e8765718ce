// The numbers a run gives its rows when the record of numbers handed out cannot keep them (a write refused, a flush
// failed): a number reaches a row or the lab server only once the record holds it on storage, and what takes rows
// away keeps their numbers first, so no restart, power cut or damage of the record followed by an import, a clear or
// a delete hands one out again. Runs go through the run's own path; the import through the real data screen, the
// clear as the service screen clears.
#include "../datastore/CipherTestVfs.h"
#include "MediumReadFault.h"
#include "../settings/DataScreenFixture.h"
#include "SixteenCurveRun.h"

#include "core/CommandEventTypes.h"
#include "datastore/DatabaseImport.h"
#include "datastore/HandedNumbers.h"
#include "platform/FileOps.h"
#include "settings/MaintenanceWidget.h"
#include "settings/UsbDataTransfer.h"

#include <QScopeGuard>
#include <QSet>

class TestRunNumbers : public QObject
{
    Q_OBJECT
    std::unique_ptr<DataScreenFixture> f;

    static QStringList notKeptLines()
    {
        return EveryDebugLine::all().filter(QStringLiteral("its number could not be kept; it is not uploaded"));
    }

    // A stick file of a past day's row alone.
    static void pastDaysOnStick()
    {
        const QString stickFile = DataScreenFixture::stick(QStringLiteral("AppDatabase.db"));
        QFile::remove(stickFile);
        QStringList craft = SampleInfoAccess::schema();
        craft << QStringLiteral("INSERT INTO SampleInfoTable(Key, SampleId, isDone, date, time) VALUES "
                                "('20240301001', 'PAST', 1, '20240301', '100000')");
        DataScreenFixture::craftStickDatabase(stickFile, SystemConfig::GetInstance()->getDbKey(), craft);
    }

    // What takes every row of the day away: an import of a file of past days through the screen, the clear as the
    // service screen clears, or a delete of each run's rows. taken: whether the screen took it.
    void takeTheDaysRows(const QString &door, bool taken)
    {
        if (door == QLatin1String("import")) {
            pastDaysOnStick();
            f->importAnswered(taken);
        } else if (door == QLatin1String("clear")) {
            QCOMPARE(DbManage::clearAllData(), taken);
            emit f->screen()->sendCmd(Cmd_reopenDatabase, QVariant());
        } else {
            SampleInfoAccess access;
            QCOMPARE(access.delModel(QStringLiteral("RUN1")), taken);
            QCOMPARE(access.delModel(QStringLiteral("RUN2")), taken);
        }
    }

    // The second run, with the hook that fails the record's writes or flushes in place: it stores and uploads the
    // rows whose numbers were kept alone, logs each one it refused, and the debug log says what failed.
    static void secondRun(QStringList *sent, int stored, const QString &failure)
    {
        EveryDebugLine::clear();
        const qsizetype before = sent->size();
        QCOMPARE(runOfSixteen(QStringLiteral("RUN2"), sent), stored);
        TestAccess::setFileOpsHook({});
        QCOMPARE(sent->size() - before, stored);
        QCOMPARE(count(QStringLiteral("SampleId = 'RUN2'")), qint64(stored));
        QCOMPARE(notKeptLines().size(), Run::Curves - stored);
        QVERIFY(!EveryDebugLine::all().filter(failure).isEmpty());
    }

    // Once what took the day's rows away has gone through, none is left, and the run after it sends no key sent before
    // (of the sentBefore keys sent).
    static void aRunSendsNoKeyTwice(QStringList *sent, qsizetype sentBefore)
    {
        QCOMPARE(count(QStringLiteral("date = '20240305'")), qint64(0));
        QCOMPARE(runOfSixteen(QStringLiteral("RUN3"), sent), Run::Curves);
        QCOMPARE(QSet<QString>(sent->begin(), sent->end()).size(), sent->size());
        QCOMPARE(sent->size(), sentBefore + Run::Curves);
    }

    // What the medium holds of the record while its flushes fail, page by page as the kernel writes a file back: the
    // kernel's copy of a page whose write-back failed is in the file, but not on the medium, which keeps what it had
    // there, and the page is not written back again until a later write makes it dirty anew; a flush that succeeds
    // puts every page written since the last one on the medium whole, as the kernel holds it. powerCut() leaves the
    // file as the medium holds it, as a start after a power cut finds it.
    struct RecordMedium
    {
        static constexpr int PageBytes = 4096;
        QByteArray medium = TestEnv::readFile(HandedNumbers::path());
        QByteArray before; // the file as the first write after the last flush found it
        bool written = false;
        std::function<bool()> flushes; // whether the next flush succeeds

        bool step(FileOps::Step step, const QString &path)
        {
            if (path != HandedNumbers::path())
                return true;
            if (step == FileOps::Step::Write && !written) {
                before = TestEnv::readFile(path);
                written = true;
            }
            if (step != FileOps::Step::Flush)
                return true;
            const bool ok = flushes();
            const QByteArray now = TestEnv::readFile(path);
            // Every write of the record changes the bytes it writes (an entry's generation at least): a page whose
            // bytes changed since the last flush is one a write made dirty.
            for (int page = 0; written && ok && page * PageBytes < now.size() && page * PageBytes < medium.size();
                 ++page) {
                const int at = page * PageBytes;
                if (now.mid(at, PageBytes) != before.mid(at, PageBytes))
                    medium.replace(at, qMin<int>(PageBytes, int(medium.size()) - at), now.mid(at, PageBytes));
            }
            written = false;
            return ok;
        }
        void powerCut() const
        {
            QFile file(HandedNumbers::path());
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(medium) == medium.size());
            file.close();
            TestAccess::reset<HandedNumbers>();
        }
    };

    // Both copies of today's entry fail their checks (a byte of each one's CRC-32 changed), as a damaged medium
    // leaves them, while the program is stopped; then a start.
    static void loseTodaysEntry()
    {
        QByteArray bytes = TestEnv::readFile(HandedNumbers::path());
        const qint64 copy = qint64(HandedNumbers::Days) * 16;
        QCOMPARE(bytes.size(), 2 * copy);
        bytes[8] = char(bytes.at(8) ^ 0x5a);
        bytes[int(copy) + 8] = char(bytes.at(int(copy) + 8) ^ 0x5a);
        QFile file(HandedNumbers::path());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        TestAccess::reset<HandedNumbers>();
        bool lost = false;
        HandedNumbers::last(QStringLiteral("20240305"), &lost);
        QVERIFY(lost);
    }

    // The data screen open with a stick, and two runs of today: 001 to 032, their keys in *sent.
    void twoRuns(QStringList *sent)
    {
        f->mountStick();
        f->open();
        QCOMPARE(runOfSixteen(QStringLiteral("RUN1"), sent), Run::Curves);
        QCOMPARE(runOfSixteen(QStringLiteral("RUN2"), sent), Run::Curves);
    }

    // The stick's "AppDatabase.db" turned into the import's new file, on this thread, as the stick's worker does it.
    static bool rebuildFromStick(QString *why)
    {
        return DatabaseImport::rebuild(DataScreenFixture::stick(QStringLiteral("AppDatabase.db")),
                                       DbManage::importBuildPath(), SystemConfig::GetInstance()->getDbKey(),
                                       UsbDataTransfer::MaxDatabaseBytes, why);
    }

    // The largest number of today a live row holds.
    static int topOfToday()
    {
        return SampleInfoFixture::scalar(QStringLiteral("SELECT IFNULL(MAX(CAST(substr(Key, 9) AS INTEGER)), 0) FROM "
                                                        "SampleInfoTable WHERE Key GLOB '20240305[0-9][0-9][0-9]'"))
            .toInt();
    }

    // A door as the user goes through it, on its own screen, the question answered yes: the clear of the maintenance
    // menu's identity screen, the clear of its fan and lamp screen (the service screen), both behind the maintenance
    // code, or an import of a file of a past day through the data screen. taken: whether it went; where it did not,
    // the screen says so.
    void throughTheDoor(const QString &door, bool taken)
    {
        if (door == QLatin1String("import")) {
            f->open();
            pastDaysOnStick();
            f->importAnswered(taken);
            return;
        }
        const QString code = QStringLiteral("Tm7q2Wx");
        SystemConfig::GetInstance()->setMaintenanceCode(code);
        const bool identity = door == QLatin1String("maintenance");
        f->onBox = {}; // what the data screen's bar shows is nothing to these screens
        f->shown.clear();
        f->answer({"saveBtn"});
        f->request(IFunWidget::WGT_Password, IFunWidget::WGT_MAINTENANCE);
        f->enterCode(code);
        const auto click = [](QWidget *in, const char *name) {
            auto *button = in->findChild<QAbstractButton *>(QLatin1String(name));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        };
        click(MaintenanceWidget::GetInstance(), identity ? "isnBtn" : "fanAndLightBtn");
        click(f->window->currentFunWidget(), identity ? "updateBtn" : "exportData_2");
        const QString question = identity ? QStringLiteral("是否要删除数据库") : QStringLiteral("确定删除数据?");
        QCOMPARE(f->shown, taken ? QStringList{question} : (QStringList{question, QStringLiteral("刪除數據庫失敗！")}));
    }

private Q_SLOTS:
    void initTestCase() { CipherTestVfs::install(); }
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
        secondRun(&sent, stored, QStringLiteral("is not kept: the write was refused"));

        // A start, then what takes the day's rows away.
        TestAccess::reset<HandedNumbers>();
        takeTheDaysRows(then, true);
        aRunSendsNoKeyTwice(&sent, Run::Curves + stored);
    }

    // A write of the record that reaches the file but whose flush fails keeps nothing: the file reads the number
    // back, the medium does not hold it. A run whose record flushes all fail stores and uploads nothing, and says so
    // per curve; where only the first fails, the retry writes and flushes anew and every row goes. After a power cut
    // (the record as the medium held it), a restart and what takes the day's rows away, a run sends no key twice.
    void aFlushThatFailedKeepsNoNumber_data()
    {
        QTest::addColumn<int>("failures"); // the record's flushes that fail during the second run
        QTest::addColumn<int>("stored");   // the second run's rows stored and sent
        QTest::addColumn<QString>("then");
        QTest::newRow("every flush, an import") << 1000 << 0 << "import";
        QTest::newRow("every flush, a clear") << 1000 << 0 << "clear";
        QTest::newRow("the first flush, an import") << 1 << 16 << "import";
        QTest::newRow("the first flush, a clear") << 1 << 16 << "clear";
    }
    void aFlushThatFailedKeepsNoNumber()
    {
        QFETCH(int, failures);
        QFETCH(int, stored);
        QFETCH(QString, then);
        f->mountStick();
        f->open();
        QStringList sent;
        QCOMPARE(runOfSixteen(QStringLiteral("RUN1"), &sent), Run::Curves);

        RecordMedium medium;
        int failed = 0;
        medium.flushes = [&] { return failed++ >= failures; };
        TestAccess::setFileOpsHook([&](FileOps::Step step, const QString &path) { return medium.step(step, path); });
        secondRun(&sent, stored, QStringLiteral("is not kept: the flush failed"));

        medium.powerCut();
        takeTheDaysRows(then, true);
        aRunSendsNoKeyTwice(&sent, Run::Curves + stored);
    }

    // The record damaged where the program can read it, the rows of the day still on the instrument: what takes them
    // away first has the record keep their numbers, so the run after it sends no key twice. Where the record cannot
    // keep them, nothing goes, and the door says it failed.
    void aDamagedRecordKeepsWhatTheDoorTakes_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("door");
        QTest::addColumn<bool>("writable"); // whether the record's writes go through at the door
        QTest::newRow("today's check bytes, an import") << "check" << "import" << true;
        QTest::newRow("today's check bytes, a clear") << "check" << "clear" << true;
        QTest::newRow("today's check bytes, a delete") << "check" << "delete" << true;
        QTest::newRow("today's date bytes, an import") << "date" << "import" << true;
        QTest::newRow("today's date bytes, a clear") << "date" << "clear" << true;
        QTest::newRow("the record removed, an import") << "removed" << "import" << true;
        QTest::newRow("the record emptied, a clear") << "emptied" << "clear" << true;
        QTest::newRow("the record cut short, an import") << "cut" << "import" << true;
        QTest::newRow("its newest copy damaged, a delete") << "newest" << "delete" << true;
        QTest::newRow("today's check bytes, an import the record cannot keep") << "check" << "import" << false;
        QTest::newRow("today's check bytes, a clear the record cannot keep") << "check" << "clear" << false;
        QTest::newRow("today's check bytes, a delete the record cannot keep") << "check" << "delete" << false;
    }
    void aDamagedRecordKeepsWhatTheDoorTakes()
    {
        QFETCH(QString, damage);
        QFETCH(QString, door);
        QFETCH(bool, writable);
        QStringList sent;
        twoRuns(&sent); // copy A of today's entry: 16, copy B: 32

        // Damaged while the program is stopped, then a start.
        const QString record = HandedNumbers::path();
        QByteArray bytes = TestEnv::readFile(record);
        const qint64 copy = qint64(HandedNumbers::Days) * 16;
        QCOMPARE(bytes.size(), 2 * copy);
        if (damage == QLatin1String("check") || damage == QLatin1String("date")) {
            const int at = damage == QLatin1String("check") ? 8 : 0;
            bytes[at] = char(bytes.at(at) ^ 0x5a);
            bytes[int(copy) + at] = char(bytes.at(int(copy) + at) ^ 0x5a);
        } else if (damage == QLatin1String("newest")) {
            bytes[int(copy) + 8] = char(bytes.at(int(copy) + 8) ^ 0x5a);
        } else if (damage == QLatin1String("emptied")) {
            bytes.clear();
        } else if (damage == QLatin1String("cut")) {
            bytes.truncate(int(copy));
        }
        QFile::remove(record);
        if (damage != QLatin1String("removed")) {
            QFile file(record);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        TestAccess::reset<HandedNumbers>();
        QVERIFY(HandedNumbers::last(QStringLiteral("20240305")) < 32);

        if (!writable)
            TestAccess::setFileOpsHook([record](FileOps::Step step, const QString &path) {
                return step != FileOps::Step::Write || path != record;
            });
        const QByteArray liveBefore = TestEnv::readFile(DataScreenFixture::live());
        EveryDebugLine::clear();
        takeTheDaysRows(door, writable);
        TestAccess::setFileOpsHook({});
        if (!writable) {
            // Nothing went, and the reason is in the log.
            QCOMPARE(count(QStringLiteral("date = '20240305'")), qint64(2 * Run::Curves));
            if (door == QLatin1String("import"))
                QCOMPARE(TestEnv::readFile(DataScreenFixture::live()), liveBefore);
            QVERIFY(!EveryDebugLine::all().filter(QStringLiteral("are not kept as handed out, the rows stay")).isEmpty());
            return;
        }
        QCOMPARE(HandedNumbers::last(QStringLiteral("20240305")), 32);
        aRunSendsNoKeyTwice(&sent, 2 * Run::Curves);
    }

    // A door refused because the record's flush failed, in a process that then ended without a power loss: the file
    // reads back what that door wrote (the kernel keeps its copy of a write-back the medium refused), but the medium
    // does not hold it. The same door in the next process writes and flushes the marks again rather than take those
    // bytes for kept, so after a power cut (the record as the medium held it) the run after it sends no key twice,
    // nor a number the rows taken away held: after a record that lost today's entry, or rows of today another
    // instrument's export brought, numbered above the runs'.
    void aDoorTrustsNoMarkAFailedFlushLeft_data()
    {
        QTest::addColumn<QString>("before"); // what gives the door a number to keep that the record does not hold
        QTest::addColumn<QString>("door");
        QTest::newRow("today's entry lost, an import") << "lost" << "import";
        QTest::newRow("today's entry lost, a clear") << "lost" << "clear";
        QTest::newRow("today's entry lost, a delete") << "lost" << "delete";
        QTest::newRow("another instrument's rows of today, an import") << "imported" << "import";
        QTest::newRow("another instrument's rows of today, a clear") << "imported" << "clear";
    }
    void aDoorTrustsNoMarkAFailedFlushLeft()
    {
        QFETCH(QString, before);
        QFETCH(QString, door);
        QStringList sent;
        twoRuns(&sent);
        if (before == QLatin1String("lost")) {
            loseTodaysEntry();
        } else {
            // Another instrument's day of 001 to 576 beside a past day's row, over the runs' 001 to 032.
            const QString stickFile = DataScreenFixture::stick(QStringLiteral("AppDatabase.db"));
            QStringList craft = SampleInfoAccess::schema();
            craft << QStringLiteral("INSERT INTO SampleInfoTable(Key, SampleId, isDone, date, time) VALUES "
                                    "('20240301001', 'PAST', 1, '20240301', '100000')")
                  << QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 576) "
                                    "INSERT INTO SampleInfoTable(Key, SampleId, isDone, date, time) SELECT '20240305' "
                                    "|| printf('%03d', x), 'OTHER', 1 + x % 2, '20240305', '100000' FROM n");
            DataScreenFixture::craftStickDatabase(stickFile, SystemConfig::GetInstance()->getDbKey(), craft);
            f->importTaken();
            QCOMPARE(HandedNumbers::last(QStringLiteral("20240305")), 32);
        }
        const int top = topOfToday();
        QVERIFY(top >= 32);

        RecordMedium medium;
        bool flushing = false;
        medium.flushes = [&flushing] { return flushing; };
        TestAccess::setFileOpsHook([&](FileOps::Step step, const QString &path) { return medium.step(step, path); });
        EveryDebugLine::clear();
        takeTheDaysRows(door, false);
        QVERIFY(!EveryDebugLine::all()
                     .filter(QStringLiteral("are not kept as handed out, the rows stay: the flush failed"))
                     .isEmpty());
        QCOMPARE(topOfToday(), top);

        // A start, the record as the kernel holds it, and the same door with flushes that succeed.
        TestAccess::reset<HandedNumbers>();
        flushing = true;
        takeTheDaysRows(door, true);
        TestAccess::setFileOpsHook({});
        medium.powerCut();
        QCOMPARE(HandedNumbers::last(QStringLiteral("20240305")), top);
        aRunSendsNoKeyTwice(&sent, 2 * Run::Curves);
        QCOMPARE(SampleInfoFixture::scalar(QStringLiteral("SELECT MIN(Key) FROM SampleInfoTable WHERE SampleId = "
                                                          "'RUN3'"))
                     .toString(),
                 QStringLiteral("20240305%1").arg(top + 1, 3, 10, QLatin1Char('0')));
    }

    // The clock set back two years (a year typed wrong, a board clock that lost its time) over rows of many days
    // after the day it then shows, the instrument's own, or brought by an import while the clock stood right; their
    // keys went to the lab server when they were made. A door then keeps today's mark with those of the later days,
    // whose entries it may never give away, since the clock can come back to each: where they do not fit in the
    // record it is refused, and its screen says so; where they fit it goes. Either way the run after it and a start
    // sends no key sent before, nor does a run once the clock is set right again, and the runs' numbers follow on.
    void aClockSetBackKeepsEveryDayItCanComeBackTo_data()
    {
        QTest::addColumn<int>("laterDays"); // days of 16 rows each, up to the date the clock is set back from
        QTest::addColumn<bool>("imported");
        QTest::addColumn<QString>("door");  // "maintenance", "service" or "import"
        QTest::newRow("520 later days, the identity screen's clear") << 520 << false << "maintenance";
        QTest::newRow("520 later days, the service screen's clear") << 520 << false << "service";
        QTest::newRow("520 later days, an import") << 520 << false << "import";
        QTest::newRow("520 later days imported, the service screen's clear") << 520 << true << "service";
        QTest::newRow("520 later days imported, an import") << 520 << true << "import";
        QTest::newRow("400 later days, the identity screen's clear") << 400 << false << "maintenance";
        QTest::newRow("400 later days, an import") << 400 << false << "import";
    }
    void aClockSetBackKeepsEveryDayItCanComeBackTo()
    {
        QFETCH(int, laterDays);
        QFETCH(bool, imported);
        QFETCH(QString, door);
        const QDate setBack = f->env->clock().now().date();
        const QDateTime right(setBack.addDays(730), QTime(12, 0));
        // Put together without arg(): printf's and strftime's formats hold what arg() reads as its own.
        const QString rows =
            QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < ")
            + QString::number(laterDays * Run::Curves - 1)
            + QStringLiteral("), d(x, day) AS (SELECT x, strftime('%Y%m%d', '") + right.date().toString(Qt::ISODate)
            + QStringLiteral("', '-' || (x / 16) || ' days') FROM n) INSERT INTO SampleInfoTable(Key, SampleId, "
                             "isDone, date, time) SELECT day || printf('%03d', x % 16 + 1), 'LATER', 1 + x % 2, day, "
                             "'100000' FROM d");
        f->mountStick();
        if (imported) {
            f->env->clock().setNow(right);
            QFile::remove(DataScreenFixture::stick(QStringLiteral("AppDatabase.db")));
            DataScreenFixture::craftStickDatabase(DataScreenFixture::stick(QStringLiteral("AppDatabase.db")),
                                                  SystemConfig::GetInstance()->getDbKey(),
                                                  QStringList(SampleInfoAccess::schema()) << rows);
            f->open();
            f->importTaken();
            f->env->clock().setNow(QDateTime(setBack, QTime(12, 0)));
        } else {
            QVERIFY(SampleInfoFixture::exec(rows));
            SampleInfoAccess::resetRowCount();
        }
        QStringList sent; // as the lab server holds them
        for (const QVariant &key : SampleInfoFixture::column(QStringLiteral("SELECT Key FROM SampleInfoTable")))
            sent << key.toString();
        QCOMPARE(sent.size(), laterDays * Run::Curves);
        const auto firstOf = [](const QString &id) {
            return SampleInfoFixture::scalar(
                       QStringLiteral("SELECT MIN(Key) FROM SampleInfoTable WHERE SampleId = '%1'").arg(id))
                .toString();
        };

        QCOMPARE(runOfSixteen(QStringLiteral("RUN1"), &sent), Run::Curves);
        const bool fits = laterDays < HandedNumbers::Days;
        EveryDebugLine::clear();
        throughTheDoor(door, fits);
        if (!fits) {
            QVERIFY(!EveryDebugLine::all().filter(QStringLiteral("days from today on, more than the 512")).isEmpty());
            QCOMPARE(count(QStringLiteral("SampleId = 'LATER'")), qint64(laterDays * Run::Curves));
        } else {
            QCOMPARE(count(QStringLiteral("SampleId = 'LATER'")), qint64(0));
        }
        // A start (the identity screen's clear restarts the instrument once it is left; a day's end switches it off),
        // so that only what the record holds on storage numbers the runs.
        TestAccess::reset<HandedNumbers>();
        QCOMPARE(runOfSixteen(QStringLiteral("RUN2"), &sent), Run::Curves);
        QCOMPARE(firstOf(QStringLiteral("RUN2")), QStringLiteral("20240305017"));

        f->env->clock().setNow(right);
        TestAccess::reset<HandedNumbers>();
        QCOMPARE(runOfSixteen(QStringLiteral("RUN3"), &sent), Run::Curves);
        QCOMPARE(firstOf(QStringLiteral("RUN3")), right.date().toString(QStringLiteral("yyyyMMdd")) + "017");
        QCOMPARE(QSet<QString>(sent.begin(), sent.end()).size(), sent.size());
        QCOMPARE(sent.size(), (laterDays + 3) * Run::Curves);
    }

    // What takes rows away, as the screens and the stick's worker call it: whether it went. The import's door is the
    // replacing of the live file by one built from the stick.
    bool goThrough(const QString &door)
    {
        bool went = false;
        if (door == QLatin1String("clear")) {
            went = DbManage::clearAllData();
        } else if (door == QLatin1String("delete")) {
            SampleInfoAccess access;
            went = access.delModel(QStringLiteral("RUN1")) && access.delModel(QStringLiteral("RUN2"));
        } else {
            went = DbManage::replaceLiveDatabase(DbManage::importBuildPath());
        }
        if (went && door != QLatin1String("delete"))
            emit f->screen()->sendCmd(Cmd_reopenDatabase, QVariant());
        return went;
    }

    // A door whose read of the live rows fails (the medium's EIO, which SQLite reports as a damaged file; the
    // database itself sound) is refused and says so: rows that could not be read prove nothing of the numbers they
    // hold. Every read the door makes fails in turn: the rows and the live file stay each time, and the door goes once
    // the fault lies past its reads, keeping their numbers, here where the record lost today's entry. Only a live
    // file that reads and is no database proves no number: its clear goes on.
    void aDoorWhoseReadFailsTakesNothing_data()
    {
        QTest::addColumn<QString>("door");
        QTest::newRow("a clear") << "clear";
        QTest::newRow("a delete") << "delete";
        QTest::newRow("an import's replacing of the live file") << "replace";
    }
    void aDoorWhoseReadFailsTakesNothing()
    {
        QFETCH(QString, door);
        QStringList sent;
        twoRuns(&sent);
        loseTodaysEntry();
        const QByteArray liveBefore = TestEnv::readFile(DataScreenFixture::live());
        const MediumReadFault::Healer healer;
        int refused = 0;
        // The first reads one by one, then every read at twice the last one's place: the clear's keep makes a read
        // for each of the days the record keeps.
        for (int nth = 1;; nth = nth < 8 ? nth + 1 : 2 * nth) {
            if (door == QLatin1String("replace")) {
                // The new file is built first, its weighing reading the live rows whole.
                QFile::remove(DbManage::importBuildPath());
                pastDaysOnStick();
                QString why;
                QVERIFY2(rebuildFromStick(&why), qPrintable(why));
            }
            EveryDebugLine::clear();
            MediumReadFault::failReadsOf(DataScreenFixture::live(), nth);
            const bool went = goThrough(door);
            MediumReadFault::heal();
            if (went)
                break;
            QCOMPARE(MediumReadFault::failed(), 1);
            ++refused;
            if (nth == 1)
                QVERIFY2(!EveryDebugLine::all()
                              .filter(QStringLiteral("the numbers the rows hold cannot be read, the read failed"))
                              .isEmpty(),
                         qPrintable(EveryDebugLine::all().join(QLatin1Char('\n'))));
            QVERIFY(EveryDebugLine::all().filter(QStringLiteral("is no readable database")).isEmpty());
            QCOMPARE(count(QStringLiteral("date = '20240305'")), qint64(2 * Run::Curves));
            QCOMPARE(TestEnv::readFile(DataScreenFixture::live()), liveBefore);
            bool lost = false;
            QCOMPARE(HandedNumbers::last(QStringLiteral("20240305"), &lost), 0);
        }
        QVERIFY(refused > 0);
        QCOMPARE(HandedNumbers::last(QStringLiteral("20240305")), 32);
        aRunSendsNoKeyTwice(&sent, 2 * Run::Curves);
    }

    // While the live rows cannot be read, what today and the past days the record keeps have spent is not known: they
    // may hold any number of those days, which the import's door keeps before the file takes their place. A file with
    // a row of such a day is refused then, one of days further back alone is built (its door then reads the rows
    // again, or is refused).
    void anImportWeighsNoRowOfTodayWhileTheLiveRowsCannotBeRead_data()
    {
        QTest::addColumn<QString>("fileKey");
        QTest::addColumn<bool>("built");
        QTest::newRow("a row of today") << "20240305017" << false;
        QTest::newRow("a row of a past day the record keeps") << "20240301001" << false;
        QTest::newRow("days further back than the record keeps alone") << "20220301001" << true;
    }
    void anImportWeighsNoRowOfTodayWhileTheLiveRowsCannotBeRead()
    {
        QFETCH(QString, fileKey);
        QFETCH(bool, built);
        f->mountStick();
        f->open();
        QCOMPARE(runOfSixteen(QStringLiteral("RUN1")), Run::Curves);
        const QString stickFile = DataScreenFixture::stick(QStringLiteral("AppDatabase.db"));
        QStringList craft = SampleInfoAccess::schema();
        craft << QStringLiteral("INSERT INTO SampleInfoTable(Key, SampleId, isDone, date, time) VALUES "
                                "('%1', 'FILE', 1, '%2', '100000')")
                     .arg(fileKey, fileKey.left(8));
        DataScreenFixture::craftStickDatabase(stickFile, SystemConfig::GetInstance()->getDbKey(), craft);
        const MediumReadFault::Healer healer;
        MediumReadFault::failReadsOf(DataScreenFixture::live(), 1);
        QString why;
        QCOMPARE(rebuildFromStick(&why), built);
        QCOMPARE(QFileInfo::exists(DbManage::importBuildPath()), built);
        if (!built)
            QVERIFY2(why.contains(QStringLiteral("the live rows' numbers cannot be read")), qPrintable(why));
    }

    // A live file that reads and is no database (other bytes written over it, as a damaged medium leaves it, or a
    // database under another key) holds no row that proves a number: its clear goes on, and says why.
    void theClearOfAFileThatIsNoDatabaseGoesOn_data()
    {
        QTest::addColumn<bool>("otherKey");
        QTest::newRow("other bytes") << false;
        QTest::newRow("another key") << true;
    }
    void theClearOfAFileThatIsNoDatabaseGoesOn()
    {
        QFETCH(bool, otherKey);
        f->open();
        QStringList sent;
        QCOMPARE(runOfSixteen(QStringLiteral("RUN1"), &sent), Run::Curves);
        QFile file(DataScreenFixture::live());
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        QByteArray bytes(int(size), char(0xa5));
        if (otherKey) {
            // Written in place, as the same file under another key.
            const QString other = DataScreenFixture::live() + QStringLiteral(".other");
            DataScreenFixture::craftStickDatabase(other, QStringLiteral("another-key"), SampleInfoAccess::schema());
            bytes = TestEnv::readFile(other);
            QVERIFY(QFile::remove(other));
            QVERIFY(file.resize(0));
        }
        QVERIFY(file.write(bytes) == bytes.size());
        file.close();
        EveryDebugLine::clear();
        QVERIFY(DbManage::clearAllData());
        QVERIFY(!EveryDebugLine::all().filter(QStringLiteral("the live file is no readable database")).isEmpty());
        emit f->screen()->sendCmd(Cmd_reopenDatabase, QVariant());
        aRunSendsNoKeyTwice(&sent, Run::Curves);
    }
};

VETPCR_TEST_MAIN(TestRunNumbers)
#include "tst_runnumbers.moc"
