#pragma once

#include "ui/IDialogWidget.h"

#include <QString>

class NetAddressWidget;
class QToolButton;

// Dialog 7: edits the netmask of the Wi-Fi interface and applies it together with the current default gateway.
// Made anew for each opening; the back button closes it.
class NetAddrEditDlg : public IDialogWidget
{
    Q_OBJECT
public:
    explicit NetAddrEditDlg(QWidget *parent = nullptr);

public Q_SLOTS:
    // The payload is [netmask, gateway].
    void updateDialog(QVariant payload) override;
    void on_saveBtn_clicked();

private:
    NetAddressWidget *m_editor;
    QToolButton *m_saveBtn;
    QString m_gateway;
};
