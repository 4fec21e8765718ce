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

    // The form: the channel, its gain and the measured ADC value in one group box, the result line below.
    void buildForm();
    void retranslateForm();
    QLabel *m_resultLine = nullptr;
    QGroupBox *m_pdGroup = nullptr;
    QLabel *m_channelCaption = nullptr;
    MyComboBox *m_channelChoice = nullptr;
    QSpinBox *m_gainBox = nullptr;
    QLabel *m_gainRangeCaption = nullptr;
    QToolButton *m_testButton = nullptr;
    QLabel *m_adcCaption = nullptr;
    QLineEdit *m_adcValueField = nullptr;
    ServiceTestStatus *m_status;
    quint16 m_adcValue = 0;
    unsigned char m_loadedChannel = 255;   // the channel whose gain the spin box was last loaded with; 255: none

    static DaSetWidget *m_pInstance;
};
