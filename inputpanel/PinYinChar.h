#pragma once

#include <QList>
#include <QObject>
#include <QPushButton>

class frmInput2019;

// Fills the symbols page with one of its three symbol groups. A key's symbol is found from the number in its
// name ("btn0" to "btn25"); the key then types whatever it shows.
class PinYinChar : public QObject
{
    Q_OBJECT
public:
    explicit PinYinChar(QObject *parent = nullptr);

public Q_SLOTS:
    void setInput(frmInput2019 *input);
    void setBtns(QList<QPushButton *> btns);
    // Group 0, 1 or 2 (any larger number shows group 2 and is stored as given); btnChar shows "n / 3".
    void setCharType(quint8 charType, QPushButton *btnChar);

private:
    frmInput2019 *input = nullptr;
    QList<QPushButton *> btns;
};
