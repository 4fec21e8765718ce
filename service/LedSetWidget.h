#pragma once

#include "ui/IFunWidget.h"

#include <QCoreApplication>

#include <cstdint>

class ClockTimer;
class GpioController;
class LEDController;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class TemperatureController;
class WaveChart;

// The light-source test (screen 20): lights the excitation LED of one curve at a chosen current, reads that curve's
// photodiode channel and shows the mean (or, when none of the averaged conversions was in range, the notice of a
// fluorescence read that measured nothing); starting a test also stores the current that every later run uses for
// the curve. Three buttons light all blue or all green LEDs, or none. The screen drives the LED driver, the
// photodiode multiplexer and the ADC itself, in the GUI thread, with the run's pairing of curve, LED and channel.
// Built on every entry and destroyed when left; leaving switches every LED off.
class LedSetWidget : public IFunWidget
{
    Q_OBJECT
public:
    // The LED and the photodiode channel (1..16) that read a curve slot (1..16: the well, plus 8 for HEX). Any
    // other slot reads like slot 1.
    struct Route
    {
        unsigned int led;
        unsigned char channel;
    };
    static Route routeOf(int slot);

    static LedSetWidget *GetInstance();
    ~LedSetWidget() override;

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    void quit() override;
    QString getNameStr() override;
    void serialEventHandle(int event, QVariant value) override;

    void timerHandle();
    void on_toolButton_clicked();
    void AmpereUpdate();
    void on_comboBox_currentIndexChanged(int index);
    void ledTestRun();
    void readLedValue(int32_t value);
    void on_comboBox_2_currentIndexChanged(int index);
    void on_toolButton_3_clicked();
    void on_toolButton_5_clicked();
    void on_toolButton_4_clicked();

private:
    LedSetWidget();
    // The slot of the chosen well and channel; 0 while a chooser has no item.
    int slot() const;
    // The number of conversions the count field asks for (1000 when it is empty).
    int count() const;
    void lightAll(unsigned int mask);
    void releaseHardware();

    TemperatureController *m_pTempCtrl;
    GpioController *m_pGpio;
    LEDController *m_pLedCtrl;
    int m_maxValue = -8000000;
    int m_minValue = 8000000;

    // The form: the readings chart; beside it the count, the average and the curve factor with the LED buttons; below
    // it the well, channel and current of a test.
    void buildForm();
    void retranslateForm();
    WaveChart *m_chart = nullptr;
    QLabel *m_countCaption = nullptr;
    QLineEdit *m_countField = nullptr;
    QLabel *m_averageCaption = nullptr;
    QLabel *m_averageValue = nullptr;
    QLabel *m_curveFactorCaption = nullptr;
    QDoubleSpinBox *m_curveFactorBox = nullptr;
    QToolButton *m_saveFactorButton = nullptr;
    QToolButton *m_allBlueButton = nullptr;
    QToolButton *m_allGreenButton = nullptr;
    QToolButton *m_allOffButton = nullptr;
    QLabel *m_wellCaption = nullptr;
    QComboBox *m_wellChoice = nullptr;
    QLabel *m_channelCaption = nullptr;
    QComboBox *m_channelChoice = nullptr;
    QLabel *m_currentCaption = nullptr;
    QSpinBox *m_currentBox = nullptr;
    QToolButton *m_testButton = nullptr;
    ClockTimer *m_pTimer;

    static LedSetWidget *m_pInstance;
};
