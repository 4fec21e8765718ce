#pragma once

#include "ui/IFunWidget.h"

#include <QPalette>

class QLabel;

// The widgets of the screen colour test: one label over the whole display.
class Ui_ScreenTestWidget
{
public:
    QLabel *label;

    void setupUi(QWidget *ScreenTestWidget);
};

// The screen colour test (screen 27), shown full screen: green on entry, red after the first press, blue after
// the second; the third press goes back to the factory test menu. Built on every entry and destroyed when left.
class ScreenTestWidget : public IFunWidget
{
    Q_OBJECT
public:
    static ScreenTestWidget *GetInstance();
    ~ScreenTestWidget() override;

    bool event(QEvent *event) override;

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    void quit() override;
    QString getNameStr() override;

private:
    ScreenTestWidget();
    void paint(const QColor &colour);

    Ui_ScreenTestWidget *ui;
    int m_pressCount = 0;   // presses since the screen was last shown
    QPalette m_palette;

    static ScreenTestWidget *m_pInstance;
};
