// The run's supervision on an engine that is not started: time-outs, rate watches, hold bands, the lid band, the
// waiting hold's zone and the heat-sink count, with the engine's time point moved through the stepped clock.
#include "TestEnv.h"

#include "RunFixture.h"

using Temps = QList<double>;
using Codes = QList<int>;

// Drives the engine's checks directly, so nothing runs on its own: a test moves the stepped clock,
// refreshes the engine's time point, calls one check and then looks at two traces. One trace is
// the codes passed to sendTestState, read through takeCodes(); the other is the kept debug lines,
// read through lines(). The rows sit on both sides of each limit, so moving a threshold by one
// second or a few hundredths of a degree fails a row. init() gives each row a new fixture, a new
// engine and a fresh read position, and these must be set together.
class TestMachineSupervision : public QObject
{
    Q_OBJECT

    std::unique_ptr<RunFixture> fx;
    MachineControl *e = nullptr;

    // Moves virtual time and refreshes the engine's time point, as a lid pass does.
    void after(qint64 ms)
    {
        // The clock has to move before the refresh, since the checks measure from the engine's
        // stored time point and would otherwise still see the old moment.
        fx->clock->advance(ms);
        e->updateTimeline();
    }
    // Codes sent since the last call.
    Codes takeCodes()
    {
        Codes out;
        for (const RunFixture::Event &ev : fx->events(QStringLiteral("sendTestState"))) {
            // The value -100 matches no expected code, so a payload of another type fails the
            // comparison instead of being converted to a plausible number.
            if (ev.value.typeId() != QMetaType::Int)
                out << -100;  // only an int in the QVariant is a code
            else
                out << ev.value.toInt();
        }
        // The fixture's event list keeps growing through a test, so the part already read is cut
        // off by position. With seen at 2 and three events recorded, only the third is returned
        // and seen becomes 3.
        out = out.mid(seen);
        seen += out.size();
        return out;
    }
    // Number of events already handed out by takeCodes(); it has to go back to 0 whenever the
    // fixture is replaced, or the first codes of the new one would be skipped.
    int seen = 0;
    static QStringList lines(const QString &text)
    {
        QStringList out;
        for (const QString &l : RunFixture::keptLines())
            if (l.contains(text))
                out << l;
        return out;
    }

private slots:
    void init()
    {
        fx = std::make_unique<RunFixture>();
        // Only lines matching this pattern can be found by lines(), so a test that looks for a new
        // text needs that text covered here, or its count stays 0.
        RunDebugLog::instance().keep = QRegularExpression(QStringLiteral("TEST_ERR:|temp isdown|temp isup|rate is lower"));
        e = fx->make();
        seen = 0;
        // Gives the engine a current time point before a test reads it or starts a watch from it.
        e->updateTimeline();
    }
    void cleanup()
    {
        // The engine comes from the fixture, so the pointer is dropped before the fixture goes.
        e = nullptr;
        fx.reset();
    }

