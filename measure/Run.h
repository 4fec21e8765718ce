#pragma once

// One amplification run, without widgets: made for one start from the wells' records, it makes the run engine
// (which borrows the board's drivers from the instrument), collects each cycle's readings into the curve lists,
// analyses them at the last reading, stores and uploads the rows and asks for the commit. It reports through typed
// signals; the measurement screen shows what it reports and sends it the user's stop.
//
// Threads. The run, its engine and the engine's timers live in the GUI thread; the engine's signals come from its
// lid and heat threads and reach the run queued, and the run's own signals are emitted in the GUI thread. The
// engine's MachineStop() waits for those threads and blocks for at least 5 s, so a stop runs in the run's stop
// thread ("heatMachineStopThread"), never in the GUI thread. The analysis runs in the GUI thread within the slot
// that takes the last reading.
//
// Records. The run borrows the 16 records (0 to 7 the FAM record of well 1 to 8, 8 to 15 their HEX records) and
// writes each analysed curve's Ct and verdict into its record; the records outlive the run.

#include "measure/CurveAnalysis.h"
#include "measure/Pcrlist.h"

#include "instrument/MachineControl.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <QVector>
#include <array>

class Instrument;
class Run;
class SampleInfoAccess;
class SampleInfoModel;
class QDateTime;

// The readings of one cycle, one per curve index, as the run took them.
struct CycleReadings
{
    int cycle = 0;                 // 1 for the first reading of the run
    std::array<int, 16> values{};  // raw readings by curve index
};
Q_DECLARE_METATYPE(CycleReadings)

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

    // records: the 16 records of the run, borrowed; instrument: whose drivers the run's engine borrows.
    Run(PCR_ARG_t program, const QList<SampleInfoModel *> &records, Instrument &instrument, QObject *parent = nullptr);
    // Waits for a stop thread that still runs. An engine whose run still goes on is left to the process unless
    // abandonEngine() was called first (its stop takes seconds).
    ~Run() override;

    // Makes the engine and starts it on the curves of the mask (bit i for curve index i).
    void start(unsigned short mask);
    // Starts the stop thread unless it already runs (the stop it runs covers a second one).
    void stop();
    // The stop that is due when the run's state ended while the engine still heats.
    void stopIfRunning();
    // Parts the engine's readings and end from the run (the run has ended).
    void detachReadings();
    // Parts every engine signal from the run: nothing the engine still sends reaches the run.
    void detach();
    // The engine is left to the process: the run is deleted while it still runs.
    void abandonEngine() { m_machine = nullptr; }

    MachineControl *machine() const { return m_machine; }
    MachineStop_HeatThread *stopThread() const { return m_stopThread; }
    unsigned short channelMask() const { return m_channelMask; }

    // Takes one cycle's readings as the engine sends them: 16 ints; anything else is refused with a critical line.
    void takeReadings(const QVariant &value);
    int cyclesReceived() const { return m_cyclesReceived; }
    // The values of a curve index in one of its three lists: 0 working, 1 copy, 2 raw.
    QVector<int> curveValues(int list, int curve);
    // The working list's length (every curve's list has the same).
    int workingLength();
    // Empties the curve lists, as a fresh page of wells shows none.
    void clearCurves();

Q_SIGNALS:
    // A cycle's readings have been collected (and their drops held over in the working lists).
    void cycleRead(const CycleReadings &readings);
    // The analysis has corrected a curve's working list.
    void curveCorrected(int index);
    // A curve's row is made: stored or not (a row that cannot be stored is still uploaded and shown).
    void rowStored(const CurveRow &row, bool stored);
    // Every row of the run is made and the commit asked for; failedKeys holds the keys that were not stored.
    void rowsStored(const QList<CurveRow> &rows, const QStringList &failedKeys);
    // The engine's fault code (1 block heating, 2 block cooling, 3 lid heating, 4 lid cooling; others pass too).
    void fault(int code);
    void blockTemperature(double temp);
    void lidTemperature(double temp);
    // The engine's end of the run.
    void finished(bool done);
    // A command for the main window: the commit and the uploads.
    void sendCmd(int cmd, QVariant value);

private Q_SLOTS:
    void onReadings(QVariant values);
    void onTestState(QVariant code);
    void onStopped(bool done);

private:
    friend class MachineStop_HeatThread;

    static bool isCycleVector(const QVariant &value);
    void analyse();
    bool storeRow(const CurveRow &curve, SampleInfoModel &row, SampleInfoAccess &access, const QDateTime &at,
                  QStringList &failed);

    PCR_ARG_t m_program;
    Instrument &m_instrument;
    QList<SampleInfoModel *> m_records;
    List m_workList[Curves];
    List m_copyList[Curves];
    List m_rawList[Curves];
    Pcrlist m_lists;
    quint16 m_cyclesReceived = 0;
    unsigned short m_channelMask = 0;
    MachineControl *m_machine = nullptr;
    MachineStop_HeatThread *m_stopThread = nullptr;
};
