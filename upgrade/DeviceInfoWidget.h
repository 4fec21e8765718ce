#pragma once

#include "ui/IFunWidget.h"

#include <QString>

class ClockTimer;
class Kv93OtaInfo;
class McuFirmwareSender;
class Ui_DeviceInfoWidget;

// The device information screen (screen 7): the instrument's identity and versions, and the one button that
// upgrades the installed system from a package on a USB stick or from the server. Kept for the life of the process
// and hidden when left.
//
// The whole upgrade runs in the GUI thread. Its waits handle events meanwhile, so stick events, server answers and
// the progress tick re-enter this screen while a copy or an installation is under way; a busy state keeps the
// button disabled through them, so that one upgrade runs at a time.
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

    // Installs the package in the app dir's "update.tar": prepares the working area and sets the database aside,
    // verifies and unpacks the package, recognises and checks its components, installs the accepted ones and
    // reboots; when nothing is accepted it reports why, puts everything back and stays. 0 when it ran to its end.
    int upgradefirmware();
    // One step of the installation, under its caption on the bar (0 check and unpack, 2 kernel image, 9 device
    // tree, 3 root file system, 4 application, 8 finish and reboot; the others do nothing). True when the step
    // installed its component's own files; a failure inside a step is only logged.
    bool barWithShow1(int step);
    // The working area: database set aside, working folders, copies of the installed record and of the settings
    // file. True when the working copies cannot be made (nothing of the package may then be looked at).
    bool otaUpdateInit();
    // Removes the package and the working folder, makes the working record the installed one, puts the database
    // back and reopens it.
    void updateRecoverFiles();

    // The unpacked package in "update/new/re8_rore_vid" of the app dir (see upgrade/PackageCheck.h). Recognition
    // gives the component files their installation names and keeps the versions of their names; it starts from no
    // versions, so nothing of an earlier package carries over. True when a file could not be moved.
    bool studyOtafiles();
    // Sets the accepted flags (all cleared first) against the installed record; returns the count of components
    // whose digest did not match.
    int checkfirmware();
    static bool chickVerUpgrade(const QString &package, const QString &installed);
    static QString getFileSha1(const QString &path);

    // The controller firmware upgrade over the controller link (MCU 1 the main controller, 2 the second) is the
    // sender's (upgrade/McuFirmwareSender.h); the screen shows it and ends it with "通信錯誤！" where the sender
    // gives up. These forward to it.
    //
    // Reads the staged image of the controller (1 the main one, any other the second) into the sender. False,
    // with nothing kept, when it cannot be read or its size lies outside 8196..65535.
    bool getmcufileinfo(int mcu);
    void mcu_Upgrade();
    void mcu_Upgrade2();
    void mcu_Upgrade_check(int mcu);
    // Logs the answer frame and returns its status byte (signed; 0 accepted), or -1 when the frame has none.
    int dealCmdResult(QByteArray frame);
    static bool isExist(const QString &path);

    // The older flow from loose files on the stick: each signed candidate is staged and verified, then offered by
    // a question; "是" runs its steps of barWithShow(). Nothing in the program leads here.
    void oldUpgrade();
    // One step of the older flow, under its caption on the bar (0 to 6 and 8 to 11; 7 and others do nothing).
    void barWithShow(int step);

public Q_SLOTS:
    void on_updateBtn_clicked();
    void onTimeUpdate();
    // The answer time-outs of the main and of the second controller.
    void timerHandle();
    void timerHandle2();

private:
    enum class Busy { None, Copying, Downloading, Installing, Flashing };

    DeviceInfoWidget();

    void showValues();
    // The stick's package: the first readable regular "*.ota" file, in name order, whose name holds "MQ_SOC".
    static QString stickPackage(const QString &folder);
    void copyFromStick(const QString &package);
    void startDownload();
    void lockNavigation(bool locked);
    static bool ask(const QString &text);
    static void tell(const QString &text);
    static bool fitsAppDir(qint64 size, const QString &replaced);

    // The controller upgrade has ended: the bar full under the text, the navigation free.
    void mcuEnd(const QString &text);
    // Steps 5 and 6: the image of the controller read, then its first block; a refused image ends it at once.
    void startMcuUpgrade(int mcu);

    // The older flow's staging: the stick's file copied into the staging folder and its signature checked there;
    // the staged payload (signature and trailer cut off), or empty when the file is unsigned or cannot be staged.
    static QString stageSigned(const QString &stickFile);
    static QString stagingFolder();
    static QString staged(const QString &name);

    // The steps of the installation.
    bool prepareAndUnpack();
    bool installKernelImage();
    bool installDeviceTree();
    bool installRootFileSystem();
    bool installApplication();
    bool installTimingFile();
    // Puts the program at source in place of the one in the mounted root partition's "app" folder: copied beside
    // it under a temporary name and flushed (stageProgram), then renamed over it.
    static bool replaceProgram(const QString &source, const QString &rootMount, int initialWaitMs);
    static bool stageProgram(const QString &source, const QString &rootMount, int initialWaitMs);
    void finishAndReboot();
    // Verifies the package's signature and unpacks it into the unpack folder; false when it is refused or cannot
    // be unpacked.
    bool checkAndUnpack(const QString &package);
    // Recognises the unpacked components and checks them; the number of digest mismatches, and in moveFailed
    // whether a file could not be given its installation name.
    int recogniseAndCheck(bool *moveFailed);
    // Writes one accepted version into the working copy of the installed record.
    static void recordVersion(void (Kv93OtaInfo::*setter)(const QString &), const QString &version);

    Ui_DeviceInfoWidget *ui;
    ClockTimer *m_progressTimer;
    Busy m_busy = Busy::None;
    // The installation's state: whether this upgrade set the database aside (only then is anything put back) and
    // whether the package passed its signature check (only then may anything of it run).
    bool m_databaseAside = false;
    bool m_packageVerified = false;
    // The kernel image and its spare are copied under temporary names, waiting for the device tree's step.
    bool m_kernelStaged = false;

    McuFirmwareSender *m_mcuSender;
    // The package check fills these in.
    bool m_anyAccepted = false;
    bool m_ubootAccepted = false;
    bool m_linuxAccepted = false;
    bool m_rootfsAccepted = false;
    bool m_appAccepted = false;
    bool m_timingAccepted = false;
    QString m_ubootVer;
    QString m_linuxVer;
    QString m_rootfsVer;
    QString m_appVer;

    static DeviceInfoWidget *m_pInstance;
};