    // The two checks treat the limit differently. isTimeout with 40 is still quiet at 43 s and
    // fires at 44 s, while isTimeoutInTime with 10 fires at 10 s exactly. Both count whole
    // seconds, cutting off the fraction, and both fire when the elapsed time is negative.
    void timeouts_data()
    {
        QTest::addColumn<bool>("inTime");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("elapsedMs");
        QTest::addColumn<bool>("expected");
        QTest::newRow("isTimeout 43 s") << false << 40 << 43000 << false;
        QTest::newRow("isTimeout 44.999 s is 44") << false << 40 << 44999 << true;
        QTest::newRow("isTimeout 43.999 s is 43") << false << 40 << 43999 << false;
        QTest::newRow("isTimeout -1 s") << false << 40 << -1000 << true;
        QTest::newRow("isTimeoutInTime 9 s") << true << 10 << 9999 << false;
        QTest::newRow("isTimeoutInTime 10 s") << true << 10 << 10000 << true;
        QTest::newRow("isTimeoutInTime -1 s") << true << 10 << -1000 << true;
    }
    void timeouts()
    {
        QFETCH(bool, inTime);
        QFETCH(int, limit);
        QFETCH(int, elapsedMs);
        QFETCH(bool, expected);
        const QDateTime from = e->getTimePoint();
        if (elapsedMs >= 0)
            after(elapsedMs);
        else {
            // Only the wall clock is shifted, which is enough to make the elapsed time -1 s
            // because the engine's time point follows the wall clock.
            fx->clock->shiftWall(elapsedMs);  // the clock set back
            e->updateTimeline();
        }
        QCOMPARE(inTime ? e->isTimeoutInTime(from, limit) : e->isTimeout(from, limit), expected);
        // The space after isTimeout matters: without it the search would also match lines written
        // by isTimeoutInTime.
        const QStringList found = lines(QLatin1String(inTime ? "isTimeoutInTime" : "isTimeout "));
        QCOMPARE(found.size(), expected ? 1 : 0);
        // The line shows the limit as it was passed in, so the row with 44.999 s expects tmp== 44
        // and sec== 40.
        if (expected)
            QVERIFY2(found[0].contains(QStringLiteral("tmp== %1 sec== %2").arg(elapsedMs / 1000).arg(limit)),
                     qPrintable(found[0]));
    }

