/*
 * Runs the switch tests and copies the database and the text log to the stick. A test button leads
 * through startTest, which puts m_status in ResultAwaited with its timer and sends the switch byte
 * by sendCmd. The test then ends in one of three ways: a result frame or a command error arrives
 * in serialEventHandle, or timerHandle finds the time used up. Each of these leads to TestEnded
 * through updateCurStatus. The stick copy stays outside this status and does its work off the GUI
 * thread.
 */
#include "WindTestWidget.h"

#include "service/Logging.h"
#include "ui/ServiceForm.h"
#include "ServiceTestStatus.h"

#include "core/OffThread.h"
#include "datastore/DbManage.h"
#include "instrument/serialPortProc/SerialPortProc.h"
#include "platform/CheckedFile.h"
#include "platform/Clock.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"
#include "platform/UsbStick.h"
#include "core/CommandEventTypes.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

WindTestWidget *WindTestWidget::m_pInstance = nullptr;

namespace {

// The switch bytes of the three test buttons.
constexpr unsigned char AirOutlet = 1;
constexpr unsigned char AirInlet = 2;
constexpr unsigned char LidLock = 3;

// The second controller's text log; the application itself never writes it.
const char TextLog[] = "Rawdata/Kv93soft.txt";


} // namespace

void WindTestWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("WindTestWidget"));
    resize(1024, 480);

    m_switchGroup = ServiceForm::add<QGroupBox>(this, "titleGroupBox", QRect(20, 20, 984, 300));
    m_resultLine = ServiceForm::addLabel(m_switchGroup, "infoLabel", QRect(20, 60, 944, 60), true);
    m_airOutletButton = ServiceForm::addButton(m_switchGroup, "btnTest", QRect(72, 170, 180, 60));
    m_airInletButton = ServiceForm::addButton(m_switchGroup, "btnTest_2", QRect(292, 170, 180, 60));
    m_lidLockButton = ServiceForm::addButton(m_switchGroup, "btnTest_3", QRect(512, 170, 180, 60));
    m_heaterWireButton = ServiceForm::addButton(m_switchGroup, "btnTest_4", QRect(732, 170, 180, 60));

    retranslateForm();
    // Binds on_btnTest_clicked and its siblings by the object names given above, so it runs after
    // the buttons exist; renaming a button or a slot alone would cut the two apart.
    QMetaObject::connectSlotsByName(this);
}

void WindTestWidget::retranslateForm()
{
    setWindowTitle(tr("Form"));
    m_switchGroup->setTitle(tr("开关量测试"));
    m_airOutletButton->setText(tr("测试出风口"));
    m_airInletButton->setText(tr("测试进风口"));
    m_lidLockButton->setText(tr("测试开盖锁"));
    m_heaterWireButton->setText(tr("测试电阻丝"));
    m_resultLine->clear();
}

WindTestWidget *WindTestWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new WindTestWidget;
    return m_pInstance;
}

WindTestWidget::WindTestWidget() : IFunWidget(nullptr)
{
    buildForm();
    m_status = new ServiceTestStatus(this, {TestIdle, TestEnded},
                                     {m_airOutletButton, m_airInletButton, m_lidLockButton, m_heaterWireButton});
    connect(m_status->timer(), &ClockTimer::timeout, this, &WindTestWidget::timerHandle);
}

