// The sysfs seam on the simulated board: whole-file writes that never create a file, the kernel's export and
// PWM rules, observers in the writing thread, and writers on several threads.
#include "TestEnv.h"

#include "platform/Paths.h"
#include "platform/SeamJournal.h"
#include "platform/Sysfs.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtTest>
#include <cerrno>
#include <memory>

namespace {
// Reads the file under the sys root directly, not through Sysfs::read(), so the checks see what is
// really stored and not what the seam remembers.
QByteArray content(const QString &boardPath) { return TestEnv::readFile(Paths::sys(boardPath)); }
} // namespace

// Every test starts from a newly laid board tree in its own environment, so lines exported or
// removed by one test do not reach the next.
class TestSysfs : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        // Checked before the tree is laid; if it fails, init() returns here and the test itself is
        // not run.
        QVERIFY(Sysfs::isSimulated());
        Sysfs::layBoardTree();
    }
    // The journal is static and outlives env, so it is switched off and emptied here, also when a
    // test stopped early at a failed check.
    void cleanup()
    {
        SeamJournal::setEnabled(false);
        SeamJournal::clear();
        env.reset();
    }

    void boardTreeIsLaidAsTheBoardLeavesIt()
    {
        for (const char *path : {"/sys/class/gpio/export", "/sys/class/pwm/pwmchip5/pwm0/period",
                                 "/sys/class/pwm/pwmchip5/pwm0/duty_cycle", "/sys/class/pwm/pwmchip5/pwm0/enable",
                                 "/sys/class/pwm/pwmchip6/pwm0/period", "/sys/class/pwm/pwmchip1/export",
                                 "/sys/class/pwm/pwmchip7/export", "/sys/class/leds/beep/brightness",
                                 "/sys/class/gpio/gpio113/value", "/sys/class/gpio/gpio114/value",
                                 "/sys/class/gpio/gpio116/direction"})
            QVERIFY2(Sysfs::exists(QLatin1String(path)), path);
        // These two chips start with an export file and no channel: pwm0 appears after "0" is
        // written to export, as kernelRules() shows for pwmchip7.
        QVERIFY(!Sysfs::exists(QStringLiteral("/sys/class/pwm/pwmchip1/pwm0")));
        QVERIFY(!Sysfs::exists(QStringLiteral("/sys/class/pwm/pwmchip7/pwm0")));
        QVERIFY(!Sysfs::exists(QStringLiteral("/sys/class/gpio/gpio20")));
        // Laying it again keeps what the program wrote.
        QCOMPARE(Sysfs::write(QStringLiteral("/sys/class/pwm/pwmchip5/pwm0/period"), "20000"), 0);
        Sysfs::layBoardTree();
        QCOMPARE(content(QStringLiteral("/sys/class/pwm/pwmchip5/pwm0/period")), QByteArray("20000"));
    }

    void writesReplaceTheWholeTextAndNeverCreateAFile()
    {
        const QString period = QStringLiteral("/sys/class/pwm/pwmchip6/pwm0/period");
        QCOMPARE(Sysfs::write(period, "10000000"), 0);
        // The second text is shorter. Written over the first without cutting the file, it would
        // leave "40000000".
        QCOMPARE(Sysfs::write(period, "40"), 0);
        QCOMPARE(content(period), QByteArray("40"));
        QCOMPARE(Sysfs::write(QStringLiteral("/sys/class/gpio/gpio99/value"), "1"), ENOENT);
        // Looks for the folder, not the file: a refused write must not leave its parent folder
        // behind either.
        QVERIFY(!QFileInfo::exists(Paths::sys(QStringLiteral("/sys/class/gpio/gpio99"))));
        QCOMPARE(Sysfs::write(QStringLiteral("/sys/class/leds/nothing"), "1"), ENOENT);
        QVERIFY(!QFileInfo::exists(Paths::sys(QStringLiteral("/sys/class/leds/nothing"))));
    }

    // The seam keeps the files it touched open: what it reads back is what the file holds, a shorter text still
    // replaces the whole of a longer one, and a line or channel removed through it fails afterwards as on the board.
    void openFilesFollowTheTree()
    {
        const QString gpio = QStringLiteral("/sys/class/gpio/");
        // Exporting makes the gpio41 folder, whose value file starts as "0".
        QCOMPARE(Sysfs::write(gpio + QStringLiteral("export"), "41"), 0);
        const QString value = gpio + QStringLiteral("gpio41/value");
        QByteArray text;
        QVERIFY(Sysfs::read(value, &text));
        QCOMPARE(text, QByteArray("0"));
        QCOMPARE(Sysfs::write(value, "1"), 0);
        // Writing the same text twice is accepted both times, and the file holds it once.
        QCOMPARE(Sysfs::write(value, "1"), 0);
        QCOMPARE(content(value), QByteArray("1"));
        QCOMPARE(Sysfs::write(gpio + QStringLiteral("gpio41/direction"), "out"), 0);
        // "in" is shorter than "out"; a leftover last letter would make it "int".
        QCOMPARE(Sysfs::write(gpio + QStringLiteral("gpio41/direction"), "in"), 0);
        QCOMPARE(content(gpio + QStringLiteral("gpio41/direction")), QByteArray("in"));
        QVERIFY(Sysfs::read(gpio + QStringLiteral("gpio41/direction"), &text));
        QCOMPARE(text, QByteArray("in"));
        // Its open files tell that the line is there, and tell nothing of a line whose name begins the same.
        QVERIFY(Sysfs::exists(gpio + QStringLiteral("gpio41")));
        QVERIFY(!Sysfs::exists(gpio + QStringLiteral("gpio4")));

        // Removed through the seam, which can then drop the files it holds open. A write to a file
        // still held open would succeed although its name is gone.
        QVERIFY(Sysfs::removeSimulated(gpio + QStringLiteral("gpio41")));
        QVERIFY(!Sysfs::exists(gpio + QStringLiteral("gpio41")));
        // The line last held "1". Both the same text and a different one are tried, so a shortcut
        // for unchanged text cannot hide that the line is gone.
        QCOMPARE(Sysfs::write(value, "1"), ENOENT);
        QCOMPARE(Sysfs::write(value, "0"), ENOENT);
        QVERIFY(!Sysfs::read(value, &text));
        // Exported again: a fresh line, as the kernel makes it.
        QCOMPARE(Sysfs::write(gpio + QStringLiteral("export"), "41"), 0);
        QVERIFY(Sysfs::read(value, &text));
        QCOMPARE(text, QByteArray("0"));
        QCOMPARE(Sysfs::write(value, "1"), 0);
        QCOMPARE(content(value), QByteArray("1"));

        // A PWM channel taken away: its rules no longer pass on what its files held.
        const QString pwm = QStringLiteral("/sys/class/pwm/pwmchip5/pwm0/");
        // Gives the channel a period that would allow a duty of 100, so that a remembered value
        // would show up below.
        QCOMPARE(Sysfs::write(pwm + QStringLiteral("period"), "20000"), 0);
        QVERIFY(Sysfs::removeSimulated(QStringLiteral("/sys/class/pwm/pwmchip5/pwm0")));
        QCOMPARE(Sysfs::write(pwm + QStringLiteral("duty_cycle"), "100"), ENOENT);
        // The chip's export file is outside the removed pwm0 folder, so the channel can be made
        // again from it.
        QCOMPARE(Sysfs::write(QStringLiteral("/sys/class/pwm/pwmchip5/export"), "0"), 0);
        QCOMPARE(Sysfs::write(pwm + QStringLiteral("duty_cycle"), "100"), EINVAL); // the new channel's period is 0
    }

    // Each row lists writes, the errno expected from each in the same order, and the files to
    // check afterwards. The tree is laid anew for each row, so a row can count on period and duty
    // starting at 0.
    void kernelRules_data()
    {
        QTest::addColumn<QStringList>("writes");    // "path=text", in order
        QTest::addColumn<QList<int>>("errors");     // each write's result
        QTest::addColumn<QStringList>("files");     // "path=text" afterwards
        const QString gpio = QStringLiteral("/sys/class/gpio/");
        const QString pwm5 = QStringLiteral("/sys/class/pwm/pwmchip5/pwm0/");
        const QString chip7 = QStringLiteral("/sys/class/pwm/pwmchip7/");
        QTest::newRow("gpio export makes the line")
            << QStringList{gpio + QStringLiteral("export=41"), gpio + QStringLiteral("gpio41/direction=out"),
                           gpio + QStringLiteral("gpio41/value=1")}
            << QList<int>{0, 0, 0}
            << QStringList{gpio + QStringLiteral("gpio41/direction=out"), gpio + QStringLiteral("gpio41/value=1")};
        // The refused second export must leave the line alone: its value stays "1" and does not
        // fall back to "0".
        QTest::newRow("gpio exported twice")
            << QStringList{gpio + QStringLiteral("export=30"), gpio + QStringLiteral("gpio30/value=1"),
                           gpio + QStringLiteral("export=30")}
            << QList<int>{0, 0, EBUSY} << QStringList{gpio + QStringLiteral("gpio30/value=1")};
        QTest::newRow("gpio export of no number")
            << QStringList{gpio + QStringLiteral("export=x")} << QList<int>{EINVAL} << QStringList{};
        QTest::newRow("pwm export makes pwm0")
            << QStringList{chip7 + QStringLiteral("export=0"), chip7 + QStringLiteral("pwm0/period=40000"),
                           chip7 + QStringLiteral("pwm0/duty_cycle=30600"), chip7 + QStringLiteral("pwm0/enable=1")}
            << QList<int>{0, 0, 0, 0}
            << QStringList{chip7 + QStringLiteral("pwm0/period=40000"), chip7 + QStringLiteral("pwm0/duty_cycle=30600"),
                           chip7 + QStringLiteral("pwm0/enable=1")};
        // The chip has channel 0 and no other, so exporting 1 gives ENODEV. Neither refusal harms
        // the channel made in between, whose period is still "0".
        QTest::newRow("pwm export twice or of another channel")
            << QStringList{chip7 + QStringLiteral("export=1"), chip7 + QStringLiteral("export=0"),
                           chip7 + QStringLiteral("export=0")}
            << QList<int>{ENODEV, 0, EBUSY} << QStringList{chip7 + QStringLiteral("pwm0/period=0")};
        // The limit includes the period itself: 20001 is refused against 20000, while 20000 is
        // accepted.
        QTest::newRow("duty above the period")
            << QStringList{pwm5 + QStringLiteral("period=20000"), pwm5 + QStringLiteral("duty_cycle=20001"),
                           pwm5 + QStringLiteral("duty_cycle=20000")}
            << QList<int>{0, EINVAL, 0} << QStringList{pwm5 + QStringLiteral("duty_cycle=20000")};
        // The same rule seen from the other side: with a duty of 15000 a period of 10000 is
        // refused, and 15000 is just enough.
        QTest::newRow("period below the duty")
            << QStringList{pwm5 + QStringLiteral("period=20000"), pwm5 + QStringLiteral("duty_cycle=15000"),
                           pwm5 + QStringLiteral("period=10000"), pwm5 + QStringLiteral("period=15000")}
            << QList<int>{0, 0, EINVAL, 0} << QStringList{pwm5 + QStringLiteral("period=15000")};
        // A negative number and a word are both refused, and the file keeps its starting "0".
        QTest::newRow("a period of no number")
            << QStringList{pwm5 + QStringLiteral("period=-5"), pwm5 + QStringLiteral("period=fast")}
            << QList<int>{EINVAL, EINVAL} << QStringList{pwm5 + QStringLiteral("period=0")};
        QTest::newRow("no pwm0 to write")
            << QStringList{QStringLiteral("/sys/class/pwm/pwmchip1/pwm0/period=1000000")} << QList<int>{ENOENT}
            << QStringList{};
    }
    void kernelRules()
    {
        QFETCH(QStringList, writes);
        QFETCH(QList<int>, errors);
        QFETCH(QStringList, files);
        QList<int> results;
        // Splits at the first "=": "export=41" writes "41" to the export file. A refusal does not
        // end the loop, because several rows go on to write after one.
        for (const QString &w : writes) {
            const qsizetype eq = w.indexOf(QLatin1Char('='));
            results << Sysfs::write(w.left(eq), w.mid(eq + 1).toLatin1());
        }
        // Comparing the whole list shows every result of the row at once if one differs.
        QCOMPARE(results, errors);
        for (const QString &f : files) {
            const qsizetype eq = f.indexOf(QLatin1Char('='));
            QCOMPARE(content(f.left(eq)), f.mid(eq + 1).toLatin1());
        }
    }

    void acceptedWritesReachObserversInTheWritingThread()
    {
        struct Seen
        {
            QString path;
            QByteArray text;
            QThread *thread;
            // What the file held at the moment of the call, to show that the observer is told
            // after the write and not before it.
            QByteArray fileThen;
        };
        QList<Seen> seen;
        // The observer runs in the writer thread and appends without a lock. That is sound here
        // because the test's thread reads the list after wait() has returned.
        const int id = Sysfs::addObserver([&](const QString &path, const QByteArray &text) {
            seen.append({path, text, QThread::currentThread(), content(path)});
        });
        SeamJournal::setEnabled(true);
        const QString duty = QStringLiteral("/sys/class/pwm/pwmchip5/pwm0/duty_cycle");
        std::unique_ptr<QThread> writer(QThread::create([&] {
            // The refused write shows up in the journal as "refused" but must not reach the
            // observer.
            Sysfs::write(duty, "5");               // refused: the period is 0
            Sysfs::write(QStringLiteral("/sys/class/leds/beep/brightness"), "1");
        }));
        writer->start();
        writer->wait();
        // Removed before the last write, so that write appears in the journal while seen stays at
        // one entry.
        Sysfs::removeObserver(id);
        Sysfs::write(QStringLiteral("/sys/class/leds/beep/brightness"), "0");

        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].path, QStringLiteral("/sys/class/leds/beep/brightness"));
        QCOMPARE(seen[0].text, QByteArray("1"));
        // The pointer can still be compared, because writer owns the thread object until the end
        // of the test.
        QCOMPARE(seen[0].thread, writer.get());
        QCOMPARE(seen[0].fileThen, QByteArray("1")); // the file already held it
        // The pattern "^" matches the empty start of each string, so the replacement puts "sysfs "
        // in front of all three. The journal keeps them in the order written, refused one
        // included.
        QCOMPARE(SeamJournal::entries(),
                 (QStringList{duty + QStringLiteral("=5 refused"),
                              QStringLiteral("/sys/class/leds/beep/brightness=1"),
                              QStringLiteral("/sys/class/leds/beep/brightness=0")}
                      .replaceInStrings(QRegularExpression(QStringLiteral("^")), QStringLiteral("sysfs "))));
    }

    void fourThreadsWriteAtOnce()
    {
        // Two threads fight over one PWM pair while two others export lines and toggle them: no export is lost,
        // every accepted write is observed once, and the pair ends within its rule.
        const QString dir = QStringLiteral("/sys/class/pwm/pwmchip6/pwm0/");
        // Starts the pair at period 1000 and duty 0, which satisfies the rule. It comes before the
        // observer and the counter exist, so neither counts it.
        QCOMPARE(Sysfs::write(dir + QStringLiteral("period"), "1000"), 0);
        std::atomic_int observed{0};
        // Called from four threads, so the counter has to be atomic.
        const int id = Sysfs::addObserver([&](const QString &, const QByteArray &) { ++observed; });
        constexpr int N = 2000;
        std::atomic_int accepted{0};
        QList<QThread *> threads;
        threads << QThread::create([&] {
            // Alternates 3000 and 1000. The duty is at most 2000, so 3000 is accepted each time,
            // while 1000 is refused whenever the duty stands at 2000.
            for (int i = 0; i < N; ++i)
                accepted += Sysfs::write(dir + QStringLiteral("period"), i % 2 ? "1000" : "3000") == 0;
        });
        threads << QThread::create([&] {
            // Alternates 2000 and 500. The period is at least 1000, so 500 is accepted each time,
            // while 2000 needs the period to be 3000 just then.
            for (int i = 0; i < N; ++i)
                accepted += Sysfs::write(dir + QStringLiteral("duty_cycle"), i % 2 ? "500" : "2000") == 0;
        });
        for (int base : {100, 200})
            threads << QThread::create([&, base] {
                for (int line = base; line < base + 50; ++line) {
                    accepted += Sysfs::write(QStringLiteral("/sys/class/gpio/export"), QByteArray::number(line)) == 0;
                    // Ten writes alternating 0 and 1, the last with k = 9, leave every line at
                    // "1". With the export that makes 11 accepted writes for a line.
                    for (int k = 0; k < 10; ++k)
                        accepted += Sysfs::write(QStringLiteral("/sys/class/gpio/gpio%1/value").arg(line),
                                                 QByteArray::number(k % 2)) == 0;
                }
            });
        for (QThread *t : threads)
            t->start();
        // All threads must be finished before the observer goes and the totals are compared.
        for (QThread *t : threads) {
            t->wait();
            delete t;
        }
        Sysfs::removeObserver(id);
        QCOMPARE(observed.load(), accepted.load());
        // 1100 writes on GPIO lines, plus 1000 periods of 3000 and 1000 duties of 500 that cannot
        // be refused, give a floor of 3100.
        QVERIFY(accepted.load() >= 2 * 50 * 11 + N); // every export and GPIO write, and at least one of each pair
        QVERIFY(accepted.load() < 2 * 50 * 11 + 2 * N);  // and some refused
        // Steps from 149 straight to 200, skipping the lines that no thread exported.
        for (int line = 100; line < 250; line += (line == 149 ? 51 : 1))
            QCOMPARE(content(QStringLiteral("/sys/class/gpio/gpio%1/value").arg(line)), QByteArray("1"));
        // Whatever the order of the last writes was, checking and writing must have been one step;
        // otherwise a period of 1000 could end up beside a duty of 2000.
        QVERIFY(content(dir + QStringLiteral("duty_cycle")).toLongLong()
                <= content(dir + QStringLiteral("period")).toLongLong());
    }
};

VETPCR_TEST_MAIN(TestSysfs)
#include "tst_sysfs.moc"
