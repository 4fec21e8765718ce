#pragma once

#include "ui/IFunWidget.h"

#include <QString>

class ClockTimer;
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

    // Installs the package in the app dir's "update.tar"; 0 when it ran to its end.
    int upgradefirmware();

    // The unpacked package in "update/new/re8_rore_vid" of the app dir (see upgrade/PackageCheck.h). Recognition
    // gives the component files their installation names and keeps the versions of their names; it starts from no
    // versions, so nothing of an earlier package carries over. True when a file could not be moved.
    bool studyOtafiles();
    // Sets the accepted flags (all cleared first) against the installed record; returns the count of components
    // whose digest did not match.
    int checkfirmware();
    static bool chickVerUpgrade(const QString &package, const QString &installed);
    static QString getFileSha1(const QString &path);

public Q_SLOTS:
    void on_updateBtn_clicked();
    void onTimeUpdate();

private:
    enum class Busy { None, Copying, Downloading, Installing };

    DeviceInfoWidget();

    void showValues();
    // The stick's package: the first readable regular "*.ota" file, in name order, whose name holds "MQ_SOC".
    static QString stickPackage(const QString &folder);
    void copyFromStick(const QString &package);
    void startDownload();
    static bool fitsAppDir(const QString &package);
    void lockNavigation(bool locked);
    static bool ask(const QString &text);
    static void tell(const QString &text);

    Ui_DeviceInfoWidget *ui;
    ClockTimer *m_progressTimer;
    Busy m_busy = Busy::None;

    // The controller-firmware upgrade and the package check fill these in.
    int m_mcuFileSize = 0;
    int m_mcuOffset = 0;
    quint8 m_mcuRetry1 = 0;
    quint8 m_mcuRetry2 = 0;
    bool m_mcuChecking = false;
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
