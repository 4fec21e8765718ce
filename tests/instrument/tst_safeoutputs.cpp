// The outputs in their safe state: at start-up, whatever a run that did not end left on, and through the heaters'
// and the LED blanking's files that the fatal-signal path keeps open.
#include "BoardFixture.h"

#include "instrument/GpioController.h"
#include "instrument/LEDController.h"
#include "instrument/SafeOutputs.h"

#include <QtTest>

namespace {

const char *const HeaterFiles[] = {"/sys/class/gpio/gpio41/value",        "/sys/class/gpio/gpio40/value",
                                   "/sys/class/pwm/pwmchip5/pwm0/enable", "/sys/class/pwm/pwmchip5/pwm0/duty_cycle",
                                   "/sys/class/pwm/pwmchip6/pwm0/enable", "/sys/class/pwm/pwmchip6/pwm0/duty_cycle"};
const char BlankingEnable[] = "/sys/class/pwm/pwmchip1/pwm0/enable";

// What a file holds, read past the seam (the signal path writes past it too).
QByteArray board(const char *path) { return TestEnv::readFile(Paths::sys(QLatin1String(path))); }

const QString LeftOnLine = QStringLiteral("outputs left on by a run that did not end, turned off:");

} // namespace

class TestSafeOutputs : public QObject
{
    Q_OBJECT

    std::unique_ptr<BoardFixture> fx;
    GpioController gpio;

    // The outputs as a run leaves them when it is cut short: "41", "40" (that line high), "peltier" (its channel
    // at half duty), "peltier0" (enabled at duty 0, as a read pass leaves it), "lid" (the lid heater at half duty),
    // "fan" (the fan at a run's duty), "leds" (the LED driver's lines there, as any run leaves them), "blanking" (the
    // LED blanking running, as a read pass leaves it).
    void leave(const QStringList &outputs)
    {
        if (outputs.contains(QLatin1String("blanking")))
            QVERIFY(LEDController().ledBlankPWM(LEDController::BlankPeriod, LEDController::BlankDuty));
        StreamCapture quiet(stdout);
        if (outputs.contains(QLatin1String("41")) || outputs.contains(QLatin1String("40")))
            BoardFixture::exportLines({40, 41});
        if (outputs.contains(QLatin1String("leds")))
            BoardFixture::exportLines({20, 25});
        if (outputs.contains(QLatin1String("41")))
            gpio.ProcGpio(41, 1);
        if (outputs.contains(QLatin1String("40")))
            gpio.ProcGpio(40, 1);
        if (outputs.contains(QLatin1String("peltier")))
            gpio.procPWM(20000, 10000);
        if (outputs.contains(QLatin1String("peltier0")))
            gpio.procPWM(20000, 0);
        if (outputs.contains(QLatin1String("lid")))
            gpio.procLidPWM(10000000, 5000000);
        if (outputs.contains(QLatin1String("fan"))) {
            gpio.exportFunPWM();
            gpio.procFunPWM(40000, 36000);
        }
        SeamJournal::clear();
        capturedDebugLines().clear();
    }

private Q_SLOTS:
    void init() { fx = std::make_unique<BoardFixture>(); }
    void cleanup() { fx.reset(); }

