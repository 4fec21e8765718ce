// The three PID loops on the manual clock: gains, clamping with conditional integration, the derivative on the
// measured value, each loop's own dt, and a step with no time since the last.
#include "TestEnv.h"

#include "instrument/PidController.h"

#include <QtTest>
#include <cmath>
#include <memory>

namespace {
using Step = double (PidController::*)(double, double);
using Reset = void (PidController::*)();

// One loop of the controller as pointers to members, so that a single test body can step, reset
// and inspect each of the three loops, whose functions and fields have different names.
struct Loop
{
    Step step;
    Reset reset;
    PidParam_t PidController::*param;
    double PidController::*integral;
};

// Names other than "lid" and "sink" give the block's loop, so a misspelt row name would test that
// loop again without any failure.
Loop loopNamed(const QString &name)
{
    if (name == QLatin1String("lid"))
        return {&PidController::computelid, &PidController::init_lid_PID, &PidController::m_lidParam,
                &PidController::m_lidIntegral};
    if (name == QLatin1String("sink"))
        return {&PidController::compuHeatSink, &PidController::init_HeatSink_PID, &PidController::m_sinkParam,
                &PidController::m_sinkIntegral};
    return {&PidController::compute, &PidController::init_cooler_PID, &PidController::m_coolerParam,
            &PidController::m_coolerIntegral};
}
} // namespace

