/*
 * Runs one thermal program: ramps and holds the block, heats the lid, cools the sink, reads the
 * wells' fluorescence and reports faults as signals. The lid thread works alone until the lid
 * passes 90 degrees; then sendLidSig starts the heat thread, whose ramp loops call the lid and
 * sink control themselves. Limits are measured on a shared time point that the lid passes move on,
 * not on the live clock. To end a run, MachineStop() clears the flags, gives the passes time to
 * return, and only then switches the outputs off.
 */
#include "MachineControl.h"

#include "GpioController.h"
#include "Instrument.h"
#include "LEDController.h"
#include "PidController.h"
#include "TemperatureController.h"
#include "ThermistorConversions.h"

#include "core/SystemConfig.h"
#include "instrument/Logging.h"
#include "platform/Paths.h"

#include <QDebug>
#include <QFile>
#include <algorithm>
#include <cmath>

// The last good block (tempnow) and lid (tempnow1) readings. One static pair serves the whole
// process, so the constructor puts both back to 19.0; otherwise a new run would begin with the
// temperatures of the one before.
std::atomic<double> MachineControl::tempnow{19.0};
std::atomic<double> MachineControl::tempnow1{19.0};

namespace {
constexpr double FailedReading = 20000.0;

// NaN counts as failed too: a negative code gives one, and a NaN would poison the controller that reads it.
bool failed(double t) { return std::isnan(t) || t > FailedReading; }

// A block or lid reading fails also when it lies outside what its kind of sensor can measure: an open or shorted
// thermistor reads a plausible-looking value through some conversions (120.0, 0.0), and that value would drive
// the heater without end.
bool blockFailed(int sensorVer, double t)
{
    return ThermistorConversions::outsideMeasurableRange(ThermistorConversions::blockSensor(sensorVer), t);
}
bool lidFailed(bool oldLidSensor, double t)
{
    return ThermistorConversions::outsideMeasurableRange(ThermistorConversions::lidSensor(oldLidSensor ? 0 : 1), t);
}

// Turns a controller output into a duty: 0.25 gives a quarter of the period. The output must not
// be negative, since converting a negative double to unsigned is undefined; the cooling branches
// therefore pass std::fabs(out).
unsigned dutyOf(double out, unsigned period) { return unsigned(out * double(period)); }

// Read order of a pass: LED index and photodiode channel for curve positions 0 to 15.
struct ReadSlot
{
    unsigned led;
    unsigned char channel;
};
// The position in this table is also the curve index, the bit in the channel mask and the index
// into m_ledLevel: position 4 lights LED 2 and reads channel 1. LED 13 must stay last, because
// MachineReadFluore() sends the pass's values when it reaches that LED.
const ReadSlot ReadOrder[16] = {{1, 16}, {0, 14}, {6, 12}, {7, 10}, {2, 1},   {3, 3},   {4, 5},   {5, 7},
                                {9, 15}, {11, 13}, {15, 11}, {14, 9}, {8, 2}, {10, 4}, {12, 6}, {13, 8}};

Clock *runClock() { return Clock::instance(); }
} // namespace

// ---- threads ----

void MachineControl_Thread::run()
{
    while (!m_stop)
        m_engine->MachineLidStart();
    // Idle until MachineStop ends the loop; the stepped clock must not wait for an idle thread.
    runClock()->leave();
    exec();
}

void MachineControl_HeatThread::run()
{
    while (!m_stop)
        m_engine->MachineHeatStart();
}

// ---- lifecycle ----

MachineControl::MachineControl(PCR_ARG_t program, Instrument &instrument, QObject *parent)
    : QObject(parent), m_instrument(&instrument), m_program(program)
{
    tempnow = 19.0;
    tempnow1 = 19.0;
    qRegisterMetaType<MachineFault>();
    qRegisterMetaType<CycleReadings>();

    // The board's drivers are the instrument's, lent for the run; a fresh raw log is this run's own.
    m_tempCtrl = &instrument.temperatures();
    m_tempCtrl->newRawFile();
    m_gpio = &instrument.gpio();
    m_led = &instrument.led();
    m_pid = new PidController;

    // The lid thread emits this signal while the engine object lives in another thread, so the
    // slot is queued and the heat thread is started from there.
    connect(this, &MachineControl::sendLidSig, this, &MachineControl::switchLidSlot);
    m_holdTimer = new ClockTimer;
    m_lidTempTimer = new ClockTimer;
    connect(m_holdTimer, &ClockTimer::timeout, this, &MachineControl::headHandleTimeout);
    connect(m_lidTempTimer, &ClockTimer::timeout, this, &MachineControl::emitLidTempSlots);

    SystemConfig *config = SystemConfig::GetInstance();
    m_heatColdP = config->getHeatColdP();
    m_heatColdI = config->getHeatColdI();
    m_heatColdD = config->getHeatColdD();
    m_funP = config->getFunP();
    m_funI = config->getFunI();
    m_funD = config->getFunD();
    // The configuration numbers its levels from 1 and this array from 0: level 1 belongs to
    // position 0 of ReadOrder, which is LED 1.
    for (int i = 0; i < 16; ++i)
        m_ledLevel[i] = quint8(config->getSetLedLevel(quint8(i + 1)));
    m_runMode = config->getRunMode();
    config->checkConfigFile();
    m_sensorVer = config->getSensorVer();
    m_isOldLidSensor = config->getLidSensorVer() == 0;
    m_isOldFan = config->getFunVer() == 0;

    m_rtPending = m_program != PCR_ARG_DNA;
    m_lidPassCount = 0;

    m_pid->init_HeatSink_PID();
    m_pid->init_lid_PID();
    m_pid->init_cooler_PID();

    qCDebug(lcInstrument) << "sensorVer:" << m_sensorVer;
    qCDebug(lcInstrument) << "lidSensorVer:" << m_isOldLidSensor;
    qCDebug(lcInstrument) << "funVer:" << m_isOldFan;
    qCDebug(lcInstrument) << "clod pid:" << m_heatColdP << m_heatColdI << m_heatColdD;
    qCDebug(lcInstrument) << "lid pid:" << m_funP << m_funI << m_funD;

    m_lidWatch.active = m_upWatch.active = m_downWatch.active = false;
    m_coldTarget = 0;
}

