#pragma once

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

// The keyboard's object tree. Object names are what the key handlers, the symbol filler and the style sheet go
// by, so every object below keeps the name of its member. Texts are translated in the context "frmInput2019".
class Ui_frmInput2019
{
public:
    QGridLayout *gridLayout_2;

    // Top bar: spelling, candidate strip, candidate row and the arrow that opens the more-candidates page.
    QWidget *widgetTop;
    QHBoxLayout *horizontalLayout;
    QLabel *labPinYin;
    QWidget *widgetCh;
    QHBoxLayout *layoutCh;
    QScrollArea *scrollAreaCn;
    QWidget *widgetCn;
    QHBoxLayout *horizontalLayout0;
    QHBoxLayout *layoutCn;
    QLabel *labMore;

    // Letters page.
    QWidget *widgetLetter;
    QVBoxLayout *verticalLayout;
    QWidget *widgetLetter1;
    QHBoxLayout *horizontalLayout1;
    QPushButton *btnq, *btnw, *btne, *btnr, *btnt, *btny, *btnu, *btni, *btno, *btnp;
    QWidget *widgetLetter2;
    QGridLayout *gridLayout1;
    QLabel *lab1;
    QPushButton *btna, *btns, *btnd, *btnf, *btng, *btnh, *btnj, *btnk, *btnl;
    QLabel *lab2;
    QPushButton *btnUpper;
    QPushButton *btnz, *btnx, *btnc, *btnv, *btnb, *btnn, *btnm;
    QPushButton *btnDelete;
    QWidget *widgetLetter3;
    QHBoxLayout *horizontalLayout_3;
    QPushButton *btnChar;
    QLabel *labType;
    QPushButton *btnSpace, *btnEnter, *btnClose;

    // Symbols page.
    QWidget *widgetChar;
    QVBoxLayout *verticalLayout2;
    QWidget *widgetChar1;
    QGridLayout *gridLayout2;
    QPushButton *btn0, *btn1, *btn2, *btn3, *btn4, *btn5, *btn6, *btn7, *btn8, *btn9;
    QPushButton *btn10, *btn11, *btn12, *btn13, *btn14, *btn15, *btn16, *btn17, *btn18, *btn19;
    QWidget *widgetChar2;
    QHBoxLayout *horizontalLayout3;
    QPushButton *btnChar2;
    QPushButton *btn20, *btn21, *btn22, *btn23, *btn24, *btn25;
    QPushButton *btnDelete2;
    QWidget *widgetChar3;
    QHBoxLayout *horizontalLayout4;
    QLabel *labType2;
    QPushButton *btnSpace2, *btnEnter2, *btnClose2;

    // More-candidates page.
    QWidget *widgetChinese;
    QVBoxLayout *verticalLayout_3;
    QScrollArea *scrollAreaMore;
    QWidget *widgetMore;
    QVBoxLayout *verticalLayout_4;
    QGridLayout *layoutMore;

    // Zhuyin page.
    QWidget *widgetzhuyin;
    QVBoxLayout *verticalLayout_2;
    QWidget *widget;
    QHBoxLayout *horizontalLayout_4;
    QPushButton *btnzy1, *btnzy2, *btnzy3, *btnzy4, *btnzy5, *btnzy6, *btnzy7, *btnzy8, *btnzy9, *btnzy10, *btnzy41;
    QWidget *widget_2;
    QGridLayout *gridLayout;
    QLabel *label_2, *label_3, *label_4, *label_5;
    QPushButton *btnzy11, *btnzy12, *btnzy13, *btnzy14, *btnzy15, *btnzy16, *btnzy17, *btnzy18, *btnzy19, *btnzy20;
    QPushButton *btnzy21, *btnzy22, *btnzy23, *btnzy24, *btnzy25, *btnzy26, *btnzy27, *btnzy28, *btnzy29, *btnzy30;
    QWidget *widget_3;
    QHBoxLayout *horizontalLayout_5;
    QPushButton *btnzy31, *btnzy32, *btnzy33, *btnzy34, *btnzy35, *btnzy36, *btnzy37, *btnzy38, *btnzy39, *btnzy40;
    QPushButton *btnDelete_2;
    QWidget *widgetzhuyin1;
    QHBoxLayout *horizontalLayout_2;
    QPushButton *btnChar_2, *btnYinType, *btnSpace_2, *btnEnter_2, *btnClose_2;

    void setupUi(QWidget *frmInput2019);
    void retranslateUi(QWidget *frmInput2019);
};
