#pragma once

#include "ui/IFunWidget.h"

#include <QMap>
#include <QPointer>
#include <QThread>

class MyComboBox;
class NetAddressWidget;
class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

// Runs the DHCP client on wlan0 once, off the GUI thread.
class StartDnsServer : public QThread
{
    Q_OBJECT
public:
    explicit StartDnsServer(QObject *parent = nullptr);

protected:
    void run() override;
};

// Screen 12: Ethernet or Wi-Fi, the static Ethernet address kept in "/etc/network/interfaces", the Wi-Fi scan and
// connection, and the Wi-Fi netmask dialog. One object for the life of the process, hidden when left. Every command
// runs in the GUI thread, so the screen does not respond during a scan; only the DHCP client has a thread.
class CommunicationSetWidget : public IFunWidget
{
    Q_OBJECT
public:
    static CommunicationSetWidget *GetInstance();
    ~CommunicationSetWidget() override;

    // The DHCP thread of the last connect (tests wait for it).
    QThread *lastDnsThread() const { return m_dnsThread; }

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    bool isQuit(bool byBack) override;
    QString getNameStr() override;

private Q_SLOTS:
    void on_toolButton_clicked();
    void on_WifiComboBox_currentIndexChanged(const QString &text);
    void on_en_pass_textChanged(const QString &text);
    void on_toolButton_2_clicked();
    void on_wifiInfoBtn_clicked();
    void on_wifi_genmask_Btn_clicked();
    void on_btnGroupToggled(QAbstractButton *button);

private:
    CommunicationSetWidget();

    void buildForm();
    void retranslateUi();
    void showMethod(int method);
    void initNetConfig();
    bool updateNetConfig();   // false when the file could not be read or replaced
    QString get_wifi_genmask();
    QString getRoute();
    bool writeSupplicantConfig(const QString &name, const QString &password);

    QGroupBox *m_ethBox;
    QLabel *m_ethCaptions[3];
    NetAddressWidget *m_ethEditors[3];   // address, netmask, gateway
    QGroupBox *m_wifiBox;
    QToolButton *m_scanBtn;
    MyComboBox *m_wifiList;
    QLabel *m_nameCaption;
    QLineEdit *m_name;
    QLabel *m_passCaption;
    QLineEdit *m_pass;
    QToolButton *m_connectBtn;
    QToolButton *m_infoBtn;
    QToolButton *m_maskBtn;
    NetAddressWidget *m_wifiAddress;
    QLabel *m_wifiLabel;
    QToolButton *m_ethBtn;
    QToolButton *m_wlanBtn;
    QButtonGroup *m_methodGroup;

    QMap<QString, QString> m_netConfig;
    QPointer<QThread> m_dnsThread;

    static CommunicationSetWidget *m_pInstance;
};