// Each run makes an engine of its own, so the threads and timers go with it; a thread still running (a heat thread
// started late from a queued sendLidSig) is waited for first. The run waits for its stop thread before the engine
// goes.
MachineControl::~MachineControl()
{
    for (QThread *t : {static_cast<QThread *>(m_lidThread), static_cast<QThread *>(m_heatThread)}) {
        if (!t)
            continue;
        // exit() only ends an event loop, which the lid thread alone has. The working loops end by
        // the stop flags, so MachineStop() must have run before a started engine is destroyed, or
        // join() would not return.
        if (t->isRunning()) {
            t->exit(0);
            runClock()->join(t);
        }
        t->wait();
        delete t;
    }
    delete m_holdTimer;
    delete m_lidTempTimer;
    delete m_pid;
}

void MachineControl::MachineStart(unsigned short mask)
{
    m_instrument->beginRun();
    // The time point has to be current before m_stepStart copies it below, since the lid's 140 s
    // limit counts from there.
    updateTimeline();
    m_channelMask = mask;
    m_fluoreValues.clear();
    MachineInit();
    m_lidThread = new MachineControl_Thread(this);
    m_lidThread->setObjectName(QStringLiteral("overlapThread"));
    m_heatThread = new MachineControl_HeatThread(this);
    m_heatThread->setObjectName(QStringLiteral("heatoverlapThread"));
    m_stepStart = getTimePoint();
    runClock()->startThread(m_lidThread, QThread::InheritPriority);
    m_lidTempTimer->start(500);
}

void MachineControl::MachineInit()
{
    m_led->ledcontrollerInit();
    for (int line : {40, 41}) {
        QFile probe(Paths::sys(QStringLiteral("/sys/class/gpio/gpio%1").arg(line)));
        if (!probe.exists()) {
            fprintf(stdout, "creatr gpio%d\n", line);
            fflush(stdout);
            m_gpio->StartGpio(quint8(line));
        }
    }
}

void MachineControl::MachineStop()
{
    m_lidTempTimer->stop();
    m_isRunning = false;
    if (m_lidThread)
        m_lidThread->stop();
    if (m_heatThread)
        m_heatThread->stop();
    qCDebug(lcInstrument) << "MachineStop1";
    // A pass still under way writes duty and enable together, which would switch a stopped channel
    // on again. The passes get 5 s to notice the flags before the outputs are stopped below.
    runClock()->sleepMs(5000);

    MachineReadFluoreStop();
    m_gpio->StopLidPWM();
    MachineHeatstop();
    m_gpio->StopProcFunPWM();
    qCDebug(lcInstrument) << "MachineStop1";
    disconnect(this, &MachineControl::sendLidSig, this, &MachineControl::switchLidSlot);

    if (m_lidThread)
        m_lidThread->exit(0);
    if (m_heatThread)
        m_heatThread->exit(0);
    qCDebug(lcInstrument) << "MachineStop" << __FILE__ << __LINE__ << "TEST_ERR:" << "wait lid thread";
    if (m_lidThread)
        runClock()->join(m_lidThread);
    qCDebug(lcInstrument) << "MachineStop" << __FILE__ << __LINE__ << "TEST_ERR:" << "wait heat thread";
    // QThread::wait() on the calling thread would only warn; at the normal end the heat thread is the caller.
    if (m_heatThread && QThread::currentThread() != m_heatThread)
        runClock()->join(m_heatThread);
    qCDebug(lcInstrument) << "MachineStop" << __FILE__ << __LINE__ << "TEST_ERR:" << "threads ended";

    // A thread's last pass may have set another fan duty, as MachineHeatDown() does when it
    // leaves, so the duty of StopProcFunPWM() is written once more at the end.
    m_gpio->procFunPWM(FanPeriod, m_isOldFan ? 30600 : 40000);
}

// getTimePoint() returns this stored moment, so the time checks between two updates all see the
// same time, and no limit can run out while nobody calls this method.
void MachineControl::updateTimeline() { m_timePoint = runClock()->controlNow(); }

QDateTime MachineControl::getTimePoint() const { return m_timePoint; }

// ---- slots ----

void MachineControl::switchLidSlot(bool on)
{
    qCDebug(lcInstrument) << "switchLidSlot";
    if (on && m_heatThread)
        runClock()->startThread(m_heatThread, QThread::InheritPriority);
}

void MachineControl::headHandleTimeout()
{
    // A hold ended by the loop's own count has already stopped the timer. A timeout still on its
    // way then must not clear m_stepActive, or it would cut the next ramp short.
    if (!m_holdTimer->isActive())
        return;
    m_stepActive = false;
    m_holdTimer->stop();
    qCDebug(lcInstrument) << "headHandleTimeout ";
}

void MachineControl::emitTempSlots() { emit sendHeatTemp(tempnow); }

void MachineControl::emitLidTempSlots() { emit sendLidTemp(tempnow1); }

// ---- sensors and outputs ----

double MachineControl::readBlock()
{
    switch (m_sensorVer) {
    case 0:
        return m_tempCtrl->currentTemperatureSC30();
    case 1:
        return m_tempCtrl->currentTemperatureSC30F();
    default:
        return m_tempCtrl->currentTemperatureKS103J2();
    }
}

