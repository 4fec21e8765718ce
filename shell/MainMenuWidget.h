#pragma once

#include "ui/IFunWidget.h"

#include <QMap>

class QToolButton;
class Ui_MainManu;

// The main menu (screen 0): big tiles that each open another screen by number.
class MainManu : public IFunWidget
{
    Q_OBJECT
public:
    static MainManu *GetInstance();

    ~MainManu() override;

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    QString getNameStr() override;

    void FunButtonEvent();

private:
    MainManu();
    void initFunButton();

    Ui_MainManu *ui;
    // Screen number -> tile; fixed once built.
    QMap<int, QToolButton *> m_btnMap;

    friend class TestAccess;
    static MainManu *m_pInstance;
};
