#pragma once

// One amplification run, without widgets: made for one start from the wells' records, it makes the run engine
// (which borrows the board's drivers from the instrument), keeps the run's state, judges every temperature and
// fault code the engine reports and stops itself at the first one that ends the run, collects each cycle's readings
// into the curve lists, analyses them at the last reading, stores and uploads the rows and asks for the commit. It
// reports through typed signals; the measurement screen shows what it reports and asks it to start and stop.
//
// Ending rules. A fault code 1 to 4 of the engine ends the run; so does an implausible temperature: a first block or
// lid reading below 10 deg C, the 7th block reading that jumps more than 15 deg C from the reference or the 7th
// above 125 deg C, the 6th lid reading that jumps more than 30 deg C or the 21st above 125 deg C. Such a reading
// never becomes the reference, and the count that ends the run starts again once halted() has returned (a screen
// connected directly shows its message inside it). So does a read pass whose LEDs could not be lit, or one of whose
// reads measured nothing (the photodiode's input over or under range all through): its wells would read dark, that
// is negative. Every end starts the stop thread, which stops the engine and leaves its outputs off;
// code 0 and unknown codes are only logged. halted() is reported once per run, for the first rule that fires: the
// engine goes on finding the same fault until its stop, and the rules go on counting.
//
// An ended run stays ended. Once it has failed or been stopped, no reading of it is collected, analysed, stored,
// uploaded or committed, and the engine's normal end does not make it finished, with one exception: a run stopped
// after its analysis (between the last reading and the engine's end) keeps its rows and finishes at the engine's
// end, as a stop at the very end of a run always has. A run stopped before its last reading keeps the curves it
// collected and stores nothing.
//
// Threads. The run, its engine and the engine's timers live in the GUI thread; the engine's signals come from its
// lid and heat threads and reach the run queued, and the run's own signals are emitted in the GUI thread. The
// engine's MachineStop() waits for those threads and blocks for at least 5 s, so a stop runs in the run's stop
// thread ("heatMachineStopThread"), never in the GUI thread. The analysis runs in the GUI thread within the slot
// that takes the last reading.
//
// Settings. The crosstalk and gain coefficients and the test mode are read when the run is made, at its start.
//
// Records. The run borrows the 16 records (0 to 7 the FAM record of well 1 to 8, 8 to 15 their HEX records) and
// writes each analysed curve's Ct and verdict into its record; the records outlive the run.

#include "measure/CurveAnalysis.h"
#include "measure/Pcrlist.h"

#include "instrument/CycleReadings.h"
#include "instrument/MachineControl.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <QVector>

class Instrument;
class Run;
class SampleInfoAccess;
class SampleInfoModel;
class QDateTime;

// Runs the engine's stop away from the GUI thread, then parts the engine's readings and end from the run.
class MachineStop_HeatThread : public QThread
{
    Q_OBJECT
public:
    explicit MachineStop_HeatThread(Run *run);

protected:
    void run() override;

private:
    Run *m_run;
};

class Run : public QObject
{
    Q_OBJECT
public:
    static constexpr int Curves = 16;
    static constexpr int Wells = 8;

    // Idle until started; Heating during the lid preheat, Cycling once the program runs, Analysing from the last
    // reading until the engine's end; then Finished (the engine's normal end), Stopped (stop() or
    // stopIfRunning()) or Failed (an ending rule). Only a run stopped while Analysing goes on to Finished.
    enum class State { Idle, Heating, Cycling, Analysing, Finished, Stopped, Failed };
    Q_ENUM(State)
    // The rule that ended the run.
    enum class Cause {
        RoomTooCold,   // a first block or lid reading below 10 deg C
        BlockSensor,   // block readings that jump
        BlockTooHot,   // block readings above 125 deg C
        LidSensor,     // lid readings that jump
        LidTooHot,     // lid readings above 125 deg C
        BlockHeating,  // fault code 1
        BlockCooling,  // fault code 2
        LidHeating,    // fault code 3
        LidOutOfBand,  // fault code 4
        LightSource,   // a read pass could not light its LEDs
        FluorescenceReading,  // a read of a pass measured nothing
    };
    Q_ENUM(Cause)

    // records: the 16 records of the run, borrowed; instrument: whose drivers the run's engine borrows. The engine is
    // made here, and reads its settings now.
    Run(PCR_ARG_t program, const QList<SampleInfoModel *> &records, Instrument &instrument, QObject *parent = nullptr);
    // Waits for a stop thread that still runs. An engine whose run still goes on is left to the process unless
    // abandonEngine() was called first (its stop takes seconds).
    ~Run() override;

    State state() const { return m_state; }