double MachineControl::readLid()
{
    return m_isOldLidSensor ? m_tempCtrl->currentTemperatureNCU18XH103()
                            : m_tempCtrl->currentTemperatureNCU18XH103_new();
}

void MachineControl::readBlockInto(const char *where)
{
    const double t = readBlock();
    if (blockFailed(m_sensorVer, t)) {
        // The failed value is dropped and tempnow keeps the last good one. A single good reading
        // puts the count back to 0.
        ++m_blockFailures;
        qCDebug(lcInstrument) << "=~=~=~=~" << where << tempnow.load();
        return;
    }
    m_blockFailures = 0;
    tempnow = t;
}

// A sensor that keeps failing leaves the loop blind: the kept value would drive its heater for ever. The heater goes
// off and the fault is reported on every pass until the run is stopped.
bool MachineControl::blockSensorLost()
{
    if (m_blockFailures < FailedReadingsInARow)
        return false;
    qCDebug(lcInstrument) << "MachineControl" << __FILE__ << __LINE__ << "TEST_ERR:" << "block sensor failed" << m_blockFailures
             << "times";
    peltierOff();
    emit sendTestState(MachineFault::BlockHeating);
    return true;
}

void MachineControl::peltier(bool cooling, unsigned duty)
{
    // The line that goes low is written first, so that both H-bridge inputs never stand high together (which
    // would short the bridge) when the direction changes.
    if (cooling) {
        m_gpio->ProcGpio(41, 0);
        m_gpio->ProcGpio(40, 1);
    } else {
        m_gpio->ProcGpio(40, 0);
        m_gpio->ProcGpio(41, 1);
    }
    m_gpio->procPWM(PeltierPeriod, duty);
}

void MachineControl::peltierOff()
{
    m_gpio->ProcGpio(41, 0);
    m_gpio->ProcGpio(40, 0);
    m_gpio->procPWM(PeltierPeriod, 0);
}

// Unlike peltierOff(), which leaves the channel enabled at duty 0 for the next pass, this disables
// it.
void MachineControl::MachineHeatstop()
{
    m_gpio->ProcGpio(41, 0);
    m_gpio->ProcGpio(40, 0);
    m_gpio->StopProcPWM();
}

// ---- lid ----

void MachineControl::MachineLidStart()
{
    // The lid thread may still be in its last pass when the heat thread makes its first, and both
    // use the same lid stage, pass count and controller.
    ClockMutexLocker lock(&m_lidLock);
    MachineLidControl(m_isOldLidSensor ? 103.0 : 106.0);
    // The count runs from 0 to 6 once and then from 1 to 6, so the time point moves at the seventh
    // pass and at every sixth after it.
    if (m_lidPassCount == 6) {
        updateTimeline();
        m_lidPassCount = 1;
    } else {
        ++m_lidPassCount;
    }
}

// One pass reads the lid, watches its warm-up by stage and sets the heater duty. Stage 0 lasts
// until the lid passes 90 degrees, stage 1 until it is within 5 degrees of the target (98 for 103,
// 101 for 106), and stage 2 for the rest of the run.
void MachineControl::MachineLidControl(double target)
{
    const double reading = readLid();
    if (lidFailed(m_isOldLidSensor, reading)) {
        ++m_lidFailures;
        qCDebug(lcInstrument) << "=~=~=~=~" << __FILE__ << __LINE__ << tempnow1.load();
    } else {
        m_lidFailures = 0;
        tempnow1 = reading;
    }
    const double t = tempnow1;
    if (refreshPass())
        qCDebug(lcInstrument).noquote() << "MachineLidControl temp is--------" << QStringLiteral("\"%1\"").arg(t, 0, 'g', 6);

    const int stageAtStart = m_lidStage;
    // From here on the heat thread's ramps call MachineLidStart(), so the lid thread's own loop is
    // told to stop; this pass still runs to its end.
    if (m_lidStage == 0 && t > 90.0) {
        emit sendLidSig(true);
        if (m_lidThread)
            m_lidThread->stop();
        m_lidStage = 1;
        m_lidHotTime = getTimePoint();
    }
    // The watch wants at least 1 degree per 5 s check and reports once more than 100 s have passed
    // with more than 10 errors. The pass that arms it makes no check.
    if (m_lidStage == 0 || m_lidStage == 1) {
        if (!m_lidWatch.active)
            init_heating_temp_detection(m_lidWatch, 100, 5, t, 1.0, true, 10);
        else
            heating_temp_detection(QStringLiteral("lid++"), m_lidWatch, t);
    }
    if (m_lidStage == 1) {
        if (t >= target - 5.0) {
            qCDebug(lcInstrument) << "MachineLidControl" << "TEST_ERR:" << "lid_heat_temp_detection" << m_lidWatch.errCount;
            m_lidStage = 2;
            m_lidZoneTime = getTimePoint();
            qCDebug(lcInstrument) << "MachineLidControl lid_arrive_target_temp ---" << t;
        } else if (isTimeout(m_lidHotTime, 70)) {
            qCDebug(lcInstrument) << "MachineLidControl" << __FILE__ << __LINE__ << "TEST_ERR:" << "MachineLidControl lidstep2Time ---"
                     << m_lidHotTime;
            emit sendTestState(MachineFault::LidHeating);
        }
    }
    if (m_lidStage == 2 && stageAtStart == 2)
        lidBandCheck(t);
    // While the lid warms, the block is kept at 47 degrees from here; later the heat thread's
    // ramps own the Peltier, hence stage 0 only. A lid at 20 or below, such as the starting 19.0,
    // switches the Peltier off; above 20 and up to 47 its outputs stay as they are.
    if (m_lidStage == 0) {
        if (t > 20.0 && t < 130.0) {
            if (t > 47.0)
                Machine_cold_ctl(47.0, 60.0, 0);
        } else {
            peltierOff();
        }
        if (isTimeout(m_stepStart, 140)) {
            qCDebug(lcInstrument) << "MachineLidControl" << __FILE__ << __LINE__ << "TEST_ERR:" << "MachineLidControl Timeout ---"
                     << m_stepStart;
            emit sendTestState(MachineFault::LidHeating);
        }
    }

    if (m_lidFailures >= FailedReadingsInARow) {
        qCDebug(lcInstrument) << "MachineLidControl" << __FILE__ << __LINE__ << "TEST_ERR:" << "lid sensor failed" << m_lidFailures
                 << "times";
        m_gpio->procLidPWM(LidPeriod, 0);
        emit sendTestState(MachineFault::LidHeating);
        return;
    }
    const double out = m_pid->computelid(target, t);
    int duty;
    // Full power while the lid is more than 5 degrees short, provided the controller asks for heat
    // at all. For a target of 106, a reading of 100 gives the whole period, and 103 with an output
    // of 0.3 gives 30 % of it.
    if (out <= 0)
        duty = 0;
    else if (t < target - 5.0)
        duty = LidPeriod;
    else
        duty = int(out * LidPeriod);
    m_gpio->procLidPWM(LidPeriod, duty);
}

