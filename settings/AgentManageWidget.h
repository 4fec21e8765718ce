#pragma once

#include "ui/IFunWidget.h"

#include <QList>

class NetAddressWidget;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The dealer's screen (screen 30), opened through the password gate with the dealer code: binds the instrument to
// a server (address and port, used by the HTTP client from its next request on), clears the instrument's data
// (leaving the screen then restarts the instrument), asks the server to delete this instrument's samples, and
// chooses the species pages of the sample editor. Destroyed whenever it is left.
class AgentManageWidget : public IFunWidget
{
    Q_OBJECT
public:
    static AgentManageWidget *GetInstance();
    ~AgentManageWidget() override;

public Q_SLOTS:
    void initWidget() override;
    // Restarts the instrument when its data was cleared on this visit; the screen is always left.
    bool isQuit(bool byBack) override;
    // Keeps at least one species page, then destroys the screen.
    void quit() override;
    QString getNameStr() override;
    void httpRequestEvent(int event, QVariant value) override;

private Q_SLOTS:
    void on_btnClearData_clicked();
    void on_btnClearServerData_clicked();
    void on_petCheckBox_clicked(bool checked);
    void on_otherCheckBox_clicked(bool checked);
    void on_bigAnimalsCheckBox_clicked(bool checked);
    void on_btnConnectServer_clicked();

private:
    AgentManageWidget();
    void retranslateUi();
    // The stored server in the editor and the port field, or the notice that none is bound.
    void showServer();

    QGroupBox *titleGroupBox_4;
    QLabel *label_IP;
    QLabel *label_PORT;
    QLineEdit *lineEdit_Port;
    QToolButton *btnConnectServer;
    QGroupBox *titleGroupBox_2;
    QToolButton *btnClearData;
    QToolButton *btnClearServerData;
    QGroupBox *titleGroupBox_3;
    QCheckBox *petCheckBox;
    QCheckBox *otherCheckBox;
    QCheckBox *bigAnimalsCheckBox;

    // The screen's address editors: the server's address.
    QList<NetAddressWidget *> m_netAddrList;
    // The instrument's data was cleared on this visit.
    bool m_dbDeleted = false;

    static AgentManageWidget *m_pInstance;
};
