#pragma once

#include <QComboBox>

// The combo box of the settings and service forms: its popup items take the application style sheet, it shows at
// most five of them before scrolling, and it selects by text.
class MyComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit MyComboBox(QWidget *parent = nullptr);

    // Selects the first item showing exactly this text (case-sensitive); without one nothing changes.
    void setCurrentText(const QString &text);
    // The current item's data for the role; invalid when there is no current item.
    QVariant currentData(int role = Qt::UserRole) const;
};