// ---- block ----

void MachineControl::Machine_cold_ctl(double target, double sinkTarget, double)
{
    const double reading = readBlock();
    m_blockFailures = blockFailed(m_sensorVer, reading) ? m_blockFailures + 1 : 0;
    if (blockSensorLost()) {
        MachineHeatSinkControl(sinkTarget);
        return;
    }
    if (refreshPass())
        qCDebug(lcInstrument) << "MachineHeat Up tempis ======        " << reading;
    qCDebug(lcInstrument) << "Machine_cold_ctl" << __FILE__ << __LINE__ << "TEST_ERR:" << m_coldTarget << target;
    if (m_coldTarget < 1.0) {
        m_pid->init_cooler_PID();
        coldZoneRestart();
        m_coldTarget = target;
    }
    const double out = m_pid->compute(target, reading);
    if (out < 0)
        peltier(true, dutyOf(std::fabs(out), PeltierPeriod));
    else
        peltier(false, dutyOf(out, PeltierPeriod));
    coldZoneCheck(target, reading);
    MachineHeatSinkControl(sinkTarget);
}

// Heats until the block reading passes the threshold, then controls on the target. The threshold
// may lie above the target: MachineHeatUp(195, 94.0, 105.0, 47.0) drives towards 136 until the
// reading passes 105, then lets it fall to 94, and ends 195 s after the crossing.
void MachineControl::MachineHeatUp(int hold, double target, double threshold, double sinkTarget)
{
    // Well above the thresholds the programs use (107 at most), so the block stays below its
    // setpoint through the whole ramp.
    m_upSetpoint = 136.0;
    m_stepActive = true;
    // The loop compares tempnow with the threshold before its own first read, so a value left from
    // an earlier step could end the ramp at once.
    readBlockInto("MachineHeatUp");
    m_pid->init_HeatSink_PID();
    m_pid->init_lid_PID();
    m_pid->init_cooler_PID();
    m_stepStart = getTimePoint();
    bool ramping = true;
    for (;;) {
        if (!m_stepActive || !m_isRunning) {
            qCDebug(lcInstrument) << "MachineHeatUp" << "TEST_ERR:" << "heat_up_temp_detection" << m_upWatch.errCount;
            m_upWatch.active = false;
            peltierOff();
            return;
        }
        // Besides driving the lid, this moves the shared time point on. Without it the ramp limit,
        // the watch and the hold's own count would stand still.
        MachineLidStart();
        MachineHeatSinkControl(sinkTarget);
        if (ramping && tempnow > threshold) {
            qCDebug(lcInstrument) << "MachineHeatUp QTime start";
            // The controller starts afresh because its setpoint jumps from 136 to the target.
            m_pid->init_cooler_PID();
            m_upSetpoint = target;
            m_holdTimer->start(qint64(hold) * 1000);
            m_holdStart = m_upZoneTime = getTimePoint();
            qCDebug(lcInstrument) << "m_time" << m_holdStart << "heatUpStep2Time:" << m_upZoneTime;
            ramping = false;
        }
        readBlockInto("MachineHeatUp");
        // Only the block's control and checks are skipped: the next pass still runs lid and sink,
        // and a good reading brings the block back under control.
        if (blockSensorLost())
            continue;
        const double t = tempnow;
        if (refreshPass())
            qCDebug(lcInstrument) << "MachineHeat Up tempis ======        " << t;
        emitTempSlots();

        const double out = m_pid->compute(m_upSetpoint, t);
        // Heating runs at full power up to 1 degree below the threshold, then at the controller's
        // own duty: for a threshold of 105 the change comes at 104.
        if (out < 0)
            peltier(true, dutyOf(std::fabs(out), PeltierPeriod));
        else
            peltier(false, ramping && t < threshold - 1.0 ? PeltierPeriod : dutyOf(out, PeltierPeriod));

        if (ramping) {
            if (isTimeout(m_stepStart, 26)) {
                qCDebug(lcInstrument) << "MachineHeatUp" << __FILE__ << __LINE__ << "TEST_ERR:" << "MachineHeatUp Timeout ---"
                         << m_stepStart;
                emit sendTestState(MachineFault::BlockHeating);
            }
            if (!m_upWatch.active)
                init_heating_temp_detection(m_upWatch, 10, 1, t, 1.0, true, 8);
            else
                heating_temp_detection(QStringLiteral("heat up++"), m_upWatch, t);
        } else {
            holdBandCheck(true, t);
            // m_holdTimer normally ends the hold. Should its slot not come in time, this count
            // ends it: a hold of 15 s at 19 whole seconds.
            if (m_holdStart.secsTo(getTimePoint()) > hold + 3) {
                qCDebug(lcInstrument) << "headHandleTimeout --";
                m_stepActive = false;
                m_holdTimer->stop();
            }
        }
    }
}

