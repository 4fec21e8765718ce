#include "MeasureWidget.h"

#include "ui_MeasureWidget.h"

#include "core/Common.h"
#include "core/SystemConfig.h"
#include "datastore/SampleInfoModel.h"
#include "measure/CurveAnalysis.h"
#include "measure/Logging.h"
#include "platform/Clock.h"
#include "core/CommandEventTypes.h"
#include "ui/DialogPayload.h"
#include "ui/IDialogWidget.h"
#include "ui/MessageDialog.h"
#include "ui/WidgetCommon.h"

#include <QButtonGroup>
#include <QDebug>
#include <QFont>
#include <QPointer>
#include <QtGlobal>
#include <algorithm>
#include <iterator>

namespace {

// A kit stands for two or three neighbouring wells of one row: its components go into the well it was given to
// and the wells to its right, in this order (-1 ends a two-well kit; panel 0 is a component like any other).
struct Kit
{
    int panel;
    int components[3];
};
constexpr Kit Kits[] = {
    {61, {13, 32, -1}},     {62, {13, 32, 36}},   {63, {57, 0, -1}},    {78, {14, 71, -1}},  {81, {86, 75, 83}},
    {82, {86, 75, 83}},    {89, {75, 90, 93}},   {96, {90, 97, -1}},   {100, {31, 101, -1}}, {108, {109, 112, -1}},
    {120, {13, 57, -1}},   {121, {122, 57, -1}}, {154, {75, 158, -1}}, {182, {109, 112, 186}}, {233, {234, 237, 57}},
};

// Panels whose kits need the longer reverse transcription of the RNA2 program, and those that need the RNA one.
constexpr int Rna2Panels[] = {7, 22, 71, 101, 105};
constexpr int RnaPanels[] = {
    0,   2,   4,   5,   8,   10,  11,  12,  13,  14,  15,  17,  19,  20,  21,  23,  24,  25,  26,  30,
    31,  32,  33,  34,  37,  38,  39,  55,  56,  57,  65,  67,  68,  75,  90,  104, 109, 112, 115, 117,
    118, 119, 122, 125, 127, 129, 131, 134, 137, 138, 140, 141, 142, 144, 145, 147, 149, 151, 155, 161,
    162, 163, 164, 165, 166, 167, 169, 170, 171, 172, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183,
    186, 189, 190, 191, 192, 193, 196, 197, 223, 224, 234, 237, 701, 703, 704,
};

template <std::size_t N>
bool contains(const int (&set)[N], int value)
{
    return std::find(std::begin(set), std::end(set), value) != std::end(set);
}

// The run-time estimate: the program's fixed time before the cycles and the cycles' time, plus 14 s a read curve
// and 30 s of stop.
struct Estimate
{
    int before;
    int cycles;
};
Estimate estimateOf(int program)
{
    switch (program) {
    case PCR_ARG_RNA: return {765, 2632};
    case PCR_ARG_RNA2: return {765, 3032};
    case PCR_ARG_RNA3: return {1800, 3832};
    default: return {165, 2632};
    }
}

// The engine ends 2 s after its last reading, and its stop takes 5 s more.
constexpr qint64 EngineEndMs = 7000;

constexpr double FirstBlockReading = 20.0;  // m_blockTemp before the first block reading of a run

// How often a start that waits for the previous run's stop looks again.
constexpr qint64 StopPollMs = 50;

// A thread of the run is still at work: its stop thread, or the engine's lid or heat thread (at the normal end the
// heat thread runs the engine's stop itself). Deleting the run would wait for them.
bool isStopping(const Run &run)
{
    const auto busy = [](const QThread *thread) { return thread && thread->isRunning(); };
    const MachineControl *engine = run.machine();
    return busy(run.stopThread()) || (engine && (busy(engine->lidThread()) || busy(engine->heatThread())));
}

} // namespace

// ---- screen ----

MeasureWidget *MeasureWidget::m_pInstance = nullptr;

