#pragma once

#include "ui/IFunWidget.h"

#include <QMap>

class QToolButton;

// The maintenance menu (screen 16), reached only through the password gate: seven tiles, each opening one
// service screen. Leaving it in any way first refreshes the settings backup, so that what the service screens
// changed is what a later repair of the settings file brings back.
class MaintenanceWidget : public IFunWidget
{
    Q_OBJECT
public:
    static MaintenanceWidget *GetInstance();

    ~MaintenanceWidget() override;

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    bool isQuit(bool byBack) override;
    QString getNameStr() override;

    void funButtonEvent();

private:
    MaintenanceWidget();
    void initFunButton();
    QToolButton *addTile(const char *name, int row, int column);

    QToolButton *ledBtn;
    QToolButton *isnBtn;
    QToolButton *tempsetBtn;
    QToolButton *fanAndLightBtn;
    QToolButton *famhexledBtn;
    QToolButton *screentestBtn;
    QToolButton *coolingcheckBtn;
    // Screen number -> tile; fixed once built.
    QMap<int, QToolButton *> m_btnMap;

    friend class TestAccess;
    static MaintenanceWidget *m_pInstance;
};
