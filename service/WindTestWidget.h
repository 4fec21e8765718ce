#pragma once

#include "ui/IFunWidget.h"

#include <QCoreApplication>

#include <QByteArray>

class QGroupBox;
class QLabel;
class QToolButton;
class ServiceTestStatus;

// The widgets of the switch tests: the result line above a row of four buttons, in one group box.
class Ui_WindTestWidget
{
    // The screen's own texts, under the screen's name.
    Q_DECLARE_TR_FUNCTIONS(WindTestWidget)

public:
    QGroupBox *titleGroupBox;
    QLabel *infoLabel;
    QToolButton *btnTest;
    QToolButton *btnTest_2;
    QToolButton *btnTest_3;
    QToolButton *btnTest_4;

    void setupUi(QWidget *WindTestWidget);
    void retranslateUi(QWidget *WindTestWidget);
};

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

    Ui_WindTestWidget *ui;
    ServiceTestStatus *m_status;

    static WindTestWidget *m_pInstance;
};