MeasureWidget *MeasureWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new MeasureWidget;
    return m_pInstance;
}

MeasureWidget::MeasureWidget()
    : IFunWidget(nullptr), ui(new Ui_MeasureWidget), m_channelUsed(Curves, false), m_channelShown(Curves, false)
{
    ui->setupUi(this);
    QFont lidFont(QStringLiteral("Arial"));
    lidFont.setPointSize(4);
    ui->lidLabel->setFont(lidFont);

    for (int i = 0; i < Curves; ++i)
        m_sampleList << new SampleInfoModel;

    static const QColor colors[Curves] = {
        {255, 51, 0},   {0, 153, 51},   {0, 102, 255}, {153, 0, 255},  {255, 51, 153},  {0, 255, 255},
        {102, 255, 0},  {255, 255, 0},  {255, 153, 51}, {51, 255, 153}, {102, 102, 255}, {204, 102, 0},
        {204, 0, 255},  {153, 204, 102}, {204, 255, 51}, {204, 0, 0},
    };
    std::copy(std::begin(colors), std::end(colors), m_curveColors);
    ui->label_2->hide();

    m_countdownTimer = new ClockTimer(this);
    m_countdownTimer->setInterval(1000);
    connect(m_countdownTimer, &ClockTimer::timeout, this, &MeasureWidget::showtimerHandle);
    m_gaugeTimer = new ClockTimer(this);
    m_gaugeTimer->setInterval(400);
    connect(m_gaugeTimer, &ClockTimer::timeout, this, &MeasureWidget::updateTempValue);

    m_wellGroup = new QButtonGroup(this);
    m_curveGroup = new QButtonGroup(this);
    m_curveGroup->setExclusive(false);
    for (int w = 0; w < Wells; ++w) {
        m_wellGroup->addButton(wellButton(w), w);
        m_curveGroup->addButton(curveToggle(w), w);
        // Small enough for a sample id of eight characters on the toggle.
        curveToggle(w)->setStyleSheet(QStringLiteral("font: normal 14px;"));
    }
    connect(m_wellGroup, &QButtonGroup::idClicked, this, &MeasureWidget::onBtnJudge);
    connect(m_curveGroup, &QButtonGroup::idClicked, this, &MeasureWidget::onBtnPaint);

    ui->frame->installEventFilter(this);
    ui->SameInfoLabel->installEventFilter(this);
}

MeasureWidget::~MeasureWidget()
{
    // The window that holds it at exit deletes it; a later request (a test's next window) makes a new one.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    // An engine whose run still goes on cannot be ended here (its stop takes seconds); it is left to the process.
    if (m_run && m_runState == RunState::Running)
        m_run->abandonEngine();
    delete m_run;
    qDeleteAll(m_sampleList);
    delete ui;
}

QToolButton *MeasureWidget::wellButton(int well) const
{
    QToolButton *const buttons[Wells] = {ui->SelectChannel1, ui->SelectChannel2, ui->SelectChannel3,
                                         ui->SelectChannel4, ui->SelectChannel5, ui->SelectChannel6,
                                         ui->SelectChannel7, ui->SelectChannel8};
    return buttons[well];
}

QToolButton *MeasureWidget::curveToggle(int well) const
{
    QToolButton *const toggles[Wells] = {ui->SelectChannel1_2, ui->SelectChannel2_2, ui->SelectChannel3_2,
                                         ui->SelectChannel4_2, ui->SelectChannel5_2, ui->SelectChannel6_2,
                                         ui->SelectChannel7_2, ui->SelectChannel8_2};
    return toggles[well];
}

QString MeasureWidget::getNameStr() { return tr("實驗"); }

bool MeasureWidget::isQuit(bool) { return true; }

void MeasureWidget::httpRequestEvent(int, QVariant) {}


