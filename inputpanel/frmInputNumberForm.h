#pragma once

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

// The number pad's object tree: twelve keys on the left, four function keys on the right, 5 : 2. Texts are
// translated in the context "frmInputNumber".
class Ui_frmInputNumber
{
public:
    QVBoxLayout *verticalLayout;
    QWidget *widgetNumber;
    QHBoxLayout *horizontalLayout;
    QWidget *widgetNumberLeft;
    QGridLayout *gridLayout;
    QPushButton *btn7, *btn8, *btn9, *btn4, *btn5, *btn6, *btn1, *btn2, *btn3, *btn0, *btnDot, *btnDash;
    QWidget *widgetNumberRight;
    QVBoxLayout *verticalLayout_2;
    QPushButton *btnDelete, *btnSpace, *btnEnter, *btnClose;

    void setupUi(QWidget *frmInputNumber);
    void retranslateUi(QWidget *frmInputNumber);
};
