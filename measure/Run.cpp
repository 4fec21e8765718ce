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

// ---- stop thread ----

MachineStop_HeatThread::MachineStop_HeatThread(Run *run) : m_run(run) {}

void MachineStop_HeatThread::run()
{
    // The engine of the run is replaced only by the next run, which waits for this thread first.
    MachineControl *engine = m_run->m_machine;
    if (!engine)
        return;
    engine->MachineStop();
    QObject::disconnect(engine, &MachineControl::readFluoreSig, m_run, &Run::onReadings);
    QObject::disconnect(engine, &MachineControl::stopMachine, m_run, &Run::onStopped);
}

// ---- run ----

Run::Run(PCR_ARG_t program, const QList<SampleInfoModel *> &records, Instrument &instrument, QObject *parent)
    : QObject(parent), m_program(program), m_instrument(instrument), m_records(records)
{
    qRegisterMetaType<CycleReadings>();
    m_stopThread = new MachineStop_HeatThread(this);
    m_stopThread->setObjectName(QStringLiteral("heatMachineStopThread"));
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
    m_machine = new MachineControl(m_program, m_instrument, nullptr);
    connect(m_machine, &MachineControl::readFluoreSig, this, &Run::onReadings);
    connect(m_machine, &MachineControl::stopMachine, this, &Run::onStopped);
    connect(m_machine, &MachineControl::sendHeatTemp, this, &Run::blockTemperature);
    connect(m_machine, &MachineControl::sendLidTemp, this, &Run::lidTemperature);
    connect(m_machine, &MachineControl::sendTestState, this, &Run::onTestState);

    m_channelMask = mask;
    qCDebug(lcMeasure).noquote() << QStringLiteral("channel mask: 0x%1").arg(m_channelMask, 4, 16, QLatin1Char('0'));
    m_machine->MachineStart(m_channelMask);
}

void Run::stop()
{
    if (m_stopThread && !m_stopThread->isRunning())
        Clock::instance()->startThread(m_stopThread);
}

void Run::stopIfRunning()
{
    if (m_machine && m_machine->isRunning() && m_stopThread && !m_stopThread->isRunning())
        Clock::instance()->startThread(m_stopThread);
}

void Run::detachReadings()
{
    if (!m_machine)
        return;
    disconnect(m_machine, &MachineControl::readFluoreSig, this, &Run::onReadings);
    disconnect(m_machine, &MachineControl::stopMachine, this, &Run::onStopped);
}

void Run::detach()
{
    if (m_machine)
        disconnect(m_machine, nullptr, this, nullptr);
}

void Run::onTestState(QVariant code) { emit fault(code.toInt()); }

void Run::onStopped(bool done) { emit finished(done); }

void Run::onReadings(QVariant values) { takeReadings(values); }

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

bool Run::isCycleVector(const QVariant &value)
{
    // QVector<int> and QList<int> are one type; its size decides the rest.
    return value.metaType() == QMetaType::fromType<QVector<int>>() && value.value<QVector<int>>().size() == Curves;
}

void Run::takeReadings(const QVariant &value)
{
    if (!isCycleVector(value)) {
        qCCritical(lcMeasure).noquote() << "ERR: ReadFloureEventHandle: a cycle's values are 16 ints; refused"
                              << value.metaType().name() << value;
        return;
    }
    const QVector<int> values = value.value<QVector<int>>();
    qCDebug(lcMeasure) << "this is ReadFloureEventHandle";
    for (int v : values)
        qCDebug(lcMeasure) << "ReadFloureEventHandle is" << v;

    const int c = m_cyclesReceived;
    const char tag = char(c % 256);
    CycleReadings readings;
    readings.cycle = c + 1;
    for (int k = 0; k < Curves; ++k) {
        readings.values[k] = values[k];
        m_lists.list_insert(&m_workList[k], c, tag, values[k]);
        m_lists.list_insert(&m_copyList[k], c, tag, values[k]);
        m_lists.list_insert(&m_rawList[k], c, tag, values[k]);
        qCDebug(lcMeasure) << c + 1 << "led1  " << "qiangshi " << k << " pcrlist is is " << m_lists.list_get_pos(&m_workList[k], c);
    }
    if (c >= 2)
        for (int k = 0; k < Curves; ++k)
            CurveCorrection::dealDropData(m_lists, &m_workList[k], &m_rawList[k], c);
    m_cyclesReceived = quint16(c + 1);
    emit cycleRead(readings);
    if (m_cyclesReceived == CurveCorrection::Cycles)
        analyse();
}

// ---- analysis and rows ----

void Run::analyse()
{
    // One date and time for every row of the run.
    const QDateTime at = Clock::instance()->now();
    int panels[Curves];
    for (int i = 0; i < Curves; ++i)
        panels[i] = m_records[i]->m_panelType;

    CurveAnalysis analysis(m_lists, m_workList, m_copyList, panels, AnalysisCoefficients::stored());
    SampleInfoAccess access;
    SampleInfoModel row;
    row.initModel();
    QStringList failed;
    QList<CurveRow> rows;
    int stored = 0;
    analysis.onGainCorrected = [this](int index) { emit curveCorrected(index); };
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
    // one this insert tried, never the previous row's.
    row.m_key.clear();
    const bool ok = access.addModel(&row);
    if (!ok) {
        qCCritical(lcMeasure).noquote() << "ERR: the result of curve" << i << "was not stored under the key" << row.m_key;
        failed << row.m_key;
    }
    emit rowStored(curve, ok);

    auto *copy = new SampleInfoModel;
    *copy = row;
    emit sendCmd(Cmd_singleSampleUpload, QVariant::fromValue<SampleInfoModel *>(copy));
    return ok;
}
