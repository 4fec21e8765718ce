#pragma once

#include "ui/IFunWidget.h"

class Ui_HelpAndFAQ;

// The help screen (screen 31): one read-only page of frequently asked questions in the stored language (English,
// Spanish, or Chinese for every other language). Made anew for every visit.
class HelpAndFAQ : public IFunWidget
{
    Q_OBJECT
public:
    static HelpAndFAQ *GetInstance();
    ~HelpAndFAQ() override;

public Q_SLOTS:
    void initWidget() override;
    void quit() override;
    QString getNameStr() override;

private:
    HelpAndFAQ();

    Ui_HelpAndFAQ *ui;

    static HelpAndFAQ *m_pInstance;
};
