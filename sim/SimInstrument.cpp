/*
 * Simulates the instrument's block, lid, heat sink and optics behind the interfaces the host
 * program uses. What the host writes to GPIO and PWM files arrives in observe(), its LED and
 * potentiometer bytes pass through the Bus to spiWrite(), and the simulated ADC asks read() for a
 * code for each input. The entry points that read the model or feed it outputs first call
 * advanceLocked(), which brings it up to the clock in small steps and judges after each step which
 * faults begin. So time passes only when somebody calls in. One mutex, m_lock, guards the shared
 * state, and methods ending in Locked expect the caller to hold it.
 */
#include "SimInstrument.h"

#include "SimSensors.h"

#include "core/SystemConfig.h"
#include "instrument/Instrument.h"
#include "platform/HostEnvironment.h"
#include "platform/SteppedClock.h"
#include "platform/Paths.h"
#include "platform/Sysfs.h"
#include "sim/Logging.h"

#include <QDebug>
#include <QDir>
#include <QMutexLocker>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>

namespace {
const QString LedDriverDevice = QStringLiteral("/dev/spidev2.0");
const QString PotentiometerDevice = QStringLiteral("/dev/spidev3.0");
const QLatin1String GpioPrefix("/sys/class/gpio/gpio");
const QLatin1String PwmPrefix("/sys/class/pwm/pwmchip");

// Upper clamp for a fluorescence code, 2^23 - 1.
constexpr int LargestCode = 8388607;
constexpr int NegativeCode = -4096;          // a sensor reading negative codes
constexpr double TemperatureNoise = 0.01;    // deg C, one sigma
constexpr double FluorescenceNoise = 40.0;   // ADC codes, one sigma
constexpr qint64 TraceIntervalMs = 100;

// Which LED excites, and which photodiode channel sees, each well's dye: the instrument's optical wiring, kept
// here apart from the run engine's read table so that a wrong table there reads dark.
constexpr int FamLed[8] = {1, 0, 6, 7, 2, 3, 4, 5};
// Both tables are indexed by well - 1, and channels count from 1 as in State::channel. Well 1's
// FAM is thus lit by LED 1 and seen on channel 16. The FAM and HEX channels together use each of 1
// to 16 once, so a channel sees exactly one well and dye.
constexpr int FamChannel[8] = {16, 14, 12, 10, 1, 3, 5, 7};
constexpr int HexLed[8] = {9, 11, 15, 14, 8, 10, 12, 13};
constexpr int HexChannel[8] = {15, 13, 11, 9, 2, 4, 6, 8};

double logistic(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// The amplification of a dye after n cycles, in curve units: a logistic that starts at 0.
double amplification(const SimDye &dye, double mid, double n)
{
    // Subtracting the logistic's value at n = 0 makes the curve start at exactly 0, which leaves
    // its plateau a little under the amplitude.
    return dye.amplitude * (logistic(dye.steepness * (n - mid)) - logistic(-dye.steepness * mid));
}

// The logistic's midpoint that puts the signal 40 units above its start at the dye's Ct.
double midpointFor(const SimDye &dye)
{
    // Bisection over an 80-cycle span around the Ct; 80 halvings exhaust the precision of a
    // double. A signal above 40 at the Ct means the curve rises too early, so the lower bound
    // moves up. A dye whose amplitude is below 40 never gets there, and the result settles at ct -
    // 20.
    double low = dye.ct - 20, high = dye.ct + 60;
    for (int i = 0; i < 80; ++i) {
        const double mid = 0.5 * (low + high);
        if (amplification(dye, mid, dye.ct) > 40.0)
            low = mid;
        else
            high = mid;
    }
    return 0.5 * (low + high);
}

// One field per LED from a driver frame: sixteen fields of `bits` bits, LED 15 first, most significant bit first.
void decodeFrame(const QByteArray &frame, int bits, int *out)
{
    // The frame must hold 16 * bits bits: 24 bytes for 12-bit fields, 12 bytes for 6-bit ones; the
    // caller checks this. With 12 bits, field 1 starts at bit 12, which is byte 1 shifted right by
    // 3, and it belongs to LED 14.
    for (int j = 0; j < 16; ++j) {
        int value = 0;
        for (int b = 0; b < bits; ++b) {
            const int bit = j * bits + b;
            value = (value << 1) | ((quint8(frame.at(bit / 8)) >> (7 - bit % 8)) & 1);
        }
        out[15 - j] = value;
    }
}
} // namespace

// The process's SPI bus while the instrument lives: the ADC's device goes to the simulated ADC, the LED driver's
// and the potentiometer's bytes to the model; a device the model reports missing cannot be opened.
class SimInstrument::Bus : public SpiBus
{
public:
    // The owner holds this bus and outlives it. The bus lock is never held during a call into the
    // owner or the ADC, so it cannot deadlock with their locks.
    explicit Bus(SimInstrument *owner) : m_owner(owner) {}