void MeasureWidget::initWidget()
{
    ui->retranslateUi(this);
    // The results table's header is a picture of its titles, one per language (named as its translation file).
    static const char *const headerSuffix[] = {"", "_en", "_sp", "_zh_jt", "_por", "_jp"};
    const int language = SystemConfig::GetInstance()->getSystemLanguage();
    const QLatin1String suffix(language >= 0 && language < 6 ? headerSuffix[language] : "");
    ui->Reselts_labelHead->setStyleSheet(
        QLatin1String("QLabel#Reselts_labelHead{font: normal 18px;color: #5F5D5D;background-image: url(:/Reselts_labelHead") +
        suffix + QLatin1String(");}"));

    m_runSeconds = -1;
    ui->stackedWidget->setCurrentIndex(0);
    emit sendCmd(Cmd_setLogoBtnEnabled, true);

    resetRunData();

    ProgressWater *gauge = ui->progressWater;
    gauge->setUsedColor(QColor(0, 169, 157));
    gauge->setBgColor(QColor(4, 86, 94));
    gauge->setBorderColor(QColor(4, 86, 94));
    gauge->setBorderWidth(2);
    gauge->setWaterDensity(10);

    m_runState = RunState::Idle;
    updateBtnEnable();
    m_pcrArg = PCR_ARG_DNA;
}

void MeasureWidget::resetRunData()
{
    if (m_run)
        m_run->clearCurves();
    m_yScaleMax = 5000;
    m_thresholdLine = 40.0;
    for (SampleInfoModel *record : std::as_const(m_sampleList))
        record->initModel();
}

void MeasureWidget::updateWidget(QVariant) { updateBtnEnable(); }

QString MeasureWidget::shortenedName(const QString &name)
{
    constexpr int Cut = 14;
    constexpr int Longest = 30;
    // Cuts keep both ends of a line: names that differ only at their end, as the types of one pathogen do, still
    // read apart.
    QString text = name;
    if (text.size() > Cut) {
        const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'));
        if (lineBreak < 0)
            text = WidgetCommon::keepEnds(text, Cut);
        else if (lineBreak >= Cut)
            text = WidgetCommon::keepEnds(text.left(lineBreak), Cut) + text.mid(lineBreak);
    }
    // Still too long (a long second line): the first line stays, the rest gives way.
    if (text.size() > Longest) {
        const int rest = int(text.indexOf(QLatin1Char('\n'))) + 1;
        text = text.left(rest) + WidgetCommon::keepEnds(text.mid(rest), Longest - rest);
    }
    return text;
}

void MeasureWidget::expandKits()
{
    for (int w = 0; w < Wells; ++w) {
        const int panel = m_sampleList[w]->m_panelType;
        const Kit *kit = std::find_if(std::begin(Kits), std::end(Kits), [panel](const Kit &k) { return k.panel == panel; });
        if (kit == std::end(Kits))
            continue;
        const QString sampleId = m_sampleList[w]->m_sampleId;
        for (int k = 0; k < 3 && kit->components[k] >= 0; ++k) {
            SampleInfoModel *target = m_sampleList.value(w + k);
            if (!target)
                break;
            target->m_panelType = kit->components[k];
            if (k > 0)
                target->m_sampleId = sampleId;
        }
    }
}

void MeasureWidget::updateBtnEnable()
{
    m_pcrArg = PCR_ARG_DNA;
    expandKits();

    bool anyUsed = false;
    for (int w = 0; w < Wells; ++w) {
        const SampleInfoModel *record = m_sampleList[w];
        QToolButton *button = wellButton(w);
        if (record->m_sampleId.isEmpty()) {
            m_channelUsed[w] = m_channelShown[w] = false;
            m_channelUsed[w + Wells] = m_channelShown[w + Wells] = false;
            button->setText(QString::number(w + 1));
            button->setStyleSheet(tr("background-image: url(:/Channel_Unselection);"));
            continue;
        }
        anyUsed = true;
        const auto panel = PanelType(record->m_panelType);
        button->setStyleSheet(QStringLiteral("font: normal 15px;background-image: url(:/Channel_Selection);"));
        // In the wider scripts even a shortened name can be wider than the button.
        button->setText(WidgetCommon::fitToButton(
            record->m_sampleId + QLatin1Char('\n') + shortenedName(Common::getPanelNameStrShort(panel)), button));
        m_channelUsed[w] = m_channelShown[w] = true;
        const bool dual = Common::isTwoChannelPanel(panel);
        m_channelUsed[w + Wells] = m_channelShown[w + Wells] = dual;

        if (contains(Rna2Panels, panel)) {
            if (m_pcrArg != PCR_ARG_RNA3)
                m_pcrArg = PCR_ARG_RNA2;
        } else if (contains(RnaPanels, panel) && m_pcrArg != PCR_ARG_RNA2 && m_pcrArg != PCR_ARG_RNA3) {
            m_pcrArg = PCR_ARG_RNA;
        }
    }

    ui->btnStart->setEnabled(anyUsed && m_runState != RunState::Running);
    ui->btnReport->setEnabled(!anyUsed);
}

