#pragma once

#include "ui/IFunWidget.h"

#include <QList>

class QToolButton;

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

    // The form: a grid of touch cells; the bottom-right cell is the way back.
    void buildForm();
    void retranslateForm();
    static constexpr int Rows = 15;
    static constexpr int Columns = 25;
    QList<QToolButton *> m_cells;   // row by row from the top-left cell
    QToolButton *m_backCell = nullptr;     // the bottom-right cell, the way back
    QToolButton *cell(int row, int column) const { return m_cells.at(row * Columns + column); }

    static ButtunTest *m_pInstance;
};
