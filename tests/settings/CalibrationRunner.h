#pragma once

// Answers the touch calibration the way a user would: the dialog gets one real mouse release per cross (at the cross
// itself, or moved by the offset given for that touch), and the question after the run gets "是" or "否".

#include "settings/TouchCalibration.h"
#include "ui/MessageDialog.h"
#include "ui/ModalAnswerer.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QtTest>
#include <functional>

struct CalibrationRunner
{
    QList<QPoint> offsets = QList<QPoint>(5);
    bool confirm = true;
    // Called while the dialog runs, before the first touch.
    std::function<void(TouchCalibration *)> during;
    QStringList questions;

    void install()
    {
        ModalAnswerer::install([this](QDialog *box) {
            if (auto *dialog = qobject_cast<TouchCalibration *>(box)) {
                if (during)
                    during(dialog);
                const CalibrationPoints targets = calibrationTargets(QGuiApplication::primaryScreen()->size());
                for (int i = 0; i < 5; ++i)
                    QTest::mouseRelease(dialog, Qt::LeftButton, {}, targets[size_t(i)] + offsets.at(i));
                return;
            }
            questions << box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
            box->findChild<QAbstractButton *>(confirm ? QStringLiteral("saveBtn") : QStringLiteral("cancelBtn"))->click();
        });
    }
};
