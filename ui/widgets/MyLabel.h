#pragma once

#include <QFont>
#include <QLabel>

// A label that shows a text shortened with an ellipsis to its own width.
class MyLabel : public QLabel
{
    Q_OBJECT
public:
    explicit MyLabel(QWidget *parent = nullptr);

    // Measured with the label's font.
    void setLabelElidText(QString text, Qt::TextElideMode mode, int flags);
    // Measured with the given font.
    void setLabelElidText(QString text, QFont font, Qt::TextElideMode mode, int flags);
};
