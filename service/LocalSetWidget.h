#pragma once

#include "ui/IFunWidget.h"

#include <QByteArray>
#include <QPointer>

class ClockTimer;
class GpioController;
class LogArchiveExport;
class ServiceTestStatus;
class TemperatureController;
class Ui_LocalSetWidget;

// The fan, status-lamp, run-length and export screen (screen 17), reached from the maintenance menu. It drives the
// heat-sink fan and the status lamps itself through its own board objects, shows the heat-sink temperature twice a
// second while the fan test runs, stores the run length of later runs, archives the logs onto a USB stick and
// clears the instrument's data. Built on every entry and destroyed when left; an export started here outlives it.
class LocalSetWidget : public IFunWidget
{
    Q_OBJECT
public:
    enum TestStatus : unsigned char {
        TestIdle = 0,     // no test on
        TestRunning = 1,  // a fan or lamp test is on
        TestError = 3,    // nothing sets it
    };

    static LocalSetWidget *GetInstance();
    ~LocalSetWidget() override;

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    void quit() override;
    QString getNameStr() override;
    void serialEventHandle(int event, QVariant value) override;

    void timerHandle();
    void readTimerHandle();
    void on_btnTest_clicked();
    void on_btnstop_clicked();
    void on_turnOn_clicked();
    void on_turnOff_clicked();
    void on_exportData_clicked();
    void on_btnTest_2_clicked();
    void on_exportData_2_clicked();

public:
    void updateButtonSta();
    void initMotor();
    void updateCurStatus(TestStatus status);
    void errStatusHandle();
    int dealMotorResult(QByteArray frame);

    TestStatus curStatus() const;

private:
    LocalSetWidget();
    void exportFinished(bool ok);
    // Selects the stored run mode in the run-mode list.
    void showStoredRunMode();

    Ui_LocalSetWidget *ui;
    GpioController *m_gpio;
    TemperatureController *m_temperature;
    bool m_isOldFun = true;
    ServiceTestStatus *m_status;
    ClockTimer *m_timer;      // the export countdown, 1 s
    int m_timerCount = 0;
    ClockTimer *m_readTimer;  // the heat-sink reading, 500 ms
    QPointer<LogArchiveExport> m_export;

    static LocalSetWidget *m_pInstance;
};