void MeasureWidget::onBtnJudge(int btn)
{
    if (btn < 0 || btn >= m_sampleList.size()) {
        qCDebug(lcMeasure) << "onBtnJudge: no record for button" << btn;
        return;
    }
    emit switchDialogWidget(IDialogWidget::DLG_SAMPLE_EDIT, QVariant::fromValue(SampleRecordRef{m_sampleList[btn], btn}));
    emit sendCmd(Cmd_hideShutdownBtn, true);
}

void MeasureWidget::on_btnReport_clicked() { emit switchFunctionWidget(IFunWidget::WGT_REVIEW, -1); }

void MeasureWidget::releaseRun()
{
    if (!m_run)
        return;
    // Whatever the earlier run still reports is no concern of the next one; only a run whose state a time-sequence
    // event ended while the engine still heats has a stop still due.
    disconnect(m_run, nullptr, this, nullptr);
    m_run->stopIfRunning();
    // Its stop asks the control threads to stop, waits 5 s with the Peltier, the lid heater and the LED blanking at
    // their last duty, then turns them off and ends the engine's threads. The next run must not drive the board
    // before that has ended, and the screen must not stop answering meanwhile: the start waits behind a busy
    // box while the events go on, and the run is deleted once that waits for nothing.
    if (isStopping(*m_run)) {
        qCDebug(lcMeasure) << "the previous run is still stopping: the start waits for it";
        QPointer<MessageDialog> busy = MessageDialog::showBusy(tr("上一次實驗正在停止，請稍候..."));
        while (isStopping(*m_run))
            Clock::instance()->waitProcessingEvents(StopPollMs);
        if (busy)
            busy->close();
    }
    delete m_run;
    m_run = nullptr;
}

