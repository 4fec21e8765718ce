#pragma once

#include "ui/IFunWidget.h"

#include <QCoreApplication>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QToolButton;
class SampleInfoAccess;
class SystemConfig;

// The crosstalk and gain calibration (screen 25): the crosstalk coefficient and the gain factor of each of the
// sixteen curves and the analysis mode, edited one by one, the gain factors computed from a stored run so that its
// curves end at their common mean, or all put back to 1. Kept hidden between visits; every visit reloads it.
class FamHexCrossSet : public IFunWidget
{
    Q_OBJECT
public:
    static FamHexCrossSet *GetInstance();
    ~FamHexCrossSet() override;

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    bool isQuit(bool byBack) override;
    QString getNameStr() override;

    void on_toolButton_2_clicked();
    void LedCrossUpdate();
    void LedAmplificationUpdate();
    void on_comboBox_2_currentIndexChanged(int index);
    void on_comboBox_3_activated(int index);
    void on_toolButton_3_clicked();
    void on_toolButton_4_clicked();
    void on_toolButton_5_clicked();
    void on_comboBox_4_activated(int index);
    void on_comboBox_5_activated(int index);
    void on_toolButton_6_clicked();
    void on_calculationBtn_clicked();
    void on_saveModeBtn_clicked();
    void on_toolButton_7_clicked();

private:
    FamHexCrossSet();
    void saveShown(const QComboBox *chooser, const QDoubleSpinBox *box, double lowest,
                   void (SystemConfig::*store)(unsigned char, double), void (FamHexCrossSet::*reload)());

    // The form: the crosstalk factors and the gain factors of each channel, the mode, the sample data and the
    // calculation.
    void buildForm();
    void retranslateForm();
    QGroupBox *m_crosstalkGroup = nullptr;
    QLabel *m_famCrosstalkCaption = nullptr;
    QComboBox *m_famCrosstalkChoice = nullptr;
    QDoubleSpinBox *m_famCrosstalkBox = nullptr;
    QToolButton *m_famCrosstalkSave = nullptr;
    QLabel *m_hexCrosstalkCaption = nullptr;
    QComboBox *m_hexCrosstalkChoice = nullptr;
    QDoubleSpinBox *m_hexCrosstalkBox = nullptr;
    QToolButton *m_hexCrosstalkSave = nullptr;
    QGroupBox *m_gainGroup = nullptr;
    QLabel *m_famGainCaption = nullptr;
    QComboBox *m_famGainChoice = nullptr;
    QDoubleSpinBox *m_famGainBox = nullptr;
    QToolButton *m_famGainSave = nullptr;
    QLabel *m_hexGainCaption = nullptr;
    QComboBox *m_hexGainChoice = nullptr;
    QDoubleSpinBox *m_hexGainBox = nullptr;
    QToolButton *m_hexGainSave = nullptr;
    QLabel *m_modeCaption = nullptr;
    QComboBox *m_modeChoice = nullptr;
    QToolButton *m_modeSave = nullptr;
    QLabel *m_sampleCaption = nullptr;
    QComboBox *m_sampleChoice = nullptr;
    QToolButton *m_calculateButton = nullptr;
    QToolButton *m_enterButton = nullptr;
    QToolButton *m_resetToOneButton = nullptr;
    SampleInfoAccess *m_pSampleAccess;

    static FamHexCrossSet *m_pInstance;
};
