#pragma once

#include "ui/IFunWidget.h"

#include <QList>

class QToolButton;

// The widgets of the touch grid test: 15 rows of 25 tool buttons over the whole display.
class Ui_ButtunTest
{
public:
    static constexpr int Rows = 15;
    static constexpr int Columns = 25;

    QList<QToolButton *> cells;   // row by row from the top-left cell
    QToolButton *btntest_176;     // the bottom-right cell, the way back

    void setupUi(QWidget *ButtunTest);
    void retranslateUi(QWidget *ButtunTest);
    QToolButton *cell(int row, int column) const { return cells.at(row * Columns + column); }
};

// The touch grid test (screen 28), shown full screen: each tap on a cell toggles it, so the tester sees where the
// touch panel answers; "返回" goes back to the factory test menu. Built on every entry and destroyed when left,
// so every visit starts with a clear grid.
class ButtunTest : public IFunWidget
{
    Q_OBJECT
public:
    static ButtunTest *GetInstance();
    ~ButtunTest() override;

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    void quit() override;
    QString getNameStr() override;

    void on_btntest_176_clicked();

private:
    ButtunTest();

    Ui_ButtunTest *ui;

    static ButtunTest *m_pInstance;
};
