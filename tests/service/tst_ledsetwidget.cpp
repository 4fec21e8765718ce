// The light-source test screen through its real widgets, on the simulated instrument's optics with the manual
// clock: which LED it lights, which photodiode channel it reads, how many conversions it makes and which current
// it stores.
#include "PanelTyping.h"
#include "RefusedSettingsFile.h"
#include "TestEnv.h"

#include "core/SystemConfig.h"
#include "instrument/GpioController.h"
#include "instrument/LEDController.h"
#include "instrument/TemperatureController.h"
#include "platform/Sysfs.h"
#include "service/LedSetWidget.h"
#include "sim/SimInstrument.h"
#include "ui/MessageDialog.h"
#include "ui/ModalAnswerer.h"
#include "ui/widgets/WaveChart.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QSpinBox>
#include <QToolButton>
#include <cmath>

namespace {
// The run's pairing, written out here on its own: slot 1..16 -> LED, photodiode channel.
struct Pair
{
    int led;
    int channel;
};
const Pair Pairs[16] = {{1, 16}, {0, 14}, {6, 12}, {7, 10}, {2, 1},   {3, 3},   {4, 5},   {5, 7},
                        {9, 15}, {11, 13}, {15, 11}, {14, 9}, {8, 2}, {10, 4}, {12, 6}, {13, 8}};

QStringList &debugLines()
{
    static QStringList lines;
    return lines;
}
void collect(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtDebugMsg)
        debugLines() << msg;
}
} // namespace

class TestLedSetWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<SimInstrument> sim;
    QStringList boxes;

    LedSetWidget *screen() { return LedSetWidget::GetInstance(); }
    template <class W>
    W *child(const char *name) { return screen()->findChild<W *>(QLatin1String(name)); }
    void press(const char *button) { QTest::mouseClick(child<QToolButton>(button), Qt::LeftButton); }
    QString shown() { return child<QLabel>("label_6")->text(); }

    void make(bool noise)
    {
        SimScenario s = SimScenario::builtIn();
        s.noise = noise;
        // Every curve its own level, so the value shown tells which curve was read.
        for (int w = 0; w < 8; ++w) {
            s.wells[w].fam = SimDye{};
            s.wells[w].hex = SimDye{};
            s.wells[w].fam.baseline = 100 + 40 * w;
            s.wells[w].hex.baseline = 500 + 40 * w;
        }
        sim.reset();
        sim = std::make_unique<SimInstrument>(s);
    }
    void show()
    {
        screen()->initWidget();
        screen()->show();
    }
    void choose(int well, bool hex)
    {
        child<QComboBox>("comboBox")->setCurrentIndex(well - 1);
        child<QComboBox>("comboBox_2")->setCurrentIndex(hex ? 1 : 0);
    }
    void typeCount(const QString &count)
    {
        QLineEdit *edit = child<QLineEdit>("lineEdit");
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, count);
        QCOMPARE(edit->text(), count);
    }
    static QString storedLevel(int slot)
    {
        return QSettings(SystemConfig::settingsPath(), QSettings::IniFormat)
            .value(QStringLiteral("LEDSetConfig/Led%1Level").arg(slot))
            .toString();
    }
    static QList<int> conversions()
    {
        QList<int> codes;
        for (const QString &line : debugLines())
            if (line.startsWith(QLatin1String("read conversion is ")))
                codes << line.mid(19).trimmed().toInt();
        return codes;
    }
    // The level of a curve's channel with its own LED lit at the current the potentiometer now sets.
    double bright(int well, bool hex)
    {
        const double scale = sim->state().currentMa / SimInstrument::ReferenceCurrentMa;
        return SimInstrument::DarkCode
               + scale * (sim->dyeSignal(well, hex) + SimInstrument::BleedFraction * sim->dyeSignal(well, !hex));
    }
    // Which LEDs shine now, seen from the photodiodes: a channel reads above dark only when its own LED is lit.
    int litMask()
    {
        TemperatureController adc;
        GpioController gpio;
        int mask = 0;
        for (const Pair &p : Pairs) {
            gpio.Controlchannel(quint8(p.channel));
            if (adc.readADCtest(1, 0, 0, OSR_64, 40) > SimInstrument::DarkCode + 1000)
                mask |= 1 << p.led;
        }
        return mask;
    }
    static double currentForCode(int code) { return 1.24 * 31.5 / (code * 4880.0 / 256.0 + 160.0) * 1000.0; }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        Sysfs::layBoardTree();
        debugLines().clear();
        qInstallMessageHandler(collect);
        boxes.clear();
        ModalAnswerer::install([this](QDialog *b) {
            boxes << b->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
            QTest::mouseClick(b->findChild<QToolButton *>(QStringLiteral("yesBtn")), Qt::LeftButton);
        });
        make(false);
    }
    void cleanup()
    {
        delete LedSetWidget::GetInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModalAnswerer::clear();
        qInstallMessageHandler(nullptr);
        sim.reset();
        env.reset();
    }

    void routing_data()
    {
        QTest::addColumn<int>("well");
        QTest::addColumn<bool>("hex");
        for (int slot = 1; slot <= 16; ++slot)
            QTest::addRow("%s %d", slot > 8 ? "HEX" : "FAM", (slot - 1) % 8 + 1) << (slot - 1) % 8 + 1 << (slot > 8);
    }
    // While the test reads, exactly the curve's own LED shines and its own channel is selected; the value shown
    // is that curve's level, well above dark.
    void routing()
    {
        QFETCH(int, well);
        QFETCH(bool, hex);
        const Pair expected = Pairs[well - 1 + (hex ? 8 : 0)];
        show();
        QCOMPARE(screen()->getNameStr(), QStringLiteral("光源"));
        QCOMPARE(child<WaveChart>("waveChart")->getTitle(), QStringLiteral("PCR光源调控系统"));
        choose(well, hex);

        QSet<int> leds, channels;
        ClockTimer probe;
        probe.setInterval(3);
        connect(&probe, &ClockTimer::timeout, this, [&] {
            const SimInstrument::State s = sim->state();
            if (s.led >= 0) {
                leds << s.led;
                channels << s.channel;
            }
        });
        probe.start();
        press("toolButton");
        probe.stop();

        QCOMPARE(leds, QSet<int>{expected.led});
        QCOMPARE(channels, QSet<int>{expected.channel});
        QCOMPARE(sim->state().led, -1);   // dark again after the read
        const double level = bright(well, hex);
        QVERIFY2(std::abs(shown().toInt() - level) <= 1, qPrintable(shown() + QStringLiteral(" vs %1").arg(level)));
        QVERIFY(level > SimInstrument::DarkCode + 10000);
        QCOMPARE(child<QToolButton>("toolButton")->text(), QStringLiteral("停止测试"));
    }

    void count_data()
    {
        QTest::addColumn<QString>("field");   // null: as the screen starts
        QTest::addColumn<int>("expectedCount"); // 0: refused
        QTest::newRow("as it starts") << QString() << 80;
        QTest::newRow("empty") << "" << 1000;
        QTest::newRow("800") << "800" << 800;
        QTest::newRow("10") << "10" << 0;
        QTest::newRow("0") << "0" << 0;
    }
    void count()
    {
        QFETCH(QString, field);
        QFETCH(int, expectedCount);
        make(true);
        SystemConfig::GetInstance()->setSetLedLevel(1, 77);
        show();
        QCOMPARE(child<QLineEdit>("lineEdit")->text(), QStringLiteral("80"));
        if (!field.isNull())
            typeCount(field);
        child<QSpinBox>("ampereSpinBox")->setValue(50);
        debugLines().clear();
        press("toolButton");

        const QList<int> codes = conversions();
        QCOMPARE(codes.size(), expectedCount);
        if (expectedCount == 0) {
            QCOMPARE(boxes, QStringList{QStringLiteral("数据个数不能小于31！")});
            QCOMPARE(storedLevel(1), QStringLiteral("77"));
            QCOMPARE(sim->state().currentMa, 0.0);   // the potentiometer was never set
            QCOMPARE(litMask(), 0);
            QCOMPARE(child<QToolButton>("toolButton")->text(), QStringLiteral("测试"));
            QCOMPARE(shown(), QString());
            return;
        }
        QVERIFY(boxes.isEmpty());
        qint64 sum = 0;
        for (int i = 30; i < codes.size(); ++i)
            sum += codes[i];
        QCOMPARE(shown().toInt(), int(sum / (codes.size() - 30)));
        QCOMPARE(storedLevel(1), QStringLiteral("50"));
    }

    void currents()
    {
        SystemConfig *config = SystemConfig::GetInstance();
        config->setSetLedLevel(2, 33);
        config->setSetLedLevel(10, 44);
        config->setSetLedLevel(4, 5);
        show();
        QSpinBox *current = child<QSpinBox>("ampereSpinBox");
        QCOMPARE(current->value(), 80);   // slot 1 has none stored

        // Switching well or channel shows that slot's current.
        child<QComboBox>("comboBox")->setCurrentIndex(1);
        QCOMPARE(current->value(), 33);
        child<QComboBox>("comboBox_2")->setCurrentIndex(1);
        QCOMPARE(current->value(), 44);

        // Changing the box or "保存" stores nothing; "测试" stores the box's current for the chosen slot.
        current->setValue(55);
        child<QDoubleSpinBox>("ampereDoubleSpinBox_2")->setValue(2.5);
        press("toolButton_2");
        QCOMPARE(storedLevel(10), QStringLiteral("44"));
        press("toolButton");
        QCOMPARE(storedLevel(10), QStringLiteral("55"));
        QCOMPARE(storedLevel(2), QStringLiteral("33"));

        // A stored 5 shows as the box's smallest, 10, which the test then stores.
        press("toolButton");   // back to "测试"
        choose(4, false);
        QCOMPARE(current->value(), 10);
        press("toolButton");
        QCOMPARE(storedLevel(4), QStringLiteral("10"));
    }

    // A current the settings file refused is said and not tested with: the box shows the stored current again, the
    // button stays "测试" and nothing is read.
    void aRefusedCurrentTestsNothing()
    {
        SystemConfig::GetInstance()->setSetLedLevel(2, 33);
        show();
        choose(2, false);
        QSpinBox *current = child<QSpinBox>("ampereSpinBox");
        QCOMPARE(current->value(), 33);
        current->setValue(55);
        debugLines().clear();
        {
            const RefusedSettingsFile refused;
            press("toolButton");
        }
        QCOMPARE(boxes, QStringList{QStringLiteral("保存失敗！")});
        QCOMPARE(storedLevel(2), QStringLiteral("33"));
        QCOMPARE(current->value(), 33);
        QCOMPARE(child<QToolButton>("toolButton")->text(), QStringLiteral("测试"));
        QCOMPARE(conversions(), QList<int>());
        QCOMPARE(litMask(), 0);
    }

    void typedCurrents_data()
    {
        QTest::addColumn<QString>("typed");    // on the on-screen keyboard, into the emptied box
        QTest::addColumn<QString>("stores");   // empty: refused
        QTest::newRow("emptied") << "" << "";
        QTest::newRow("5, below the smallest") << "5" << "";
        QTest::newRow("12") << "12" << "12";
    }
    // A box that shows no current from 10 to 120 stores nothing and tests nothing: that is said, and the box shows
    // the stored current again (its last number taken, still kept inside, is no current the user sees).
    void typedCurrents()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stores);
        SystemConfig::GetInstance()->setSetLedLevel(2, 33);
        show();
        choose(2, false);
        QSpinBox *current = child<QSpinBox>("ampereSpinBox");
        panelTypes(current, QStringLiteral("40"));   // a current taken, then typed over
        panelTypes(current, typed);
        debugLines().clear();
        press("toolButton");
        if (stores.isEmpty()) {
            QCOMPARE(boxes, QStringList{QStringLiteral("参数超出范围！")});
            QCOMPARE(storedLevel(2), QStringLiteral("33"));
            QCOMPARE(current->text(), QStringLiteral("33"));
            QCOMPARE(child<QToolButton>("toolButton")->text(), QStringLiteral("测试"));
            QCOMPARE(conversions(), QList<int>());
            return;
        }
        QVERIFY(boxes.isEmpty());
        QCOMPARE(storedLevel(2), stores);
        QCOMPARE(conversions().size(), 80);
    }

    // Half the current gives about half the signal above dark.
    void currentScalesTheSignal()
    {
        show();
        choose(3, false);
        child<QSpinBox>("ampereSpinBox")->setValue(80);
        press("toolButton");
        const double at80 = shown().toInt() - SimInstrument::DarkCode;
        press("toolButton");
        QCOMPARE(child<QToolButton>("toolButton")->text(), QStringLiteral("测试"));
        child<QSpinBox>("ampereSpinBox")->setValue(40);
        press("toolButton");
        const double at40 = shown().toInt() - SimInstrument::DarkCode;
        QVERIFY2(std::abs(at40 / at80 - 0.5) < 0.02, qPrintable(QString::number(at40 / at80)));
    }

    void allLeds()
    {
        show();
        child<QSpinBox>("ampereSpinBox")->setValue(60);
        const double sixty = currentForCode(LEDController().potentiometerCode(60));
        press("toolButton_3");
        QCOMPARE(litMask(), 0x00FF);
        QCOMPARE(sim->state().currentMa, sixty);
        press("toolButton_4");
        QCOMPARE(litMask(), 0xFF00);
        QCOMPARE(sim->state().currentMa, sixty);
        press("toolButton_5");
        QCOMPARE(litMask(), 0);
    }

    // Leaving darkens every LED; the next visit is a new screen with the starting count.
    void leavingDarkens()
    {
        QPointer<LedSetWidget> first = screen();
        show();
        typeCount(QStringLiteral("500"));
        press("toolButton_3");
        QCOMPARE(litMask(), 0x00FF);
        first->quit();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QCOMPARE(litMask(), 0);

        show();
        QCOMPARE(child<QLineEdit>("lineEdit")->text(), QStringLiteral("80"));
        QCOMPARE(child<QToolButton>("toolButton")->text(), QStringLiteral("测试"));
    }

    void readWithNothingInRange_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("photodiode input over range") << int(SimFault::AdcOver);
        QTest::newRow("photodiode input under range") << int(SimFault::AdcUnder);
    }
    // A test none of whose averaged conversions is in range has no mean: the -1 or 0 that stand for them would read
    // as a level of the light. The screen says the read failed and shows no value; the LED is dark again.
    void readWithNothingInRange()
    {
        QFETCH(int, fault);
        SimFault outOfRange;
        outOfRange.kind = SimFault::Kind(fault);
        outOfRange.input = 1;
        sim->injectFault(outOfRange);
        show();
        press("toolButton");
        QCOMPARE(boxes, QStringList{QStringLiteral("儀器螢光讀取異常!!!")});
        QCOMPARE(shown(), QString());
        QCOMPARE(sim->state().led, -1);
        QCOMPARE(child<QToolButton>("toolButton")->text(), QStringLiteral("停止测试"));
    }

    // The second press of the test button only puts its text back.
    void secondPressOnlyRestoresTheText()
    {
        SystemConfig::GetInstance()->setSetLedLevel(10, 66);
        show();
        press("toolButton");
        const QString value = shown();
        QVERIFY(!value.isEmpty());
        choose(2, true);
        child<QSpinBox>("ampereSpinBox")->setValue(70);
        debugLines().clear();
        press("toolButton");
        QCOMPARE(child<QToolButton>("toolButton")->text(), QStringLiteral("测试"));
        QVERIFY(conversions().isEmpty());
        QCOMPARE(shown(), value);
        QCOMPARE(storedLevel(10), QStringLiteral("66"));
    }
};

VETPCR_TEST_MAIN(TestLedSetWidget)
#include "tst_ledsetwidget.moc"