// Steps the controller by hand: the clock is advanced, then a loop is called with the set point
// first and the measured value second. The expected outputs are worked out from Kp x (error +
// integral / Ti - Td x change / dt), held between -1 and 1. Tests that apply to all three loops
// take their rows from loops() and reach the members through loopNamed(). The others call the
// controller directly, since they compare the loops or need only one.
class TestPidController : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    // Not a slot, so Qt Test does not run it as a test; the _data functions call it to fill their
    // rows.
    static void loops()
    {
        QTest::addColumn<QString>("loop");
        QTest::newRow("block") << "cooler";
        QTest::newRow("lid") << "lid";
        QTest::newRow("heat sink") << "sink";
    }

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void constructedWithTheDefaults()
    {
        env->clock().advance(1234);
        PidController pid;
        QCOMPARE(pid.m_outMin, -1.0);
        QCOMPARE(pid.m_outMax, 1.0);
        for (const PidParam_t &p : {pid.m_coolerParam, pid.m_lidParam, pid.m_sinkParam}) {
            QCOMPARE(p.Kp, 0.05);
            QCOMPARE(p.Ti, 100.0);
            QCOMPARE(p.Td, 0.0);
        }
        // Stamps are in microseconds: 1234 ms on the clock is 1234000. The constructor takes them
        // from the clock, so the first dt counts from construction.
        QCOMPARE(pid.m_coolerStamp, 1234000);
        QCOMPARE(pid.m_sinkStamp, 1234000);
        QCOMPARE(pid.m_lidIntegral, 0.0);
    }

    void twentyDegreesGiveFullOutputWithoutWindingUp_data() { loops(); }
    void twentyDegreesGiveFullOutputWithoutWindingUp()
    {
        QFETCH(QString, loop);
        const Loop l = loopNamed(loop);
        PidController pid;
        for (int i = 0; i < 5; ++i) {
            env->clock().advance(1000);
            // An error of 20 gives 0.05 x (20 + 20 / 100) = 1.01, just over the limit, so the
            // output is held at 1.0. Had the integral been kept, it would stand at 100 after five
            // steps and distort the steps that follow.
            QCOMPARE((pid.*l.step)(120, 100), 1.0);
            QCOMPARE(pid.*l.integral, 0.0); // held at the limit: the step's integral is taken back
        }
        env->clock().advance(1000);
        QCOMPARE((pid.*l.step)(80, 100), -1.0);
        QCOMPARE(pid.*l.integral, 0.0);
        // Within the limits the integral grows: 0.05 x (5 + 5 / 100).
        env->clock().advance(1000);
        // Gives 0.2525. The sum only comes out if the six limited steps before left nothing in the
        // integral.
        QCOMPARE((pid.*l.step)(105, 100), 0.05 * (5 + 5.0 / 100));
        QCOMPARE(pid.*l.integral, 5.0);
    }

    void firstStepAfterAResetSeesTheWholeReading_data() { loops(); }
    void firstStepAfterAResetSeesTheWholeReading()
    {
        QFETCH(QString, loop);
        const Loop l = loopNamed(loop);
        PidController pid;
        pid.*l.param = {0.1, 70, 0.16};
        // The minute before the reset shows that the reset also restarts the loop's time. If dt
        // were 60.1 s instead of 0.1 s, the derivative would shrink to about 0.07 and the output
        // would be near 0.92, not -1.0.
        env->clock().advance(60000);
        (pid.*l.reset)();
        env->clock().advance(100);
        // 0.1 x (5 + 0.5 / 70 - 0.16 x 25 / 0.1): the derivative of a jump from 0 to room temperature.
        QCOMPARE((pid.*l.step)(30, 25), -1.0);
        QCOMPARE(pid.*l.integral, 0.0);
        env->clock().advance(100);
        // The limited step left the integral at 0, so this one adds 5 x 0.1 = 0.5 and the output
        // is about 0.5007.
        QCOMPARE((pid.*l.step)(30, 25), 0.1 * (5 + 0.5 / 70)); // the next step sees no change
    }

    void stepWithNoTimeSinceTheResetIsNeverNaN_data()
    {
        QTest::addColumn<double>("td");
        QTest::addColumn<double>("out");
        // With dt at 0 a plain division would be 0 x 25 / 0, which is NaN even though the
        // derivative is switched off.
        QTest::newRow("no derivative") << 0.0 << 0.05 * 2;
        // The jump from 0 to 25 over almost no time gives a huge negative derivative, which ends
        // at the lower limit.
        QTest::newRow("derivative") << 0.16 << -1.0;
    }
    void stepWithNoTimeSinceTheResetIsNeverNaN()
    {
        QFETCH(double, td);
        QFETCH(double, out);
        PidController pid;
        pid.m_coolerParam.Td = td;
        pid.init_cooler_PID();
        const double got = pid.compute(27, 25); // same clock instant as the reset
        QVERIFY(!std::isnan(got));
        // The tolerance leaves room for a tiny integral share in the output.
        QVERIFY(std::fabs(got - out) < 1e-6);
        QVERIFY(!std::isnan(pid.m_coolerIntegral));
    }

    void eachLoopHasItsOwnDt()
    {
        // The error is 1 in each call, so an integral reads directly as the seconds that loop has
        // counted. The outputs stay far inside the limits, so no step is taken back.
        PidController pid;
        env->clock().advance(1000);
        pid.compute(101, 100);        // block: 1 s since construction
        env->clock().advance(1000);
        pid.computelid(101, 100);     // lid: 2 s
        env->clock().advance(500);
        pid.compuHeatSink(101, 100);  // heat sink: 2.5 s
        env->clock().advance(500);
        pid.compute(101, 100);        // block again: 2 s since its own last step
        // With one stamp shared by the loops, the block's second step would see 0.5 s and the sum
        // would be 1.5 instead of 3.
        QCOMPARE(pid.m_coolerIntegral, 1.0 + 2.0);
        QCOMPARE(pid.m_lidIntegral, 2.0);
        QCOMPARE(pid.m_sinkIntegral, 2.5);
    }

    void aSetWallClockDoesNotChangeDt()
    {
        PidController pid;
        env->clock().advance(1000);
        // An hour back on the wall clock; a dt taken from it would be -3599 s, while the expected
        // integral shows 1 s.
        env->clock().shiftWall(-3600 * 1000);
        pid.compute(101, 100);
        QCOMPARE(pid.m_coolerIntegral, 1.0);
    }

    // The result tells whether the value had to be changed, so a value exactly on a limit gives
    // false.
    void latchValue_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("latched");
        QTest::addColumn<bool>("changed");
        QTest::newRow("below") << -1.5 << -1.0 << true;
        QTest::newRow("lower limit") << -1.0 << -1.0 << false;
        QTest::newRow("inside") << 0.25 << 0.25 << false;
        QTest::newRow("upper limit") << 1.0 << 1.0 << false;
        QTest::newRow("above") << 7.0 << 1.0 << true;
    }
    void latchValue()
    {
        QFETCH(double, value);
        QFETCH(double, latched);
        QFETCH(bool, changed);
        // The value is changed in place through the pointer, so this call has to come before the
        // comparison below.
        QCOMPARE(PidController::latchValue(&value, -1.0, 1.0), changed);
        QCOMPARE(value, latched);
    }
};

VETPCR_TEST_MAIN(TestPidController)
#include "tst_pidcontroller.moc"
