// Runs started from the measurement screen's btnStart on the simulated instrument and the stepped clock, through to
// their end: a dead lid heater stops the run with its fault's message, a short run reads only the curves of its
// mask and ends normally, and a whole run stores its results and shows them.
#include "MeasureScreenFixture.h"

namespace {

SimScenario scenario(const QByteArray &json)
{
    QString error;
    const SimScenario s = SimScenario::fromJson(json, &error);
    if (!error.isEmpty())
        qFatal("scenario: %s", qPrintable(error));
    return s;
}

} // namespace

class TestMeasureRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void earlyEnd_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("word");
        QTest::newRow("dead lid heater")
            << TestEnv::readFile(QStringLiteral(VETPCR_SOURCE_DIR "/tests/instrument/scenarios/lid-dead.json"))
            << "儀器熱蓋升溫異常!!!" << "MachineCoverUpErr!!!";
        QTest::newRow("LED driver gone at the eleventh cycle")
            << QByteArray(R"({"noise": false, "wells": [{"well": 1, "fam": {"ct": 16}}],
                 "faults": [{"kind": "spi-missing", "device": "/dev/spidev2.0", "trigger": {"cycles": 11}}]})")
            << "儀器光源異常!!!" << "MachineLightErr!!!";
        QTest::newRow("LED blanking output gone at the eleventh cycle")
            << QByteArray(R"({"noise": false, "wells": [{"well": 1, "fam": {"ct": 16}}],
                 "faults": [{"kind": "pwm-missing", "chip": "pwmchip1", "trigger": {"cycles": 11}}]})")
            << "儀器光源異常!!!" << "MachineLightErr!!!";
        QTest::newRow("fluorescence input over range from the eleventh cycle")
            << QByteArray(R"({"noise": false, "wells": [{"well": 1, "fam": {"ct": 16}}],
                 "faults": [{"kind": "adc-over", "input": 1, "trigger": {"cycles": 11}}]})")
            << "儀器螢光讀取異常!!!" << "MachineFluoreReadErr!!!";
    }
    // The lid never heats (the lid's rate watch raises code 3 within the preheat, again and again until the engine
    // stops), the LEDs cannot be lit from the eleventh cycle on, or the fluorescence reads measure nothing from
    // then on: the run stops itself, the screen shows the message once and its run page in the stopped look, no row
    // reaches the history, and the stop leaves every output off.
    void earlyEnd()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        QFETCH(QString, word);
        MeasureScreenFixture f(scenario(json));
        f.start();
        QVERIFY2(f.clock->runUntil([&] { return !f.shown.isEmpty(); }, 60 * 60 * 1000), qPrintable(f.shown.join(';')));
        QCOMPARE(f.screen->runState(), MeasureWidget::RunState::Stopped);
        f.finishStop();
        f.clock->advance(60000);
        QCOMPARE(f.shown, QStringList{message});
        QCOMPARE(f.screen->runState(), MeasureWidget::RunState::Stopped);
        QCOMPARE(f.screenButton(QStringLiteral("btnRunStop"))->text(), QStringLiteral("返回"));
        QVERIFY(f.screenButton(QStringLiteral("btnRunStop_2"))->isHidden());
        QVERIFY(capturedDebug().contains(word));
        QVERIFY(f.screen->machine()->lidThread()->isFinished());
        QVERIFY(!f.screen->machine()->heatThread()->isRunning());
        QCOMPARE(SampleInfoAccess().getModel(0, 100), 0);
        f.checkOutputsOff();
    }

    // Twelve cycles with a dual panel in well 3 and a FAM panel in well 1, while wells 1 (HEX) and 2 amplify too:
    // the engine reads exactly the mask's curves, the others keep their fixed values, and the run ends normally.
    void shortRunReadsItsMask()
    {
        MeasureScreenFixture f(scenario(R"({"noise": false, "wells": [
                {"well": 1, "hex": {"ct": 11}}, {"well": 2, "fam": {"ct": 11}},
                {"well": 3, "fam": {"ct": 11}, "hex": {"ct": 11}}]})"),
                               12);
        f.start({{1, QStringLiteral("A"), 1}, {3, QStringLiteral("B"), 83}});
        QCOMPARE(int(f.screen->channelMask()), 0x0405);
        QCOMPARE(f.screen->pcrArg(), int(PCR_ARG_DNA));
        QList<QVector<int>> vectors;
        QObject::connect(f.screen->machine(), &MachineControl::readFluoreSig, f.screen.data(),
                         [&vectors](const CycleReadings &r) { vectors << QVector<int>(r.values.cbegin(), r.values.cend()); });
        QVERIFY2(f.clock->runUntil([&] { return !f.shown.isEmpty(); }, 60 * 60 * 1000),
                 qPrintable(QString::number(vectors.size())));
        QCOMPARE(f.shown, QStringList{"實驗完成！"});
        QCOMPARE(f.screen->runState(), MeasureWidget::RunState::Finished);
        QCOMPARE(vectors.size(), 12);

        const QVector<int> fixed = {102, 100, 112, 114, 104, 106, 108, 110, 118, 122, 130, 128, 116, 120, 124, 126};
        for (const QVector<int> &v : std::as_const(vectors))
            for (int curve = 0; curve < 16; ++curve)
                if (!(0x0405 & (1 << curve)))
                    QCOMPARE(v[curve], fixed[curve]);
        for (int curve : {2, 10})
            QVERIFY2(vectors.last()[curve] > fixed[curve] + 50, qPrintable(QString::number(vectors.last()[curve])));

        QVERIFY(f.screenLabel(QStringLiteral("SameInfoLabel"))->isVisible());
        QVERIFY(f.screenButton(QStringLiteral("btnRunStop_2"))->isVisible());
        QVERIFY(!f.screen->stopThread()->isRunning());
        QVERIFY(f.clock->join(f.screen->machine()->heatThread(), 10000));
        f.checkOutputsOff();
    }

    // The countdown follows the run as it goes: from the second cycle's reading on it shows the time still to run
    // to within one per cent and two seconds (the cycles slow a little as the run goes on), so it neither runs out
    // while cycles remain nor stands high when the run ends.
    void countdownFollowsTheRun()
    {
        MeasureScreenFixture f(MeasureScreenFixture::quiet(), 12);
        f.start({{1, QStringLiteral("A"), 1}, {2, QStringLiteral("B"), 13}});
        struct Reading
        {
            qint64 ms;
            int shown;
        };
        QList<Reading> readings;
        qint64 endMs = -1;
        QObject::connect(f.screen->run(), &Run::cycleRead, f.screen.data(), [&] {
            readings << Reading{f.clock->monotonicMs(), f.gauge()->getValue()};
        });
        QObject::connect(f.screen->run(), &Run::stateChanged, f.screen.data(), [&](Run::State state) {
            if (state == Run::State::Finished)
                endMs = f.clock->monotonicMs();
        });
        QVERIFY2(f.clock->runUntil([&] { return !f.shown.isEmpty(); }, 60 * 60 * 1000), qPrintable(f.shown.join(';')));
        QCOMPARE(f.shown, QStringList{"實驗完成！"});
        QCOMPARE(readings.size(), 12);
        QVERIFY(endMs > 0);
        for (int c = 1; c < readings.size(); ++c) {
            const int left = int((endMs - readings[c].ms + 999) / 1000);
            QVERIFY2(readings[c].shown > 0 && qAbs(readings[c].shown - left) <= left / 100 + 2,
                     qPrintable(QStringLiteral("cycle %1 shows %2 s with %3 s to run").arg(c + 1).arg(readings[c].shown).arg(left)));
        }
    }

    // A whole run of 40 cycles with wells set in the sample editor: a dual well amplifying on both channels, an
    // amplifying single well and a negative one. The rows are stored once the fortieth reading is in, the
    // positives in the order of their configured rise, and the results page lists them.
    void wholeRunStoresItsResults()
    {
        MeasureScreenFixture f(scenario(R"({"noise": false, "wells": [
                {"well": 1, "fam": {"ct": 16}, "hex": {"ct": 22}}, {"well": 2, "fam": {"ct": 27}}]})"));
        f.clock->setNow(QDateTime(QDate(2026, 3, 5), QTime(9, 30, 0)));
        f.start({{1, QStringLiteral("D"), 13}, {2, QStringLiteral("P"), 1}, {3, QStringLiteral("N"), 3}});
        QVERIFY2(f.clock->runUntil([&] { return !f.shown.isEmpty(); }, 3 * 60 * 60 * 1000), qPrintable(f.shown.join(';')));
        QCOMPARE(f.shown, QStringList{"實驗完成！"});

        SampleInfoAccess access;
        QCOMPARE(access.getModel(0, 100), 4);
        QList<const SampleInfoModel *> rows;
        for (const SampleInfoModel *m : std::as_const(access.m_modelLIst))
            rows.prepend(m);
        QStringList sbt;
        for (const SampleInfoModel *row : rows) {
            sbt << row->m_sbtId;
            QCOMPARE(row->m_date, rows.first()->m_date);
            QCOMPARE(row->m_time, rows.first()->m_time);
            QVERIFY(row->m_key.startsWith(row->m_date.toString(QStringLiteral("yyyyMMdd"))));
        }
        QCOMPARE(sbt, (QStringList{"2", "1", "8", "0"}));
        const SampleInfoModel *negative = rows[0], *single = rows[1], *hex = rows[2], *fam = rows[3];
        for (const SampleInfoModel *row : {fam, hex, single})
            QVERIFY2(row->m_result == 0 && row->m_ctValue > 10 && row->m_ctValue < 35,
                     qPrintable(row->m_sbtId + QLatin1Char(' ') + QString::number(row->m_ctValue)));
        QVERIFY(fam->m_ctValue < hex->m_ctValue && hex->m_ctValue < single->m_ctValue);
        QCOMPARE(negative->m_ctValue, 0.0);
        QCOMPARE(int(negative->m_result), 1);

        QTest::mouseClick(f.screenButton(QStringLiteral("btnRunStop_2")), Qt::LeftButton);
        QCOMPARE(f.page(), 2);
        QStringList listed;
        for (const QStringList &row : f.screen->resultRows())
            listed << row.value(0) + QLatin1Char(' ') + row.value(3);
        QCOMPARE(listed, (QStringList{"D 陽性", "D 陽性", "P 陽性", "N 陰性"}));
    }
};

VETPCR_TEST_MAIN(TestMeasureRun)
#include "tst_measurerun.moc"