    int open(const QString &device, int *handle) override
    {
        *handle = -1;
        // Checked at each open, so a device that goes missing later refuses new opens while
        // handles already given out go on working.
        if (m_owner->deviceMissing(device))
            return ENOENT;
        if (device == SimulatedAdc::Device)
            return m_owner->m_adc->open(device, handle);
        if (device != LedDriverDevice && device != PotentiometerDevice)
            return ENOENT;
        QMutexLocker l(&m_lock);
        *handle = m_next++;
        m_devices[*handle] = device;
        return 0;
    }
    int setMode(int handle, quint8 mode) override
    {
        // The mode and speed set on the model's own devices are accepted and not kept; reading
        // them back gives fixed values. Handles not found in m_devices are passed on to the
        // simulated ADC.
        return own(handle) ? 0 : m_owner->m_adc->setMode(handle, mode);
    }
    int readMode(int handle, quint8 *mode) override
    {
        if (own(handle)) {
            *mode = 0;
            return 0;
        }
        return m_owner->m_adc->readMode(handle, mode);
    }
    int setMaxSpeed(int handle, quint32 hz) override
    {
        return own(handle) ? 0 : m_owner->m_adc->setMaxSpeed(handle, hz);
    }
    int readMaxSpeed(int handle, quint32 *hz) override
    {
        if (own(handle)) {
            *hz = 1000000;
            return 0;
        }
        return m_owner->m_adc->readMaxSpeed(handle, hz);
    }
    int transfer(int handle, const char *tx, char *rx, quint32 len, quint32 speedHz, quint8 bitsPerWord) override
    {
        QString device;
        if (!own(handle, &device))
            return m_owner->m_adc->transfer(handle, tx, rx, len, speedHz, bitsPerWord);
        // A transfer that fails never reaches the chip: the driver keeps what it last latched.
        if (const int error = m_owner->transferFault(device, -1, 1))
            return error;
        // The bytes go to the model only after the fault check above, and the reply is all zeros
        // because neither device sends anything back.
        if (tx && len > 0)
            m_owner->spiWrite(device, QByteArray(tx, int(len)));
        if (rx)
            std::memset(rx, 0, len);
        return 0;
    }
    int close(int handle) override
    {
        {
            // The inner scope drops the lock before the call to the ADC below.
            QMutexLocker l(&m_lock);
            if (m_devices.erase(handle))
                return 0;
        }
        return m_owner->m_adc->close(handle);
    }

private:
    bool own(int handle, QString *device = nullptr)
    {
        // The device name is copied out under the lock, so the caller can use it after another
        // thread has closed the handle.
        QMutexLocker l(&m_lock);
        const auto it = m_devices.find(handle);
        if (it == m_devices.end())
            return false;
        if (device)
            *device = it->second;
        return true;
    }

