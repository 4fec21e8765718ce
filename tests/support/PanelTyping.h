#pragma once

// Typing into a spin box as the on-screen keyboard does: the key events it sends, one at a time.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QTest>

// Its delete key until the box is empty (the text cursor at the end, where a user goes on typing), then one key event
// per character of text. The box's own checks act on each key: one it refuses leaves the text as it was.
inline void panelTypes(QAbstractSpinBox *box, const QString &text)
{
    QTest::keyClick(box, Qt::Key_End);
    for (int left = box->text().size(); left > 0; --left) {
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(), false, 1);
        QApplication::sendEvent(box, &erase);
    }
    for (const QChar c : text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &key);
    }
}
