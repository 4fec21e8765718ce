#pragma once

// The run engine: one amplification run on the board, from the lid preheat through the thermal program and the
// fluorescence reads to the stop.
//
// Threads. The engine is made in the GUI thread, which owns its two timers and runs switchLidSlot,
// headHandleTimeout and emitLidTempSlots. The lid thread ("overlapThread") runs lid passes until the lid first
// exceeds 90 deg C, then idles in its event loop; the heat thread ("heatoverlapThread") then runs the program,
// which keeps the lid under control itself, and the read passes. MachineStop() runs in a stop thread of the
// caller's or, at the normal end, in the heat thread; never in the GUI thread (it waits for the threads, and on a
// stepped clock the GUI thread is the one that moves time).
//
// Locks. m_lidLock serialises the lid passes with the gain copy at the top of each program call, so that the heat
// thread cannot act before the lid thread's last pass has ended; it is not recursive and is a clock lock, so the
// stepped clock sees a thread waiting on it. The ADC sequences are serialised by the TemperatureController's own
// lock. Values read across threads are atomic.

#include "instrument/CycleReadings.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QObject>
#include <QThread>
#include <QVariant>
#include <QVector>
#include <atomic>

class GpioController;
class Instrument;
class LEDController;
class PidController;
class TemperatureController;
class MachineControl;

// An int underneath, so that any program number is a value of the type: the engine runs DNA for a number it does not
// know, where without a fixed type a number past the four named would not be a value at all.
enum PCR_ARG_t : int { PCR_ARG_DNA = 0, PCR_ARG_RNA = 1, PCR_ARG_RNA2 = 2, PCR_ARG_RNA3 = 3 };

// The fault codes of the engine's supervision; the numbers are the ones the debug log and the service staff know.
enum class MachineFault : int {
    HeatSinkSensor = 0,  // the heat-sink sensor keeps failing
    BlockHeating = 1,    // a block heating ramp or hold, or the waiting hold, went wrong; or the block sensor failed
    BlockCooling = 2,    // a block cooling ramp or hold went wrong
    LidHeating = 3,      // the lid does not heat as it should, or its sensor failed
    LidOutOfBand = 4,    // the lid left its holding band for too long
};
Q_DECLARE_METATYPE(MachineFault)

// Rate watch of one heating or cooling movement.
struct Heating_temp_detection_t
{
    bool active = false;
    bool rising = true;
    int errCount = 0;
    int maxErr = 0;
    QDateTime startTime;
    QDateTime checkTime;
    int totalSecs = 0;
    int checkSecs = 0;
    double prevTemp = 0;
    double minStep = 0;
};

class MachineControl_Thread : public QThread
{
    Q_OBJECT
public:
    explicit MachineControl_Thread(MachineControl *engine) : m_engine(engine) {}
    void stop() { m_stop = true; }
    bool stopped() const { return m_stop; }

protected:
    void run() override;

private:
    MachineControl *m_engine;
    std::atomic_bool m_stop{false};
};

class MachineControl_HeatThread : public QThread
{
    Q_OBJECT
public:
    explicit MachineControl_HeatThread(MachineControl *engine) : m_engine(engine) {}
    void stop() { m_stop = true; }
    bool stopped() const { return m_stop; }

protected:
    void run() override;

private:
    MachineControl *m_engine;
    std::atomic_bool m_stop{false};
};

class MachineControl : public QObject
{
    Q_OBJECT
public:
    static constexpr unsigned PeltierPeriod = 20000;
    static constexpr unsigned FanPeriod = 40000;
    static constexpr int LidPeriod = 10000000;
    // Failed readings of the block or lid sensor in a row that turn its heater off and raise its fault code.
    static constexpr int FailedReadingsInARow = 3;

    // The board's drivers are borrowed from the instrument for the run.
    MachineControl(PCR_ARG_t program, Instrument &instrument, QObject *parent = nullptr);
    ~MachineControl() override;

    void MachineStart(unsigned short mask);
    void MachineStop();
    void MachineInit();
    void updateTimeline();
    QDateTime getTimePoint() const;

    // Control passes, run in the lid or heat thread.
    void MachineLidStart();
    void MachineLidControl(double target);
    void Machine_cold_ctl(double target, double sinkTarget, double unused);
    void MachineHeatUp(int hold, double target, double threshold, double sinkTarget);
    void MachineHeatDown(int hold, double target, double threshold);
    void MachineHeatSinkControl(double sinkTarget);
    void MachineHeatStart();
    void MachineHeatDNARunCtl();
    void MachineHeatRNARunCtl();
    void MachineHeatRNA2RunCtl();
    void MachineHeatRNA3RunCtl();
    void MachineHeatstop();

    // What became of one read of a pass.
    enum class ReadOutcome {
        Read,           // a value was taken (or the curve is not read)
        LightFailed,    // its LED could not be lit
        ReadingFailed,  // the photodiode's conversions left no in-range code: nothing was measured
    };

    // Read pass, run in the heat thread. A pass whose light fails (the LED blanking that cannot be set, an LED
    // current that cannot be set, an LED that cannot be lit) or one of whose reads measures nothing sends no
    // readings, is not counted, and reports lightFailed() or readingFailed(): its wells would read as dark ones,
    // that is negative. Every pass ends with every LED dark, the blanking stopped (LEDController::allDark()), before
    // it reports anything; the next pass starts the blanking again.
    void MachineReadFluoreStart();
    // One read.
    ReadOutcome MachineReadFluore(unsigned int led, unsigned char channel, bool read);
    // Every LED dark (LEDController::allDark()), at the stop.
    void MachineReadFluoreStop();

