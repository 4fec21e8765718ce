/*
 * Runs one ADC test at a time on a photodiode channel: the chosen channel and gain go out as a
 * two-byte command, and the answer comes back through serialEventHandle. The shared status decides
 * what an event means, so a reply counts only while the status says it is awaited, and an error
 * takes its text from the step that was pending. The status object also supplies the timer,
 * through which a test without an answer ends in the same error handling. The form is built once;
 * initWidget refreshes its texts, channels and gain on each visit.
 */
#include "DaSetWidget.h"

#include "service/Logging.h"
#include "ui/ServiceForm.h"
#include "ServiceTestStatus.h"

#include "core/SystemConfig.h"
#include "instrument/serialPortProc/SerialPortProc.h"
#include "platform/Clock.h"
#include "core/CommandEventTypes.h"
#include "ui/widgets/MyComboBox.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

// Set by the first GetInstance call and cleared by the destructor.
DaSetWidget *DaSetWidget::m_pInstance = nullptr;

namespace {

// The channels of the photodiode chooser and the number each one is tested under.
const struct
{
    // Kept as the untranslated source text; initPD translates it at each fill, so the items follow
    // the current language.
    const char *text;
    int channel;
} Channels[] = {
    {QT_TRANSLATE_NOOP("DaSetWidget", "通道1"), 1},
    {QT_TRANSLATE_NOOP("DaSetWidget", "通道2"), 2},
    {QT_TRANSLATE_NOOP("DaSetWidget", "通道3"), 3},
};

QString text(const char *source) { return QCoreApplication::translate("DaSetWidget", source); }

// A byte of a controller frame; frames too short to hold it read as 0 there.
quint8 frameByte(const QByteArray &frame, int index) { return index < frame.size() ? quint8(frame.at(index)) : 0; }

} // namespace

void DaSetWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("DaSetWidget"));
    resize(1024, 480);

    m_pdGroup = ServiceForm::add<QGroupBox>(this, "titleGroupBox", QRect(20, 20, 984, 150));
    m_channelCaption = ServiceForm::addLabel(m_pdGroup, "pdLabel", QRect(30, 60, 90, 40));
    m_channelChoice = ServiceForm::add<MyComboBox>(m_pdGroup, "pdComboBox", QRect(120, 60, 140, 40));
    m_gainBox = ServiceForm::add<QSpinBox>(m_pdGroup, "nu_pdSpinBox", QRect(290, 60, 100, 40));
    m_gainBox->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // The spin box clamps what it is given to this range, so the gain byte that testADC sends is
    // between 2 and 9.
    m_gainBox->setRange(2, 9);
    m_gainBox->setSingleStep(1);
    m_gainBox->setValue(2);
    m_gainRangeCaption = ServiceForm::addLabel(m_pdGroup, "pdLabel_1", QRect(400, 60, 130, 40));
    // Set here and not in retranslateForm, so this caption reads the same in every language.
    m_gainRangeCaption->setText(QStringLiteral("倍数 [2, 9]"));
    m_testButton = ServiceForm::addButton(m_pdGroup, "btnTestPd", QRect(550, 55, 100, 50));
    m_adcCaption = ServiceForm::addLabel(m_pdGroup, "pdLabel_2", QRect(690, 60, 60, 40));
    m_adcValueField = ServiceForm::add<QLineEdit>(m_pdGroup, "pdLineEdit", QRect(750, 60, 200, 40));
    // Disabled because the field only displays the result; dealADCResult writes it.
    m_adcValueField->setEnabled(false);
    m_resultLine = ServiceForm::addLabel(this, "infoLabel", QRect(20, 200, 984, 50), true);

    retranslateForm();
    // Ties on_btnTestPd_clicked and on_pdComboBox_activated to the children named btnTestPd and
    // pdComboBox. It has to follow their creation, and renaming a child or a slot alone breaks the
    // tie.
    QMetaObject::connectSlotsByName(this);
}

void DaSetWidget::retranslateForm()
{
    setWindowTitle(tr("Form"));
    m_resultLine->clear();
    m_pdGroup->setTitle(tr("PD通道ADC"));
    m_channelCaption->setText(tr("PD通道"));
    m_testButton->setText(tr("测试"));
    m_adcCaption->setText(tr("ADC"));
}

DaSetWidget *DaSetWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new DaSetWidget;
    return m_pInstance;
}

DaSetWidget::DaSetWidget() : IFunWidget(nullptr)
{
    buildForm();
    m_status = new ServiceTestStatus(this, {TestIdle, TestError}, {m_channelChoice, m_gainBox, m_testButton});
    // The timer belongs to the status object, which therefore has to be created first.
    connect(m_status->timer(), &ClockTimer::timeout, this, &DaSetWidget::timerHandle);
}

