#include "DeviceInfoWidget.h"

#include "LooseFileUpgrade.h"
#include "McuFirmwareSender.h"
#include "PackageInstaller.h"

#include "ui_DeviceInfoWidget.h"

#include "PackageCheck.h"
#include "StickPackage.h"
#include "UpgradePackage.h"

#include "core/Common.h"
#include "core/OffThread.h"
#include "core/SystemConfig.h"
#include "instrument/serialPortProc/SerialPortProc.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"
#include "platform/UsbStick.h"
#include "core/CommandEventTypes.h"
#include "ui/MessageDialog.h"
#include "ui/PromptDialog.h"
#include "upgrade/Logging.h"

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaType>
#include <QProgressBar>
#include <QThread>

DeviceInfoWidget *DeviceInfoWidget::m_pInstance = nullptr;

namespace {
const char PackageFile[] = "update.tar";
const int CopyEstimateSeconds = 15;
const int SyncWaitMs = 6000;

// The percentage of a download-progress event, or -1 when it is none. The client sends an unsigned 64-bit
// number; it is read whole, so that no value outside 0..100 wraps into it.
qint64 percentOf(const QVariant &value)
{
    bool ok = false;
    switch (value.metaType().id()) {
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const qulonglong v = value.toULongLong(&ok);
        return ok && v <= 100 ? qint64(v) : -1;
    }
    default: {
        const qlonglong v = value.toLongLong(&ok);
        return ok && v >= 0 && v <= 100 ? v : -1;
    }
    }
}
} // namespace

DeviceInfoWidget *DeviceInfoWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new DeviceInfoWidget;
    return m_pInstance;
}

DeviceInfoWidget::DeviceInfoWidget()
    : IFunWidget(nullptr), ui(new Ui_DeviceInfoWidget), m_progressTimer(new ClockTimer(this)),
      m_mcuSender(new McuFirmwareSender(this)), m_installer(new PackageInstaller(this)), m_looseFiles(new LooseFileUpgrade(this)),
      m_copyTimer(new ClockTimer(this))
{
    m_copyTimer->setSingleShot(true);
    connect(m_copyTimer, &ClockTimer::timeout, this, &DeviceInfoWidget::onCopyTimer);
    ui->setupUi(this);
    ui->upgradeBar->hide();
    m_progressTimer->setInterval(1000);
    connect(m_progressTimer, &ClockTimer::timeout, this, &DeviceInfoWidget::onTimeUpdate);
    // The sender's commands go to the controller link through the window, like every other command.
    connect(m_mcuSender, &McuFirmwareSender::sendCommand, this,
            [this](int cmd, const QByteArray &params) { emit sendCmd(cmd, params); });
    connect(m_mcuSender, &McuFirmwareSender::blocksDone, this, [this](int mcu) {
        ui->upgradeBar->setFormat(mcu == 1 ? tr("主MCU升級完成！校驗數據中...") : tr("次MCU升級完成！校驗數據中..."));
    });
    connect(m_mcuSender, &McuFirmwareSender::finished, this, [this](int mcu, bool verified) {
        mcuEnd(!verified ? tr("通信錯誤！") : mcu == 1 ? tr("MCU升級完成！") : tr("次MCU升級完成！"));
    });
    connect(m_installer, &PackageInstaller::progressStarted, this, &DeviceInfoWidget::onProgressBar);
    connect(m_installer, &PackageInstaller::progressStopped, this, &DeviceInfoWidget::onProgressBarStop);
    connect(m_installer, &PackageInstaller::barShown, ui->upgradeBar, &QWidget::show);
    connect(m_installer, &PackageInstaller::barHalfway, this, [this] {
        m_progressTimer->stop();
        QProgressBar *bar = ui->upgradeBar;
        bar->setValue(bar->value() + (bar->maximum() - bar->value()) / 2);
    });
    connect(m_installer, &PackageInstaller::barFull, this, [this] { ui->upgradeBar->setValue(ui->upgradeBar->maximum()); });
    // The installer goes on only once the notice is closed.
    connect(
        m_installer, &PackageInstaller::notice, this,
        [this](const QString &text) {
            if (QThread::currentThread() == thread())
                tell(text);
            else
                QMetaObject::invokeMethod(this, [text] { tell(text); }, Qt::BlockingQueuedConnection);
        },
        Qt::DirectConnection);
    connect(m_installer, &PackageInstaller::databaseReopenAsked, this, [this] { emit sendCmd(Cmd_reopenDatabase, 0); });
    connect(m_installer, &PackageInstaller::finished, this, [this](int result) {
        if (m_busy != Busy::Installing)
            return;
        qCDebug(lcUpgrade) << "upgradefirmware:" << result;
        lockNavigation(false);
        m_busy = Busy::None;
    });
    followLooseFiles();
}

