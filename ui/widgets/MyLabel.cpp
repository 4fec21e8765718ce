/*
 * Shortens the text once, to the label's width at the moment of the call; a later resize does not
 * repeat it.
 */
#include "MyLabel.h"

#include <QFontMetrics>

MyLabel::MyLabel(QWidget *parent) : QLabel(parent) {}

void MyLabel::setLabelElidText(QString text, Qt::TextElideMode mode, int flags)
{
    setText(fontMetrics().elidedText(text, mode, width(), flags));
}

void MyLabel::setLabelElidText(QString text, QFont font, Qt::TextElideMode mode, int flags)
{
    setText(QFontMetrics(font).elidedText(text, mode, width(), flags));
}
