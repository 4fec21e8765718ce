#pragma once

#include "ui/IFunWidget.h"

class Ui_ReportSetWidget;

// The report settings (screen 10): a screen that holds no settings yet, reached by number only. Kept for the life
// of the process and hidden when left.
class ReportSetWidget : public IFunWidget
{
    Q_OBJECT
public:
    static ReportSetWidget *GetInstance();
    ~ReportSetWidget() override;

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    QString getNameStr() override;

private:
    ReportSetWidget();

    Ui_ReportSetWidget *ui;

    static ReportSetWidget *m_pInstance;
};
