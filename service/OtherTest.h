#pragma once

#include "ui/IFunWidget.h"

#include <QMap>

class QFrame;
class QToolButton;

// The factory test menu (screen 26): opens the screen colour test and the touch grid test. Built on every entry
// and destroyed when left.
class OtherTest : public IFunWidget
{
    Q_OBJECT
public:
    static OtherTest *GetInstance();
    ~OtherTest() override;

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    void quit() override;
    QString getNameStr() override;

    void funButtonEvent();

private:
    OtherTest();
    void initFunButton();

    // The form: two tiles in a grid of three by three cells drawn by grey lines.
    void buildForm();
    void retranslateForm();
    QToolButton *m_colourTestTile = nullptr;
    QToolButton *m_touchGridTile = nullptr;
    QFrame *m_gridLineUpper = nullptr;
    QFrame *m_gridLineLeft = nullptr;
    QFrame *m_gridLineLower = nullptr;
    QFrame *m_gridLineRight = nullptr;
    // Screen number -> tile that opens it.
    QMap<int, QToolButton *> m_btnMap;

    static OtherTest *m_pInstance;
};
