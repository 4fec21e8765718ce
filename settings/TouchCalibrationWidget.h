#pragma once

#include "ui/IFunWidget.h"

class Ui_TouchCalibrationWidget;

// Screen 13: one button that runs the touch calibration. Nothing leads here but a direct request for the screen.
// Made anew for every visit.
class TouchCalibrationWidget : public IFunWidget
{
    Q_OBJECT
public:
    static TouchCalibrationWidget *GetInstance();
    ~TouchCalibrationWidget() override;

public Q_SLOTS:
    void initWidget() override;
    void quit() override;
    QString getNameStr() override;

private Q_SLOTS:
    void on_btn_calibrate_clicked();

private:
    TouchCalibrationWidget();

    Ui_TouchCalibrationWidget *ui;

    static TouchCalibrationWidget *m_pInstance;
};
