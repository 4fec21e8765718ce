#pragma once

#include "ui/IFunWidget.h"

#include <QPalette>

class QLabel;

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

    // The form: one field over the whole panel, painted in the colour under test.
    void buildForm();
    QLabel *m_colourField = nullptr;
    int m_pressCount = 0;   // presses since the screen was last shown
    QPalette m_palette;

    static ScreenTestWidget *m_pInstance;
};
