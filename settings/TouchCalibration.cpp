#include "TouchCalibration.h"

#include <QDebug>

TouchCalibration::TouchCalibration(QWidget *parent) : QDialog(parent) {}

TouchCalibration::~TouchCalibration() = default;

int TouchCalibration::exec()
{
    qDebug() << "TouchCalibration: no calibration available, accepted as it is";
    setResult(QDialog::Accepted);
    return QDialog::Accepted;
}
