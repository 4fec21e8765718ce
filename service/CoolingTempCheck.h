#pragma once

#include "ui/IFunWidget.h"

#include <QCoreApplication>
#include <QFont>
#include <QList>

class ClockTimer;
class GpioController;
class PidController;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QToolButton;
class TemperatureController;
class WaveChart;

// Peltier heating and cooling rate check (screen 32): drives the block between 59 and 94 deg C, six stages a
// pass, from a 1 s clock timer in the GUI thread, with the stored gains, and rates each stage: 35 deg C over its
// whole seconds against its standard, and the largest one-second step. Holds the lid hot and the heat sink at
// 40 deg C meanwhile. Owns its hardware objects; built on every entry and destroyed when left, switching every
// output off.
class CoolingTempCheck : public IFunWidget
{
    Q_OBJECT
public:
    static CoolingTempCheck *GetInstance();
    ~CoolingTempCheck() override;

    void initWidget() override;
    void quit() override;
    QString getNameStr() override;

public Q_SLOTS:
    void on_toolButton_Start_clicked();
    void on_toolButton_Stop_clicked();
    void timerHandle();

private:
    CoolingTempCheck();
    void initFan();
    void init_tabWidget();
    void dealTempInit();
    void dealTempRun();
    // Each returns false when a failed sensor ended the check.
    bool MachineHeatUp(double target);
    bool MachineLidControl(double target);
    void MachineHeatSinkControl(double target);
    void updateStage();
    void calculateAndUpdateRates();
    void updateGraph();
    void ClearTableData();
    QString formatTemp(double rate) const;

    double readBlock();
    void switchOff();
    void sensorFault(const QString &notice);

    // The form: the temperature chart with its legend; beside it the results table, the current run, the Peltier
    // temperature, the number of runs and the buttons.
    void buildForm();
    void retranslateForm();
    WaveChart *m_temperatureChart = nullptr;
    QFrame *m_peltierLegendBar = nullptr;
    QLabel *m_peltierLegend = nullptr;
    QFrame *m_lidLegendBar = nullptr;
    QLabel *m_lidLegend = nullptr;
    QFrame *m_heatSinkLegendBar = nullptr;
    QLabel *m_heatSinkLegend = nullptr;
    QGroupBox *m_dataGroup = nullptr;
    QTableWidget *m_resultTable = nullptr;
    QLabel *m_currentRunCaption = nullptr;
    QLineEdit *m_currentRunField = nullptr;
    QLabel *m_peltierTempCaption = nullptr;
    QLineEdit *m_peltierTempField = nullptr;
    QLabel *m_runCountCaption = nullptr;
    QSpinBox *m_runCountBox = nullptr;
    QToolButton *m_startButton = nullptr;
    QToolButton *m_stopButton = nullptr;
    QFont m_itemFont;
    int m_sensorVer = 0;
    bool m_isOldLidSensor = true;
    bool m_isOldFan = true;
    unsigned int m_pwmPeriod;
    double m_blockTarget = 0;
    double m_lidTarget = 0;
    ClockTimer *m_pTimer;
    TemperatureController *m_pTempCtrl;
    GpioController *m_pGpio;
    PidController *m_pPid;
    int m_stage = 0;
    QList<double> m_samples;
    // The tick of each sample: a step over a tick that never came spans two seconds, not one.
    QList<qint64> m_sampleTicks;
    // Stages are timed in ticks of the check's timer, counted on monotonic time from Start: a set clock or
    // midnight cannot falsify a stage's length, and a tick that comes late still counts as the second it stands for.
    qint64 m_stageStart = 0;  // the tick the stage began at
    qint64 m_timerStartMs = 0;
    int m_passNo = 1;
    // A block below the cooling threshold at Start is timed from its first reading at it: the average is 35 deg C
    // over the time, and a climb from room temperature would halve it.
    bool m_awaitingStart = false;
    qint64 m_tickMs = 0;
    qint64 tickNumber() const;

    static double tempnow;
    static double templid;
    static CoolingTempCheck *m_pInstance;
};