void MeasureWidget::on_btnStart_clicked()
{
    if (!m_instrument) {
        qCDebug(lcMeasure) << "no instrument to run on; start refused";
        return;
    }
    releaseRun();

    ui->btnRunStop_2->hide();
    ui->progressWater->show();
    m_isResultReady = false;

    for (int w = 0; w < Wells; ++w) {
        m_sampleList[w + Wells]->m_panelType = m_sampleList[w]->m_panelType;
        m_sampleList[w + Wells]->m_sampleId = m_sampleList[w]->m_sampleId;
    }

    const Estimate estimate = estimateOf(m_pcrArg);
    const int curves = int(std::count(m_channelUsed.cbegin(), m_channelUsed.cend(), true));
    m_runSeconds = estimate.before + 14 * curves + estimate.cycles + 30;

    startCountdown();
    m_needRepaint = 1;
    m_paintCount = 0;
    update();

    emit sendCmd(Cmd_ntpOnOff, false);
    ui->stackedWidget->setCurrentIndex(1);
    emit sendCmd(Cmd_setLogoBtnEnabled, false);

    m_blockTemp = FirstBlockReading;
    m_lidTemp = 0.0;

    for (int w = 0; w < Wells; ++w) {
        QToolButton *toggle = curveToggle(w);
        const bool shown = m_channelShown[w] || m_channelShown[w + Wells];
        toggle->setChecked(shown);
        toggle->setEnabled(shown);
        toggle->setText(shown ? WidgetCommon::fitToButton(m_sampleList[w]->m_sampleId, toggle) : QString::number(w + 1));
    }

    emit sendCmd(Cmd_setBackBtnVisible, false);
    emit sendCmd(Cmd_setHomeBtnEnabled, false);
    m_runState = RunState::Running;
    emit sendCmd(Cmd_hideShutdownBtn, true);

    ui->btnRunStop->setStyleSheet(tr("background-image: url(:/btnstop);"));
    ui->btnRunStop->setText(tr("停止"));

    m_run = new Run(PCR_ARG_t(m_pcrArg), m_sampleList, *m_instrument);
    connect(m_run, &Run::cycleRead, this, [this] {
        recountRemaining();
        requestRedraw();
    });
    connect(m_run, &Run::curveCorrected, this, [this] { requestRedraw(); });
    connect(m_run, &Run::rowStored, this, [this] { m_isResultReady = true; });
    connect(m_run, &Run::rowsStored, this,
            [this](const QList<CurveRow> &, const QStringList &failed) { showRowsStored(failed); });
    connect(m_run, &Run::sendCmd, this, &IFunWidget::sendCmd);
    connect(m_run, &Run::stateChanged, this, &MeasureWidget::showRunState);
    connect(m_run, &Run::halted, this, &MeasureWidget::showHalt);
    connect(m_run, &Run::blockTemperature, this, [this](double temp) { m_blockTemp = temp; });
    connect(m_run, &Run::lidTemperature, this, [this](double temp) { m_lidTemp = temp; });

    m_channelMask = 0;
    for (int i = 0; i < Curves; ++i)
        if (m_channelUsed[i])
            m_channelMask |= 1u << i;
    m_run->start(m_channelMask);

    ui->rulerTemp->show();
    ui->lidLabel->show();
    ui->SameInfoLabel->hide();
    ui->rulerTemp->setAnimation(true);
    ui->rulerTemp->setBarColor(QColor(255, 107, 107));

    m_gaugeTimer->start(400);
}

// ---- the run page: countdown, gauges, and what the run reports ----

void MeasureWidget::startCountdown()
{
    m_runCycles = SystemConfig::GetInstance()->getRunMode();
    m_countdownStartMs = Clock::instance()->monotonicMs();
    m_lastReadingMs = -1;
    m_remainSeconds = m_runSeconds;
    if (m_runSeconds == -1)
        return;
    m_countdownTimer->start(1000);
    showtimerHandle();
}

void MeasureWidget::showtimerHandle()
{
    --m_remainSeconds;
    if (m_remainSeconds < 0) {
        m_remainSeconds = -1;
        m_countdownTimer->stop();
        return;
    }
    // The range first: the gauge keeps a value inside the range it has at the time.
    ui->progressWater->setMaxValue(m_runSeconds);
    ui->progressWater->setValue(m_remainSeconds);
}

void MeasureWidget::recountRemaining()
{
    const qint64 now = Clock::instance()->monotonicMs();
    const qint64 previous = m_lastReadingMs;
    m_lastReadingMs = now;
    if (!m_run || (m_run->state() != Run::State::Heating && m_run->state() != Run::State::Cycling))
        return;
    const int cycle = m_run->cyclesReceived();
    // The first cycle carries the preheat and the longer first steps; the regular cycles' pace shows from the second.
    if (previous < 0 || cycle < 2)
        return;
    const qint64 cycleMs = now - previous;
    const qint64 leftMs = qMax(0, m_runCycles - cycle) * cycleMs + EngineEndMs;
    m_remainSeconds = int((leftMs + 999) / 1000);
    m_runSeconds = int((now - m_countdownStartMs) / 1000) + m_remainSeconds;
    ui->progressWater->setMaxValue(m_runSeconds);
    ui->progressWater->setValue(m_remainSeconds);
    // A countdown that had run out before this reading counts again; the next second is one second after it.
    m_countdownTimer->start(1000);
}

