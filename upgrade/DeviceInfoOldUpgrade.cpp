// The older upgrade flow as the device information screen shows it: the flow itself is the loose-file engine's
// (upgrade/LooseFileUpgrade.h), which stages, asks and installs; the screen asks its questions, shows its notices
// and its bar, and hands a controller's image to the firmware sender.

#include "DeviceInfoWidget.h"

#include "LooseFileUpgrade.h"
#include "McuFirmwareSender.h"

#include "ui_DeviceInfoWidget.h"
#include "upgrade/Logging.h"

#include <QDebug>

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

void DeviceInfoWidget::barWithShow(int step) { m_looseFiles->barWithShow(step); }