    // Supervision of the run: time-outs on the engine's time point, rate watches, hold bands, the waiting hold's
    // zone and the heat-sink sensor count. The passes call them where the checks belong.
    bool isTimeout(const QDateTime &from, long long limit);
    bool isTimeoutInTime(const QDateTime &from, long long limit);
    void init_heating_temp_detection(Heating_temp_detection_t &watch, int totalSecs, int checkSecs, double temp,
                                     double minStep, bool rising, int maxErr);
    void heating_temp_detection(const QString &name, Heating_temp_detection_t &watch, double temp);
    void lidBandCheck(double temp);
    void holdBandCheck(bool heating, double temp);
    void coldZoneRestart();
    void coldZoneCheck(double target, double reading);
    void heatSinkReadingFailed();
    // The process-wide supervision values (heat-sink count, waiting-hold moments, previous deviations) carry over
    // from run to run.
    static int errNum();

    // Latest block and lid temperatures, shared by the engine's threads and its timers.
    static std::atomic<double> tempnow;
    static std::atomic<double> tempnow1;

    // For tests and the supervision: the engine's state as the passes leave it.
    int lidStage() const { return m_lidStage; }
    bool isRunning() const { return m_isRunning; }
    quint8 cycleCount() const { return m_cycleCount; }
    void setCycleCount(quint8 count) { m_cycleCount = count; }
    void setChannelMask(unsigned short mask) { m_channelMask = mask; }
    // Set points of the holds and their zone moments (lid band, heating and cooling holds) at the time point, as a
    // hold's beginning leaves them.
    void setHoldSetpoints(double up, double down) { m_upSetpoint = up; m_downSetpoint = down; }
    void restartZoneMoments() { m_lidZoneTime = m_upZoneTime = m_downZoneTime = getTimePoint(); }
    MachineControl_Thread *lidThread() const { return m_lidThread; }
    MachineControl_HeatThread *heatThread() const { return m_heatThread; }
    PidController *pid() const { return m_pid; }
    TemperatureController *temperatureController() const { return m_tempCtrl; }

Q_SIGNALS:
    void sendLidSig(bool on);
    void readFluoreSig(const CycleReadings &readings);
    void stopMachine(bool done);
    void sendHeatTemp(double temp);
    void sendLidTemp(double temp);
    void sendTestState(MachineFault code);
    // A read pass could not light its LEDs: its readings would be those of dark wells.
    void lightFailed();
    // A read of a pass measured nothing (its input over or under range all through): it has no value to send.
    void readingFailed();

public Q_SLOTS:
    void switchLidSlot(bool on);
    void headHandleTimeout();
    void emitTempSlots();
    void emitLidTempSlots();

private:
    friend class TestAccess;
    // One copy for the life of the process: the heat-sink count and the previous deviations carry over from run to
    // run.
    struct Supervision
    {
        int errNum = 0;
        QDateTime change_dest_point;
        QDateTime step2;
        double prevStep2TempDiff = 0;  // waiting hold
        double prevUpTempDiff = 0;     // heating holds
        double prevDownTempDiff = 0;   // cooling holds
    };
    static Supervision &supervision();

    double readBlock();
    double readLid();
    void readBlockInto(const char *where);
    bool blockSensorLost();
    void peltier(bool cooling, unsigned duty);
    void peltierOff();
    void dnaCycles(int heatHold);
    bool refreshPass() const { return m_lidPassCount == 1; }

    MachineControl_Thread *m_lidThread = nullptr;
    MachineControl_HeatThread *m_heatThread = nullptr;
    int m_lidStage = 0;
    std::atomic_bool m_isRunning{true};
    bool m_firstCyclePending = true;
    bool m_rtPending = false;
    std::atomic_bool m_stepActive{true};
    quint8 m_cycleCount = 0;
    double m_upSetpoint = 0, m_downSetpoint = 0;
    int m_fluoreBase[16] = {};
    double m_heatColdP = 0, m_heatColdI = 0, m_heatColdD = 0;
    double m_funP = 0, m_funI = 0, m_funD = 0;
    quint8 m_ledLevel[16] = {};
    int m_runMode = 40;
    QVector<int> m_fluoreValues;
    unsigned short m_channelMask = 0;
    int m_sensorVer = 0;
    bool m_isOldLidSensor = true;
    bool m_isOldFan = true;
    int m_lidPassCount = 0;
    int m_blockFailures = 0;  // failed block readings in a row
    int m_lidFailures = 0;    // failed lid readings in a row
    TemperatureController *m_tempCtrl = nullptr;
    Instrument *m_instrument = nullptr;
    PidController *m_pid = nullptr;
    GpioController *m_gpio = nullptr;
    LEDController *m_led = nullptr;
    ClockTimer *m_holdTimer = nullptr;
    ClockTimer *m_lidTempTimer = nullptr;
    QDateTime m_holdStart;
    QDateTime m_stepStart;
    QDateTime m_lidHotTime;
    QDateTime m_lidZoneTime;
    PCR_ARG_t m_program;
    QDateTime m_upZoneTime, m_downZoneTime;
    double m_coldTarget = 0;
    Heating_temp_detection_t m_lidWatch, m_upWatch, m_downWatch;
    QDateTime m_timePoint;
    ClockMutex m_lidLock;
};