DeviceInfoWidget::~DeviceInfoWidget()
{
    // Whoever deletes it (the window holding it at exit, or a test), the next request makes a new one.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    delete ui;
}

void DeviceInfoWidget::initWidget()
{
    ui->retranslateUi(this);
    m_mcuSender->newVisit();
    showValues();
    ui->upgradeBar->hide();
    // Leaving the screen dropped the download (the window sends command 48): it will never report its end.
    if (m_busy == Busy::Downloading)
        m_busy = Busy::None;
    updateButtonSta();
    emit sendCmd(Cmd_ctl81, QByteArray());
    if (!IFunWidget::m_ishaveNewver)
        emit sendCmd(Cmd_getUpgradePackageInfo, 0);
}

void DeviceInfoWidget::showValues()
{
    SystemConfig *config = SystemConfig::GetInstance();
    ui->isnLabel1->setText(config->getISN());
    ui->nameLabel1->setText(config->get_instrument_name());
    ui->softLabel1->setText(Common::getSoftwareVer());
    ui->kernelLabel1->setText(QStringLiteral("V1.0"));
    ui->sensorVerLabel1->setText(QStringLiteral("V1.") + QString::number(config->getSensorVer()));
    ui->sensorVerLabel1_2->setText(QStringLiteral("V1.") + QString::number(config->getFunVer()));
    ui->sensorVerLabel2->setText(QStringLiteral("V1.") + QString::number(config->getLidSensorVer()));
    switch (config->getRunMode()) {
    case 40: ui->AgingTestVerLabel->setText(tr("正常程式")); break;
    case 400: ui->AgingTestVerLabel->setText(tr("老化程式")); break;
    default: ui->AgingTestVerLabel->setText(tr("45個循環")); break;
    }
}

void DeviceInfoWidget::updateWidget(QVariant) {}

QString DeviceInfoWidget::getNameStr() { return tr("資訊"); }

void DeviceInfoWidget::updateButtonSta()
{
    ui->updateBtn->setEnabled(m_busy == Busy::None && !m_looseFiles->isRunning()
                              && (m_isUdiskExist || IFunWidget::m_ishaveNewver));
}

void DeviceInfoWidget::serialEventHandle(int event, QVariant value)
{
    switch (event) {
    case WS_UDISK_CHECK:
        m_isUdiskExist = value.toBool();
        updateButtonSta();
        break;
    case WS_MCU_UPDATE_DATA:
        m_mcuSender->takeBlockAnswer(value.toByteArray());
        break;
    case WS_MCU_UPDATE_CHECK:
        m_mcuSender->takeCheckAnswer(value.toByteArray());
        break;
    default:
        qCDebug(lcUpgrade) << "default...";
        break;
    }
}

void DeviceInfoWidget::httpRequestEvent(int event, QVariant value)
{
    switch (event) {
    case Cmd_getUpgradePackageInfo: {
        const QVariantList answer = value.toList();
        bool isNumber = false;
        const int code = answer.isEmpty() ? -1 : answer.first().toInt(&isNumber);
        if (isNumber && code == 0) {
            IFunWidget::m_ishaveNewver = true;
            updateButtonSta();
        } else {
            IFunWidget::m_ishaveNewver = false;
        }
        break;
    }
    case Cmd_DownloadOtaFile: {
        // A download's end that arrives while a stick package is copied or installed starts nothing more.
        if (m_busy == Busy::Copying || isInstalling()) {
            qCDebug(lcUpgrade) << "download finished during another upgrade, ignored" << value;
            break;
        }
        m_busy = Busy::None;
        const QVariantList answer = value.toList();
        bool isNumber = false;
        const int code = answer.isEmpty() ? -1 : answer.first().toInt(&isNumber);
        if (!isNumber || code != 0) {
            const QString message = answer.value(1).toString();
            onProgressBarStop(message);
            tell(message);
            break;
        }
        onProgressBarStop(tr("升級包下載成功"));
        if (ask(tr("升級包下載成功，是否進行升級？"))) {
            upgradefirmware();
        }
        break;
    }
    case Http_otaDownloadProgress: {
        const qint64 percent = percentOf(value);
        if (percent < 0) {
            qCDebug(lcUpgrade) << "download progress out of range, ignored" << value;
            break;
        }
        ui->upgradeBar->setValue(int(percent));
        ui->upgradeBar->setFormat(tr("正在下載升級包%1%...").arg(percent));
        break;
    }
    default:
        break;
    }
}

