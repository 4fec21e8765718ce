/*
 * Connects the number pad's keys once buildForm has created them. Function keys forward their
 * clicks to the buttons passed to setBtns, while number keys go through btnClicked and leave as
 * keyPressed. setBtns must come before initClicked, which reads the list once.
 */
#include "frmInputNumber.h"

#include <QLayout>

frmInputNumber::frmInputNumber(QWidget *parent) : QWidget(parent)
{
    buildForm();
}

frmInputNumber::~frmInputNumber() = default;

QList<QPushButton *> frmInputNumber::keys() const { return m_keyboard->findChildren<QPushButton *>(); }

void frmInputNumber::setBtns(QList<QPushButton *> btns) { this->btns = btns; }

void frmInputNumber::initClicked()
{
    // With fewer than four buttons the function keys stay unconnected. A second call would connect
    // every key again, doubling each press.
    if (btns.size() >= 4) {
        QPushButton *const own[] = {m_deleteKey, m_spaceKey, m_enterKey, m_closeKey};
        for (int i = 0; i < 4; ++i)
            connect(own[i], &QPushButton::clicked, btns.at(i), &QPushButton::click);
    }
    for (QPushButton *key : m_numberKeys->findChildren<QPushButton *>())
        connect(key, &QPushButton::clicked, this, &frmInputNumber::btnClicked);
}

void frmInputNumber::btnClicked()
{
    auto *key = qobject_cast<QPushButton *>(sender());
    if (key)
        emit keyPressed(key->text());
}

void frmInputNumber::setSpacing(int spacing)
{
    m_numberKeys->layout()->setSpacing(spacing);
    m_functionKeys->layout()->setSpacing(spacing);
}

void frmInputNumber::setAutoRepeat(bool autoRepeat)
{
    for (QPushButton *key : m_keyboard->findChildren<QPushButton *>())
        key->setAutoRepeat(autoRepeat);
}
