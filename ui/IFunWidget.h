#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

// Base of every full-width screen below the title bar. A screen never calls another screen, a dialog or a worker:
// it asks the main window for everything through its three signals, each carrying a number and a value.
class IFunWidget : public QWidget
{
    Q_OBJECT
public:
    // The screen numbers shared by the whole program. The gaps (4, 18, 23, 29) are numbers without a screen.
    enum WidgetType : int {
        WGT_MAINMENU = 0,
        WGT_MEASURE = 1,
        WGT_REVIEW = 2,
        WGT_SETTING = 3,
        WGT_SYS_INIT = 5,
        WGT_SHUTDOWN = 6,
        WGT_INFO = 7,
        WGT_DATE_SET = 8,
        WGT_SYSTEM_SET = 9,
        WGT_REPORT_SET = 10,
        WGT_PRINT_SET = 11,
        WGT_COM_SET = 12,
        WGT_TOUCH_CALIBRATION = 13,
        WGT_DATA_MANAGE = 14,
        WGT_Password = 15,
        WGT_MAINTENANCE = 16,
        WGT_LOCATING_SET = 17,
        WGT_DA_SET = 19,
        WGT_LED_SET = 20,
        WGT_WIND_SW_TEST = 21,
        WGT_ISN_SET = 22,
        WGT_TEMP_ARG_SET = 24,
        WGT_FAMHEX_CROSS_SET = 25,
        WGT_OTHER_TEST_SET = 26,
        WGT_SCREEN_TEST_SET = 27,
        WGT_BUTUN_TEST_SET = 28,
        WGT_AGENTMANAGE = 30,
        WGT_HELP = 31,
        WGT_COOLING_CHECK = 32,
    };
    Q_ENUM(WidgetType)

    // Derived screens pass no parent: the main window adopts the current screen while it is shown.
    explicit IFunWidget(QWidget *parent = nullptr);

    // The "WGT_" name of a screen number, or an empty text for a number without a screen.
    static QString widgetTypeName(int type);

    bool m_isUdiskExist;   // a USB stick is present (kept up to date by the main window)
    bool m_isPrintIdle;    // no print job is pending (set by the main window)
    QString m_isn;         // the serial number as it was when this screen object was made

    // The server has offered newer software; set by the main window, read by the device-information screen.
    static bool m_ishaveNewver;

public Q_SLOTS:
    // Runs every time the screen is shown.
    virtual void initWidget() = 0;
    // Refresh with a value: after the back button, after a dialog's update event, and with the navigation value.
    virtual void updateWidget(QVariant value);
    // Asked before the screen is left (byBack: by the back button); false keeps the screen.
    virtual bool isQuit(bool byBack);
    // The screen is being left. The base hides it; a screen that is not kept schedules its own deletion instead
    // and clears its instance pointer, so that the next request makes a new object.
    virtual void quit();
    // The title for the top bar; an empty title leaves the previous title in place.
    virtual QString getNameStr() = 0;
    virtual void serialEventHandle(int event, QVariant value);
    // Result of a dialog task (true: done, false: failed).
    virtual void isDoneTask(bool done);
    virtual void httpRequestEvent(int event, QVariant value);

Q_SIGNALS:
    void switchFunctionWidget(int widget, QVariant value = QVariant());
    void sendCmd(int cmd, QVariant value = QVariant());
    void switchDialogWidget(int dialog, QVariant payload = QVariant());
};
