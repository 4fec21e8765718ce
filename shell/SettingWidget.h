#pragma once

#include "ui/IFunWidget.h"

#include <QMap>

class QToolButton;
class Ui_SettingWidget;

// The settings menu (screen 3): tiles that each open a settings screen by number; the two maintenance tiles go
// through the password gate, which is told which screen to open once the password is accepted.
class SettingWidget : public IFunWidget
{
    Q_OBJECT
public:
    static SettingWidget *GetInstance();

    ~SettingWidget() override;

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    QString getNameStr() override;

    void funButtonEvent();
    void on_btnAgentManage_clicked();

private:
    SettingWidget();
    void initFunButton();

    Ui_SettingWidget *ui;
    // Screen number -> tile; fixed once built. The agent-management tile shares the password gate's number with
    // the maintenance tile, so it has a slot of its own instead of an entry.
    QMap<int, QToolButton *> m_btnMap;

    friend class TestAccess;
    static SettingWidget *m_pInstance;
};
