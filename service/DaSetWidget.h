#pragma once

#include "ui/IFunWidget.h"

#include <QCoreApplication>

#include <QByteArray>

class MyComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class ServiceTestStatus;

// The widgets of the photodiode ADC test: the channel, the gain and the test button in one group box, the value
// the controller returned beside them, the result line below.
class Ui_DaSetWidget
{
    // The screen's own texts, under the screen's name.
    Q_DECLARE_TR_FUNCTIONS(DaSetWidget)

public:
    QLabel *infoLabel;
    QGroupBox *titleGroupBox;
    QLabel *pdLabel;
    MyComboBox *pdComboBox;
    QSpinBox *nu_pdSpinBox;
    QLabel *pdLabel_1;
    QToolButton *btnTestPd;
    QLabel *pdLabel_2;
    QLineEdit *pdLineEdit;

    void setupUi(QWidget *DaSetWidget);
    void retranslateUi(QWidget *DaSetWidget);
};

// The photodiode ADC test (screen 19): the second controller converts one of three photodiode channels at the
// chosen gain and returns a 16-bit value, shown as it came. Nothing in the program leads here. Kept hidden between
// visits; the status and the last value shown outlive a visit.
class DaSetWidget : public IFunWidget
{
    Q_OBJECT
public:
    enum TestStatus : unsigned char {
        TestIdle = 0,          // no test on
        GainUpdateAwaited = 1, // a gain setting was sent (nothing sends one)
        AdcResultAwaited = 2,  // an ADC test was sent
        TestTimeout = 3,       // held only until the error handling
        TestError = 4,         // the last test ended with an error
    };

    static DaSetWidget *GetInstance();
    ~DaSetWidget() override;

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    QString getNameStr() override;
    void serialEventHandle(int event, QVariant value) override;

    void timerHandle();
    void on_btnTestPd_clicked();
    void on_pdComboBox_activated(int index);

public:
    void updateCurStatus(TestStatus status);
    void errStatusHandle();
    void initPD();
    void updatePDGain();
    void testADC(unsigned char channel);
    void setPDGain(unsigned char a, unsigned char b);
    bool dealADCResult(QByteArray frame);
    bool dealPDSetResult(QByteArray frame);

    TestStatus curStatus() const;
    quint16 adcValue() const { return m_adcValue; }

private:
    DaSetWidget();

    Ui_DaSetWidget *ui;
    ServiceTestStatus *m_status;
    quint16 m_adcValue = 0;
    unsigned char m_loadedChannel = 255;   // the channel whose gain the spin box was last loaded with; 255: none

    static DaSetWidget *m_pInstance;
};
