#pragma once

#include <QList>
#include <QPushButton>
#include <QWidget>

class Ui_frmInputNumber;

// The number pad, the panel's page 4. It keeps no typing state and knows no keyboard: a digit key reports its text
// through keyPressed, which the panel delivers as a typed key, and each function key clicks the panel's own key of
// the same role.
class frmInputNumber : public QWidget
{
    Q_OBJECT
public:
    explicit frmInputNumber(QWidget *parent = nullptr);
    ~frmInputNumber() override;

    // Every key of the pad, for the panel to style and wire as its own.
    QList<QPushButton *> keys() const;

public Q_SLOTS:
    // The panel's delete, space, enter and close keys, in this order.
    void setBtns(QList<QPushButton *> btns);
    void initClicked();
    void setSpacing(int spacing);
    void setAutoRepeat(bool autoRepeat);

Q_SIGNALS:
    // A digit, dot or dash key was pressed: its text.
    void keyPressed(const QString &text);

private Q_SLOTS:
    void btnClicked();

private:
    Ui_frmInputNumber *ui;
    QList<QPushButton *> btns;
};
