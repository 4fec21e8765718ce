// The temperature-control tuning screen on the simulated instrument and the manual clock: gains shown and saved,
// the loops holding their set points, the outputs left idle by every way out, failed sensors.
#include "PanelTyping.h"
#include "RefusedSettingsFile.h"
#include "ThermalScreenFixture.h"

#include "service/TempArgSetWidget.h"
#include "ui/widgets/WaveChart.h"

#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

class TestTempArgSetWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<ThermalScreenFixture> fx;
    QPointer<TempArgSetWidget> screen;

    TempArgSetWidget *open()
    {
        screen = TempArgSetWidget::GetInstance();
        screen->initWidget();
        screen->show();
        screen->grab();  // the chart keeps only what its painted width shows
        return screen;
    }
    template <class T = QSpinBox>
    T *child(const char *name) const
    {
        T *w = screen->findChild<T *>(QLatin1String(name));
        Q_ASSERT(w);
        return w;
    }
    void click(const char *button) { QTest::mouseClick(child<QToolButton>(button), Qt::LeftButton); }
    void advance(qint64 ms) { fx->advance(ms); }
    static QByteArray settingsFile() { return TestEnv::readFile(SystemConfig::settingsPath()); }

private Q_SLOTS:
    void init() { fx = std::make_unique<ThermalScreenFixture>(); }
    void cleanup()
    {
        if (screen)
            screen->quit();
        ThermalScreenFixture::flushDeletes();
        fx.reset();
    }

    // Stored gains shown x 100 to the nearest integer (0.29 as 29, not 28), from the "_v3" keys with sensor
    // version 2; and the show exports the fan channel that the board's start-up left unexported, and idles it.
    void showsStoredGainsAndIdlesTheFan_data()
    {
        QTest::addColumn<int>("sensorVer");
        QTest::addColumn<int>("funVer");
        QTest::newRow("SC30, old fan") << 0 << 0;
        QTest::newRow("_v3, new fan") << 2 << 1;
    }
    void showsStoredGainsAndIdlesTheFan()
    {
        QFETCH(int, sensorVer);
        QFETCH(int, funVer);
        SystemConfig *config = SystemConfig::GetInstance();
        config->setSensorVer(sensorVer);
        config->setFunVer(funVer);
        config->setHeatColdP(0.29);
        config->setHeatColdI(10);
        config->setHeatColdD(0.57);
        config->setFunP(0.35);
        config->setFunI(100);
        config->setFunD(1.08);
        if (sensorVer == 2)
            QVERIFY(settingsFile().contains("HeatColdP_v3=0.29"));
        QCOMPARE(ThermalScreenFixture::sys(QStringLiteral("/sys/class/pwm/pwmchip7/pwm0/enable")), QByteArray("<missing>"));

        open();
        const QList<int> shown{child("nu_pSetBox")->value(),   child("nu_iSetBox")->value(),
                               child("nu_dSetBox")->value(),   child("nu_pSetBox_2")->value(),
                               child("nu_iSetBox_2")->value(), child("nu_dSetBox_2")->value()};
        QCOMPARE(shown, (QList<int>{29, 1000, 57, 35, 10000, 108}));
        QCOMPARE(child("nu_tempBox")->value(), 95);
        QCOMPARE(child("nu_tempBox")->maximum(), 110);
        QCOMPARE(child("nu_pSetBox")->maximum(), 1000000);
        QCOMPARE(screen->getNameStr(), QStringLiteral("温控"));
        QCOMPARE(ThermalScreenFixture::sys(QStringLiteral("/sys/class/pwm/pwmchip7/pwm0/period")), QByteArray("40000"));
        QCOMPARE(ThermalScreenFixture::outputs().mid(4), ThermalScreenFixture::idle(funVer == 0).mid(4));
    }

    // The default gains on the thermal plant: block and lid settle on 95 and 105 within 300 s, and the chart and
    // the labels follow the readings.
    void holdsSetPoints()
    {
        fx->makeSim()->setTemperatures(25, 25, 25);
        open();
        child("nu_tempBox")->setValue(95);
        child("nu_tempBox_2")->setValue(105);
        click("btnPIDset");
        QCOMPARE(child<QToolButton>("btnPIDset")->text(), QStringLiteral("停止"));
        advance(300000);
        const SimInstrument::State s = fx->sim->state();
        QVERIFY2(qAbs(s.block - 95) < 1.0, qPrintable(QString::number(s.block)));
        QVERIFY2(qAbs(s.lid - 105) < 2.0, qPrintable(QString::number(s.lid)));

        auto *chart = screen->findChild<WaveChart *>(QStringLiteral("widget"));
        const QVector<double> block = chart->getSeries(1), lid = chart->getSeries(2);
        QVERIFY(block.size() > 10 && lid.size() > 10);
        QCOMPARE(child<QLabel>("label")->text(), QString::number(block.first(), 'f', 2));
        QCOMPARE(child<QLabel>("label_5")->text(), QString::number(lid.first(), 'f', 2));
        QVERIFY(qAbs(block.first() - 95) < 1.0);
        QVERIFY(qAbs(lid.first() - 105) < 2.0);

        click("btnPIDset_2");
        QVERIFY(chart->getSeries(1).isEmpty());
        advance(1000);
        QVERIFY(!chart->getSeries(1).isEmpty());  // the loops go on
    }

    // A second press and leaving while running both leave every output idle; the next visit is a new screen.
    void everyWayOutIdlesTheOutputs_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::addColumn<int>("funVer");
        QTest::newRow("second press, old fan") << false << 0;
        QTest::newRow("second press, new fan") << false << 1;
        QTest::newRow("leaving, old fan") << true << 0;
        QTest::newRow("leaving, new fan") << true << 1;
    }
    void everyWayOutIdlesTheOutputs()
    {
        QFETCH(bool, leave);
        QFETCH(int, funVer);
        SystemConfig::GetInstance()->setFunVer(funVer);
        fx->makeSim()->setTemperatures(25, 25, 25);
        open();
        click("btnPIDset");
        advance(5000);
        QCOMPARE(ThermalScreenFixture::sys(QStringLiteral("/sys/class/pwm/pwmchip5/pwm0/enable")), QByteArray("1"));
        QCOMPARE(ThermalScreenFixture::sys(QStringLiteral("/sys/class/gpio/gpio41/value")), QByteArray("1"));
        if (leave) {
            TempArgSetWidget *left = screen;
            left->quit();
            ThermalScreenFixture::flushDeletes();
            QVERIFY(!screen);
            QVERIFY(TempArgSetWidget::GetInstance() != nullptr);
            screen = TempArgSetWidget::GetInstance();
        } else {
            click("btnPIDset");
            QCOMPARE(child<QToolButton>("btnPIDset")->text(), QStringLiteral("测试"));
        }
        QCOMPARE(ThermalScreenFixture::outputs(), ThermalScreenFixture::idle(funVer == 0));
        advance(5000);  // nothing runs on
        QCOMPARE(ThermalScreenFixture::outputs(), ThermalScreenFixture::idle(funVer == 0));
    }

    // Saving stores the six gains, box / 100, under the keys of the sensor version.
    void savesTheSixGains_data()
    {
        QTest::addColumn<int>("sensorVer");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("plain keys") << 0 << QString();
        QTest::newRow("_v3 keys") << 2 << QStringLiteral("_v3");
    }
    void savesTheSixGains()
    {
        QFETCH(int, sensorVer);
        QFETCH(QString, suffix);
        SystemConfig::GetInstance()->setSensorVer(sensorVer);
        open();
        child("nu_pSetBox")->setValue(29);
        child("nu_iSetBox")->setValue(1000);
        child("nu_dSetBox")->setValue(57);
        child("nu_pSetBox_2")->setValue(36);
        child("nu_iSetBox_2")->setValue(9000);
        child("nu_dSetBox_2")->setValue(110);
        click("btnPIDsave");
        QVERIFY(fx->notices.isEmpty());
        QSettings stored(SystemConfig::settingsPath(), QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("MachinePID/HeatColdP") + suffix).toString(), QStringLiteral("0.29"));
        QCOMPARE(stored.value(QStringLiteral("MachinePID/HeatColdI") + suffix).toString(), QStringLiteral("10"));
        QCOMPARE(stored.value(QStringLiteral("MachinePID/HeatColdD") + suffix).toString(), QStringLiteral("0.57"));
        QCOMPARE(stored.value(QStringLiteral("MachinePID/Funp")).toString(), QStringLiteral("0.36"));
        QCOMPARE(stored.value(QStringLiteral("MachinePID/FunI")).toString(), QStringLiteral("90"));
        QCOMPARE(stored.value(QStringLiteral("MachinePID/FunD")).toString(), QStringLiteral("1.1"));

        // Shown again exactly as saved: no drift from a load and save without an edit.
        screen->quit();
        ThermalScreenFixture::flushDeletes();
        const QByteArray before = settingsFile();
        open();
        click("btnPIDsave");
        QCOMPARE(settingsFile(), before);
    }

    // Gains the settings file refused are said, and the boxes show the stored ones again.
    void refusedGainsAreSaidAndShownAsStored()
    {
        open();
        const QStringList names = {"nu_pSetBox", "nu_iSetBox", "nu_dSetBox", "nu_pSetBox_2", "nu_iSetBox_2",
                                   "nu_dSetBox_2"};
        QList<int> shown;
        for (const QString &name : names) {
            shown << child(qPrintable(name))->value();
            child(qPrintable(name))->setValue(shown.last() - 1);   // the defaults are all above 1
        }
        const QByteArray before = settingsFile();
        {
            const RefusedSettingsFile refused;
            click("btnPIDsave");
        }
        QCOMPARE(fx->notices, QStringList{QStringLiteral("保存失敗！")});
        QCOMPARE(settingsFile(), before);
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(child(qPrintable(names[i]))->value(), shown[i]);
    }

    // One gain out of range, an integral time of 0 or an emptied box stores nothing, says so, and every box shows
    // the stored gain again.
    void refusesAnyGainOutOfRange_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");   // on the on-screen keyboard, into the emptied box
        QTest::newRow("P 20000") << QStringLiteral("nu_pSetBox") << "20000";
        QTest::newRow("I 0") << QStringLiteral("nu_iSetBox") << "0";
        QTest::newRow("lid I 0") << QStringLiteral("nu_iSetBox_2") << "0";
        QTest::newRow("D 10001") << QStringLiteral("nu_dSetBox_2") << "10001";
        QTest::newRow("P emptied") << QStringLiteral("nu_pSetBox") << "";
        QTest::newRow("I emptied") << QStringLiteral("nu_iSetBox") << "";
        QTest::newRow("lid D emptied") << QStringLiteral("nu_dSetBox_2") << "";
    }
    void refusesAnyGainOutOfRange()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        open();
        const QByteArray before = settingsFile();
        QVERIFY(!before.isEmpty());
        const QStringList names = {"nu_pSetBox", "nu_iSetBox", "nu_dSetBox", "nu_pSetBox_2", "nu_iSetBox_2",
                                   "nu_dSetBox_2"};
        QStringList shown;
        for (const QString &name : names)
            shown << child(qPrintable(name))->text();
        panelTypes(child("nu_dSetBox"), QStringLiteral("55"));   // a valid edit that must not be stored either
        panelTypes(child(qPrintable(box)), typed);
        click("btnPIDsave");
        QCOMPARE(fx->notices, QStringList{QStringLiteral("参数超出范围！")});
        QCOMPARE(settingsFile(), before);
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(child(qPrintable(names[i]))->text(), shown[i]);
    }

    // An integral time of 0 starts nothing: the integral term would divide by it.
    void zeroIntegralTimeStartsNothing()
    {
        fx->makeSim();
        open();
        child("nu_iSetBox")->setValue(0);
        click("btnPIDset");
        QCOMPARE(fx->notices, QStringList{QStringLiteral("参数超出范围！")});
        QCOMPARE(child<QToolButton>("btnPIDset")->text(), QStringLiteral("测试"));
        advance(1000);
        QCOMPARE(ThermalScreenFixture::sys(QStringLiteral("/sys/class/pwm/pwmchip5/pwm0/enable")), QByteArray("0"));
    }

    // A shorted block or lid sensor stops the test at once, idles the outputs before the notice, and says which.
    void failedSensorStopsTheTest_data()
    {
        QTest::addColumn<int>("sensor");
        QTest::addColumn<QString>("notice");
        QTest::newRow("block") << int(SimFault::Block) << QStringLiteral("制冷片傳感器異常！");
        QTest::newRow("lid") << int(SimFault::Lid) << QStringLiteral("熱蓋傳感器異常！");
    }
    void failedSensorStopsTheTest()
    {
        QFETCH(int, sensor);
        QFETCH(QString, notice);
        fx->makeSim()->setTemperatures(25, 25, 25);
        open();
        click("btnPIDset");
        advance(2000);
        SimFault f;
        f.kind = SimFault::SensorShort;
        f.sensor = SimFault::Sensor(sensor);
        fx->sim->injectFault(f);
        advance(100);
        QCOMPARE(fx->notices, QStringList{notice});
        QCOMPARE(fx->outputsAtNotice.first(), ThermalScreenFixture::idle(true));
        QCOMPARE(child<QToolButton>("btnPIDset")->text(), QStringLiteral("测试"));
        advance(2000);
        QCOMPARE(fx->notices.size(), 1);
        QCOMPARE(ThermalScreenFixture::outputs(), ThermalScreenFixture::idle(true));
    }
};

VETPCR_TEST_MAIN(TestTempArgSetWidget)
#include "tst_tempargsetwidget.moc"
