#pragma once

#include "ui/IFunWidget.h"

class QFrame;
class QLabel;
class QProgressBar;

// A start-up progress screen (screen 5): waits for the controller's initialisation result, then opens the main
// menu whatever the result was.
class SystemInitWidget : public IFunWidget
{
    Q_OBJECT
public:
    enum InitStatus : int {
        InitFailed = 0,
        InitRunning = 1,
        InitDone = 2,
    };
    Q_ENUM(InitStatus)

    static SystemInitWidget *GetInstance();

    ~SystemInitWidget() override;

    InitStatus curStatus() const { return m_curStatus; }

    // Stores and shows the status; any status but "running" moves on to the main menu.
    void updateCurStatus(SystemInitWidget::InitStatus status);
    // The controller reported a failed initialisation.
    void errStatusHandle();

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    QString getNameStr() override;
    void serialEventHandle(int event, QVariant value) override;

private:
    SystemInitWidget();

    QFrame *m_logoFrame;
    QLabel *m_initLabel;
    QProgressBar *m_progressBar;
    InitStatus m_curStatus = InitRunning;

    friend class TestAccess;
    static SystemInitWidget *m_pInstance;
};
