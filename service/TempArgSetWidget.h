#pragma once

#include "ui/IFunWidget.h"

#include <QCoreApplication>

class ClockTimer;
class GpioController;
class PidController;
class QGroupBox;
class QLabel;
class QSpinBox;
class QToolButton;
class TemperatureController;
class WaveChart;

// Temperature-control tuning (screen 24): runs the block, lid and heat-sink loops by hand from an 11 ms clock
// timer in the GUI thread, with gains and set points typed in, and stores the block and lid gains for the run
// engine and the rate check. Owns its hardware objects; built on every entry and destroyed when left, switching
// every output off.
class TempArgSetWidget : public IFunWidget
{
    Q_OBJECT
public:
    static TempArgSetWidget *GetInstance();
    ~TempArgSetWidget() override;

    void initWidget() override;
    void updateWidget(QVariant value) override;
    void quit() override;
    QString getNameStr() override;
    void serialEventHandle(int event, QVariant value) override;

public Q_SLOTS:
    void timerHandle();
    void on_btnPIDset_clicked();
    void dealTempRun();
    void dealTempInit();
    void MachineHeatUp(double mubiao);
    void MachineLidControl(double templidset);
    void MachineHeatSinkControl(double tempSinkset);
    void on_btnPIDset_2_clicked();
    void on_btnPIDsave_clicked();

private:
    TempArgSetWidget();
    void stopTest();
    // A failed sensor ends the test at once, as "停止" would, and says which.
    void sensorFault(const QString &notice);
    void notice(const QString &text);
    // Puts the stored gains into the six boxes.
    void showStoredGains();

    bool m_isOldFan = true;

    // The form: the temperature chart; beside it the P, I, D and target of the Peltier and the lid, their
    // temperatures, the result line and the buttons.
    void buildForm();
    void retranslateForm();
    WaveChart *m_temperatureChart = nullptr;
    QGroupBox *m_pidGroup = nullptr;
    QLabel *m_peltierCaption = nullptr;
    QLabel *m_lidCaption = nullptr;
    QLabel *m_pCaption = nullptr;
    QLabel *m_iCaption = nullptr;
    QLabel *m_dCaption = nullptr;
    QLabel *m_targetCaption = nullptr;
    QSpinBox *m_peltierPBox = nullptr;
    QSpinBox *m_lidPBox = nullptr;
    QSpinBox *m_peltierIBox = nullptr;
    QSpinBox *m_lidIBox = nullptr;
    QSpinBox *m_peltierDBox = nullptr;
    QSpinBox *m_lidDBox = nullptr;
    QSpinBox *m_peltierTargetBox = nullptr;
    QSpinBox *m_lidTargetBox = nullptr;
    QLabel *m_blockTemperature = nullptr;
    QLabel *m_blockUnit = nullptr;
    QLabel *m_lidTemperature = nullptr;
    QLabel *m_lidUnit = nullptr;
    QToolButton *m_clearButton = nullptr;
    QToolButton *m_testButton = nullptr;
    QToolButton *m_saveButton = nullptr;
    QLabel *m_resultLine = nullptr;
    ClockTimer *m_pTimer;
    TemperatureController *m_pTempCtrl;
    GpioController *m_pGpio;
    PidController *m_pPid;
    unsigned int m_pwmPeriod;
    bool m_isSensorSC30F = false;
    bool m_isOldLidSensor = true;
    double m_blockTarget = 0;
    double m_lidTarget = 0;

    static double tempnow;
    static double templid;
    static TempArgSetWidget *m_pInstance;
};
