#pragma once

#include "ui/IFunWidget.h"

#include <QCoreApplication>

#include <QByteArray>

class QGroupBox;
class QLabel;
class QToolButton;
class ServiceTestStatus;

// The switch tests (screen 21): the second controller tests the air outlet, the air inlet or the lid lock and
// answers with a result code; a fourth button copies the database and the controller's text log to a USB stick.
// Nothing in the program leads here. Kept hidden between visits; every visit starts idle.
class WindTestWidget : public IFunWidget
{
    Q_OBJECT
public:
    enum TestStatus : unsigned char {
        TestIdle = 0,      // no test on
        ResultAwaited = 1, // a switch test was sent
        TestTimeout = 2,   // held only until the error handling
        TestEnded = 3,     // the last test has ended, whatever its result
    };

    static WindTestWidget *GetInstance();
    ~WindTestWidget() override;

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    QString getNameStr() override;
    void serialEventHandle(int event, QVariant value) override;

    void timerHandle();
    void on_btnTest_clicked();
    void on_btnTest_2_clicked();
    void on_btnTest_3_clicked();
    void on_btnTest_4_clicked();

public:
    void updateCurStatus(TestStatus status);
    void errStatusHandle();
    void updateButtonSta();
    void testWindSw(unsigned char sw);
    int dealCmdResult(QByteArray frame);

    TestStatus curStatus() const;

private:
    WindTestWidget();
    void startTest(unsigned char sw);
    // Copies the database and the text log onto the stick; false when a copy failed.
    bool copyToStick();

    // The form: the result line above a row of four switch buttons, in one group box.
    void buildForm();
    void retranslateForm();
    QGroupBox *m_switchGroup = nullptr;
    QLabel *m_resultLine = nullptr;
    QToolButton *m_airOutletButton = nullptr;
    QToolButton *m_airInletButton = nullptr;
    QToolButton *m_lidLockButton = nullptr;
    QToolButton *m_heaterWireButton = nullptr;
    ServiceTestStatus *m_status;

    static WindTestWidget *m_pInstance;
};