WindTestWidget::~WindTestWidget()
{
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void WindTestWidget::initWidget()
{
    retranslateForm();
    // A test left running on the last visit is given up: its timer stops and the status turns
    // idle, so a late result frame is dropped by serialEventHandle.
    if (m_status->timer()->isActive())
        m_status->timer()->stop();
    m_resultLine->clear();
    updateCurStatus(TestIdle);
    updateButtonSta();
}

void WindTestWidget::updateWidget(QVariant) {}

QString WindTestWidget::getNameStr() { return tr("风口测试"); }

void WindTestWidget::serialEventHandle(int event, QVariant value)
{
    switch (event) {
    case WS_WIND_TEST_DONE: {
        if (curStatus() != ResultAwaited)
            return;
        const QByteArray frame = value.toByteArray();
        qCDebug(lcService) << "WindTestWidget data: " << frame.toHex();
        // Codes 0 to 4 have a text of their own and share the ending below the switch. A different
        // code takes the default branch, which ends the test through errStatusHandle and therefore
        // returns at once.
        switch (dealCmdResult(frame)) {
        case 0: m_resultLine->setText(tr("测试成功!")); break;
        case 1: m_resultLine->setText(tr("非法帧类型!")); break;
        case 2: m_resultLine->setText(tr("非法命令标识!")); break;
        case 3: m_resultLine->setText(tr("指令长度错误!")); break;
        case 4: m_resultLine->setText(tr("校验和错误!")); break;
        default:
            m_resultLine->setText(tr("测试失败!"));
            errStatusHandle();
            return;
        }
        updateCurStatus(TestEnded);
        return;
    }
    case WS_UDISK_CHECK:
        qCDebug(lcService) << "WS_UDISK_CHECK";
        m_isUdiskExist = value.toBool();
        updateButtonSta();
        return;
    case WS_CMD_ACK_ERR:
        errStatusHandle();
        return;
    default:
        qCDebug(lcService) << "virtual void WindTestWidget::serialEventHandle(int, QVariant)" << "default...";
        return;
    }
}

void WindTestWidget::timerHandle()
{
    if (!m_status->tick())
        return;
    // Set before errStatusHandle, which picks its text by this status; left at ResultAwaited, a
    // timeout would be shown as a failed test.
    m_status->set(TestTimeout);
    errStatusHandle();
}

void WindTestWidget::on_btnTest_clicked() { startTest(AirOutlet); }

void WindTestWidget::on_btnTest_2_clicked() { startTest(AirInlet); }

void WindTestWidget::on_btnTest_3_clicked() { startTest(LidLock); }

void WindTestWidget::on_btnTest_4_clicked()
{
    // The back button is hidden while the worker uses this screen, and shown again before the
    // result is looked at, so a failed copy also brings it back.
    emit sendCmd(Cmd_setBackBtnVisible, false);
    // The stick may take its time: the screen keeps answering meanwhile.
    const bool copied = runOffThread([this] { return copyToStick(); });
    emit sendCmd(Cmd_setBackBtnVisible, true);
    if (!copied)
        ServiceForm::notice(tr("數據導出失敗！"));
}

bool WindTestWidget::copyToStick()
{
    const QString stick = UsbStick::mountDir();
    // Onto the stick itself only, through its checked writer: never through a link, FIFO or device in the folder's
    // or a file's place.
    const bool databaseCopied = DbManage::copyLiveDatabase(stick);
    if (!databaseCopied)
        qCDebug(lcService) << "copy to stick: the database could not be copied to" << stick;

    const QString log = Paths::app(QLatin1String(TextLog));
    // Two flags for three outcomes: no log (both false, not a failure), copied (the original may
    // go) and failed (the original stays). With the database copied and no log present the method
    // returns true.
    bool logCopied = false;
    bool logFailed = false;
    if (QFileInfo::exists(log)) {
        logCopied = CheckedFile::copyNew(log, stick, QString(), QFileInfo(log).fileName()) == CheckedFile::Refusal::None;
        logFailed = !logCopied;
        if (logFailed)
            qCDebug(lcService) << "copy to stick: the text log could not be copied; it stays on the instrument";
    } else {
        qCDebug(lcService) << "copy to stick: no text log" << log;
    }

    Syncer::sync();
    Syncer::sync();
    // The log leaves the instrument only once its copy is complete and on the stick.
    if (logCopied && !FileOps::remove(log))
        qCDebug(lcService) << "copy to stick: the copied text log could not be removed";
    return databaseCopied && !logFailed;
}

void WindTestWidget::updateCurStatus(TestStatus status)
{
    m_status->update(status);
    // The copy button, freed with the others, still needs a stick.
    if (m_status->isFree())
        updateButtonSta();
}

WindTestWidget::TestStatus WindTestWidget::curStatus() const { return TestStatus(m_status->status()); }

void WindTestWidget::errStatusHandle()
{
    switch (curStatus()) {
    case ResultAwaited:
        m_resultLine->setText(tr("测试失败!"));
        break;
    case TestTimeout:
        m_resultLine->setText(tr("测试超时!"));
        break;
    default:
        qCDebug(lcService) << "void WindTestWidget::errStatusHandle()" << "curStatus err!";
        break;
    }
    // Reached from the default branch too, so a command error outside a test also leaves the
    // status at TestEnded.
    updateCurStatus(TestEnded);
}

void WindTestWidget::updateButtonSta() { m_heaterWireButton->setEnabled(m_isUdiskExist); }

void WindTestWidget::testWindSw(unsigned char sw)
{
    m_resultLine->setText(tr("测试中..."));
    // The payload is one byte holding the switch number; QByteArray takes the count first, then
    // the value.
    emit sendCmd(Cmd_testWindSw, QByteArray(1, char(sw)));
}

// The code is byte 7, read as signed: 0x02 there gives 2 and 0xFF gives -1. A frame of 7 bytes or
// fewer gives -1 as well, which lands in the default branch of serialEventHandle.
int WindTestWidget::dealCmdResult(QByteArray frame)
{
    // A frame too short to carry a code reads as a failed test.
    return frame.size() > 7 ? int(qint8(frame.at(7))) : -1;
}

void WindTestWidget::startTest(unsigned char sw)
{
    m_resultLine->clear();
    // The status comes before the command, because a result frame that finds a status other than
    // ResultAwaited is dropped.
    m_status->startTimed(ResultAwaited);
    testWindSw(sw);
}
