#include "Run.h"

#include "datastore/SampleInfoAccess.h"
#include "datastore/SampleInfoModel.h"
#include "measure/CurveAnalysis.h"
#include "measure/CurveCorrection.h"
#include "measure/Logging.h"
#include "platform/Clock.h"
#include "core/CommandEventTypes.h"

#include <QDateTime>
#include <QDebug>

namespace {

constexpr double FirstBlockReading = 20.0;  // the block reference before the first block reading of a run
constexpr double RoomTooCold = 10.0;
constexpr double BlockJump = 15.0;
constexpr double LidJump = 30.0;
constexpr double TooHot = 125.0;
constexpr int BlockJumpsTolerated = 6;
constexpr int BlockOverTolerated = 6;
constexpr int LidJumpsTolerated = 5;
constexpr int LidOverTolerated = 20;

// Why a row got no key, for the debug log.
const char *refusalText(SampleInfoAccess::KeyRefusal refusal)
{
    switch (refusal) {
    case SampleInfoAccess::KeyRefusal::DayFull:
        return "every number of its day is held by a result;";
    case SampleInfoAccess::KeyRefusal::DaySpent:
        return "every number of its day that no row holds was handed out before;";
    case SampleInfoAccess::KeyRefusal::NotKept:
        return "its number could not be kept;";
    case SampleInfoAccess::KeyRefusal::Unread:
    case SampleInfoAccess::KeyRefusal::None:
        break;
    }
    return "the numbers of its day could not be read;";
}

} // namespace

// ---- stop thread ----

MachineStop_HeatThread::MachineStop_HeatThread(Run *run) : m_run(run) {}

void MachineStop_HeatThread::run()
{
    // The engine lives as long as the run, which waits for this thread before it goes.
    MachineControl *engine = m_run->m_machine;
    if (!engine)
        return;
    engine->MachineStop();
    QObject::disconnect(engine, &MachineControl::readFluoreSig, m_run, &Run::takeReadings);
    QObject::disconnect(engine, &MachineControl::stopMachine, m_run, &Run::takeEnd);
}

// ---- run ----

Run::Run(PCR_ARG_t program, const QList<SampleInfoModel *> &records, Instrument &instrument, QObject *parent)
    : QObject(parent), m_program(program), m_instrument(instrument), m_records(records),
      m_coefficients(AnalysisCoefficients::stored()), m_blockTemp(FirstBlockReading)
{
    qRegisterMetaType<CycleReadings>();
    m_stopThread = new MachineStop_HeatThread(this);
    m_stopThread->setObjectName(QStringLiteral("heatMachineStopThread"));

    m_machine = new MachineControl(m_program, m_instrument, nullptr);
    connect(m_machine, &MachineControl::readFluoreSig, this, &Run::takeReadings);
    connect(m_machine, &MachineControl::stopMachine, this, &Run::takeEnd);
    connect(m_machine, &MachineControl::sendHeatTemp, this, &Run::takeBlockTemperature);
    connect(m_machine, &MachineControl::sendLidTemp, this, &Run::takeLidTemperature);
    connect(m_machine, &MachineControl::sendTestState, this, &Run::takeFault);
    connect(m_machine, &MachineControl::lightFailed, this, &Run::takeLightFailure);
    connect(m_machine, &MachineControl::readingFailed, this, &Run::takeReadingFailure);
    connect(m_machine, &MachineControl::sendLidSig, this, &Run::onLidHot);
}

Run::~Run()
{
    if (m_stopThread)
        Clock::instance()->join(m_stopThread);
    delete m_stopThread;
    delete m_machine;
    clearCurves();
}

void Run::start(unsigned short mask)
{
    m_channelMask = mask;
    qCDebug(lcMeasure).noquote() << QStringLiteral("channel mask: 0x%1").arg(m_channelMask, 4, 16, QLatin1Char('0'));
    setState(State::Heating);
    m_machine->MachineStart(m_channelMask);
}

bool Run::isLive() const
{
    return m_state == State::Idle || m_state == State::Heating || m_state == State::Cycling
        || m_state == State::Analysing;
}

void Run::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void Run::end(State state)
{
    if (isLive())
        setState(state);
    qCDebug(lcMeasure) << "stopTest: start the stop thread";
    // A stop thread that still runs is not started again: the stop it runs covers this one too.
    if (m_stopThread && !m_stopThread->isRunning())
        Clock::instance()->startThread(m_stopThread);
    qCDebug(lcMeasure) << "stopTest: stop thread started";
}

void Run::stop() { end(State::Stopped); }

void Run::stopIfRunning()
{
    if (m_state == State::Idle || !m_machine || !m_machine->isRunning() || !m_stopThread || m_stopThread->isRunning())
        return;
    if (isLive())
        setState(State::Stopped);
    Clock::instance()->startThread(m_stopThread);
}

void Run::detachReadings()
{
    if (!m_machine)
        return;
    disconnect(m_machine, &MachineControl::readFluoreSig, this, &Run::takeReadings);
    disconnect(m_machine, &MachineControl::stopMachine, this, &Run::takeEnd);
}

