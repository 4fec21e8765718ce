#pragma once

#include "platform/TouchCalibrationBackend.h"

#include <QDialog>

class QLabel;

// The five-point touch-screen calibration: a full-screen modal dialog that shows a cross at each target in turn,
// takes the raw panel point of each release, tests it against where a sound panel reads that target, and on the
// user's confirmation keeps the new calibration and copies its line into the touch library's file. Made without a
// parent for one run and destroyed by its user after exec().
//
// The new calibration is put in force only after five plausible touches; otherwise, and when the user refuses it,
// the one in force before the run comes back, so that a bad run never leaves the screen impossible to hit.
class TouchCalibration : public QDialog
{
    Q_OBJECT
public:
    explicit TouchCalibration(QWidget *parent = nullptr);
    ~TouchCalibration() override;

    // Runs the calibration; 1 when all five touches were plausible, else 0, whatever the user answers.
    int exec() override;

    // Whether the raw point of the touch at this index lies within 150 of where it is expected, in x and in y.
    bool isCalibrationSuccess(int index, QPoint raw);
    // Copies the first line of the file POINTERCAL_FILE names into the file TSLIB_CALIBFILE names.
    void updatePointercal();

public Q_SLOTS:
    void accept() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QSize screenSize() const;

    QLabel *m_label = nullptr;
    CalibrationPoints m_screenPoints;
    CalibrationPoints m_devPoints;
    CalibrationPoints m_expectDevPoints;
    int m_pressCount = 0;
    bool m_isSuccess = true;
    bool m_applied = false;
};