void MeasureWidget::updateTempValue()
{
    double block = m_blockTemp;
    if (block > 100)
        block = 100;
    else if (block < 20)
        block = 20;
    else
        block = qRound(block * 10) / 10.0;
    ui->rulerTemp->setValue(block);
    ui->lidLabel->setText(QStringLiteral("lid:") + QString::number(m_lidTemp, 'f', 1));
}

void MeasureWidget::showNotice(const QString &text, std::function<void()> confirmed)
{
    m_notices.append({text, std::move(confirmed)});
    // The open notice's loop comes back here once it is confirmed, and shows what was said meanwhile.
    if (m_noticeOpen)
        return;
    m_noticeOpen = true;
    const QPointer<MeasureWidget> alive(this);
    while (!m_notices.isEmpty()) {
        const Notice notice = m_notices.takeFirst();
        (new MessageDialog(notice.text, MsgStyle_Notice, true))->exec();
        if (!alive)
            return;
        if (notice.confirmed)
            notice.confirmed();
        if (!alive)
            return;
    }
    m_noticeOpen = false;
}

void MeasureWidget::showRunState(Run::State state)
{
    switch (state) {
    case Run::State::Stopped:
    case Run::State::Failed: showStopped(); break;
    case Run::State::Finished: showFinished(); break;
    default: break;
    }
}

void MeasureWidget::showHalt(Run::Cause cause)
{
    QString message;
    switch (cause) {
    case Run::Cause::RoomTooCold: message = tr("室溫過低！"); break;
    case Run::Cause::BlockSensor: message = tr("制冷片傳感器異常！"); break;
    case Run::Cause::BlockTooHot: message = tr("制冷片超溫！"); break;
    case Run::Cause::LidSensor: message = tr("熱蓋傳感器異常！"); break;
    case Run::Cause::LidTooHot: message = tr("熱蓋超溫！"); break;
    case Run::Cause::BlockHeating: message = tr("儀器製冷片升溫異常!!!"); break;
    case Run::Cause::BlockCooling: message = tr("儀器製冷片降溫異常!!!"); break;
    case Run::Cause::LidHeating: message = tr("儀器熱蓋升溫異常!!!"); break;
    case Run::Cause::LidOutOfBand: message = tr("儀器熱蓋降溫異常!!!"); break;
    case Run::Cause::LightSource: message = tr("儀器光源異常!!!"); break;
    case Run::Cause::FluorescenceReading: message = tr("儀器螢光讀取異常!!!"); break;
    }
    showNotice(message);
}

void MeasureWidget::showBackButton()
{
    ui->btnRunStop->setStyleSheet(tr("background-image: url(:/back_unChecked);"));
    ui->btnRunStop->setText(tr("返回"));
}

void MeasureWidget::showLegend()
{
    ui->rulerTemp->hide();
    ui->lidLabel->hide();
    ui->SameInfoLabel->show();
}

void MeasureWidget::showStopped()
{
    m_needRepaint = 1;
    const bool anyShown = m_channelShown.contains(true);
    ui->btnRunStop_2->setVisible(m_isResultReady && anyShown);
    ui->progressWater->hide();
    m_gaugeTimer->stop();
    showBackButton();
    m_runState = RunState::Stopped;
    m_countdownTimer->stop();
    ui->progressWater->setValue(0);
    ui->progressWater->stop();
    showLegend();
}

