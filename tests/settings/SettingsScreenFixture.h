#pragma once

// The real main window with the settings screens registered as the program registers them, and helpers to reach a
// screen, answer the question on leaving it and read what was stored.

#include "../shell/MainWindowFixture.h"

#include "shell/Startup.h"
#include "ui/MessageDialog.h"

#include <QAbstractButton>
#include <QLabel>

class SettingsScreenFixture : public MainWindowFixture
{
public:
    SettingsScreenFixture()
    {
        // The window's own start-up writes the backlight; a board with both names is made by the test itself.
        makeAndRun();
    }

    ~SettingsScreenFixture()
    {
        // The translator outlives the window: leave it empty and out of the application for the next test.
        QCoreApplication::removeTranslator(&g_curTranslator);
        (void)g_curTranslator.load(QString());
    }

    template <class Screen>
    Screen *open(int widget)
    {
        request(widget);
        auto *screen = qobject_cast<Screen *>(window->currentFunWidget());
        return screen;
    }

    // Leaves by the back button; the question, if one comes, is answered with the given button ("saveBtn" is
    // "是", "cancelBtn" is "否") and its text is kept.
    void leave(const char *answer = nullptr)
    {
        questions.clear();
        if (answer) {
            ModalAnswerer::install([this, answer](QDialog *box) {
                questions << box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
                box->findChild<QAbstractButton *>(QLatin1String(answer))->click();
            });
        }
        goBack();
        ModalAnswerer::clear();
        QCoreApplication::processEvents();
        flushDeletes();
    }

    // The operation-log ids written since the given list was read.
    static QList<int> newLogIds(const QList<int> &before) { return logIds().mid(before.size()); }

    QStringList questions;
};
