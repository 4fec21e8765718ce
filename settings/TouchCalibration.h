#pragma once

#include <QDialog>

// The touch-screen calibration, run modally by the main window. Until the calibration itself comes, there is
// nothing to calibrate: exec() logs and returns "accepted" at once without showing anything, so the window is
// never left hidden.
class TouchCalibration : public QDialog
{
    Q_OBJECT
public:
    explicit TouchCalibration(QWidget *parent = nullptr);
    ~TouchCalibration() override;

    int exec() override;
};
