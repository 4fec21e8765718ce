/*
 * A screen with one button that runs the calibration dialog; the instance is made on first request
 * and given up in quit(), so the next request builds a new one.
 */
#include "TouchCalibrationWidget.h"

#include "ui_TouchCalibrationWidget.h"

#include "TouchCalibration.h"
#include "settings/Logging.h"

#include <QDebug>

TouchCalibrationWidget *TouchCalibrationWidget::m_pInstance = nullptr;

TouchCalibrationWidget *TouchCalibrationWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new TouchCalibrationWidget;
    return m_pInstance;
}

TouchCalibrationWidget::TouchCalibrationWidget() : IFunWidget(nullptr), ui(new Ui_TouchCalibrationWidget)
{
    ui->setupUi(this);
}

TouchCalibrationWidget::~TouchCalibrationWidget()
{
    // quit() has already cleared the pointer, and a new screen may have taken it before this
    // deferred deletion runs.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    delete ui;
}

void TouchCalibrationWidget::initWidget() { ui->retranslateUi(this); }

void TouchCalibrationWidget::quit()
{
    qCDebug(lcSettings) << "this is touchCalibrationWidget quit ===============================";
    m_pInstance = nullptr;
    close();
    deleteLater();
}

QString TouchCalibrationWidget::getNameStr() { return tr("触摸屏校准"); }

void TouchCalibrationWidget::on_btn_calibrate_clicked()
{
    qCDebug(lcSettings) << "Calibration start ...";
    {
        // The result is not needed here: exec() itself asks the user and saves or restores.
        TouchCalibration calibration(nullptr);
        calibration.exec();
    }
    qCDebug(lcSettings) << "Calibration end ...";
}