    void atStart_data()
    {
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("named");  // in the debug line; empty: no line
        QTest::newRow("a board just started") << QStringList() << QString();
        QTest::newRow("Peltier heating") << QStringList{"41", "peltier", "lid", "leds", "blanking", "fan"}
                                         << "gpio41 pwmchip5 pwmchip6";
        QTest::newRow("Peltier cooling") << QStringList{"40", "peltier", "lid", "leds"} << "gpio40 pwmchip5 pwmchip6";
        QTest::newRow("lid heater in the preheat") << QStringList{"lid"} << "pwmchip6";
        QTest::newRow("a read pass: heaters enabled at duty 0") << QStringList{"40", "peltier0", "leds", "blanking"}
                                                                << "gpio40";
        QTest::newRow("Peltier enabled at duty 0 only") << QStringList{"peltier0"} << QString();
    }
    // Every heater output off, lines low and exported if they were not, the LED blanking stopped (its channel exported
    // if it was not) and the driver given dark frames where it was used, the fan as it was; one debug line naming
    // what was on.
    void atStart()
    {
        QFETCH(QStringList, left);
        QFETCH(QString, named);
        leave(left);
        const QByteArray fanDuty = TestEnv::readFile(Paths::sys(QStringLiteral("/sys/class/pwm/pwmchip7/pwm0/duty_cycle")));
        LEDController leds;

        SafeOutputs::atStart(gpio, leds);

        const QStringList lines = capturedDebugLines().filter(LeftOnLine);
        if (named.isEmpty()) {
            QCOMPARE(lines, QStringList());
        } else {
            QCOMPARE(lines, QStringList{LeftOnLine + u' ' + named});
        }
        for (const char *file : HeaterFiles)
            QVERIFY2(board(file) == "0", file);
        for (int line : {41, 40})
            QCOMPARE(TestEnv::readFile(Paths::sys(QStringLiteral("/sys/class/gpio/gpio%1/direction").arg(line))), QByteArray("out"));
        // The line that may be high goes low first; each channel stops before its duty goes to 0.
        const bool exported = left.contains(QLatin1String("41")) || left.contains(QLatin1String("40"));
        QStringList expected;
        for (const QString &line : {QStringLiteral("41"), QStringLiteral("40")}) {
            if (!exported)
                expected << "gpio/export=" + line;
            expected << "gpio/gpio" + line + "/value=0";
        }
        expected << "pwm/pwmchip5/pwm0/enable=0"
                 << "pwm/pwmchip5/pwm0/duty_cycle=0" << "pwm/pwmchip6/pwm0/enable=0" << "pwm/pwmchip6/pwm0/duty_cycle=0";
        if (!left.contains(QLatin1String("blanking")))
            expected << "pwm/pwmchip1/export=0";
        expected << "pwm/pwmchip1/pwm0/enable=0";
        QCOMPARE(BoardFixture::journal(QStringLiteral("export|gpio4[01]/value|pwmchip[156]")), expected);
        QCOMPARE(board(BlankingEnable), QByteArray("0"));
        QCOMPARE(BoardFixture::journal(QStringLiteral("pwmchip7")), QStringList());
        QCOMPARE(TestEnv::readFile(Paths::sys(QStringLiteral("/sys/class/pwm/pwmchip7/pwm0/duty_cycle"))), fanDuty);
        // The LED driver gets its dark frames, latched, only where a run has used it.
        const auto frames = fx->spi.transfersOn(QStringLiteral("/dev/spidev2.0"));
        if (left.contains(QLatin1String("leds"))) {
            QCOMPARE(frames.size(), 2);
            QCOMPARE(frames[0].tx, QByteArray(12, '\0'));
            QCOMPARE(frames[1].tx, QByteArray(24, '\0'));
            QCOMPARE(BoardFixture::journal(QStringLiteral("gpio20/value")).last(), QStringLiteral("gpio/gpio20/value=0"));
        } else {
            QCOMPARE(frames.size(), 0);
        }
    }

    void fromSignal_data()
    {
        QTest::addColumn<QString>("missing");  // a channel the board lacks; empty: none
        QTest::newRow("every file there") << QString();
        QTest::newRow("no lid channel") << "/sys/class/pwm/pwmchip6/pwm0";
    }
    // The files prepared at start-up take "0" whatever a run wrote since: the heaters off and the LED blanking
    // stopped; the fan is left alone, a missing file is skipped.
    void fromSignal()
    {
        QFETCH(QString, missing);
        LEDController leds;
        SafeOutputs::atStart(gpio, leds);
        if (!missing.isEmpty()) {
            QVERIFY(Sysfs::removeSimulated(missing));
            QVERIFY(SafeOutputs::prepareForSignal());
        }
        leave({"41", "peltier", "lid", "fan", "blanking"});
        QCOMPARE(board(BlankingEnable), QByteArray("1"));
        const QByteArray fanDuty = TestEnv::readFile(Paths::sys(QStringLiteral("/sys/class/pwm/pwmchip7/pwm0/duty_cycle")));

        SafeOutputs::outputsOffFromSignal();

        QCOMPARE(board(BlankingEnable), QByteArray("0"));
        for (const char *file : HeaterFiles) {
            if (!missing.isEmpty() && QLatin1String(file).startsWith(missing))
                QVERIFY(!QFile::exists(Paths::sys(QLatin1String(file))));
            else
                QVERIFY2(board(file) == "0", file);
        }
        QCOMPARE(TestEnv::readFile(Paths::sys(QStringLiteral("/sys/class/pwm/pwmchip7/pwm0/enable"))), QByteArray("1"));
        QCOMPARE(TestEnv::readFile(Paths::sys(QStringLiteral("/sys/class/pwm/pwmchip7/pwm0/duty_cycle"))), fanDuty);
    }
};

VETPCR_TEST_MAIN(TestSafeOutputs)
#include "tst_safeoutputs.moc"