    // A watch started at the first temperature, then one pass every stepMs with each further temperature; the code
    // sent at each pass (-1 for none).
    void rateWatch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("params");  // totalSecs, checkSecs, maxErr
        QTest::addColumn<double>("minStep");
        QTest::addColumn<bool>("rising");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<Temps>("temps");
        QTest::addColumn<Codes>("codes");
        QTest::addColumn<int>("errCount");
        // The same three numbers go to init_heating_temp_detection in the order total time, check
        // interval, error limit, although there the set is split around the start temperature and
        // the step.
        const QList<int> up = {10, 1, 8}, down = {3, 1, 10}, lid = {100, 5, 10};
        QTest::newRow("rising well") << QStringLiteral("heat up++") << up << 1.0 << true << 1000 << Temps{50, 52, 54} << Codes{-1, -1} << 0;
        // A fall of 0.5 is counted twice, once for the wrong direction and once for a change
        // smaller than 1.0. The fall of 2 in the next row is large enough in size, so only its
        // direction counts.
        QTest::newRow("rising falls slowly: two errors") << QStringLiteral("heat up++") << up << 1.0 << true << 1000 << Temps{50, 49.5}
                                                         << Codes{-1} << 2;
        QTest::newRow("rising falls fast: one error") << QStringLiteral("heat up++") << up << 1.0 << true << 1000 << Temps{50, 48}
                                                      << Codes{-1} << 1;
        QTest::newRow("falling rises slowly") << QStringLiteral("heat down++") << down << 0.05 << false << 1000 << Temps{90, 90.01}
                                              << Codes{-1} << 2;
        QTest::newRow("no check before checkSecs") << QStringLiteral("lid++") << lid << 1.0 << true << 4999 << Temps{40, 40}
                                                   << Codes{-1} << 0;
        // Thirteen readings make twelve passes, each adding one error. The error limit of 8 is
        // passed at the ninth, but the code waits until more than 10 s have gone by: none at pass
        // 10, the first at pass 11, and another at pass 12.
        Temps flat(13, 50.0);
        QTest::newRow("heating: after 10 s with 9 errors, again later")
            << QStringLiteral("heat up++") << up << 1.0 << true << 1000 << flat << Codes{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 1} << 12;
        // Here the error limit decides, not the time. Each rise of 0.01 is both the wrong way and
        // under 0.05, so errors grow by two: 10 after the fifth pass, which is not above the limit
        // of 10, and 12 after the sixth, which sends code 2.
        Temps creeping;
        for (int i = 0; i < 8; ++i)
            creeping << 90.0 + i * 0.01;
        QTest::newRow("cooling: sixth failed check") << QStringLiteral("heat down++") << down << 0.05 << false << 1000 << creeping
                                                     << Codes{-1, -1, -1, -1, -1, 2, 2} << 14;
        // Twenty-one passes of 5 s: at pass 20 exactly 100 s have gone by and nothing is sent, at
        // pass 21 it is 105 s and code 3 follows.
        Temps lidFlat(22, 40.0);
        Codes lidCodes(20, -1);
        lidCodes << 3;
        QTest::newRow("lid: after more than 100 s") << QStringLiteral("lid++") << lid << 1.0 << true << 5000 << lidFlat << lidCodes << 21;
        // The code is chosen from the watch's name, not from its direction: this watch is rising,
        // yet it sends 2, the code of the cooling watch.
        QTest::newRow("name without lid or up") << QStringLiteral("other") << up << 1.0 << true << 1000 << flat
                                                << Codes{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 2} << 12;
    }
    void rateWatch()
    {
        QFETCH(QString, name);
        QFETCH(QList<int>, params);
        QFETCH(double, minStep);
        QFETCH(bool, rising);
        QFETCH(int, stepMs);
        QFETCH(Temps, temps);
        QFETCH(Codes, codes);
        QFETCH(int, errCount);
        Heating_temp_detection_t watch;
        // The first temperature is the reference the watch starts from, so the loop below begins
        // with index 1 and yields one entry fewer than there are temperatures.
        e->init_heating_temp_detection(watch, params[0], params[1], temps[0], minStep, rising, params[2]);
        Codes got;
        for (int i = 1; i < temps.size(); ++i) {
            after(stepMs);
            e->heating_temp_detection(name, watch, temps[i]);
            const Codes c = takeCodes();
            QVERIFY(c.size() <= 1);
            got << (c.isEmpty() ? -1 : c[0]);
        }
        QCOMPARE(got, codes);
        QCOMPARE(watch.errCount, errCount);
        // Each code sent must come with exactly one error line, so the number of lines equals the
        // number of entries other than -1.
        QCOMPARE(lines(QStringLiteral("change temp err!")).size(), int(codes.size() - codes.count(-1)));
        // value(1) gives 0.0 instead of failing when a row has a single temperature. The check is
        // tied to the heating name because the wording of this line is expected for that watch
        // only.
        if (name == QLatin1String("heat up++") && rising && temps.value(1) < temps[0])
            QVERIFY(!lines(QStringLiteral("up temp isdown!")).isEmpty());
        if (!rising && temps.value(1) > temps[0])
            QVERIFY(!lines(QStringLiteral("down temp isup!")).isEmpty());
    }

    // A hold's band rule: one pass at the hold's beginning with the previous deviation, one later with the deviation.
    void holdBand_data()
    {
        QTest::addColumn<bool>("heating");
        QTest::addColumn<double>("prev");
        QTest::addColumn<double>("d");
        QTest::addColumn<int>("laterMs");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("code");
        // Both directions share the same limits, so each row is made twice; only the log texts and
        // the code differ.
        for (bool heating : {true, false}) {
            const QString h = QLatin1String(heating ? "heatUp" : "heatDown");
            const QString better = heating ? QStringLiteral("heatUpStep2Time out zone---Trend for the better ")
                                           : QStringLiteral("heatDownStep2Time out zone--- Trend for the better");
            const QString out = h + QStringLiteral("Step2Time out zone---");
            auto row = [&](const char *tag) -> QTestData & { return QTest::newRow(qPrintable(h + QLatin1Char(' ') + QLatin1String(tag))); };
            row("in band") << heating << 20.0 << 4.99 << 10000 << QString() << false;
            // An out-of-band hold is let off when the deviation has shrunk and is no more than
            // 15.0. Going from 20 to 15.0 passes, from 20 to 15.1 does not, and staying at 12.0 is
            // no improvement.
            row("15.0 improving") << heating << 20.0 << 15.0 << 10000 << better << false;
            row("15.1 improving") << heating << 20.0 << 15.1 << 10000 << out << true;
            row("equal to the previous") << heating << 12.0 << 12.0 << 10000 << out << true;
            row("5.0 not improving") << heating << 5.0 << 5.0 << 10000 << out << true;
            // One millisecond short of 10 s the out-of-zone line is already written, but the code
            // is still held back.
            row("out, 9 s") << heating << 12.0 << 12.0 << 9999 << out << false;
        }
    }
    void holdBand()
    {
        QFETCH(bool, heating);
        QFETCH(double, prev);
        QFETCH(double, d);
        QFETCH(int, laterMs);
        QFETCH(QString, line);
        QFETCH(bool, code);
        const double setpoint = heating ? 94.0 : 58.0;
        // Deviations in the rows are plain distances. For a heating hold with a distance of 15.0
        // the reading becomes 94 - 15 = 79, for a cooling hold 58 + 15 = 73.
        const double sign = heating ? -1.0 : 1.0;  // below a heating hold's set point, above a cooling hold's
        e->setHoldSetpoints(94.0, 58.0);
        e->restartZoneMoments();
        e->holdBandCheck(heating, setpoint + sign * prev);
        takeCodes();
        // The first pass is itself out of band, so its codes and lines are set aside here and the
        // counts below belong to the second pass alone. The pattern is set again after the log is
        // installed.
        RunFixture::installLog();
        RunDebugLog::instance().keep = QRegularExpression(QStringLiteral("TEST_ERR:"));
        after(laterMs);
        e->holdBandCheck(heating, setpoint + sign * d);
        const QStringList found = lines(QStringLiteral("Step2Time out zone---"));
        if (line.isEmpty()) {
            QVERIFY(found.isEmpty());
        } else {
            QCOMPARE(found.size(), 1);
            QVERIFY2(found[0].contains(line), qPrintable(found[0]));
        }
        QCOMPARE(takeCodes(), code ? Codes{heating ? 1 : 2} : Codes{});
        QCOMPARE(lines(QLatin1String(heating ? "heatUpStep2Time err---" : "heatDownStep2Time err---")).size(), code ? 1 : 0);
    }

    // Both ends of the band, 100.0 and 108.0, count as inside. Outside it the line appears at
    // once, while the code needs 44 s since the zone moments were restarted.
    void lidBand_data()
    {
        QTest::addColumn<double>("lid");
        QTest::addColumn<int>("laterMs");
        QTest::addColumn<bool>("outLine");
        QTest::addColumn<bool>("code");
        QTest::newRow("100.0") << 100.0 << 44000 << false << false;
        QTest::newRow("108.0") << 108.0 << 44000 << false << false;
        QTest::newRow("99.99, 43 s") << 99.99 << 43999 << true << false;
        QTest::newRow("99.99, 44 s") << 99.99 << 44000 << true << true;
        QTest::newRow("108.01, 44 s") << 108.01 << 44000 << true << true;
    }
    void lidBand()
    {
        QFETCH(double, lid);
        QFETCH(int, laterMs);
        QFETCH(bool, outLine);
        QFETCH(bool, code);
        // Sets the moment from which the 44 s are counted, so it has to come before the clock is
        // moved.
        e->restartZoneMoments();
        after(laterMs);
        e->lidBandCheck(lid);
        QCOMPARE(lines(QStringLiteral("MachineLidControl lidstep3Time out zone---")).size(), outLine ? 1 : 0);
        QCOMPARE(lines(QStringLiteral("MachineLidControl lidstep3Time ---")).size(), code ? 1 : 0);
        QCOMPARE(takeCodes(), code ? Codes{4} : Codes{});
    }

    // The waiting hold at 47.0, one pass a second from its first pass; the readings of the passes after it.
    void waitingZone_data()
    {
        QTest::addColumn<Temps>("readings");
        QTest::addColumn<int>("firstCode");  // pass (seconds after the first) of the first code, -1 for none
        QTest::addColumn<QString>("line");
        QTest::newRow("far off from the start") << Temps(40, 0.0) << 27 << QStringLiteral("step2 out zone---");
        QTest::newRow("within 10") << Temps(40, 37.1) << -1 << QString();
        // The distance shrinks from 46.8 to 27.3, always under 47 and always better than the pass
        // before, so no code is sent although the reading never comes within 10.
        Temps improving;
        for (int i = 0; i < 40; ++i)
            improving << 0.2 + i * 0.5;
        QTest::newRow("improving below 47") << improving << -1 << QStringLiteral("step2 out zone---Trend for the better ");
        // The distance goes from 48 to about 47.96: improving on each pass, but too far off for
        // the improvement to count.
        Temps atLimit;
        for (int i = 0; i < 40; ++i)
            atLimit << 95.0 - i * 0.001;  // improving, but 47.0 or more away
        QTest::newRow("improving at 47 or more") << atLimit << 27 << QStringLiteral("step2 out zone---");
        // The first reading of 30.0 arrives at pass 31 and is 17 off. The code follows at pass 38,
        // so the wait is not counted anew as 27 passes from leaving the zone.
        Temps stuck = Temps(30, 37.1) + Temps(20, 30.0);  // out of zone from 30 s on, steady
        QTest::newRow("stuck later") << stuck << 38 << QStringLiteral("step2 out zone---");
    }
    void waitingZone()
    {
        QFETCH(Temps, readings);
        QFETCH(int, firstCode);
        QFETCH(QString, line);
        e->coldZoneRestart();
        // Pass 0 is exactly on the set point, which gives the next pass a previous distance of 0.
        e->coldZoneCheck(47.0, 47.0);
        int first = -1;
        for (int i = 0; i < readings.size(); ++i) {
            after(1000);
            e->coldZoneCheck(47.0, readings[i]);
            const Codes c = takeCodes();
            // Only the first code's pass and value are checked; codes sent on later passes are
            // taken out and ignored.
            if (!c.isEmpty() && first < 0) {
                first = i + 1;
                QCOMPARE(c, Codes{1});
            }
        }
        QCOMPARE(first, firstCode);
        QCOMPARE(lines(QStringLiteral("should err!")).isEmpty(), firstCode < 0);
        if (!line.isEmpty())
            QVERIFY(!lines(line).isEmpty());
        // The plain text is also the beginning of the improving line, so finding it does not tell
        // the two apart; this rules out the improving one.
        if (line == QLatin1String("step2 out zone---"))
            QVERIFY(lines(QStringLiteral("Trend for the better")).isEmpty());
    }

    // Six failed readings are tolerated; the seventh sends code 0 and sets the count back to 0.
    // The first check of errNum() relies on the count being 0 when the test begins.
    void heatSinkCount()
    {
        for (int i = 0; i < 6; ++i)
            e->heatSinkReadingFailed();
        QCOMPARE(takeCodes(), Codes{});
        QCOMPARE(MachineControl::errNum(), 6);
        e->heatSinkReadingFailed();
        QCOMPARE(takeCodes(), Codes{0});
        QCOMPARE(MachineControl::errNum(), 0);

        // Six in one engine and one in the next: the count belongs to the process.
        for (int i = 0; i < 6; ++i)
            e->heatSinkReadingFailed();
        // The second engine reports into the same fixture, so seen stays valid and is not reset
        // here.
        e = fx->make();
        QCOMPARE(MachineControl::errNum(), 6);
        e->heatSinkReadingFailed();
        QCOMPARE(takeCodes(), Codes{0});
    }
};

VETPCR_TEST_MAIN(TestMachineSupervision)
#include "tst_machinesupervision.moc"
