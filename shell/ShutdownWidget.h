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
    // Deletes the one instance so that the next GetInstance() makes a new one (tests only).
    static void resetInstanceForTests();

    ~ShutdownWidget() override;

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    QString getNameStr() override;

private:
    ShutdownWidget();

    QLabel *m_label;

    static ShutdownWidget *m_pInstance;
};
