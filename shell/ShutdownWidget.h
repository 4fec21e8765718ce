#pragma once

#include "ui/IFunWidget.h"

class QLabel;

// The last screen (screen 6): shown after the user confirmed switching off. It flushes the file systems and asks
// for the power to be switched off; it offers no way out.
class ShutdownWidget : public IFunWidget
{
    Q_OBJECT
public:
    static ShutdownWidget *GetInstance();

    ~ShutdownWidget() override;

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    QString getNameStr() override;

private:
    ShutdownWidget();

    QLabel *m_label;

    friend class TestAccess;
    static ShutdownWidget *m_pInstance;
};