    // Starts the engine on the curves of the mask (bit i for curve index i).
    void start(unsigned short mask);
    // The caller's stop: the run becomes Stopped (unless it has ended already) and the stop thread starts unless it
    // already runs (the stop it runs covers a second one).
    void stop();
    // The stop that is due when the caller leaves a started run whose engine still heats.
    void stopIfRunning();
    // Parts every engine signal from the run: nothing the engine still sends reaches the run.
    void detach();
    // The engine is left to the process: the run is deleted while it still runs.
    void abandonEngine() { m_machine = nullptr; }

    MachineControl *machine() const { return m_machine; }
    MachineStop_HeatThread *stopThread() const { return m_stopThread; }
    unsigned short channelMask() const { return m_channelMask; }

    int cyclesReceived() const { return m_cyclesReceived; }
    // The values of a curve index in one of its three lists: 0 working, 1 copy, 2 raw.
    QVector<int> curveValues(int list, int curve);
    // The working list's length (every curve's list has the same).
    int workingLength();
    // Empties the curve lists, as a fresh page of wells shows none.
    void clearCurves();

public Q_SLOTS:
    // What the engine reports, connected at the start.
    // One cycle's readings: collected, and analysed at the fortieth.
    void takeReadings(const CycleReadings &readings);
    // A block or lid temperature, judged by the ending rules.
    void takeBlockTemperature(double temp);
    void takeLidTemperature(double temp);
    // A fault code (1 block heating, 2 block cooling, 3 lid heating, 4 lid out of band end the run; 0, the
    // heat-sink sensor, and others are only logged).
    void takeFault(MachineFault code);
    // A read pass whose LEDs could not be lit: the run fails.
    void takeLightFailure();
    // A read pass one of whose reads measured nothing: the run fails.
    void takeReadingFailure();
    // The engine's end: true after the last cycle; false changes nothing, and neither does an end that comes after
    // the run failed or was stopped before its analysis.
    void takeEnd(bool done);

Q_SIGNALS:
    // The run's state has changed.
    void stateChanged(Run::State state);
    // The first ending rule of the run has fired; the run is stopping.
    void halted(Run::Cause cause);
    // A cycle's readings have been collected (and their drops held over in the working lists).
    void cycleRead(const CycleReadings &readings);
    // The analysis has corrected a curve's working list.
    void curveCorrected(int index);
    // A curve's row is made: stored or not (a row the store refused under a key the record of numbers kept is still
    // uploaded and shown; one without a key is shown only).
    void rowStored(const CurveRow &row, bool stored);
    // Every row of the run is made and the commit asked for; failedKeys holds the keys that were not stored.
    void rowsStored(const QList<CurveRow> &rows, const QStringList &failedKeys);
    // Every fault code of the engine, 0 and unknown ones included.
    void fault(int code);
    // The block and lid temperatures the run takes as its references (implausible readings are not taken).
    void blockTemperature(double temp);
    void lidTemperature(double temp);
    // A command for the main window: the commit and the uploads.
    void sendCmd(int cmd, QVariant value);

private Q_SLOTS:
    void onLidHot(bool hot);

private:
    friend class MachineStop_HeatThread;

    bool isLive() const;
    void setState(State state);
    // Ends the run as the state says and starts the stop thread unless it already runs.
    void end(State state);
    // An ending rule fired: the run fails, the word is logged, and halted() is reported unless an earlier rule was;
    // then the count starts again.
    void fail(Cause cause, const char *word, int *count = nullptr);
    // The first reading of a run becomes the reference; one below 10 deg C ends the run.
    void takeFirstReading(double &reference, double temp);
    // Counts an implausible reading (never taken as the reference); the one after the tolerated ones ends the run.
    void countImplausible(int &count, int tolerated, Cause cause);
    // Parts the engine's readings and end from the run (the run has ended).
    void detachReadings();
    void analyse();
    bool storeRow(const CurveRow &curve, SampleInfoModel &row, SampleInfoAccess &access, const QDateTime &at,
                  QStringList &failed);

    PCR_ARG_t m_program;
    Instrument &m_instrument;
    QList<SampleInfoModel *> m_records;
    const AnalysisCoefficients m_coefficients;
    State m_state = State::Idle;
    bool m_analysed = false;  // the rows of the run are made
    bool m_halted = false;    // halted() has been reported
    double m_blockTemp;
    double m_lidTemp = 0.0;
    int m_blockJumpCount = 0;
    int m_blockOverCount = 0;
    int m_lidJumpCount = 0;
    int m_lidOverCount = 0;
    List m_workList[Curves];
    List m_copyList[Curves];
    List m_rawList[Curves];
    Pcrlist m_lists;
    quint16 m_cyclesReceived = 0;
    unsigned short m_channelMask = 0;
    MachineControl *m_machine = nullptr;
    MachineStop_HeatThread *m_stopThread = nullptr;
};