DaSetWidget::~DaSetWidget()
{
    // Without this a later GetInstance would return a pointer to the destroyed widget instead of
    // building a new one.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void DaSetWidget::initWidget()
{
    retranslateForm();
    // A countdown left from the last visit could otherwise put a timeout message on the freshly
    // loaded form.
    if (m_status->timer()->isActive())
        m_status->timer()->stop();
    m_resultLine->clear();
    m_adcValue = 0;
    // The status and the value on show carry over from the last visit.
    initPD();
    updatePDGain();
}

void DaSetWidget::updateWidget(QVariant) {}

QString DaSetWidget::getNameStr() { return tr("DA设置"); }

void DaSetWidget::serialEventHandle(int event, QVariant value)
{
    // Replies that come while their status is not set are dropped without a message. An error
    // event is passed on in any status, and errStatusHandle sorts out what it refers to.
    switch (event) {
    case WS_ADC_TEST_DATA:
        if (curStatus() == AdcResultAwaited)
            dealADCResult(value.toByteArray());
        return;
    case WS_PD_GAIN_SET_DONE:
        if (curStatus() == GainUpdateAwaited)
            dealPDSetResult(value.toByteArray());
        return;
    case WS_CMD_ACK_ERR:
        errStatusHandle();
        return;
    default:
        qCDebug(lcService) << "virtual void DaSetWidget::serialEventHandle(int, QVariant)" << "default...";
        return;
    }
}

void DaSetWidget::timerHandle()
{
    if (!m_status->tick())
        return;
    // Entered as a status first because errStatusHandle picks its text by status; that call
    // replaces it with TestError at once.
    m_status->set(TestTimeout);
    errStatusHandle();
}

void DaSetWidget::on_btnTestPd_clicked()
{
    m_resultLine->clear();
    // Set before the command is emitted, since serialEventHandle ignores an ADC reply in any other
    // status.
    m_status->startTimed(AdcResultAwaited);
    testADC(static_cast<unsigned char>(m_channelChoice->currentData(Qt::UserRole).toInt()));
}

void DaSetWidget::on_pdComboBox_activated(int index)
{
    const auto channel = static_cast<unsigned char>(m_channelChoice->itemData(index, Qt::UserRole).toInt());
    // Picking the loaded channel again keeps a gain the user has changed but not stored; only a
    // change of channel loads the stored gain.
    if (channel == m_loadedChannel)
        return;
    m_loadedChannel = channel;
    updatePDGain();
}

void DaSetWidget::updateCurStatus(TestStatus status) { m_status->update(status); }

DaSetWidget::TestStatus DaSetWidget::curStatus() const { return TestStatus(m_status->status()); }

void DaSetWidget::errStatusHandle()
{
    // The status must still name the failed step when this is called, as it is overwritten with
    // TestError at the end.
    switch (curStatus()) {
    case GainUpdateAwaited:
        m_resultLine->setText(tr("更新PD失败!"));
        break;
    case AdcResultAwaited:
        m_resultLine->setText(tr("测试PD失败!"));
        break;
    case TestTimeout:
        m_resultLine->setText(tr("测试超时!"));
        break;
    default:
        qCDebug(lcService) << "void DaSetWidget::errStatusHandle()" << "curStatus err!";
        break;
    }
    updateCurStatus(TestError);
}

void DaSetWidget::initPD()
{
    m_channelChoice->clear();
    for (const auto &c : Channels)
        m_channelChoice->addItem(text(c.text), c.channel);
    m_channelChoice->setCurrentIndex(0);
    // No channel in the table has this number, so the call below gets past the check for an
    // unchanged channel and loads the gain. The call is made directly because setCurrentIndex does
    // not emit activated.
    m_loadedChannel = 255;
    on_pdComboBox_activated(0);
}

void DaSetWidget::updatePDGain()
{
    const auto channel = static_cast<unsigned char>(m_channelChoice->currentData(Qt::UserRole).toInt());
    // The spin box holds the gain within 2 to 9, whatever the settings store.
    m_gainBox->setValue(SystemConfig::GetInstance()->getPdGain(channel));
}

void DaSetWidget::testADC(unsigned char channel)
{
    m_resultLine->setText(tr("测试中..."));
    QByteArray params;
    // The channel goes first, then the gain as the box shows it: channel 2 at gain 5 gives the
    // bytes 2 and 5.
    params.append(char(channel)).append(char(m_gainBox->value()));
    emit sendCmd(Cmd_testAdc, params);
}

void DaSetWidget::setPDGain(unsigned char a, unsigned char b)
{
    m_resultLine->setText(tr("更新PD中..."));
    QByteArray params;
    params.append(char(a)).append(char(b));
    emit sendCmd(Cmd_setPdGain, params);
}

bool DaSetWidget::dealADCResult(QByteArray frame)
{
    qCDebug(lcService) << "data: " << frame.toHex();
    // The high byte comes first: bytes 1 and 44 at positions 7 and 8 give 1 * 256 + 44 = 300. The
    // largest result, 255 * 256 + 255 = 65535, just fits the 16 bits.
    m_adcValue = quint16(frameByte(frame, 7) * 256 + frameByte(frame, 8));
    m_resultLine->setText(tr("测试成功!"));
    m_adcValueField->setText(QString::number(m_adcValue));
    updateCurStatus(TestIdle);
    return true;
}

bool DaSetWidget::dealPDSetResult(QByteArray frame)
{
    qCDebug(lcService) << "data: " << frame.toHex();
    // The length is checked separately because frameByte returns 0 for a missing byte, which would
    // pass for success here. The status is still GainUpdateAwaited at this point, so the error
    // text names the gain update.
    if (frame.size() <= 7 || frameByte(frame, 7) != 0) {
        errStatusHandle();
        return false;
    }
    m_resultLine->setText(tr("更新PD成功!"));
    updateCurStatus(TestIdle);
    return true;
}