void DeviceInfoWidget::onProgressBar(int seconds, const QString &caption)
{
    ui->upgradeBar->setFormat(QString());
    ui->upgradeBar->setRange(0, seconds);
    ui->upgradeBar->setValue(0);
    ui->upgradeBar->setFormat(caption + QStringLiteral(" %p%..."));
    m_progressTimer->start(1000);
}

void DeviceInfoWidget::onTimeUpdate()
{
    const int next = ui->upgradeBar->value() + 1;
    if (next <= ui->upgradeBar->maximum())
        ui->upgradeBar->setValue(next);
}

void DeviceInfoWidget::onProgressBarStop(const QString &text)
{
    ui->upgradeBar->setRange(0, 100);
    ui->upgradeBar->setValue(100);
    ui->upgradeBar->setFormat(text);
    m_progressTimer->stop();
}

void DeviceInfoWidget::on_updateBtn_clicked()
{
    auto *prompt = new PromptDialog(tr("升級提示：\n1.升級時請勿斷電;\n2.使用USB升級，升級時請勿拔出;\n"
                                       "3.升級完成後，儀器會自動重啓;\n4.預計耗時3分鍾;"),
                                    true, tr("系統更新"));
    prompt->setInfoLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (prompt->exec() != 1)
        return;
    // Disabled until the button state is worked out again: next show, stick event or server offer.
    ui->updateBtn->setEnabled(false);

    // The stick is looked at off the GUI thread: a stick of many files takes seconds to list. Stick events that
    // arrive meanwhile leave the button disabled.
    struct Found
    {
        bool mounted = false;
        QString package;
    };
    const QString folder = UsbStick::mountDir();
    Found found;
    if (m_isUdiskExist) {
        m_busy = Busy::Copying;
        found = runOffThread([folder] {
            Found f;
            f.mounted = QFileInfo(folder).isDir();
            if (f.mounted)
                f.package = StickPackage::find(folder);
            return f;
        });
        m_busy = Busy::None;
    }
    if (m_isUdiskExist && !found.package.isEmpty()) {
        copyFromStick(found.package);
        return;
    }
    if (IFunWidget::m_ishaveNewver) {
        if (ask(tr("檢測到網絡升級包，是否進行升級？")))
            startDownload();
        return;
    }
    // A stick that is reported but not mounted is named as such rather than as a missing package.
    tell(m_isUdiskExist && !found.mounted ? tr("未檢測到USB！") : tr("未檢測到升級包！"));
}

void DeviceInfoWidget::copyFromStick(const QString &package)
{
    if (!ask(tr("檢測到USB升級包，是否進行升級？")))
        return;
    m_busy = Busy::Copying;
    lockNavigation(true);
    ui->upgradeBar->show();
    onProgressBar(CopyEstimateSeconds, tr("複製壓縮文件"));

    // In-process, from the file that was checked (never "cp" of the stick's name, which a stick can change after the
    // check), on a thread of its own; polled once a second as a copy process would be.
    m_copy = StickPackage::startCopy(package, Paths::app(QLatin1String(PackageFile)));
    m_copyStage = CopyStage::Polling;
    m_copyTimer->start(1000);
}

void DeviceInfoWidget::onCopyTimer()
{
    switch (m_copyStage) {
    case CopyStage::Polling: {
        if (!m_isUdiskExist) {
            m_copy->stop();
            m_copy.reset();
            const QString text = tr("USB異常拔出");
            onProgressBarStop(text);
            tell(text);
            lockNavigation(false);
            m_busy = Busy::None;
            return;
        }
        const QByteArray output = m_copy->readOutput();
        if (!output.isEmpty())
            qCDebug(lcUpgrade) << "copy:" << output;
        if (m_copy->isRunning()) {
            m_copyTimer->start(1000);
            return;
        }
        const int exitCode = m_copy->exitCode();
        qCDebug(lcUpgrade) << "copy exit code:" << exitCode;
        m_copy.reset();
        if (exitCode != 0) {
            // Refused or not whole: nothing was put in place, and nothing is installed.
            const QString text = exitCode == StickPackage::NoRoom ? tr("儀器儲存空間不足，無法升級！")
                                                                  : tr("檢查未通過，壓縮文件錯誤！");
            onProgressBarStop(text);
            tell(text);
            lockNavigation(false);
            m_busy = Busy::None;
            return;
        }
        Syncer::sync();
        m_copyStage = CopyStage::Syncing;
        m_copyTimer->start(SyncWaitMs);
        return;
    }
    case CopyStage::Syncing: {
        m_progressTimer->stop();
        QProgressBar *bar = ui->upgradeBar;
        bar->setValue(bar->value() + (bar->maximum() - bar->value()) / 2);
        m_copyStage = CopyStage::Closing;
        m_copyTimer->start(1000);
        return;
    }
    case CopyStage::Closing:
        ui->upgradeBar->setValue(ui->upgradeBar->maximum());
        onProgressBarStop(tr("複製壓縮文件完成"));
        upgradefirmware();
        return;
    }
}