// The mirror of MachineHeatUp(), with a fixed sink target of 40. MachineHeatDown(40, 58.0, 50.0)
// cools towards 35 until the reading is below 50, then controls on 58 and ends 40 s after the
// crossing.
void MachineControl::MachineHeatDown(int hold, double target, double threshold)
{
    m_stepActive = true;
    m_downSetpoint = 35.0;
    readBlockInto("MachineHeatDown");
    m_pid->init_cooler_PID();
    m_stepStart = getTimePoint();
    bool ramping = true;
    for (;;) {
        if (!m_stepActive || !m_isRunning) {
            qCDebug(lcInstrument) << "MachineHeatDown" << "TEST_ERR:" << "heat_down_temp_detection" << m_downWatch.errCount;
            m_downWatch.active = false;
            // The programs follow each cooling step with a read pass, which starts by setting fan
            // and lid heater to these same duties.
            m_gpio->procFunPWM(FanPeriod, m_isOldFan ? 36000 : 0);
            peltierOff();
            m_gpio->procLidPWM(LidPeriod, 0);
            return;
        }
        MachineLidStart();
        MachineHeatSinkControl(40.0);
        if (ramping && tempnow < threshold) {
            qCDebug(lcInstrument) << "MachineHeatDown QTime start";
            m_pid->init_cooler_PID();
            m_downSetpoint = target;
            m_holdTimer->start(qint64(hold) * 1000);
            m_holdStart = m_downZoneTime = getTimePoint();
            qCDebug(lcInstrument) << "m_time" << m_holdStart;
            ramping = false;
        }
        readBlockInto("MachineHeatDown");
        if (blockSensorLost())
            continue;
        const double t = tempnow;
        if (refreshPass())
            qCDebug(lcInstrument) << "MachineHeat Down tempis     " << t;
        emitTempSlots();

        const double out = m_pid->compute(m_downSetpoint, t);
        if (out < 0) {
            const unsigned duty =
                ramping && t > threshold + 1.0 ? PeltierPeriod : dutyOf(std::fabs(out), PeltierPeriod);
            if (refreshPass())
                qCDebug(lcInstrument) << "MachineHeat Down u_duty_clcle     " << duty;
            peltier(true, duty);
        } else {
            peltier(false, dutyOf(out, PeltierPeriod));
        }

        if (ramping) {
            if (isTimeout(m_stepStart, 80)) {
                qCDebug(lcInstrument) << "MachineHeatDown" << __FILE__ << __LINE__ << "TEST_ERR:" << "MachineHeatDown Timeout ---"
                         << m_stepStart;
                emit sendTestState(MachineFault::BlockCooling);
            }
            if (!m_downWatch.active)
                init_heating_temp_detection(m_downWatch, 3, 1, t, 0.05, false, 10);
            else
                heating_temp_detection(QStringLiteral("heat down++"), m_downWatch, t);
        } else {
            holdBandCheck(false, t);
            if (m_holdStart.secsTo(getTimePoint()) > hold + 3) {
                qCDebug(lcInstrument) << "headHandleTimeout --";
                m_stepActive = false;
                m_holdTimer->stop();
            }
        }
    }
}

void MachineControl::MachineHeatSinkControl(double sinkTarget)
{
    const double t = m_tempCtrl->currentTemperatureNTCALVG03();
    if (refreshPass())
        qCDebug(lcInstrument).noquote() << "Heat Sink tempera is ~~~~~~~~~~~~~~~~~~" << QStringLiteral("\"%1\"").arg(t);
    if (failed(t)) {
        heatSinkReadingFailed();
        return;
    }
    const double out = m_pid->compuHeatSink(sinkTarget, t);
    // The two fan kinds take the duty in opposite ways. The old one gets 36000 at rest and less as
    // the output grows (0.5 gives 20000, 1 gives 4000); the new one is switched between 0 and
    // 40000.
    unsigned duty;
    if (out <= 0)
        duty = m_isOldFan ? 36000 : 0;
    else
        duty = m_isOldFan ? unsigned(40000.0 * (0.9 - 0.8 * out)) : 40000;
    m_gpio->procFunPWM(FanPeriod, duty);
}

// ---- programs ----

void MachineControl::MachineHeatStart()
{
    {
        // The lid thread may still be using the same controller in its last pass, so the gains
        // change under the lid's lock. The values from getFunP(), getFunI() and getFunD() go to
        // the lid controller; the sink's gains are fixed.
        ClockMutexLocker lock(&m_lidLock);
        m_pid->m_coolerParam = {m_heatColdP, m_heatColdI, m_heatColdD};
        m_pid->m_lidParam = {m_funP, m_funI, m_funD};
        m_pid->m_sinkParam = {40.0, 100.0, 0};
    }
    switch (m_program) {
    case PCR_ARG_RNA:
        MachineHeatRNARunCtl();
        break;
    case PCR_ARG_RNA2:
        MachineHeatRNA2RunCtl();
        break;
    case PCR_ARG_RNA3:
        MachineHeatRNA3RunCtl();
        break;
    default:
        MachineHeatDNARunCtl();
        break;
    }
}

void MachineControl::MachineHeatDNARunCtl() { dnaCycles(15); }

