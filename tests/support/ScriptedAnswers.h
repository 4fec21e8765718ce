#pragma once

// Answers the modal boxes of a screen test from a script and keeps what they showed.

#include "ui/MessageDialog.h"
#include "ui/ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QStringList>
#include <functional>

class ScriptedAnswers
{
public:
    ~ScriptedAnswers() { ModalAnswerer::clear(); }

    // From now on every box is answered: a question with the next reply of the list ("saveBtn" is "是",
    // "cancelBtn" "否"; none left: "否"), a notice with its button, a date picker by `onPicker` (or cancelled).
    // The texts of the boxes are collected in `shown`; `onBox` sees every message box before it is answered.
    void answer(const QStringList &replies = {})
    {
        m_replies = replies;
        ModalAnswerer::install([this](QDialog *box) {
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("msgLabel"))) {
                shown << label->text();
                if (onBox)
                    onBox(box);
                auto *ok = box->findChild<QAbstractButton *>(QStringLiteral("yesBtn"));
                if (ok && ok->isVisible()) {
                    ok->click();
                    return;
                }
                const QString reply = m_replies.isEmpty() ? QStringLiteral("cancelBtn") : m_replies.takeFirst();
                box->findChild<QAbstractButton *>(reply)->click();
                return;
            }
            shown << box->findChild<QLabel *>(QStringLiteral("titleLabel"))->text();
            if (onPicker)
                onPicker(box);
            else
                box->findChild<QAbstractButton *>(QStringLiteral("cancelBtn"))->click();
        });
    }

    QStringList shown;
    std::function<void(QDialog *)> onPicker;
    std::function<void(QDialog *)> onBox;

private:
    QStringList m_replies;
};

// The texts of the message boxes on display.
inline QStringList visibleMessageBoxTexts()
{
    QStringList texts;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<MessageDialog *>(w); box && box->isVisible())
            texts << box->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
    return texts;
}