bool DeviceInfoWidget::isCopying() const { return m_busy == Busy::Copying; }

void DeviceInfoWidget::startDownload()
{
    m_busy = Busy::Downloading;
    ui->upgradeBar->setRange(0, 100);
    ui->upgradeBar->setValue(0);
    m_progressTimer->stop();
    ui->upgradeBar->setFormat(tr("正在下載升級包... 0%"));
    ui->upgradeBar->show();
    emit sendCmd(Cmd_DownloadOtaFile, 0);
}

void DeviceInfoWidget::lockNavigation(bool locked)
{
    emit sendCmd(Cmd_setBackBtnVisible, !locked);
    emit sendCmd(Cmd_setHomeBtnEnabled, !locked);
}

bool DeviceInfoWidget::ask(const QString &text)
{
    auto *box = new MessageDialog(text, MsgStyle_Question, true, QString(), nullptr);
    return box->exec() == 1;
}

void DeviceInfoWidget::tell(const QString &text)
{
    auto *box = new MessageDialog(text, MsgStyle_Notice, true, QString(), nullptr);
    box->exec();
}

int DeviceInfoWidget::upgradefirmware()
{
    m_busy = Busy::Installing;
    lockNavigation(true);
    m_installer->start();
    return 0;
}

bool DeviceInfoWidget::isInstalling() const { return m_busy == Busy::Installing || m_looseFiles->isRunning(); }

// ---- the controller firmware upgrade: the sender sends the blocks and the verification and judges the answers;
// the screen shows the bar and frees the navigation at the end ----

void DeviceInfoWidget::mcuEnd(const QString &text)
{
    m_progressTimer->stop();
    ui->upgradeBar->setRange(0, 2);
    ui->upgradeBar->setValue(2);
    ui->upgradeBar->setFormat(text);
    if (m_busy == Busy::Flashing)
        m_busy = Busy::None;
    lockNavigation(false);
}

void DeviceInfoWidget::startMcuUpgrade(int mcu)
{
    // The bar's step (100 s under "升级MCU" or "升级次MCU") was started by the older flow's step.
    const int number = mcu == 1 ? 1 : 2;
    const QString image =
        LooseFileUpgrade::staged(number == 1 ? QStringLiteral("mcu_update.bin") : QStringLiteral("mcu_update2.bin"));
    if (!m_mcuSender->loadImage(number, image)) {
        // Refused before any block goes out: a block of a wrong image would leave the controller without firmware.
        const QString text = tr("MCU固件文件錯誤！");
        onProgressBarStop(text);
        lockNavigation(false);
        tell(text);
        return;
    }
    m_busy = Busy::Flashing;
    m_mcuSender->start(mcu);
}

// ---- the older flow: its engine stages, asks and installs; the screen asks its questions, shows its notices and
// its bar, and hands a controller's image to the firmware sender ----

void DeviceInfoWidget::followLooseFiles()
{
    connect(m_looseFiles, &LooseFileUpgrade::question, this, [this](const QString &text) { m_looseFiles->answer(ask(text)); });
    connect(m_looseFiles, &LooseFileUpgrade::notice, this, [](const QString &text) { tell(text); });
    connect(m_looseFiles, &LooseFileUpgrade::itemAccepted, this, [this] {
        lockNavigation(true);
        ui->updateBtn->setEnabled(false);
        ui->upgradeBar->show();
    });
    connect(m_looseFiles, &LooseFileUpgrade::progressStarted, this, &DeviceInfoWidget::onProgressBar);
    connect(m_looseFiles, &LooseFileUpgrade::controllerImageReady, this, [this](int mcu) {
        m_mcuSender->setOffset(0);
        startMcuUpgrade(mcu);
    });
}

void DeviceInfoWidget::oldUpgrade()
{
    if (!m_isUdiskExist)
        return;
    if (!m_looseFiles->start())
        qCDebug(lcUpgrade) << "older upgrade flow already under way";
}