void MeasureWidget::on_btnRunStop_clicked()
{
    m_needRepaint = 1;
    if (m_runState == RunState::Running) {
        auto *question = new MessageDialog(tr("是否停止實驗？ 若停止，試劑將作廢！"), MsgStyle_Question, true);
        if (question->exec() == 1 && m_run)
            m_run->stop();
        return;
    }

    // Back to the wells page: whatever that run and its engine still report is no concern of the wells.
    if (m_run) {
        disconnect(m_run, nullptr, this, nullptr);
        m_run->stopIfRunning();
        m_run->detach();
    }
    for (int i = 0; i < Curves; ++i)
        m_channelShown[i] = m_channelUsed[i] = false;
    for (int w = 0; w < Wells; ++w) {
        curveToggle(w)->setEnabled(true);
        curveToggle(w)->setChecked(false);
    }
    initWidget();
    ui->stackedWidget->setCurrentIndex(0);
    emit sendCmd(Cmd_ntpOnOff, true);
    emit sendCmd(Cmd_setLogoBtnEnabled, true);
    emit sendCmd(Cmd_hideShutdownBtn, false);
}

void MeasureWidget::showFinished()
{
    m_isResultReady = true;
    ui->btnRunStop_2->setVisible(m_channelShown.contains(true));
    ui->progressWater->hide();
    showBackButton();
    m_runState = RunState::Finished;
    ui->progressWater->setValue(0);
    ui->progressWater->stop();

    showNotice(tr("實驗完成！"), [this] {
        if (m_countdownTimer->isActive())
            m_countdownTimer->stop();
        showLegend();
    });
}


// ---- controller events ----

void MeasureWidget::serialEventHandle(int event, QVariant value)
{
    switch (event) {
    case WS_GET_TIMES:
        if (m_runState != RunState::Running)
            return;
        qCDebug(lcMeasure) << "WS_GET_TIMES" << value.toInt();
        m_runSeconds = value.toInt();
        if (m_runSeconds == -1) {
            emit sendCmd(Cmd_setBackBtnVisible, true);
            emit sendCmd(Cmd_setHomeBtnEnabled, true);
        } else {
            emit sendCmd(Cmd_sendTimingSequenc, 0);
        }
        return;
    case WS_TIMESEQ_DONE: {
        if (m_runState != RunState::Running)
            return;
        // The result code is byte 7 of the controller's frame; a shorter frame carries none.
        const QByteArray frame = value.toByteArray();
        const int result = frame.size() > 7 ? quint8(frame.at(7)) : -1;
        if (result == 1) {
            qCDebug(lcMeasure) << "WS_TIMESEQ_DONE";
            m_runState = RunState::Finished;
            showNotice(tr("實驗完成！"), [this] {
                emit sendCmd(Cmd_setBackBtnVisible, true);
                emit sendCmd(Cmd_setHomeBtnEnabled, true);
                emit switchFunctionWidget(IFunWidget::WGT_MAINMENU, -1);
            });
        } else if (result == 2) {
            qCDebug(lcMeasure) << "timefile err";
            m_runState = RunState::TimeFileRejected;
            emit sendCmd(Cmd_setBackBtnVisible, true);
            emit sendCmd(Cmd_setHomeBtnEnabled, true);
        }
        return;
    }
    case WS_TIMESEQ_TIMEOUT:
        if (m_runState != RunState::Running)
            return;
        qCDebug(lcMeasure) << "WS_TIMESEQ_TIMEOUT";
        m_runState = RunState::TimeSequenceTimedOut;
        emit sendCmd(Cmd_setBackBtnVisible, true);
        emit sendCmd(Cmd_setHomeBtnEnabled, true);
        return;
    case WS_STOP_TEST_DONE:
        if (m_runState != RunState::Stopped)
            return;
        qCDebug(lcMeasure) << "WS_STOP_TEST_DONE";
        emit sendCmd(Cmd_setBackBtnVisible, true);
        emit sendCmd(Cmd_setHomeBtnEnabled, true);
        emit switchFunctionWidget(IFunWidget::WGT_MAINMENU, -1);
        return;
    case WS_ITEM_TEST_DATA:
        if (m_runState == RunState::Running)
            qCDebug(lcMeasure) << "WS_ITEM_TEST_DATA";
        return;
    case WS_TEST_STATE_7:
        m_runState = RunState::TestState7;
        return;
    default:
        qCDebug(lcMeasure) << Q_FUNC_INFO << "default...";
        return;
    }
}
