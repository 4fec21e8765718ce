#pragma once

#include "ui/IFunWidget.h"

#include <QCoreApplication>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QToolButton;
class SampleInfoAccess;

// The widgets of the calibration screen: the crosstalk coefficients above, the gain factors, the analysis mode and
// the calculation from a stored run below.
class Ui_FamHexCrossSet
{
    // The screen's own texts, under the screen's name.
    Q_DECLARE_TR_FUNCTIONS(FamHexCrossSet)

public:
    QGroupBox *titleGroupBox;
    QLabel *label;
    QComboBox *comboBox_2;
    QDoubleSpinBox *FamDoubleSpinBox;
    QToolButton *toolButton_2;
    QLabel *label_2;
    QComboBox *comboBox_3;
    QDoubleSpinBox *HexDoubleSpinBox;
    QToolButton *toolButton_3;

    QGroupBox *titleGroupBox_2;
    QLabel *label_3;
    QComboBox *comboBox_4;
    QDoubleSpinBox *FamDoubleSpinBox_2;
    QToolButton *toolButton_4;
    QLabel *label_4;
    QComboBox *comboBox_5;
    QDoubleSpinBox *HexDoubleSpinBox_2;
    QToolButton *toolButton_5;
    QLabel *label_5;
    QComboBox *debugModeComboBox;
    QToolButton *saveModeBtn;
    QLabel *label_6;
    QComboBox *SampleChooseComboBox;
    QToolButton *calculationBtn;
    QToolButton *toolButton_6;
    QToolButton *toolButton_7;

    void setupUi(QWidget *FamHexCrossSet);
    void retranslateUi(QWidget *FamHexCrossSet);
};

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

    Ui_FamHexCrossSet *ui;
    SampleInfoAccess *m_pSampleAccess;

    static FamHexCrossSet *m_pInstance;
};
