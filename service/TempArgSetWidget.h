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

// The widgets of the temperature-control tuning screen: the chart on the left, the gain and set-point grid with
// the two temperatures and the three buttons on the right.
class Ui_TempArgSetWidget
{
    // The screen's own texts, under the screen's name.
    Q_DECLARE_TR_FUNCTIONS(TempArgSetWidget)

public:
    WaveChart *widget;
    QGroupBox *PIDtitleGroupBox;
    QLabel *label_3;
    QLabel *label_4;
    QLabel *plabel;
    QLabel *ilabel;
    QLabel *dlabel;
    QLabel *chooselabel_1;
    QSpinBox *nu_pSetBox;
    QSpinBox *nu_pSetBox_2;
    QSpinBox *nu_iSetBox;
    QSpinBox *nu_iSetBox_2;
    QSpinBox *nu_dSetBox;
    QSpinBox *nu_dSetBox_2;
    QSpinBox *nu_tempBox;
    QSpinBox *nu_tempBox_2;
    QLabel *label;
    QLabel *label_2;
    QLabel *label_5;
    QLabel *label_6;
    QToolButton *btnPIDset_2;
    QToolButton *btnPIDset;
    QToolButton *btnPIDsave;
    QLabel *infoLabel;

    void setupUi(QWidget *TempArgSetWidget);
    void retranslateUi(QWidget *TempArgSetWidget);
};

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

    bool m_isOldFan = true;
    Ui_TempArgSetWidget *ui;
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