// The DNA first cycle when it is still to come, then one regular cycle whose denaturation holds `heatHold` s.
void MachineControl::dnaCycles(int heatHold)
{
    // The first call makes two cycles and two read passes: 195 s at 94 with 40 s at 58, then a
    // regular cycle. Every later call makes one.
    if (m_firstCyclePending) {
        MachineHeatUp(195, 94.0, 105.0, 47.0);
        MachineHeatDown(40, 58.0, 50.0);
        m_firstCyclePending = false;
        if (!m_isRunning)
            return;
        MachineReadFluoreStart();
    }
    // The read pass above may have ended the run itself at the last cycle, so the flag is tested
    // again before the block is heated.
    if (!m_isRunning)
        return;
    MachineHeatUp(heatHold, 94.0, 107.0, 40.0);
    MachineHeatDown(35, 59.0, 47.0);
    if (!m_isRunning)
        return;
    MachineReadFluoreStart();
}

void MachineControl::MachineHeatRNARunCtl()
{
    if (m_rtPending) {
        MachineHeatUp(600, 47.0, 52.0, 47.0);
        m_rtPending = false;
    }
    MachineHeatDNARunCtl();
}

void MachineControl::MachineHeatRNA2RunCtl()
{
    if (m_rtPending) {
        MachineHeatUp(600, 47.0, 52.0, 47.0);
        m_rtPending = false;
    }
    dnaCycles(25);
}

void MachineControl::MachineHeatRNA3RunCtl()
{
    if (m_rtPending) {
        MachineHeatUp(900, 50.0, 55.0, 47.0);
        m_rtPending = false;
    }
    if (m_firstCyclePending) {
        // This cycle has no cooling step: the wells are read straight after 900 s at 95 degrees,
        // and the pass counts as cycle 1.
        MachineHeatUp(900, 95.0, 107.0, 47.0);
        m_firstCyclePending = false;
        if (!m_isRunning)
            return;
        MachineReadFluoreStart();
    }
    if (!m_isRunning)
        return;
    // With one pass counted, the block comes from the 95 degree hold, so the ramp ends at 94.
    // Later cycles come from the 55 degree step and go past the target to 107 first.
    MachineHeatUp(15, 94.0, m_cycleCount == 1 ? 94.0 : 107.0, 40.0);
    MachineHeatDown(45, 55.0, 43.0);
    if (!m_isRunning)
        return;
    MachineReadFluoreStart();
}

// ---- read pass ----

void MachineControl::MachineReadFluoreStart()
{
    m_gpio->procLidPWM(LidPeriod, 0);
    m_gpio->procFunPWM(FanPeriod, m_isOldFan ? 36000 : 0);
    m_gpio->ProcGpio(41, 0);
    m_gpio->ProcGpio(40, 0);
    runClock()->sleepMs(5000);
    qCDebug(lcInstrument).noquote() << "channelnum is:" << QStringLiteral("\"%1\"").arg(double(m_ledLevel[0]));
    // The blanking that lets the driver's outputs on is set again for every pass: an output lost since the last
    // one would leave every LED dark.
    ReadOutcome outcome = m_led->ledBlankPWM(LEDController::BlankPeriod, LEDController::BlankDuty)
        ? ReadOutcome::Read
        : ReadOutcome::LightFailed;
    for (int i = 0; i < 16 && outcome == ReadOutcome::Read; ++i) {
        if (i == 0)
            qCDebug(lcInstrument) << "chan bool is:" << bool(m_channelMask & 1);
        const qint64 before = runClock()->monotonicUs();
        const bool current = m_led->setIntensity(double(m_ledLevel[i]));
        if (i == 1)
            qCDebug(lcInstrument) << "PCR setIntensity time is " << double(runClock()->monotonicUs() - before) / 1e6 << "s";
        outcome = current ? MachineReadFluore(ReadOrder[i].led, ReadOrder[i].channel, (m_channelMask >> i) & 1)
                          : ReadOutcome::LightFailed;
    }
    // Dark until the next pass starts the blanking again, even when the driver no longer takes frames: a lit LED
    // left so would burn on over the samples through the fault's stop and after it.
    m_led->allDark();
    if (outcome != ReadOutcome::Read) {
        // A dark well reads like a negative one, and so does a read that measured nothing: the pass's readings must
        // not reach a result.
        m_fluoreValues.clear();
        const bool light = outcome == ReadOutcome::LightFailed;
        qCDebug(lcInstrument) << "MachineReadFluoreStart" << __FILE__ << __LINE__ << "TEST_ERR:"
                              << (light ? "light source err!" : "fluorescence read err!") << "cycle"
                              << m_cycleCount + 1;
        if (light)
            emit lightFailed();
        else
            emit readingFailed();
        // A failed pass is not counted, so the next one carries the same cycle number. None of its
        // values has gone out, because LED 13 is read last and sends only after its own read
        // succeeded.
        return;
    }
    ++m_cycleCount;
    qCDebug(lcInstrument).noquote() << "this ctsum is" << QStringLiteral("\"%1\"").arg(m_cycleCount);
    // At the configured number of cycles the heat thread stops the engine itself. MachineStop()
    // clears m_isRunning, so the program methods return without heating again, and stopMachine
    // goes out only after the outputs were told to stop. The test of m_isRunning keeps a run that
    // is already being stopped from being stopped twice.
    if (m_isRunning && int(m_cycleCount) == m_runMode) {
        runClock()->sleepMs(2000);
        MachineStop();
        emit stopMachine(true);
    }
}