    SimInstrument *m_owner;
    QMutex m_lock;
    std::map<int, QString> m_devices;
    // Only counts up, so a closed handle's number is not given out again.
    int m_next = 1;
};

SimInstrument::SimInstrument(const SimScenario &scenario, QObject *parent)
    : QObject(parent)
    , m_scenario(scenario)
    , m_block(scenario.ambient)
    , m_lid(scenario.ambient)
    , m_sink(scenario.ambient)
    , m_noise(scenario.noise)
    , m_rng(scenario.seed)
{
    // A negative version in the scenario means the one from the system configuration. The versions
    // choose the sensor types and the direction of the fan's signal.
    SystemConfig *config = SystemConfig::GetInstance();
    m_sensorVer = scenario.sensorVer >= 0 ? scenario.sensorVer : config->getSensorVer();
    m_lidSensorVer = scenario.lidSensorVer >= 0 ? scenario.lidSensorVer : config->getLidSensorVer();
    m_funVer = scenario.funVer >= 0 ? scenario.funVer : config->getFunVer();
    for (int w = 0; w < 8; ++w) {
        // The midpoint depends only on the dye, so the search runs once here. A Ct of 0 or less
        // means the dye does not amplify; dyeLocked() makes the same test and leaves the 0 unused.
        m_amplificationMid[w][0] = scenario.wells[w].fam.ct > 0 ? midpointFor(scenario.wells[w].fam) : 0;
        m_amplificationMid[w][1] = scenario.wells[w].hex.ct > 0 ? midpointFor(scenario.wells[w].hex) : 0;
    }

    m_adc = std::make_unique<SimulatedAdc>();
    m_adc->setRecording(false);
    m_adc->setSource([this](int input) { return read(input); });
    m_adc->setTransferFault([this](int input, int nth) { return transferFault(SimulatedAdc::Device, input, nth); });
    m_bus = std::make_unique<Bus>(this);

    // Both times start equal, so the model begins with no time to catch up on, and State::seconds
    // counts from here.
    m_startUs = m_lastUs = Clock::instance()->monotonicUs();
    {
        QMutexLocker l(&m_lock);
        readOutputsLocked();
        for (const SimFault &f : scenario.faults)
            m_faults << PendingFault{f, false};
        // With the block's temperature as its own previous value no crossing can be seen, but
        // faults set for the start, for time 0 or for 0 cycles begin before the host opens a
        // device.
        judgeFaultsLocked(m_block);
    }
    SpiBus::setInstance(m_bus.get());
    // The direct connection runs newPlate() in the emitting thread before the signal returns, so
    // the cycle count is reset before the run goes on.
    connect(Instrument::instance(), &Instrument::runBegins, this, &SimInstrument::newPlate, Qt::DirectConnection);
    m_observer = Sysfs::addObserver([this](const QString &path, const QByteArray &text) { observe(path, text); });
}

SimInstrument::~SimInstrument()
{
    // The observer and the bus both point into this object, so they are withdrawn before its
    // members go. The bus is cleared only if it is still this one, which leaves a bus installed
    // later in place.
    Sysfs::removeObserver(m_observer);
    if (SpiBus::instance() == m_bus.get())
        SpiBus::setInstance(nullptr);
}

SimInstrument *SimInstrument::startOnHost(QObject *parent)
{
    if (!HostEnvironment::speedRefusal().isEmpty())
        qCDebug(lcSim).noquote() << "sim:" << HostEnvironment::speedRefusal();
    // A test's clock stays in place; only the system's own clock gives way to the instrument's paced one, which
    // lives as long as the process (threads may still read it while the process ends).
    if (dynamic_cast<SystemClock *>(Clock::instance()))
        Clock::setInstance(new PacedClock(HostEnvironment::simSpeed()));
    qCDebug(lcSim).noquote() << "sim: clock speed" << Clock::instance()->speed();
    // The board's files must exist before the instrument is made, because its constructor reads
    // the outputs from them.
    Sysfs::layBoardTree();
    auto *sim = new SimInstrument(SimScenario::fromEnvironment(), parent);
    const QString trace = HostEnvironment::simTraceFile();
    // A trace that cannot be opened is only logged; the instrument runs without it.
    if (!trace.isEmpty() && !sim->startTrace(trace))
        qCDebug(lcSim).noquote() << "sim: trace file" << trace << "cannot be opened";
    return sim;
}

// The outputs as their files hold them when the instrument is made. A program that ended without turning them
// off (killed in a run) leaves the board driving its block and lid, and they go on doing so until the next start
// turns them off.
void SimInstrument::readOutputsLocked()
{
    QByteArray text;
    // Lines and chips whose files cannot be read keep their default state.
    for (int line = 0; line < 128; ++line)
        if (Sysfs::read(QStringLiteral("/sys/class/gpio/gpio%1/value").arg(line), &text))
            m_gpio[line] = text.trimmed() == "1";
    for (int chip = 0; chip < 8; ++chip) {
        const QString dir = QStringLiteral("/sys/class/pwm/pwmchip%1/pwm0/").arg(chip);
        Pwm &pwm = m_pwm[chip];
        if (Sysfs::read(dir + QStringLiteral("period"), &text))
            pwm.period = text.trimmed().toLongLong();
        if (Sysfs::read(dir + QStringLiteral("duty_cycle"), &text))
            pwm.duty = text.trimmed().toLongLong();
        if (Sysfs::read(dir + QStringLiteral("enable"), &text))
            pwm.enabled = text.trimmed().toLongLong() != 0;
    }
}

// ---- outside calls ----

void SimInstrument::newPlate()
{
    QMutexLocker l(&m_lock);
    // Time up to now still counts for the old plate; only then are the cycles cleared.
    // Temperatures and faults that have begun carry over.
    advanceLocked();
    m_cycles = 0;
    m_denatured = false;
    m_coolSeconds = 0;
}

SimInstrument::State SimInstrument::state()
{
    QMutexLocker l(&m_lock);
    advanceLocked();
    return stateLocked();
}

void SimInstrument::setTemperatures(double block, double lid, double sink)
{
    QMutexLocker l(&m_lock);
    advanceLocked();
    const double previous = m_block;
    m_block = block;
    m_lid = lid;
    m_sink = sink;
    // A move at once still crosses the temperatures on its way.
    judgeFaultsLocked(previous);
}

void SimInstrument::injectFault(const SimFault &fault)
{
    QMutexLocker l(&m_lock);
    advanceLocked();
    // The new fault is judged at once, so one with a start trigger is active when this returns. A
    // time trigger counts from the instrument's creation, not from this call.
    m_faults << PendingFault{fault, false};
    judgeFaultsLocked(m_block);
}

QList<SimFault::Kind> SimInstrument::activeFaults()
{
    QMutexLocker l(&m_lock);
    advanceLocked();
    QList<SimFault::Kind> out;
    for (const PendingFault &p : m_faults)
        if (p.active)
            out << p.fault.kind;
    return out;
}

void SimInstrument::setNoise(bool on)
{
    QMutexLocker l(&m_lock);
    m_noise = on;
}

double SimInstrument::dyeSignal(int well, bool hex)
{
    QMutexLocker l(&m_lock);
    advanceLocked();
    // Wells count from 1 outside and from 0 inside; a well outside 1 to 8 reads 0.
    return well >= 1 && well <= 8 ? dyeLocked(well - 1, hex) : 0.0;
}

bool SimInstrument::deviceMissing(const QString &device)
{
    QMutexLocker l(&m_lock);
    advanceLocked();
    return m_missing.contains(device);
}

int SimInstrument::transferFault(const QString &device, int input, int nth)
{
    QMutexLocker l(&m_lock);
    advanceLocked();
    for (const PendingFault &p : m_faults) {
        const SimFault &f = p.fault;
        if (!p.active || f.kind != SimFault::SpiTransferFails || f.device != device)
            continue;
        // A fault with a negative input matches every input of its device. Its value is how many
        // transfers still pass: with 2, nth 1 and 2 succeed and nth 3 fails. The LED driver and
        // potentiometer come in with input -1 and nth 1, so for them only a value below 1 fails.
        if ((f.input < 0 || f.input == input) && nth > int(f.value))
            return EIO;
    }
    return 0;
}

// ---- the seams ----

void SimInstrument::observe(const QString &path, const QByteArray &text)
{
    if (path.startsWith(GpioPrefix)) {
        if (!path.endsWith(QLatin1String("/value")))
            return;
        bool ok = false;
        // The 6 is the length of "/value": "/sys/class/gpio/gpio41/value" leaves "41". Names that
        // leave no number are ignored.
        const int line = QStringView(path).mid(GpioPrefix.size(), path.size() - GpioPrefix.size() - 6).toInt(&ok);
        if (!ok || line < 0 || line >= 128)
            return;
        const bool high = text.trimmed() == "1";
        QMutexLocker l(&m_lock);
        // The time up to this write must run with the old outputs, so the model advances before
        // the line changes. The PWM branch below keeps the same order.
        advanceLocked();
        // The driver takes the last frame shifted in when its latch line rises: dot correction in programming
        // mode, grayscale otherwise.
        if (line == 20 && high && !m_gpio[20]) {
            if (m_gpio[25] && m_lastFrame.size() == 12)
                decodeFrame(m_lastFrame, 6, m_dot);
            else if (!m_gpio[25] && m_lastFrame.size() == 24)
                decodeFrame(m_lastFrame, 12, m_gray);
        }
        m_gpio[line] = high;
        return;
    }
    if (!path.startsWith(PwmPrefix))
        return;
    // "/sys/class/pwm/pwmchip5/pwm0/period" splits into chip 5 and the file "pwm0/period".
    const qsizetype slash = path.indexOf(QLatin1Char('/'), PwmPrefix.size());
    bool ok = false;
    const int chip = QStringView(path).mid(PwmPrefix.size(), slash - PwmPrefix.size()).toInt(&ok);
    if (!ok || chip < 0 || chip >= 8)
        return;
    const QStringView file = QStringView(path).mid(slash + 1);
    bool numberOk = false;
    const qint64 value = text.trimmed().toLongLong(&numberOk);
    QMutexLocker l(&m_lock);
    advanceLocked();
    Pwm &pwm = m_pwm[chip];
    // An export puts the channel back to its defaults whatever text was written, so it is handled
    // before the number test. For the other files text that is not a number changes nothing.
    if (file == QLatin1String("export"))
        pwm = Pwm();
    else if (!numberOk)
        return;
    else if (file == QLatin1String("pwm0/period"))
        pwm.period = value;
    else if (file == QLatin1String("pwm0/duty_cycle"))
        pwm.duty = value;
    else if (file == QLatin1String("pwm0/enable"))
        pwm.enabled = value != 0;
}

void SimInstrument::spiWrite(const QString &device, const QByteArray &bytes)
{
    QMutexLocker l(&m_lock);
    advanceLocked();
    // A frame has no effect on the LEDs until the latch line rises in observe(), and each write
    // replaces the one before. The potentiometer takes its code, the second byte, at once.
    if (device == LedDriverDevice)
        m_lastFrame = bytes;
    else if (device == PotentiometerDevice && bytes.size() == 2)
        m_potCode = quint8(bytes.at(1));
}

SimulatedAdc::Reading SimInstrument::read(int input)
{
    QMutexLocker l(&m_lock);
    advanceLocked();
    // Over and under faults on the input come before everything else, so they also hide a sensor
    // fault on the same input.
    for (const PendingFault &p : m_faults) {
        if (!p.active || p.fault.input != input)
            continue;
        if (p.fault.kind == SimFault::AdcOver)
            return SimulatedAdc::Reading::over();
        if (p.fault.kind == SimFault::AdcUnder)
            return SimulatedAdc::Reading::under();
    }
    if (input == 1)
        return fluorescenceLocked();
    return temperatureLocked(input);
}

// ---- the model ----

void SimInstrument::advanceLocked()
{
    const qint64 now = Clock::instance()->monotonicUs();
    // A long gap between calls is walked in steps of at most SubStepUs, the last one cut to end
    // exactly at now. m_lastUs moves before the faults are judged because their time triggers are
    // measured from it.
    while (m_lastUs < now) {
        const qint64 step = qMin(SubStepUs, now - m_lastUs);
        const double previous = m_block;
        stepLocked(double(step) / 1e6);
        m_lastUs += step;
        judgeFaultsLocked(previous);
    }
}

void SimInstrument::stepLocked(double dt)
{
    const double ambient = m_scenario.ambient;
    // The direction lines must differ: with both high or both low the Peltier element neither
    // heats nor cools, whatever its duty.
    const bool heating = m_gpio[41] && !m_gpio[40];
    const bool cooling = m_gpio[40] && !m_gpio[41];
    const double duty = m_pwm[5].fraction();
    double factor = 0;
    double h = 0, c = 0;
    if (heating)
        h = duty * (faultLocked(SimFault::PeltierHeatDead) ? 0.0 : faultLocked(SimFault::PeltierHeatWeak, &factor) ? factor : 1.0);
    if (cooling)
        c = duty * (faultLocked(SimFault::PeltierCoolDead) ? 0.0 : faultLocked(SimFault::PeltierCoolWeak, &factor) ? factor : 1.0);

    // Rates in deg C/s of the block's heat capacity; the heat sink holds eight times as much.
    const double pumpedIn = 7.0 * h;
    // Cooling weakens by 0.08 for each degree the sink is hotter than the block: at 50 degrees it
    // is 0.5 deg C/s at full duty, and from 56.25 on it is nothing, never negative.
    const double pumpedOut = std::max(0.0, 4.5 - 0.08 * std::max(0.0, m_sink - m_block)) * c;
    // Positive when heat flows from block to sink, hence its opposite signs in the two rates. A
    // block at 95 and a sink at 35 give 1.2 deg C/s lost by the block and, divided by 8, 0.15
    // gained by the sink.
    const double conduction = 0.02 * (m_block - m_sink);
    const double joule = 0.8 * (h + c);
    const double blockRate = pumpedIn - pumpedOut - conduction - 0.004 * (m_block - ambient);
    // The fan's share of what the heat sink loses to the air grows with the square root of its air speed (laminar
    // flow between the fins), not in proportion: a slowly turning fan already carries off a good part of it.
    const double sinkRate = (1.3 * pumpedOut + joule + conduction - 0.6 * pumpedIn) / 8.0
                            - (0.002 + 0.02 * std::sqrt(fanSpeedLocked())) * (m_sink - ambient);

    // At an ambient of 25 a lid at 105 loses 80 / 500 = 0.16 deg C/s, so a duty of 0.2 holds it
    // there.
    double lidPower = 0.8 * m_pwm[6].fraction();
    double cap = 0;
    if (faultLocked(SimFault::LidDead))
        lidPower = 0;
    else if (faultLocked(SimFault::LidWeak, &factor))
        lidPower *= factor;
    // The cap cuts the power only at or above its temperature, so a lid driven hard hovers around
    // it.
    if (faultLocked(SimFault::LidCapped, &cap) && m_lid >= cap)
        lidPower = 0;
    const double lidRate = lidPower - (m_lid - ambient) / 500.0;

    // All three rates were computed from the old temperatures before any is changed, so the order
    // of these updates does not matter.
    m_block += blockRate * dt;
    m_sink += sinkRate * dt;
    m_lid += lidRate * dt;

    // A cycle is complete once the block, after denaturing above 90 deg C, has stayed below 65 deg C for 10 s.
    if (m_block > 90.0) {
        m_denatured = true;
        m_coolSeconds = 0;
    } else if (m_denatured && m_block < 65.0) {
        // The 10 s must be unbroken: a return to 65 or above starts the count again. The small
        // tolerance absorbs rounding in the sum of many short steps. After a cycle counts, the
        // block must pass 90 again before the next can.
        m_coolSeconds += dt;
        if (m_coolSeconds >= 10.0 - 1e-9) {
            ++m_cycles;
            m_denatured = false;
            m_coolSeconds = 0;
        }
    } else {
        m_coolSeconds = 0;
    }
}

void SimInstrument::judgeFaultsLocked(double previousBlock)
{
    const double seconds = double(m_lastUs - m_startUs) / 1e6;
    for (PendingFault &p : m_faults) {
        if (p.active)
            continue;
        // A fault that has begun is skipped above and stays active, so its trigger acts once.
        const SimTrigger &t = p.fault.trigger;
        bool begins = false;
        switch (t.kind) {
        case SimTrigger::Start:
            begins = true;
            break;
        case SimTrigger::AtTime:
            begins = seconds >= t.seconds;
            break;
        case SimTrigger::AfterCycles:
            begins = m_cycles >= t.cycles;
            break;
        case SimTrigger::Crossing:
            // The step itself must cross the temperature. With an upward trigger at 72, a step
            // from 71.9 to 72.1 begins the fault, while a block already at 75 must first fall
            // below 72 and rise again. Crossings before the given number of cycles do not count.
            begins = m_cycles >= t.cycles
                     && (t.upward ? previousBlock < t.temperature && m_block >= t.temperature
                                  : previousBlock > t.temperature && m_block <= t.temperature);
            break;
        }
        if (begins) {
            p.active = true;
            beginFaultLocked(p.fault);
        }
    }
}

void SimInstrument::beginFaultLocked(SimFault &fault)
{
    qCDebug(lcSim).noquote() << "sim: fault" << SimFault::kindName(fault.kind) << "begins";
    // Only these kinds need an action when they begin. The others are looked up among the active
    // faults wherever they matter.
    switch (fault.kind) {
    case SimFault::SpiMissing:
        m_missing.insert(fault.device);
        break;
    case SimFault::PwmMissing: {
        Sysfs::removeSimulated(QStringLiteral("/sys/class/pwm/") + fault.device);
        // The 7 skips the letters of "pwmchip", so "pwmchip5" gives 5. The output is also cleared
        // in the model, because with its files gone nothing could turn it off.
        const int chip = fault.device.mid(7).toInt();
        if (chip >= 0 && chip < 8)
            m_pwm[chip] = Pwm();
        break;
    }
    case SimFault::ClockShift:
        Clock::instance()->shiftWall(qint64(fault.value * 1000.0));
        break;
    default:
        break;
    }
}

bool SimInstrument::faultLocked(SimFault::Kind kind, double *value) const
{
    // The first active fault of the kind supplies the value; later ones of the same kind add
    // nothing. Without one, *value stays as it was.
    for (const PendingFault &p : m_faults) {
        if (p.active && p.fault.kind == kind) {
            if (value)
                *value = p.fault.value;
            return true;
        }
    }
    return false;
}

bool SimInstrument::sensorFaultLocked(SimFault::Sensor sensor, SimulatedAdc::Reading *reading)
{
    for (const PendingFault &p : m_faults) {
        if (!p.active || p.fault.sensor != sensor)
            continue;
        switch (p.fault.kind) {
        case SimFault::SensorShort:
            *reading = SimulatedAdc::Reading::of(0);
            return true;
        case SimFault::SensorOpen:
            *reading = SimulatedAdc::Reading::over();
            return true;
        case SimFault::SensorNegative:
            *reading = SimulatedAdc::Reading::of(NegativeCode);
            return true;
        default:
            // Leaves only the switch, so other kinds of fault on this sensor are passed over and
            // the search goes on.
            break;
        }
    }
    return false;
}

SimulatedAdc::Reading SimInstrument::temperatureLocked(int input)
{
    const SimSensors::Sensor block = SimSensors::blockSensor(m_sensorVer);
    const SimSensors::Sensor lid = SimSensors::lidSensor(m_lidSensorVer);
    SimSensors::Sensor sensor;
    SimFault::Sensor which;
    double celsius;
    // The sensor versions decide which input the block and the lid are wired to, so the host reads
    // a plausible temperature only on the inputs that fit them.
    if (input == SimSensors::inputOf(block)) {
        sensor = block, which = SimFault::Block, celsius = m_block;
    } else if (input == SimSensors::inputOf(lid)) {
        sensor = lid, which = SimFault::Lid, celsius = m_lid;
    } else if (input == SimSensors::inputOf(SimSensors::SinkNtcalvg03)) {
        sensor = SimSensors::SinkNtcalvg03, which = SimFault::Sink, celsius = m_sink;
    } else {
        return SimulatedAdc::Reading::under();  // nothing connected
    }
    SimulatedAdc::Reading reading;
    if (sensorFaultLocked(which, &reading))
        return reading;
    // A pinned sensor is tested after the short, open and negative faults, and it reads its fixed
    // temperature without noise.
    for (const PendingFault &p : m_faults)
        if (p.active && p.fault.kind == SimFault::SensorPinned && p.fault.sensor == which)
            return SimSensors::reading(sensor, p.fault.value);
    return SimSensors::reading(sensor, celsius + gauss(TemperatureNoise));
}

SimulatedAdc::Reading SimInstrument::fluorescenceLocked()
{
    double code = DarkCode;
    const int channel = stateLocked().channel;
    // Without blanking no LED shines, which leaves the dark code and its noise.
    if (blankingLocked()) {
        const double scale = currentMaLocked() / ReferenceCurrentMa;
        for (int w = 0; w < 8; ++w) {
            for (int dye = 0; dye < 2; ++dye) {
                const bool hex = dye == 1;
                const int led = hex ? HexLed[w] : FamLed[w];
                // One well and dye pass this test. Its own LED must be lit as well, so a host that
                // lights the wrong LED for the channel reads dark. The well's other dye adds a
                // BleedFraction of its signal.
                if ((hex ? HexChannel[w] : FamChannel[w]) != channel)
                    continue;
                const double light = brightnessLocked(led);
                if (light > 0)
                    code += scale * light * (dyeLocked(w, hex) + BleedFraction * dyeLocked(w, !hex));
            }
        }
    }
    code += gauss(FluorescenceNoise);
    // The clamp starts at 1, so noise on a dark reading cannot give a zero or negative code.
    return SimulatedAdc::Reading::of(int(std::lround(std::clamp(code, 1.0, double(LargestCode)))));
}

double SimInstrument::dyeLocked(int well, bool hex) const
{
    const SimDye &dye = hex ? m_scenario.wells[well].hex : m_scenario.wells[well].fam;
    double units = dye.baseline;
    // The signal moves in whole cycles, as m_cycles does; a dye that does not amplify stays at its
    // baseline.
    if (dye.ct > 0)
        units += amplification(dye, m_amplificationMid[well][hex ? 1 : 0], m_cycles);
    return units * CodesPerUnit;
}

double SimInstrument::brightnessLocked(int led) const
{
    // Grayscale (12 bits) and dot correction (6 bits) multiply: full grayscale with a dot
    // correction of 21 gives 1/3, and either at 0 makes the LED dark.
    return double(m_gray[led]) / 4095.0 * double(m_dot[led]) / 63.0;
}

double SimInstrument::currentMaLocked() const
{
    // Codes written by the host are 0 to 255, so a negative one means none has arrived yet. A
    // higher code means more resistance and less current: code 0 gives about 244 mA, code 128
    // about 15 mA.
    if (m_potCode < 0)
        return 0;
    return 1.24 * 31.5 / (m_potCode * 4880.0 / 256.0 + 160.0) * 1000.0;
}

bool SimInstrument::blankingLocked() const { return m_pwm[1].enabled && m_pwm[1].period > 0; }

double SimInstrument::fanSpeedLocked() const
{
    // Tested before the inversion below, where a fraction of 0 would otherwise mean full speed for
    // a fan whose signal is off.
    if (faultLocked(SimFault::FanDead) || !m_pwm[7].enabled || m_pwm[7].period <= 0)
        return 0;
    // The newer fan runs on the inverted signal: its idle duty of a whole period stops it.
    const double f = m_pwm[7].fraction();
    // A fraction of 0.25 turns the older fan at 0.25 and the newer one at 0.75.
    return m_funVer == 0 ? f : 1.0 - f;
}

SimInstrument::State SimInstrument::stateLocked() const
{
    State s;
    s.seconds = double(m_lastUs - m_startUs) / 1e6;
    s.block = m_block;
    s.lid = m_lid;
    s.sink = m_sink;
    s.ambient = m_scenario.ambient;
    // The sign tells the direction: positive heats, negative cools, and 0 also stands for
    // direction lines that agree.
    const double duty = m_pwm[5].fraction();
    if (m_gpio[41] && !m_gpio[40])
        s.peltier = duty;
    else if (m_gpio[40] && !m_gpio[41])
        s.peltier = -duty;
    s.lidDuty = m_pwm[6].fraction();
    s.fanSpeed = fanSpeedLocked();
    s.blanking = blankingLocked();
    // Reports the lowest-numbered lit LED only; with blanking off the loop does not run and the
    // field keeps its default.
    for (int led = 0; led < 16 && s.blanking; ++led) {
        if (brightnessLocked(led) > 0) {
            s.led = led;
            break;
        }
    }
    s.channel = ((m_gpio[27] ? 8 : 0) | (m_gpio[26] ? 4 : 0) | (m_gpio[30] ? 2 : 0) | (m_gpio[31] ? 1 : 0)) + 1;
    s.currentMa = currentMaLocked();
    s.cycles = m_cycles;
    s.lampRed = m_gpio[114];
    s.lampGreen = m_gpio[116];
    s.lampBlue = m_gpio[113];
    return s;
}

double SimInstrument::gauss(double sigma)
{
    // With noise off nothing is drawn from the generator, so its sequence resumes where it stopped
    // when noise comes back.
    if (!m_noise)
        return 0;
    return std::normal_distribution<double>(0.0, sigma)(m_rng);
}

// ---- trace ----

bool SimInstrument::startTrace(const QString &path)
{
    m_trace.setFileName(path);
    if (!m_trace.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // The file is opened for appending, so the heading goes only into an empty one and later runs
    // add their rows below.
    if (m_trace.size() == 0)
        m_trace.write("seconds,block,lid,sink,peltier,lid_duty,fan,led,channel,cycles\n");
    m_trace.flush();
    if (!m_traceTimer) {
        m_traceTimer = new ClockTimer(this);
        m_traceTimer->setInterval(TraceIntervalMs);
        connect(m_traceTimer, &ClockTimer::timeout, this, &SimInstrument::writeTraceRow);
    }
    m_traceTimer->start();
    return true;
}

void SimInstrument::writeTraceRow()
{
    // state() brings the model up to date and releases the lock before the file is written, so
    // slow disk access does not hold up the host's calls.
    const State s = state();
    m_trace.write(QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10\n")
                      .arg(s.seconds, 0, 'f', 2)
                      .arg(s.block, 0, 'f', 3)
                      .arg(s.lid, 0, 'f', 3)
                      .arg(s.sink, 0, 'f', 3)
                      .arg(s.peltier, 0, 'f', 4)
                      .arg(s.lidDuty, 0, 'f', 4)
                      .arg(s.fanSpeed, 0, 'f', 4)
                      .arg(s.led)
                      .arg(s.channel)
                      .arg(s.cycles)
                      .toLatin1());
    // Flushed row by row, so a program that is killed leaves its trace up to the last row.
    m_trace.flush();
}