void Run::detach()
{
    if (m_machine)
        disconnect(m_machine, nullptr, this, nullptr);
}

void Run::onLidHot(bool hot)
{
    if (hot && m_state == State::Heating)
        setState(State::Cycling);
}

void Run::takeEnd(bool done)
{
    if (!done)
        return;
    detachReadings();
    // A stop at the very end, once the rows are made, still sees the run finish; a failure never does.
    if (isLive() || (m_state == State::Stopped && m_analysed))
        setState(State::Finished);
    else
        qCDebug(lcMeasure) << "the engine's end after the run ended" << m_state;
}

// ---- ending rules ----

void Run::fail(Cause cause, const char *word, int *count)
{
    end(State::Failed);
    if (word)
        qCDebug(lcMeasure) << word;
    // The first rule's message covers the run: the engine reports the same finding again until its stop.
    if (!m_halted) {
        m_halted = true;
        emit halted(cause);
    }
    // Readings that arrived while a receiver's message was open were counted on; the count starts again only now.
    if (count)
        *count = 0;
}

void Run::takeFault(MachineFault code)
{
    qCDebug(lcMeasure) << "DealTestStatue" << int(code);
    emit fault(int(code));
    switch (code) {
    case MachineFault::BlockHeating: fail(Cause::BlockHeating, "MachineHeatUpErr!!!"); break;
    case MachineFault::BlockCooling: fail(Cause::BlockCooling, "MachineHeatDownErr!!!"); break;
    case MachineFault::LidHeating: fail(Cause::LidHeating, "MachineCoverUpErr!!!"); break;
    case MachineFault::LidOutOfBand: fail(Cause::LidOutOfBand, "MachineCoverUpDownErr!!!"); break;
    default: break;
    }
}

void Run::takeLightFailure() { fail(Cause::LightSource, "MachineLightErr!!!"); }

void Run::takeReadingFailure() { fail(Cause::FluorescenceReading, "MachineFluoreReadErr!!!"); }

void Run::takeFirstReading(double &reference, double temp)
{
    // Taken before the run ends, so that readings that arrive while a message is open are judged against it.
    reference = temp;
    if (temp < RoomTooCold)
        fail(Cause::RoomTooCold, "室温过低!!!");
}

void Run::countImplausible(int &count, int tolerated, Cause cause)
{
    if (++count <= tolerated)
        return;
    fail(cause, nullptr, &count);
}

void Run::takeBlockTemperature(double temp)
{
    if (m_blockTemp == FirstBlockReading) {
        emit blockTemperature(temp);
        takeFirstReading(m_blockTemp, temp);
        return;
    }
    if (qAbs(temp - m_blockTemp) > BlockJump) {
        if (m_blockJumpCount >= BlockJumpsTolerated) {
            qCDebug(lcMeasure) << "heattempter is" << m_blockTemp;
            qCDebug(lcMeasure) << "qAbs is " << qAbs(temp - m_blockTemp);
            qCDebug(lcMeasure) << "temp is" << temp;
        }
        countImplausible(m_blockJumpCount, BlockJumpsTolerated, Cause::BlockSensor);
        return;
    }
    if (temp > TooHot) {
        countImplausible(m_blockOverCount, BlockOverTolerated, Cause::BlockTooHot);
        return;
    }
    m_blockTemp = temp;
    emit blockTemperature(temp);
}

void Run::takeLidTemperature(double temp)
{
    if (m_lidTemp == 0.0) {
        emit lidTemperature(temp);
        takeFirstReading(m_lidTemp, temp);
        return;
    }
    if (qAbs(temp - m_lidTemp) > LidJump) {
        countImplausible(m_lidJumpCount, LidJumpsTolerated, Cause::LidSensor);
        return;
    }
    if (temp > TooHot) {
        countImplausible(m_lidOverCount, LidOverTolerated, Cause::LidTooHot);
        return;
    }
    m_lidTemp = temp;
    emit lidTemperature(temp);
}

// ---- per-cycle collection ----

QVector<int> Run::curveValues(int list, int curve)
{
    QVector<int> values;
    if (curve < 0 || curve >= Curves || list < 0 || list > 2)
        return values;
    List *lists[] = {m_workList, m_copyList, m_rawList};
    for (ListNode *node = lists[list][curve].first; node; node = node->next)
        values << node->value;
    return values;
}

int Run::workingLength() { return m_lists.list_size(&m_workList[0]); }

void Run::clearCurves()
{
    for (int i = 0; i < Curves; ++i) {
        m_lists.list_clear(&m_workList[i]);
        m_lists.list_clear(&m_copyList[i]);
        m_lists.list_clear(&m_rawList[i]);
    }
    m_cyclesReceived = 0;
}

