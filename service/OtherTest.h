#pragma once

#include "ui/IFunWidget.h"

#include <QMap>

class QFrame;
class QToolButton;

// The widgets of the factory test menu: two tiles in a grid of three by three cells drawn by grey lines.
class Ui_OtherTest
{
public:
    QToolButton *rgbBtn;
    QToolButton *btnpressBtn;
    QFrame *line_5;
    QFrame *line_6;
    QFrame *line_7;
    QFrame *line_8;

    void setupUi(QWidget *OtherTest);
    void retranslateUi(QWidget *OtherTest);
};

// The factory test menu (screen 26): opens the screen colour test and the touch grid test. Built on every entry
// and destroyed when left.
class OtherTest : public IFunWidget
{
    Q_OBJECT
public:
    static OtherTest *GetInstance();
    ~OtherTest() override;

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    void quit() override;
    QString getNameStr() override;

    void funButtonEvent();

private:
    OtherTest();
    void initFunButton();

    Ui_OtherTest *ui;
    // Screen number -> tile that opens it.
    QMap<int, QToolButton *> m_btnMap;

    static OtherTest *m_pInstance;
};