MachineControl::ReadOutcome MachineControl::MachineReadFluore(unsigned int led, unsigned char channel, bool read)
{
    // After a stop the remaining positions pass through unread. LED 13 returns here too, so a pass
    // cut short sends nothing.
    if (!m_isRunning)
        return ReadOutcome::Read;
    // A curve that is not selected keeps this constant, so its value stays flat at 100 + 2 * led
    // throughout the run.
    int raw = 100;
    if (read) {
        const qint64 before = runClock()->monotonicUs();
        if (!m_led->activateLED(led))
            return ReadOutcome::LightFailed;
        m_gpio->Controlchannel(channel);
        qCDebug(lcInstrument) << "PCR Controlchannel time is " << double(runClock()->monotonicUs() - before) / 1e6 << "s";
        bool measured = false;
        raw = m_tempCtrl->readADC(1, 0, 0, OSR_64, int(led), &measured);
        if (!measured)
            return ReadOutcome::ReadingFailed;
    }
    // m_cycleCount holds the finished passes, so 9 means the tenth. The base must be set before
    // the next statement uses it.
    if (m_cycleCount == 9)
        m_fluoreBase[led] = raw - 100 * int(led);
    // The first nine passes send a fixed level. From the tenth on, the change from the base is
    // divided by 50 and joins on without a jump: for LED 3 the tenth gives (300 + 5000) / 50 =
    // 106, equal to 100 + 2 * 3, and a raw rise of 500 then adds 10.
    const int value = m_cycleCount <= 8 ? 100 + 2 * int(led) : (raw - m_fluoreBase[led] + 5000) / 50;
    m_fluoreValues.append(value);
    if (led == 13) {
        qCDebug(lcInstrument) << "send sig to read MachineReadFluore";
        CycleReadings readings;
        readings.cycle = int(m_cycleCount) + 1;
        std::copy_n(m_fluoreValues.cbegin(), qMin(int(m_fluoreValues.size()), CycleReadings::Curves),
                    readings.values.begin());
        emit readFluoreSig(readings);
        m_fluoreValues.clear();
    }
    return ReadOutcome::Read;
}

// The dark frames and the blanking stopped: every LED dark whatever the driver still takes.
void MachineControl::MachineReadFluoreStop() { m_led->allDark(); }

// ---- supervision ----
// A finding writes its debug lines first and then sends its code from the thread that runs the pass; the engine
// goes on as before. The run that made the engine decides what a code means for it.

namespace {
// Whole seconds from the moment to the time point; secsTo truncates.
qint64 elapsedSecs(const QDateTime &from, const QDateTime &to) { return from.secsTo(to); }
} // namespace

// One record serves the whole process, so the previous differences and the sink's failure count
// carry over from one engine to the next.
MachineControl::Supervision &MachineControl::supervision()
{
    static Supervision s;
    return s;
}

int MachineControl::errNum() { return supervision().errNum; }

// A time point before the moment (the clock was set back) answers true as well.
bool MachineControl::isTimeout(const QDateTime &from, long long limit)
{
    const qint64 tmp = elapsedSecs(from, getTimePoint());
    // The 3 s margin and the strict comparison make a limit of 26 run out at 30 whole seconds;
    // isTimeoutInTime() has no margin, so there a limit of 10 runs out at 10.
    if (tmp > limit + 3 || tmp < 0) {
        qCDebug(lcInstrument) << "isTimeout" << __FILE__ << __LINE__ << "TEST_ERR:" << "tmp==" << tmp << "sec==" << limit;
        return true;
    }
    return false;
}

bool MachineControl::isTimeoutInTime(const QDateTime &from, long long limit)
{
    const qint64 tmp = elapsedSecs(from, getTimePoint());
    if (tmp >= limit || tmp < 0) {
        qCDebug(lcInstrument) << "isTimeoutInTime" << __FILE__ << __LINE__ << "TEST_ERR:" << "tmp==" << tmp << "sec==" << limit;
        return true;
    }
    return false;
}

void MachineControl::init_heating_temp_detection(Heating_temp_detection_t &watch, int totalSecs, int checkSecs,
                                                 double temp, double minStep, bool rising, int maxErr)
{
    watch.active = true;
    watch.errCount = 0;
    watch.prevTemp = temp;
    watch.startTime = watch.checkTime = getTimePoint();
    watch.totalSecs = totalSecs;
    watch.checkSecs = checkSecs;
    watch.minStep = minStep;
    watch.rising = rising;
    watch.maxErr = maxErr;
}

void MachineControl::heating_temp_detection(const QString &name, Heating_temp_detection_t &watch, double temp)
{
    if (!isTimeoutInTime(watch.checkTime, watch.checkSecs))
        return;
    const double delta = temp - watch.prevTemp;
    auto figures = [&](int line) {
        qCDebug(lcInstrument) << "heating_temp_detection" << __FILE__ << line << "TEST_ERR:" << name
                 << "check rate temp:" << watch.minStep << "time:" << watch.checkSecs
                 << "change temp time:" << watch.totalSecs << "err num:" << watch.maxErr
                 << "prev temp:" << watch.prevTemp << "curr temp:" << temp;
    };
    // A step can count twice, once for its direction and once for its size. With a rising watch
    // and a minimum of 1.0, going from 50.0 to 49.8 adds two errors, to 48.5 one, and to 50.6 one.
    if ((watch.rising && delta < 0) || (!watch.rising && delta > 0)) {
        ++watch.errCount;
        figures(__LINE__);
        qCDebug(lcInstrument) << (watch.rising ? "up temp isdown!" : "down temp isup!") << watch.errCount;
    }
    watch.prevTemp = temp;
    watch.checkTime = getTimePoint();
    if (std::fabs(delta) < watch.minStep) {
        ++watch.errCount;
        figures(__LINE__);
        qCDebug(lcInstrument) << "temp rate is lower!" << watch.errCount;
    }
    // Both conditions are needed, and the error count never falls while the watch is active, so
    // once they hold the fault is sent again at every later check.
    if (elapsedSecs(watch.startTime, getTimePoint()) > watch.totalSecs && watch.errCount > watch.maxErr) {
        qCDebug(lcInstrument) << "heating_temp_detection" << __FILE__ << __LINE__ << "TEST_ERR:" << name << "change temp err!"
                 << watch.errCount;
        // The fault is chosen from the text of the name, with "lid" tested before "up" and cooling
        // as the remainder. Changing a caller's label can therefore change the fault that is
        // reported.
        const MachineFault code = name.contains(QLatin1String("lid")) ? MachineFault::LidHeating
                                  : name.contains(QLatin1String("up")) ? MachineFault::BlockHeating
                                                                       : MachineFault::BlockCooling;
        emit sendTestState(code);
    }
}