void Run::takeReadings(const CycleReadings &values)
{
    qCDebug(lcMeasure) << "this is ReadFloureEventHandle";
    // A reading still queued when the run ended is no part of its result: it reaches no curve and no row.
    if (!isLive()) {
        qCDebug(lcMeasure) << "reading of cycle" << values.cycle << "after the run ended:" << m_state;
        return;
    }
    for (int v : values.values)
        qCDebug(lcMeasure) << "ReadFloureEventHandle is" << v;

    const int c = m_cyclesReceived;
    const char tag = char(c % 256);
    CycleReadings readings;
    readings.cycle = c + 1;
    for (int k = 0; k < Curves; ++k) {
        const int value = values.values[k];
        readings.values[k] = value;
        m_lists.list_insert(&m_workList[k], c, tag, value);
        m_lists.list_insert(&m_copyList[k], c, tag, value);
        m_lists.list_insert(&m_rawList[k], c, tag, value);
        qCDebug(lcMeasure) << c + 1 << "led1  " << "qiangshi " << k << " pcrlist is is " << m_lists.list_get_pos(&m_workList[k], c);
    }
    if (c >= 2)
        for (int k = 0; k < Curves; ++k)
            CurveCorrection::dealDropData(m_lists, &m_workList[k], &m_rawList[k], c);
    m_cyclesReceived = quint16(c + 1);
    emit cycleRead(readings);
    if (m_cyclesReceived == CurveCorrection::Cycles) {
        if (m_state == State::Heating || m_state == State::Cycling)
            setState(State::Analysing);
        analyse();
    }
}

// ---- analysis and rows ----

void Run::analyse()
{
    m_analysed = true;
    // One date and time for every row of the run.
    const QDateTime at = Clock::instance()->now();
    int panels[Curves];
    for (int i = 0; i < Curves; ++i)
        panels[i] = m_records[i]->m_panelType;

    CurveAnalysis analysis(m_lists, m_workList, m_copyList, panels, m_coefficients);
    SampleInfoAccess access;
    SampleInfoModel row;
    row.initModel();
    QStringList failed;
    QList<CurveRow> rows;
    int stored = 0;
    analysis.onGainCorrected = [this](int index) { emit curveCorrected(index); };
    // The run's numbers taken at once, so that marking them handed out costs the record one flush, not one a row.
    access.reserveNumbers(at.date(), CurveAnalysis::rowsOf(panels));
    analysis.onRowReady = [&](const CurveRow &curve) {
        rows << curve;
        if (storeRow(curve, row, access, at, failed))
            ++stored;
    };
    analysis.run();

    // Every row committed itself; one commit with its backup rotation covers the whole run. A run that stored
    // nothing has nothing to back up, and its rotation would only delete the oldest backup.
    if (stored > 0)
        emit sendCmd(Cmd_commitDatabase, -1);
    emit rowsStored(rows, failed);
}

bool Run::storeRow(const CurveRow &curve, SampleInfoModel &row, SampleInfoAccess &access, const QDateTime &at,
                   QStringList &failed)
{
    const int i = curve.index;
    SampleInfoModel *record = m_records[i];
    // The well's texts: a HEX record receives only the sample id and panel at the start.
    const SampleInfoModel *well = m_records[i % Wells];

    row.m_panelType = curve.panel;
    row.m_sampleId = record->m_sampleId;
    row.m_sbtId = QString::number(i);
    row.m_pieId = QString::number(i);
    row.m_patientId = well->m_patientId;
    row.m_noteInfo = well->m_noteInfo;
    row.m_isDone = qint8(curve.channel);
    row.m_date = at.date();
    row.m_time = at.time();

    row.m_result = qint8(curve.result);
    record->m_result = qint8(curve.result);
    for (int j = 0; j < SampleInfoModel::CurvePoints; ++j) {
        row.m_data[j] = curve.before[j];
        row.m_proData[j] = curve.analysed[j];
    }
    row.m_ctValue = curve.ct;
    record->m_ctValue = curve.ct;

    // A row that cannot be stored is still uploaded and shown: the upload may be its only copy. The key is the
    // one this insert tried, never the previous row's. A row that got no key (no number of its day free, or its
    // number not kept where a restart finds it) is shown only: under another result's key, or one a later run may
    // take again, it would take that result's place on the lab server.
    row.m_key.clear();
    const bool ok = access.addModel(&row);
    if (!ok) {
        if (row.m_key.isEmpty())
            qCCritical(lcMeasure).noquote() << "ERR: the result of curve" << i << "was not stored:"
                                            << refusalText(access.keyRefusal()) << "it is not uploaded";
        else
            qCCritical(lcMeasure).noquote() << "ERR: the result of curve" << i << "was not stored under the key"
                                            << row.m_key;
        failed << row.m_key;
    }
    emit rowStored(curve, ok);
    if (row.m_key.isEmpty())
        return ok;

    auto *copy = new SampleInfoModel;
    *copy = row;
    emit sendCmd(Cmd_singleSampleUpload, QVariant::fromValue<SampleInfoModel *>(copy));
    return ok;
}
