/*
 * Runs one PID formula for three independent loops. The compute methods pass step() their own
 * loop's last input, integral, stamp and parameters, so the loops share only the output limits.
 * Each step takes its dt from the stamp the previous step or reset left.
 */
#include "PidController.h"

#include "platform/Clock.h"

namespace {
qint64 stampNow() { return Clock::instance()->monotonicUs(); }
} // namespace

// Copying m_coolerStamp works because it is declared before the other two stamps.
PidController::PidController() : m_coolerStamp(stampNow()), m_lidStamp(m_coolerStamp), m_sinkStamp(m_coolerStamp) {}

bool PidController::latchValue(double *value, double low, double high)
{
    if (*value < low) {
        *value = low;
        return true;
    }
    if (*value > high) {
        *value = high;
        return true;
    }
    return false;
}

double PidController::step(double setPoint, double measured, double &lastInput, double &integral, qint64 &stamp,
                           const PidParam_t &param)
{
    const double e = setPoint - measured;
    const qint64 now = stampNow();
    // Two computations within one clock tick (a reset followed at once by a step) would divide by zero, and
    // Td x 0 / 0 is NaN, which no clamp catches; one microsecond is the clock's resolution.
    const double dt = double(qMax<qint64>(now - stamp, 1)) / 1000000.0;
    integral += e * dt;
    double out = param.Kp * (e + integral / param.Ti - param.Td * (measured - lastInput) / dt);
    // A clamped step takes its share back out, so the integral cannot wind up at a limit. With Kp
    // 0.05, Ti 100, Td 0, dt 1 s and a zero integral, an error of 30 gives 0.05 * (30 + 0.3) =
    // 1.515: 1 is returned and the integral is 0 again.
    if (latchValue(&out, m_outMin, m_outMax))
        integral -= e * dt;
    stamp = now;
    lastInput = measured;
    return out;
}

double PidController::compute(double setPoint, double measured)
{
    return step(setPoint, measured, m_coolerLastInput, m_coolerIntegral, m_coolerStamp, m_coolerParam);
}

double PidController::computelid(double setPoint, double measured)
{
    return step(setPoint, measured, m_lidLastInput, m_lidIntegral, m_lidStamp, m_lidParam);
}

double PidController::compuHeatSink(double setPoint, double measured)
{
    return step(setPoint, measured, m_sinkLastInput, m_sinkIntegral, m_sinkStamp, m_sinkParam);
}

void PidController::init_cooler_PID()
{
    m_coolerIntegral = 0;
    m_coolerLastInput = 0;
    // Without a fresh stamp, the next step would integrate its error over the idle time before the
    // reset.
    m_coolerStamp = stampNow();
}

void PidController::init_lid_PID()
{
    m_lidIntegral = 0;
    m_lidLastInput = 0;
    m_lidStamp = stampNow();
}

void PidController::init_HeatSink_PID()
{
    m_sinkIntegral = 0;
    m_sinkLastInput = 0;
    m_sinkStamp = stampNow();
}
