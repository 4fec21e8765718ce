// The record of the day's numbers handed out: what a new process reads back, a copy torn or damaged, a read that
// fails, a file that is not ours at its name, the days it keeps.
#include "EveryDebugLine.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "datastore/HandedNumbers.h"
#include "platform/FileOps.h"

#include <QFile>
#include <QtTest>
#include <cerrno>
#include <memory>
#include <unistd.h>

class TestHandedNumbers : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

    static constexpr qint64 CopyBytes = qint64(HandedNumbers::Days) * 16;

    // As a new process finds it.
    static int lastAfterRestart(const QString &date)
    {
        TestAccess::reset<HandedNumbers>();
        return HandedNumbers::last(date);
    }
    static QByteArray fileBytes() { return TestEnv::readFile(HandedNumbers::path()); }
    static void writeBytes(const QByteArray &bytes)
    {
        QFile file(HandedNumbers::path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    static QString day(int n) { return QDate(2024, 1, 1).addDays(n).toString(QStringLiteral("yyyyMMdd")); }

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void marksSurviveARestartAndNeverGoDown()
    {
        QVERIFY(HandedNumbers::prepare());
        QCOMPARE(QFileInfo(HandedNumbers::path()).size(), 2 * CopyBytes);
        QCOMPARE(HandedNumbers::last(QStringLiteral("20240305")), 0);
        QVERIFY(HandedNumbers::handOut(QStringLiteral("20240305"), 7));
        QVERIFY(HandedNumbers::handOut(QStringLiteral("20240305"), 3)); // a lower one leaves the mark
        QVERIFY(HandedNumbers::handOut(QStringLiteral("20240306"), 999));
        QCOMPARE(lastAfterRestart(QStringLiteral("20240305")), 7);
        QCOMPARE(HandedNumbers::last(QStringLiteral("20240306")), 999);
        QCOMPARE(HandedNumbers::last(QStringLiteral("20240304")), 0);
        QCOMPARE(HandedNumbers::last(QStringLiteral("not a day")), 0);
        QVERIFY(!HandedNumbers::handOut(QStringLiteral("2024030"), 1));
        // Missing entirely, the file is made at the first number.
        QVERIFY(QFile::remove(HandedNumbers::path()));
        TestAccess::reset<HandedNumbers>();
        QVERIFY(HandedNumbers::handOut(QStringLiteral("20240305"), 8));
        QCOMPARE(lastAfterRestart(QStringLiteral("20240305")), 8);
    }

    // Each write goes over the copy that does not hold: a write torn by a power cut, or a damaged block, leaves the
    // mark before it. prepare() makes a file cut short whole again, keeping what still checks. An entry lost in both
    // copies leaves its day's mark known lost, also once the day's next number is kept.
    void aDamagedCopyLeavesTheMarkBeforeIt_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("expected");
        QTest::newRow("the newest copy torn") << "newest" << 5;
        QTest::newRow("the older copy damaged") << "older" << 6;
        QTest::newRow("both copies damaged") << "both" << 0;
        QTest::newRow("the file cut short before the second copies") << "cut" << 5;
    }
    void aDamagedCopyLeavesTheMarkBeforeIt()
    {
        QFETCH(QString, damage);
        QFETCH(int, expected);
        EveryDebugLine lines;
        QVERIFY(HandedNumbers::handOut(QStringLiteral("20240305"), 5)); // copy A of entry 0
        QVERIFY(HandedNumbers::handOut(QStringLiteral("20240305"), 6)); // copy B
        QByteArray bytes = fileBytes();
        QCOMPARE(bytes.size(), 2 * CopyBytes);
        if (damage == QLatin1String("newest") || damage == QLatin1String("both"))
            bytes[int(CopyBytes) + 4] = char(0x7f);
        if (damage == QLatin1String("older") || damage == QLatin1String("both"))
            bytes[4] = char(0x7f);
        if (damage == QLatin1String("cut"))
            bytes.truncate(int(CopyBytes));
        writeBytes(bytes);
        QCOMPARE(lastAfterRestart(QStringLiteral("20240305")), expected);
        const bool both = damage == QLatin1String("both");
        bool lost = !both;
        QCOMPARE(HandedNumbers::last(QStringLiteral("20240305"), &lost), expected);
        QCOMPARE(lost, both);
        HandedNumbers::last(QStringLiteral("20240306"), &lost);
        QVERIFY(!lost);
        // An entry lost in both copies is said; one copy lost is what the two copies are for.
        const QStringList said = lines.all().filter(QStringLiteral("fail their checks in both copies"));
        QCOMPARE(said.size(), damage == QLatin1String("both") ? 1 : 0);
        if (!said.isEmpty())
            QVERIFY2(said.first().contains(QStringLiteral("1 entries")) && said.first().contains(QStringLiteral("0 (")),
                     qPrintable(said.first()));
        QVERIFY(HandedNumbers::prepare());
        QCOMPARE(QFileInfo(HandedNumbers::path()).size(), 2 * CopyBytes);
        QCOMPARE(lastAfterRestart(QStringLiteral("20240305")), expected);
        // The next number goes on from there, and holds.
        QVERIFY(HandedNumbers::handOut(QStringLiteral("20240305"), expected + 1));
        QCOMPARE(lastAfterRestart(QStringLiteral("20240305")), expected + 1);
        HandedNumbers::last(QStringLiteral("20240305"), &lost);
        QCOMPARE(lost, both);
    }

    // A read of the record that fails is never taken for an empty record: the day's numbers are not known (no number
    // can be told never handed out), nothing is written over the file, the failure is said, and the next read that
    // succeeds goes on from the marks.
    void aFailedReadIsNeverTakenForAnEmptyRecord_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("an I/O error") << "error";
        QTest::newRow("a read of no bytes") << "none";
        QTest::newRow("a short read, then none") << "short";
    }
    void aFailedReadIsNeverTakenForAnEmptyRecord()
    {
        QFETCH(QString, failure);
        QVERIFY(HandedNumbers::handOut(QStringLiteral("20240305"), 7));
        QVERIFY(HandedNumbers::handOut(QStringLiteral("20240305"), 8));
        QVERIFY(HandedNumbers::handOut(QStringLiteral("20240306"), 3));
        const QByteArray before = fileBytes();

        EveryDebugLine lines;
        int calls = 0;
        bool failing = true;
        TestAccess::setHandedNumbersReader([&](int fd, void *buffer, size_t bytes, off_t offset) -> ssize_t {
            ++calls;
            if (!failing)
                return ::pread(fd, buffer, bytes, offset);
            if (failure == QLatin1String("error")) {
                errno = EIO;
                return -1;
            }
            if (failure == QLatin1String("short") && offset == 0)
                return ::pread(fd, buffer, 100, offset);
            return 0;
        });
        const auto restore = qScopeGuard([] { TestAccess::setHandedNumbersReader({}); });
        TestAccess::reset<HandedNumbers>(); // a start
        QCOMPARE(HandedNumbers::last(QStringLiteral("20240305")), -1);
        QCOMPARE(HandedNumbers::last(QStringLiteral("20240307")), -1);
        QVERIFY(!HandedNumbers::prepare());
        QVERIFY(!HandedNumbers::handOut(QStringLiteral("20240305"), 5));
        QVERIFY(!HandedNumbers::handOut(QStringLiteral("20240307"), 1));
        QCOMPARE(fileBytes(), before);
        QVERIFY(calls >= 4); // tried again at every use
        const QStringList said =
            lines.all().filter(QStringLiteral("the record of the numbers handed out cannot be read"));
        QVERIFY(!said.isEmpty());
        QVERIFY2(said.first().contains(failure == QLatin1String("error") ? QStringLiteral("Input/output error")
                                                                          : QStringLiteral("bytes read")),
                 qPrintable(said.first()));

        // The read succeeds again: the marks hold, what was handed out meanwhile is remembered, and the next number
        // goes on from there.
        failing = false;
        QCOMPARE(HandedNumbers::last(QStringLiteral("20240305")), 8);
        QCOMPARE(HandedNumbers::last(QStringLiteral("20240306")), 3);
        QCOMPARE(HandedNumbers::last(QStringLiteral("20240307")), 1);
        QVERIFY(HandedNumbers::handOut(QStringLiteral("20240305"), 9));
        QCOMPARE(lastAfterRestart(QStringLiteral("20240305")), 9);
        QCOMPARE(HandedNumbers::last(QStringLiteral("20240306")), 3);
    }

    // Only a flush that succeeded proves a mark on storage. A write that reached the file but whose flush failed
    // still reads back (the kernel keeps what the medium refused), so the next keep of the entry writes and flushes
    // again, the retry included, and is refused while that flush fails. What a door keeps is written and flushed
    // every time, even where the file holds it. A file made anew needs its folder flushed as well.
    void aFailedFlushProvesNothing_data()
    {
        QTest::addColumn<QString>("failing"); // what fails: the record's flushes, or its folder's
        QTest::addColumn<int>("failures");    // how many of them fail before they succeed
        QTest::addColumn<bool>("retried");    // whether the retry keeps the number
        QTest::addColumn<int>("flushed");     // the flushes of what fails, all told
        QTest::newRow("one flush of the record") << "record" << 1 << true << 3;
        QTest::newRow("every flush of the record") << "record" << 1000 << false << 3;
        // The one made with the file, and the one after the write.
        QTest::newRow("two flushes of the folder of a record made anew") << "folder" << 2 << true << 3;
    }
    void aFailedFlushProvesNothing()
    {
        QFETCH(QString, failing);
        QFETCH(int, failures);
        QFETCH(bool, retried);
        QFETCH(int, flushed);
        const QString date = QStringLiteral("20240305");
        QVERIFY(HandedNumbers::handOut(date, 16));
        if (failing == QLatin1String("folder"))
            QVERIFY(QFile::remove(HandedNumbers::path()));
        const QString failingPath = failing == QLatin1String("folder") ? QFileInfo(HandedNumbers::path()).path()
                                                                          : HandedNumbers::path();
        int writes = 0;
        int flushes = 0;
        int refused = 0;
        TestAccess::setFileOpsHook([&](FileOps::Step step, const QString &path) {
            if (step == FileOps::Step::Write && path == HandedNumbers::path())
                ++writes;
            if (step != FileOps::Step::Flush || path != failingPath)
                return true;
            ++flushes;
            return refused++ >= failures;
        });
        const auto unhook = qScopeGuard([] { TestAccess::setFileOpsHook({}); });
        EveryDebugLine lines;
        QVERIFY(!HandedNumbers::handOut(date, 32));
        QVERIFY(!lines.all().filter(QStringLiteral("the number 32 of 20240305 handed out is not kept: the flush")).isEmpty());
        if (failing == QLatin1String("record")) // the write is in the file all the same
            QCOMPARE(TestEnv::readFile(HandedNumbers::path()).mid(int(CopyBytes) + 4, 1), QByteArray(1, char(32)));

        // The retry, and what the door keeps of the day: each writes and flushes anew until a flush succeeds.
        const int writesBefore = writes;
        QCOMPARE(HandedNumbers::handOut(date, 32), retried);
        QCOMPARE(writes, writesBefore + 1);
        QCOMPARE(HandedNumbers::keepHeld({{date, 20}}), retried);
        QCOMPARE(writes, writesBefore + 2);
        QCOMPARE(flushes, flushed);
        if (retried)
            QCOMPARE(lastAfterRestart(date), 32);
    }

    // What takes rows away first has the record keep the largest number of each day the rows hold, with today's mark:
    // each of those days is written, and flushed once, even where the file holds it already (what it reads may be only
    // what the kernel kept of a write whose flush failed); a day whose entry is lost, or a file missing, gets them; a
    // day further back than the file keeps is left out; a record that cannot be written or read refuses.
    void whatGoesKeepsTheNumbersOfItsRows_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("writes");
        QTest::addColumn<bool>("kept");
        QTest::newRow("holding them") << "whole" << 2 << true;
        QTest::newRow("today's entry lost") << "lost" << 2 << true;
        QTest::newRow("the file missing") << "missing" << 3 << true; // made anew, then both days written
        QTest::newRow("writes refused") << "refused" << 1 << false;
        QTest::newRow("unread") << "unread" << 0 << false;
    }
    void whatGoesKeepsTheNumbersOfItsRows()
    {
        QFETCH(QString, record);
        QFETCH(int, writes);
        QFETCH(bool, kept);
        const QString today = QStringLiteral("20240305");
        const QString lastYear = QStringLiteral("20230305"); // 366 days before: within what the file keeps
        const QString longAgo = QStringLiteral("20220101");  // further back than the file keeps
        QVERIFY(HandedNumbers::handOut(today, 32));
        QVERIFY(HandedNumbers::handOut(lastYear, 9));
        if (record == QLatin1String("lost")) {
            QByteArray bytes = fileBytes();
            bytes[8] = char(bytes.at(8) ^ 0x5a);
            bytes[int(CopyBytes) + 8] = char(bytes.at(int(CopyBytes) + 8) ^ 0x5a);
            writeBytes(bytes);
        } else if (record == QLatin1String("missing")) {
            QVERIFY(QFile::remove(HandedNumbers::path()));
        }
        TestAccess::reset<HandedNumbers>(); // a start
        if (record == QLatin1String("unread"))
            TestAccess::setHandedNumbersReader([](int, void *, size_t, off_t) -> ssize_t {
                errno = EIO;
                return -1;
            });
        int written = 0;
        TestAccess::setFileOpsHook([&](FileOps::Step step, const QString &path) {
            if (step != FileOps::Step::Write || path != HandedNumbers::path())
                return true;
            ++written;
            return record != QLatin1String("refused");
        });
        const auto unhook = qScopeGuard([] {
            TestAccess::setFileOpsHook({});
            TestAccess::setHandedNumbersReader({});
        });
        if (record == QLatin1String("refused")) { // a lost entry, and the record's writes refused
            QByteArray bytes = fileBytes();
            bytes[8] = char(bytes.at(8) ^ 0x5a);
            bytes[int(CopyBytes) + 8] = char(bytes.at(int(CopyBytes) + 8) ^ 0x5a);
            writeBytes(bytes);
            TestAccess::reset<HandedNumbers>();
        }
        QCOMPARE(HandedNumbers::keepHeld({{today, 30}, {lastYear, 9}, {longAgo, 5}}), kept);
        QCOMPARE(written, writes);
        TestAccess::setHandedNumbersReader({});
        if (kept) {
            QCOMPARE(lastAfterRestart(today), record == QLatin1String("whole") ? 32 : 30);
            QCOMPARE(HandedNumbers::last(lastYear), 9);
            QCOMPARE(HandedNumbers::last(longAgo), 0);
        }
    }

    // Only a plain file of its own name is written: a link there would carry the record's writes elsewhere. A
    // symbolic link is left alone, the number not kept (and still never handed out again by this process); a hard
    // link gives way to a file of the record's own.
    void aLinkAtTheNameIsNotWrittenThrough_data()
    {
        QTest::addColumn<bool>("symbolic");
        QTest::newRow("a symbolic link") << true;
        QTest::newRow("a hard link") << false;
    }
    void aLinkAtTheNameIsNotWrittenThrough()
    {
        QFETCH(bool, symbolic);
        const QString target = env->app(QStringLiteral("elsewhere"));
        env->writeFile(QStringLiteral("elsewhere"), QByteArray(int(2 * CopyBytes), 'x'));
        QVERIFY(QDir().mkpath(QFileInfo(HandedNumbers::path()).path()));
        if (symbolic)
            QVERIFY(QFile::link(target, HandedNumbers::path()));
        else
            QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(HandedNumbers::path()).constData()), 0);
        QCOMPARE(HandedNumbers::handOut(QStringLiteral("20240305"), 4), !symbolic);
        QCOMPARE(HandedNumbers::last(QStringLiteral("20240305")), 4);
        QCOMPARE(TestEnv::readFile(target), QByteArray(int(2 * CopyBytes), 'x'));
        QCOMPARE(QFileInfo(HandedNumbers::path()).isSymLink(), symbolic);
    }

    // Days beyond what the file keeps take the place of the earliest day. A day whose entry is lost in both copies
    // takes the earliest day's place as well, never its own lost entry's, which would leave the loss unknown; a later
    // day takes the lost entry's.
    void aNewDayBeyondTheLastTakesTheEarliestDaysPlace()
    {
        for (int i = 0; i < HandedNumbers::Days; ++i)
            QVERIFY(HandedNumbers::handOut(day(i), 1 + i % 999));
        QVERIFY(HandedNumbers::handOut(day(HandedNumbers::Days), 12));
        QCOMPARE(lastAfterRestart(day(HandedNumbers::Days)), 12);
        QCOMPARE(HandedNumbers::last(day(0)), 0);
        QCOMPARE(HandedNumbers::last(day(1)), 2);
        QCOMPARE(HandedNumbers::last(day(HandedNumbers::Days - 1)), 1 + (HandedNumbers::Days - 1) % 999);

        // Day 300's entry (its only copy, A, and B made to fail as well) lost.
        QByteArray bytes = fileBytes();
        const int entry = 300;
        bytes[entry * 16 + 8] = char(bytes.at(entry * 16 + 8) ^ 0x5a);
        bytes[int(CopyBytes) + entry * 16] = char(0x01);
        writeBytes(bytes);
        bool lost = false;
        QCOMPARE(lastAfterRestart(day(entry)), 0);
        QCOMPARE(HandedNumbers::last(day(entry), &lost), 0);
        QVERIFY(lost);
        QVERIFY(HandedNumbers::handOut(day(entry), 5));
        QCOMPARE(lastAfterRestart(day(entry)), 5);
        HandedNumbers::last(day(entry), &lost);
        QVERIFY(lost);
        QCOMPARE(HandedNumbers::last(day(1)), 0); // the earliest day's place
        QVERIFY(HandedNumbers::handOut(day(HandedNumbers::Days + 1), 3));
        QCOMPARE(lastAfterRestart(day(HandedNumbers::Days + 1)), 3);
        HandedNumbers::last(day(entry), &lost);
        QVERIFY(!lost);
        QCOMPARE(HandedNumbers::last(day(entry)), 5);
        QCOMPARE(HandedNumbers::last(day(2)), 3);
    }

    // No keep gives the entry of today, or of a day after it, to another day: the clock can come back to such a day
    // (a clock set back, then set right), and its entry alone may prove numbers whose rows are gone. Where a door's
    // days and the record's do not fit, the days before today give way, the earliest first; where today's and the
    // later ones alone do not, the door is refused and the record stays as it was. A run's number takes an entry of
    // an earlier day, or none. The record is filled as doors fill it (the clock moved onto the days kept); today's
    // mark is 16 where held, a door's rows hold 20 of today and 9 of each of its other days.
    void noKeepGivesAwayADayTheClockCanComeBackTo_data()
    {
        QTest::addColumn<int>("recordPast");   // days before today the record holds (mark 3), from yesterday back
        QTest::addColumn<bool>("todayHeld");   // whether it holds today's mark
        QTest::addColumn<int>("recordLater");  // days after today it holds (mark 7), from tomorrow on
        QTest::addColumn<QString>("keep");     // "door", or a run's number of "today" or "yesterday"
        QTest::addColumn<int>("doorLater");    // days after today the door's rows hold, from tomorrow on
        QTest::addColumn<int>("doorNearest");  // and before today, from this many days back
        QTest::addColumn<int>("doorFarthest"); // to this many
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("pastKept");     // the days before today that hold a mark afterwards, from yesterday back
        QTest::addColumn<QString>("said");     // what the debug log says of a keep refused
        const int days = HandedNumbers::Days;
        const QString tooMany = QStringLiteral("days from today on, more than the 512 the record keeps");
        QTest::newRow("a door: today and 520 later days")
            << 0 << true << 0 << "door" << 520 << 0 << 0 << false << 0 << tooMany;
        QTest::newRow("a door: today and 400 later days")
            << 0 << true << 0 << "door" << 400 << 0 << 0 << true << 0 << QString();
        QTest::newRow("a door: today and as many later days as fit")
            << 0 << true << 0 << "door" << days - 1 << 0 << 0 << true << 0 << QString();
        QTest::newRow("a door keeping today, the record holding 512 later days")
            << 0 << false << days << "door" << 0 << 0 << 0 << false << 0 << tooMany;
        QTest::newRow("a door keeping today and later days among the record's, its days before today the earliest")
            << 211 << true << 300 << "door" << 400 << 100 << 250 << true << 111 << QString();
        QTest::newRow("a door keeping later days, the record full of days before today")
            << days - 1 << true << 0 << "door" << 5 << 0 << 0 << true << days - 6 << QString();
        QTest::newRow("a run of today, the record holding 511 later days and one before today")
            << 1 << false << days - 1 << "today" << 0 << 0 << 0 << true << 0 << QString();
        QTest::newRow("a run of today, the record holding 512 later days")
            << 0 << false << days << "today" << 0 << 0 << 0 << false << 0 << tooMany;
        QTest::newRow("a run of yesterday, the record holding today and 511 later days")
            << 0 << true << days - 1 << "yesterday" << 0 << 0 << 0 << false << 0
            << "every entry holds a later day";
    }
    void noKeepGivesAwayADayTheClockCanComeBackTo()
    {
        QFETCH(int, recordPast);
        QFETCH(bool, todayHeld);
        QFETCH(int, recordLater);
        QFETCH(QString, keep);
        QFETCH(int, doorLater);
        QFETCH(int, doorNearest);
        QFETCH(int, doorFarthest);
        QFETCH(bool, kept);
        QFETCH(int, pastKept);
        QFETCH(QString, said);
        const QDate today = env->clock().now().date();
        const auto dayAt = [today](int offset) { return today.addDays(offset).toString(QStringLiteral("yyyyMMdd")); };
        const auto span = [&](int from, int to, int mark) {
            QMap<QString, int> marks;
            for (int offset = from; offset <= to; ++offset)
                marks[dayAt(offset)] = mark;
            return marks;
        };
        if (todayHeld)
            QVERIFY(HandedNumbers::handOut(dayAt(0), 16));
        if (recordPast > 0)
            QVERIFY(HandedNumbers::keepHeld(span(-recordPast, -1, 3)));
        if (recordLater > 0) {
            env->clock().setNow(QDateTime(today.addDays(recordLater), QTime(12, 0)));
            QVERIFY(HandedNumbers::keepHeld(span(1, recordLater, 7)));
            env->clock().setNow(QDateTime(today, QTime(12, 0)));
        }
        const QByteArray before = fileBytes();

        EveryDebugLine lines;
        if (keep == QLatin1String("door")) {
            QMap<QString, int> rows = span(1, doorLater, 9);
            if (doorNearest > 0)
                rows.insert(span(-doorFarthest, -doorNearest, 9));
            rows[dayAt(0)] = 20;
            QCOMPARE(HandedNumbers::keepHeld(rows), kept);
        } else {
            QCOMPARE(HandedNumbers::handOut(dayAt(keep == QLatin1String("today") ? 0 : -1), 1), kept);
        }
        if (!kept) {
            QCOMPARE(fileBytes(), before);
            const QString line = keep == QLatin1String("door")
                                     ? QStringLiteral("are not kept as handed out, the rows stay: ")
                                     : QStringLiteral("handed out is not kept: ");
            const QStringList why = lines.all().filter(line);
            QCOMPARE(why.size(), 1);
            QVERIFY2(why.first().contains(said), qPrintable(why.first()));
        }
        // What a new process reads: nothing of today or later went, and the days before today that gave way are the
        // earliest.
        const bool doorKept = keep == QLatin1String("door") && kept;
        QCOMPARE(lastAfterRestart(dayAt(0)), doorKept ? 20 : todayHeld ? 16 : kept ? 1 : 0);
        for (int offset = 1; offset <= qMax(recordLater, doorLater); ++offset) {
            const int mark = doorKept && offset <= doorLater ? 9 : offset <= recordLater ? 7 : 0;
            QCOMPARE(HandedNumbers::last(dayAt(offset)), mark);
        }
        const int pastHeld = kept ? pastKept : recordPast;
        for (int offset = 1; offset <= qMax(qMax(recordPast, doorFarthest), 1); ++offset) {
            const bool door = doorKept && offset >= doorNearest && offset <= doorFarthest;
            const int mark = offset > pastHeld ? 0 : door ? 9 : 3;
            QCOMPARE(HandedNumbers::last(dayAt(-offset)), mark);
        }
    }
};

VETPCR_TEST_MAIN(TestHandedNumbers)
#include "tst_handednumbers.moc"
