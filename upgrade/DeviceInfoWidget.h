#pragma once

#include "ui/IFunWidget.h"

#include <QString>
#include <memory>

class ClockTimer;
class Kv93OtaInfo;
class LooseFileUpgrade;
class McuFirmwareSender;
class PackageInstaller;
class StartedProcess;
class Ui_DeviceInfoWidget;

// The device information screen (screen 7): the instrument's identity and versions, and the one button that
// upgrades the installed system from a package on a USB stick or from the server. Kept for the life of the process
// and hidden when left.
//
// The installation itself is the package installer's (upgrade/PackageInstaller.h), run on a worker thread, and the
// older loose-file flow is its engine's (upgrade/LooseFileUpgrade.h); the screen shows what they report. Stick
// events, server answers and the progress tick reach this screen while a copy or an installation is under way; a
// busy state keeps the button disabled through them, so that one upgrade runs at a time.
class DeviceInfoWidget : public IFunWidget
{
    Q_OBJECT
public:
    static DeviceInfoWidget *GetInstance();
    ~DeviceInfoWidget() override;

    void initWidget() override;
    void updateWidget(QVariant value) override;
    QString getNameStr() override;
    void serialEventHandle(int event, QVariant value) override;
    void httpRequestEvent(int event, QVariant value) override;

    // Enables the button while a stick is present or the server offers a newer package, unless an upgrade is
    // under way.
    void updateButtonSta();

    // The progress bar as a time estimate: a step of the given seconds under a caption, one tick a second.
    void onProgressBar(int seconds, const QString &caption);
    void onProgressBarStop(const QString &text);

    // Starts the installation of the package in the app dir's "update.tar" on the installer's worker thread, the
    // navigation locked until it ends; 0 when it was started.
    int upgradefirmware();
    // True while an installation runs (the package's, or the older flow's from its start to its end); while the
    // stick's package is copied.
    bool isInstalling() const;
    bool isCopying() const;
    // The engines the screen drives and shows: the package installation (upgrade/PackageInstaller.h), the
    // controller firmware upgrade over the controller link (upgrade/McuFirmwareSender.h; MCU 1 the main controller,
    // 2 the second), which the screen ends with "通信錯誤！" where the sender gives up, and the older flow from loose
    // files on the stick (upgrade/LooseFileUpgrade.h).
    PackageInstaller *installer() const { return m_installer; }
    McuFirmwareSender *mcuSender() const { return m_mcuSender; }
    LooseFileUpgrade *looseFiles() const { return m_looseFiles; }

    // The older flow from loose files on the stick, started on its engine when a stick is present: each signed
    // candidate is staged and verified, then offered by a question; "是" runs its steps on the engine's thread.
    // Nothing in the program leads here.
    void oldUpgrade();

public Q_SLOTS:
    void on_updateBtn_clicked();
    void onTimeUpdate();

private:
    enum class Busy { None, Copying, Downloading, Installing, Flashing };

    DeviceInfoWidget();

    void showValues();
    // The copy runs in the background (upgrade/StickPackage.h): polled once a second until it ends (or the stick
    // goes), then flushed, and the bar closed, each after its wait, before the installation starts.
    void copyFromStick(const QString &package);
    void onCopyTimer();
    void startDownload();
    void lockNavigation(bool locked);
    static bool ask(const QString &text);
    static void tell(const QString &text);

    // The controller upgrade has ended: the bar full under the text, the navigation free.
    void mcuEnd(const QString &text);
    // Steps 5 and 6: the staged image of the controller (1 the main one, any other the second) read into the
    // sender, then its first block; an image that cannot be read or whose size lies outside 8196..65535 ends it at
    // once.
    void startMcuUpgrade(int mcu);
    // The older flow's questions, notices, bar and controller images shown as its engine reports them.
    void followLooseFiles();

    Ui_DeviceInfoWidget *ui;
    ClockTimer *m_progressTimer;
    Busy m_busy = Busy::None;
    McuFirmwareSender *m_mcuSender;
    PackageInstaller *m_installer;
    LooseFileUpgrade *m_looseFiles;
    enum class CopyStage { Polling, Syncing, Closing };
    ClockTimer *m_copyTimer;
    CopyStage m_copyStage = CopyStage::Polling;
    std::shared_ptr<StartedProcess> m_copy;

    static DeviceInfoWidget *m_pInstance;
};
