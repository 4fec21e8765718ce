// The key-click buzzer on the stepped clock: what reaches the brightness file, and when.
#include "BoardFixture.h"
#include "TestAccess.h"

#include "instrument/Beep.h"

#include <QFile>
#include <QtTest>

using Calls = QList<QPair<qint64, bool>>;        // (ms, argument)
using Writes = QList<QPair<qint64, QByteArray>>; // (ms, text)

// Drives the buzzer through its singleton on virtual time and checks the timed list of texts that
// reach the simulated brightness file. Each test gets a fresh board and an observer that stamps
// writes with the stepped clock, so a test only advances that clock and compares lists. Times are
// absolute clock readings, which start at 0 for each test.
class TestBeep : public QObject
{
    Q_OBJECT

    std::unique_ptr<BoardFixture> fx;
    // Borrowed from the fixture's environment, so valid only between init() and cleanup().
    SteppedClock *clock = nullptr;
    Writes writes; // every accepted brightness write
    int observer = 0;

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<BoardFixture>();
        clock = &fx->env->steppedClock();
        writes.clear();
        observer = Sysfs::addObserver([this](const QString &path, const QByteArray &text) {
            if (path == QLatin1String("/sys/class/leds/beep/brightness"))
                writes << qMakePair(clock->monotonicMs(), text);
        });
    }
    void cleanup()
    {
        // The observer goes first: its callback dereferences clock, which is nulled next and whose
        // object goes with the fixture.
        Sysfs::removeObserver(observer);
        clock = nullptr;
        fx.reset();
    }

    void calls_data()
    {
        QTest::addColumn<Calls>("calls");
        QTest::addColumn<Writes>("expected");
        using C = Calls;
        using W = Writes;
        // A second true while the buzzer sounds writes 0 yet starts the 300 ms wait afresh, so the
        // switch-off comes at 100 + 300 = 400 and repeats the 0.
        QTest::newRow("tap released after 100 ms") << C{{0, true}, {100, true}} << W{{0, "1"}, {100, "0"}, {400, "0"}};
        QTest::newRow("press alone") << C{{0, true}} << W{{0, "1"}, {300, "0"}};
        QTest::newRow("press held past the beep") << C{{0, true}, {500, true}}
                                                  << W{{0, "1"}, {300, "0"}, {500, "1"}, {800, "0"}};
        QTest::newRow("press, release, press") << C{{0, true}, {100, true}, {200, true}}
                                               << W{{0, "1"}, {100, "0"}, {200, "1"}, {500, "0"}};
        // False also cancels the pending switch-off: no write follows at 300.
        QTest::newRow("silenced") << C{{0, true}, {50, false}} << W{{0, "1"}, {50, "0"}};
        QTest::newRow("sound off: every key writes 0") << C{{0, false}, {10, false}, {20, false}}
                                                       << W{{0, "0"}, {10, "0"}, {20, "0"}};
    }
    void calls()
    {
        QFETCH(Calls, calls);
        QFETCH(Writes, expected);
        Beep *beep = Beep::GetInstance();
        QList<bool> requested;
        for (const auto &c : calls) {
            // Row times are absolute, so only the remainder is advanced: for calls at 100 and 200
            // the second step is 100 ms.
            clock->advance(c.first - clock->monotonicMs());
            beep->setSoundSW(c.second);
            requested << c.second;
        }
        // Runs well past the 300 ms switch-off, so a surplus late write would show up in the list.
        clock->advance(2000);
        QCOMPARE(writes, expected);
        QCOMPARE(beep->requests(), requested);
        QCOMPARE(TestEnv::readFile(Paths::sys(QStringLiteral("/sys/class/leds/beep/brightness"))), QByteArray("0"));
    }

    void missingDeviceStaysSilentAndKeepsItsLevel()
    {
        const QString device = Paths::sys(QStringLiteral("/sys/class/leds/beep/brightness"));
        QVERIFY(Sysfs::removeSimulated(QStringLiteral("/sys/class/leds/beep/brightness")));
        Beep *beep = Beep::GetInstance();
        beep->updateState(); // would turn the level to "on" had it been written
        beep->setSoundSW(true);
        clock->advance(1000);
        QVERIFY(writes.isEmpty());
        QVERIFY(!QFile::exists(device));

        Sysfs::layBoardTree();
        TestAccess::reset<Beep>();
        beep = Beep::GetInstance();
        beep->updateState();
        beep->updateState();
        // Both stamps are 1000 because time stands still after the advance above; successive
        // updateState() calls alternate the level, beginning with on.
        QCOMPARE(writes, (Writes{{1000, "1"}, {1000, "0"}}));
    }
};

VETPCR_TEST_MAIN(TestBeep)
#include "tst_beep.moc"
