// The Peltier rate check on the manual clock: stage timing and rates on scripted block readings (the simulated
// ADC's test source), passes, stopping and starting again, failed sensors, and whole passes on the thermal plant.
#include "ThermalScreenFixture.h"

#include "platform/SpiDevice.h"
#include "platform/Sysfs.h"
#include "service/CoolingTempCheck.h"
#include "service/ThermalSteps.h"
#include "sim/SimSensors.h"
#include "sim/SimulatedAdc.h"
#include "ui/widgets/WaveChart.h"

#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {
const QColor Red(255, 0, 0);
const QColor Black(Qt::black);
} // namespace

class TestCoolingTempCheck : public QObject
{
    Q_OBJECT

    std::unique_ptr<ThermalScreenFixture> fx;
    QPointer<CoolingTempCheck> screen;
    // Scripted sensors: the temperatures the ADC reports until the test moves them.
    std::unique_ptr<SimulatedAdc> adc;
    double block = 60, lid = 103, sink = 40;
    qint64 startMs = 0;
    int ticks = 0;

    void script()
    {
        adc = std::make_unique<SimulatedAdc>();
        const int sensorVer = SystemConfig::GetInstance()->getSensorVer();
        const int lidVer = SystemConfig::GetInstance()->getLidSensorVer();
        adc->setSource([this, sensorVer, lidVer](int input) {
            const SimSensors::Sensor b = SimSensors::blockSensor(sensorVer), l = SimSensors::lidSensor(lidVer);
            if (input == SimSensors::inputOf(b))
                return SimSensors::reading(b, block);
            if (input == SimSensors::inputOf(l))
                return SimSensors::reading(l, lid);
            return SimSensors::reading(SimSensors::SinkNtcalvg03, sink);
        });
        SpiBus::setInstance(adc.get());
    }
    CoolingTempCheck *open()
    {
        screen = CoolingTempCheck::GetInstance();
        screen->initWidget();
        screen->show();
        screen->grab();  // the chart keeps only what its painted width shows
        return screen;
    }
    template <class T>
    T *child(const char *name) const
    {
        T *w = screen->findChild<T *>(QLatin1String(name));
        Q_ASSERT(w);
        return w;
    }
    void start()
    {
        startMs = fx->env->clock().monotonicMs();
        ticks = 0;
        QTest::mouseClick(child<QToolButton>("toolButton_Start"), Qt::LeftButton);
    }
    // The next tick of the check, on whole seconds from Start, with the block at the given reading.
    void tick(double celsius)
    {
        block = celsius;
        tickOn();
    }
    void tickOn()
    {
        ++ticks;
        fx->advance(startMs + ticks * 1000 - fx->env->clock().monotonicMs());
    }
    QTableWidget *table() const { return child<QTableWidget>("tableWidget"); }
    QString cell(int row, int column) const { return table()->item(row, column)->text(); }
    QColor colour(int row) const { return table()->item(row, 1)->foreground().color(); }
    bool rowsEmpty(int from, int to) const
    {
        for (int r = from; r <= to; ++r)
            for (int c = 1; c < 4; ++c)
                if (!cell(r, c).isEmpty())
                    return false;
        return true;
    }
    // One pass that completes every stage on its first tick.
    void quickPass()
    {
        for (int stage = 1; stage <= 6; ++stage)
            tick(stage % 2 ? 94.0 : 59.0);
    }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<ThermalScreenFixture>();
        block = 60, lid = 103, sink = 40;
    }
    void cleanup()
    {
        if (screen)
            screen->quit();
        ThermalScreenFixture::flushDeletes();
        SpiBus::setInstance(nullptr);
        adc.reset();
        fx.reset();
    }

    void formAndShow()
    {
        script();
        open();
        QCOMPARE(screen->getNameStr(), QStringLiteral("制冷片检测"));
        QCOMPARE(table()->rowCount(), 7);
        QCOMPARE(table()->columnCount(), 4);
        QCOMPARE(cell(0, 1), QStringLiteral("平均速率"));
        QCOMPARE(cell(6, 0), QStringLiteral("第三轮降温"));
        QCOMPARE(child<QSpinBox>("spinBox_testtimes")->value(), 3);
        QVERIFY(!child<QToolButton>("toolButton_Stop")->isEnabled());
        // The fan channel the board's start-up left unexported is exported and idled.
        QCOMPARE(ThermalScreenFixture::outputs().mid(4), ThermalScreenFixture::idle(true).mid(4));
    }

    // Average = 35 over the stage's whole seconds, red when below its standard; the largest one-second step.
    void ratesOfAStage_data()
    {
        QTest::addColumn<double>("startAt");
        QTest::addColumn<QList<double>>("readings");  // one per tick
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("shown");        // average, standard, largest step
        QTest::addColumn<bool>("red");
        QList<double> heat12(11, 70.0);
        heat12 << 94.0;
        QList<double> heat10(9, 70.0);
        heat10 << 94.0;
        QList<double> cool35{94.0};
        cool35 << QList<double>(34, 80.0) << 59.0;
        QList<double> fromCold{40.0, 50.0, 58.0, 59.2};
        fromCold << QList<double>(9, 80.0) << 94.0;
        QTest::newRow("12 s heating") << 60.0 << heat12 << 1 << QStringList{"2.9 C/S", "3.0 C/S", "24.0 C/S"} << true;
        QTest::newRow("10 s heating") << 60.0 << heat10 << 1 << QStringList{"3.5 C/S", "3.0 C/S", "24.0 C/S"} << false;
        QTest::newRow("35 s cooling") << 60.0 << cool35 << 2 << QStringList{"1.0 C/S", "1.0 C/S", "21.0 C/S"} << false;
        QTest::newRow("largest step") << 90.7 << QList<double>{90.7, 91.9, 93.7} << 1
                                      << QStringList{"11.7 C/S", "3.0 C/S", "1.8 C/S"} << false;
        QTest::newRow("hot at Start: first tick") << 93.6 << QList<double>{93.6} << 1
                                                  << QStringList{"35.0 C/S", "3.0 C/S", "0.0 C/S"} << false;
        // From room temperature: timed from the first reading of 59.0 or more (tick 4), so 10 s.
        QTest::newRow("cold at Start") << 25.0 << fromCold << 1 << QStringList{"3.5 C/S", "3.0 C/S", "20.8 C/S"} << false;
    }
    void ratesOfAStage()
    {
        QFETCH(double, startAt);
        QFETCH(QList<double>, readings);
        QFETCH(int, row);
        QFETCH(QStringList, shown);
        QFETCH(bool, red);
        script();
        open();
        block = startAt;
        start();
        for (int i = 0; i < readings.size(); ++i) {
            QVERIFY2(cell(row, 1).isEmpty(), qPrintable(QStringLiteral("rated before tick %1").arg(i + 1)));
            tick(readings[i]);
        }
        QCOMPARE((QStringList{cell(row, 1), cell(row, 2), cell(row, 3)}), shown);
        QCOMPARE(colour(row), red ? Red : Black);
        QCOMPARE(child<QLineEdit>("lineEdit_coldTemp")->text(), QStringLiteral("%1C").arg(readings.last(), 0, 'f', 1));
    }

    // A wall clock set by an hour either way inside a stage changes nothing: stages run on monotonic time.
    void wallClockShiftChangesNothing_data()
    {
        QTest::addColumn<qint64>("shiftMs");
        QTest::newRow("+1 h") << qint64(3600000);
        QTest::newRow("-1 h") << qint64(-3600000);
    }
    void wallClockShiftChangesNothing()
    {
        QFETCH(qint64, shiftMs);
        script();
        open();
        start();
        for (int i = 0; i < 4; ++i)
            tick(70);
        fx->env->clock().shiftWall(shiftMs);
        for (int i = 0; i < 5; ++i)
            tick(70);
        tick(94);
        QCOMPARE(cell(1, 1), QStringLiteral("3.5 C/S"));
    }

    // One pass: six rows, then the notice, opened with the outputs already off and the timer stopped.
    void onePassEndsWithTheNotice()
    {
        script();
        open();
        child<QSpinBox>("spinBox_testtimes")->setValue(1);
        start();
        quickPass();
        QCOMPARE(fx->notices, QStringList{QStringLiteral("所有轮次制冷片性能检测已完成！")});
        QCOMPARE(fx->outputsAtNotice.first(), ThermalScreenFixture::idle(true));
        for (int r = 1; r <= 6; ++r)
            QCOMPARE(cell(r, 1), QStringLiteral("35.0 C/S"));
        QVERIFY(child<QToolButton>("toolButton_Start")->isEnabled());
        tick(94);
        QCOMPARE(fx->notices.size(), 1);
        QCOMPARE(cell(1, 1), QStringLiteral("35.0 C/S"));
    }

    // Three passes give eighteen stages, the table emptied at each new pass; the pass count read at each pass end.
    void passes_data()
    {
        QTest::addColumn<int>("lowerToOneAfterTick");  // 0: never
        QTest::addColumn<int>("stages");
        QTest::newRow("3 passes") << 0 << 18;
        QTest::newRow("lowered to 1 in pass 2") << 8 << 12;
    }
    void passes()
    {
        QFETCH(int, lowerToOneAfterTick);
        QFETCH(int, stages);
        script();
        open();
        start();
        for (int stage = 1; stage < stages; ++stage) {
            tick(stage % 2 ? 94.0 : 59.0);
            if (stage == lowerToOneAfterTick)
                child<QSpinBox>("spinBox_testtimes")->setValue(1);
            if (stage % 6 == 0)
                QVERIFY(rowsEmpty(1, 6));
        }
        QVERIFY(fx->notices.isEmpty());
        QCOMPARE(child<QLineEdit>("lineEdit_testtimes")->text(), QString::number((stages - 1) / 6 + 1));
        tick(59.0);
        QCOMPARE(fx->notices.size(), 1);
    }

    // Stop keeps the table and the chart; Start after a stopped or finished check begins at pass 1 with an empty
    // table.
    void stopAndStartAgain()
    {
        script();
        open();
        start();
        quickPass();
        tick(94.0);  // pass 2, stage 1
        QCOMPARE(child<QLineEdit>("lineEdit_testtimes")->text(), QStringLiteral("2"));
        QTest::mouseClick(child<QToolButton>("toolButton_Stop"), Qt::LeftButton);
        QCOMPARE(ThermalScreenFixture::outputs(), ThermalScreenFixture::idle(true));
        QCOMPARE(cell(1, 1), QStringLiteral("35.0 C/S"));
        auto *chart = child<WaveChart>("widget");
        QVERIFY(!chart->getSeries(1).isEmpty());
        QVERIFY(!chart->getSeries(2).isEmpty());
        QVERIFY(!chart->getSeries(3).isEmpty());
        tickOn();
        QCOMPARE(cell(2, 1), QString());  // nothing runs on

        child<QSpinBox>("spinBox_testtimes")->setValue(1);
        start();
        QVERIFY(rowsEmpty(1, 6));
        QVERIFY(chart->getSeries(1).isEmpty());
        tick(94.0);
        QCOMPARE(child<QLineEdit>("lineEdit_testtimes")->text(), QStringLiteral("1"));
        for (int stage = 2; stage <= 6; ++stage)
            tick(stage % 2 ? 94.0 : 59.0);
        QCOMPARE(fx->notices.size(), 1);

        start();  // after a finished check
        QVERIFY(rowsEmpty(1, 6));
        quickPass();
        QCOMPARE(fx->notices.size(), 2);
    }

    // A failed block sensor in stage 3 stops the check at once: rows 1 and 2 stay, row 3 is not rated.
    void failedSensorStopsTheCheck_data()
    {
        QTest::addColumn<bool>("onLid");
        QTest::addColumn<QString>("notice");
        QTest::newRow("block") << false << QStringLiteral("制冷片傳感器異常！");
        QTest::newRow("lid") << true << QStringLiteral("熱蓋傳感器異常！");
    }
    void failedSensorStopsTheCheck()
    {
        QFETCH(bool, onLid);
        QFETCH(QString, notice);
        script();
        open();
        start();
        tick(94.0);
        tick(59.0);
        tick(70.0);
        adc->setSource([](int) { return SimulatedAdc::Reading::of(0); });  // every sensor shorted
        if (onLid) {
            const SimSensors::Sensor b = SimSensors::blockSensor(0);
            adc->setSource([b](int input) {
                return input == SimSensors::inputOf(b) ? SimSensors::reading(b, 94.0) : SimulatedAdc::Reading::of(0);
            });
        }
        tickOn();
        QCOMPARE(fx->notices, QStringList{notice});
        QCOMPARE(fx->outputsAtNotice.first(), ThermalScreenFixture::idle(true));
        QCOMPARE(cell(1, 1), QStringLiteral("35.0 C/S"));
        QCOMPARE(cell(2, 1), QStringLiteral("35.0 C/S"));
        QVERIFY(rowsEmpty(3, 6));
        QVERIFY(child<QToolButton>("toolButton_Start")->isEnabled());
        tickOn();
        QCOMPARE(fx->notices.size(), 1);
    }

    // On the thermal plant with the stored default gains: every average is 35 over the whole seconds between the
    // ticks that ended the stages, and a healthy block meets both standards; the lid is held at its set point
    // through every pass.
    void wholePassesOnThePlant_data()
    {
        QTest::addColumn<int>("passes");
        QTest::addColumn<int>("lidSensorVer");
        QTest::addColumn<double>("heatFactor");  // 1: healthy
        QTest::newRow("1 pass") << 1 << 0 << 1.0;
        QTest::newRow("3 passes") << 3 << 0 << 1.0;
        QTest::newRow("3 passes, later lid sensor") << 3 << 1 << 1.0;
        QTest::newRow("weak heating") << 1 << 0 << 0.6;
    }
    void wholePassesOnThePlant()
    {
        QFETCH(int, passes);
        QFETCH(int, lidSensorVer);
        QFETCH(double, heatFactor);
        SystemConfig::GetInstance()->setLidSensorVer(lidSensorVer);
        const double lidTarget = lidSensorVer ? 106.0 : 103.0;
        SimInstrument *sim = fx->makeSim();
        sim->setTemperatures(60, lidTarget, 40);
        if (heatFactor < 1) {
            SimFault weak;
            weak.kind = SimFault::PeltierHeatWeak;
            weak.value = heatFactor;
            sim->injectFault(weak);
        }
        // The H-bridge's two inputs, looked at after every write of either: both high would short the bridge.
        bool line40 = false, line41 = false;
        int bothHigh = 0;
        const int observer = Sysfs::addObserver([&](const QString &path, const QByteArray &text) {
            bool *line = path == QLatin1String("/sys/class/gpio/gpio40/value")   ? &line40
                         : path == QLatin1String("/sys/class/gpio/gpio41/value") ? &line41
                                                                                  : nullptr;
            if (!line)
                return;
            *line = text.trimmed() == "1";
            bothHigh += line40 && line41;
        });
        const auto removeObserver = qScopeGuard([observer] { Sysfs::removeObserver(observer); });
        open();
        child<QSpinBox>("spinBox_testtimes")->setValue(passes);
        start();
        int stageStart = 0, stage = 1, pass = 1;
        while (fx->notices.isEmpty()) {
            QVERIFY2(ticks < 400 * passes, qPrintable(QStringLiteral("stage %1 of pass %2 never ends").arg(stage).arg(pass)));
            tickOn();
            // The last stage of an earlier pass is rated and cleared with the rest in the same tick.
            const bool passEnded = stage == 6 && pass < passes && rowsEmpty(1, 5);
            if (cell(stage, 1).isEmpty() && !passEnded)
                continue;
            if (passEnded) {
                stageStart = ticks;
                stage = 1;
                ++pass;
                continue;
            }
            const double average = 35.0 / (ticks - stageStart);
            QCOMPARE(cell(stage, 1), ThermalSteps::formatRate(average));
            const bool heating = stage % 2;
            if (heatFactor == 1.0 || !heating)
                QVERIFY2(colour(stage) == Black, qPrintable(QStringLiteral("stage %1: %2").arg(stage).arg(cell(stage, 1))));
            else
                QVERIFY2(colour(stage) == Red, qPrintable(QStringLiteral("stage %1: %2").arg(stage).arg(cell(stage, 1))));
            stageStart = ticks;
            if (++stage > 6) {
                stage = 1;
                ++pass;
            }
        }
        QCOMPARE(pass, passes + 1);
        QCOMPARE(bothHigh, 0);
        const double lidNow = sim->state().lid;
        QVERIFY2(qAbs(lidNow - lidTarget) < 5.0, qPrintable(QString::number(lidNow)));
    }
};

VETPCR_TEST_MAIN(TestCoolingTempCheck)
#include "tst_coolingtempcheck.moc"