void MachineControl::lidBandCheck(double temp)
{
    // The same band serves both lid targets, 103 and 106. Each reading inside it renews the
    // moment, so only an unbroken stay outside adds up to a fault.
    if (temp >= 100.0 && temp <= 108.0)
        m_lidZoneTime = getTimePoint();
    else
        qCDebug(lcInstrument) << "MachineLidControl" << __FILE__ << __LINE__ << "TEST_ERR:"
                 << "MachineLidControl lidstep3Time out zone---" << m_lidZoneTime << temp;
    if (isTimeout(m_lidZoneTime, 40)) {
        qCDebug(lcInstrument) << "MachineLidControl" << __FILE__ << __LINE__ << "TEST_ERR:" << "MachineLidControl lidstep3Time ---"
                 << m_lidZoneTime;
        emit sendTestState(MachineFault::LidOutOfBand);
    }
}

void MachineControl::holdBandCheck(bool heating, double temp)
{
    const char *func = heating ? "MachineHeatUp" : "MachineHeatDown";
    QDateTime &zone = heating ? m_upZoneTime : m_downZoneTime;
    double &prev = heating ? supervision().prevUpTempDiff : supervision().prevDownTempDiff;
    const double setpoint = heating ? m_upSetpoint : m_downSetpoint;
    const double d = std::fabs(temp - setpoint);
    // Within 5 degrees the hold is in order; from 5 to 15 only while the distance shrinks from
    // pass to pass, which leaves room for the ramp's overshoot. With a setpoint of 94, 105
    // followed by 104 renews the moment, but staying at 104 does not, and after 10 s the fault is
    // sent.
    if (d < 5.0) {
        zone = getTimePoint();
    } else if (d <= 15.0 && d < prev) {
        zone = getTimePoint();
        qCDebug(lcInstrument) << func << __FILE__ << __LINE__ << "TEST_ERR:"
                 << (heating ? "heatUpStep2Time out zone---Trend for the better "
                             : "heatDownStep2Time out zone--- Trend for the better")
                 << zone << d << prev;
    } else {
        qCDebug(lcInstrument) << func << __FILE__ << __LINE__ << "TEST_ERR:"
                 << (heating ? "heatUpStep2Time out zone---" : "heatDownStep2Time out zone---") << zone << temp << d
                 << prev;
    }
    prev = d;
    if (isTimeoutInTime(zone, 10)) {
        qCDebug(lcInstrument) << func << __FILE__ << __LINE__ << "TEST_ERR:"
                 << (heating ? "heatUpStep2Time err---" : "heatDownStep2Time err---") << zone;
        emit sendTestState(heating ? MachineFault::BlockHeating : MachineFault::BlockCooling);
    }
}

void MachineControl::coldZoneRestart()
{
    Supervision &s = supervision();
    s.change_dest_point = s.step2 = getTimePoint();
}

void MachineControl::coldZoneCheck(double target, double reading)
{
    Supervision &s = supervision();
    // First use by the process: both moments start at the time point.
    if (!s.change_dest_point.isValid())
        s.change_dest_point = getTimePoint();
    if (!s.step2.isValid())
        s.step2 = getTimePoint();
    // For the first 20 s after a restart the moment is renewed whatever the reading. After that it
    // is renewed within 10 degrees of the target, or below 47 degrees of distance while that
    // shrinks, so a fault can come about 28 s after the restart at the earliest.
    if (!isTimeoutInTime(s.change_dest_point, 20)) {
        s.step2 = getTimePoint();
    } else {
        const double d = std::fabs(reading - target);
        if (d < 10.0) {
            s.step2 = getTimePoint();
        } else if (d < 47.0 && d < s.prevStep2TempDiff) {
            s.step2 = getTimePoint();
            qCDebug(lcInstrument) << "Machine_cold_ctl" << __FILE__ << __LINE__ << "TEST_ERR:"
                     << "step2 out zone---Trend for the better " << s.step2 << d << s.prevStep2TempDiff;
        } else {
            qCDebug(lcInstrument) << "Machine_cold_ctl" << __FILE__ << __LINE__ << "TEST_ERR:" << "step2 out zone---" << s.step2
                     << reading << d << s.prevStep2TempDiff;
        }
        s.prevStep2TempDiff = d;
    }
    if (isTimeoutInTime(s.step2, 8)) {
        qCDebug(lcInstrument) << "Machine_cold_ctl" << __FILE__ << __LINE__ << "TEST_ERR:" << "should err!" << target << reading;
        emit sendTestState(MachineFault::BlockHeating);
    }
}

void MachineControl::heatSinkReadingFailed()
{
    Supervision &s = supervision();
    ++s.errNum;
    // The seventh failure sends the fault and the count starts again. Good readings in between do
    // not reset it, unlike the counts for block and lid.
    if (s.errNum > 6) {
        qCDebug(lcInstrument) << "MachineHeatSinkControl" << __FILE__ << __LINE__ << "TEST_ERR:" << "heat sink sensor err!"
                 << s.errNum;
        s.errNum = 0;
        emit sendTestState(MachineFault::HeatSinkSensor);
    }
}
