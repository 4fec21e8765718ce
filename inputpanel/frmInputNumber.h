#pragma once

#include <QList>
#include <QPushButton>
#include <QWidget>

class frmInput2019;
class Ui_frmInputNumber;

// The number pad, the panel's page 4. It keeps no typing state: a digit key hands its text to the panel's key
// delivery, and each function key clicks the panel's own key of the same role.
class frmInputNumber : public QWidget
{
    Q_OBJECT
public:
    explicit frmInputNumber(QWidget *parent = nullptr);
    ~frmInputNumber() override;

public Q_SLOTS:
    void setInput(frmInput2019 *input);
    // The panel's delete, space, enter and close keys, in this order.
    void setBtns(QList<QPushButton *> btns);
    void initClicked();
    void setSpacing(int spacing);
    void setAutoRepeat(bool autoRepeat);

private Q_SLOTS:
    void btnClicked();

private:
    Ui_frmInputNumber *ui;
    frmInput2019 *input = nullptr;
    QList<QPushButton *> btns;
};
