// The controller firmware upgrade as the device information screen shows it: the screen reads the staged image
// into its sender (upgrade/McuFirmwareSender.h), which sends the blocks and the verification and judges the
// answers; the screen shows the bar and frees the navigation at the end.

#include "DeviceInfoWidget.h"

#include "ui_DeviceInfoWidget.h"

#include "LooseFileUpgrade.h"
#include "McuFirmwareSender.h"
#include "platform/Clock.h"

#include <QDebug>
#include <QFileInfo>

bool DeviceInfoWidget::getmcufileinfo(int mcu)
{
    const int number = mcu == 1 ? 1 : 2;
    const QString path =
        LooseFileUpgrade::staged(number == 1 ? QStringLiteral("mcu_update.bin") : QStringLiteral("mcu_update2.bin"));
    return m_mcuSender->loadImage(number, path);
}

void DeviceInfoWidget::mcu_Upgrade() { m_mcuSender->sendBlock(1); }

void DeviceInfoWidget::mcu_Upgrade2() { m_mcuSender->sendBlock(2); }

void DeviceInfoWidget::mcu_Upgrade_check(int mcu) { m_mcuSender->sendCheck(mcu); }

int DeviceInfoWidget::dealCmdResult(QByteArray frame) { return McuFirmwareSender::answerStatus(frame); }

bool DeviceInfoWidget::isExist(const QString &path) { return QFileInfo::exists(path); }

void DeviceInfoWidget::timerHandle() { m_mcuSender->answerTimedOut(1); }

void DeviceInfoWidget::timerHandle2() { m_mcuSender->answerTimedOut(2); }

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
    if (!getmcufileinfo(mcu)) {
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
