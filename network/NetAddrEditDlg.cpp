#include "NetAddrEditDlg.h"

#include "NetAddressWidget.h"

#include "core/SystemConfig.h"
#include "network/Logging.h"
#include "platform/CommandRunner.h"
#include "ui/MessageDialog.h"
#include "ui/ServiceForm.h"

#include <QDebug>
#include <QToolButton>

NetAddrEditDlg::NetAddrEditDlg(QWidget *parent) : IDialogWidget(parent)
{
    setObjectName(QStringLiteral("NetAddrEditDlg"));
    resize(1024, 480);

    m_saveBtn = new QToolButton(this);
    m_saveBtn->setObjectName(QStringLiteral("saveBtn"));
    m_saveBtn->setGeometry(450, 160, 122, 50);
    m_saveBtn->setText(tr("保存"));
    connect(m_saveBtn, &QToolButton::clicked, this, &NetAddrEditDlg::on_saveBtn_clicked);

    m_editor = new NetAddressWidget(this);
    m_editor->setSize(500, 60);
    m_editor->set_style_sheet();
    m_editor->move((width() - m_editor->width()) / 2, 50);
}

void NetAddrEditDlg::updateDialog(QVariant payload)
{
    const QStringList items = payload.toStringList();
    m_editor->setNetAddress(items.value(0));
    m_gateway = items.value(1);
}

void NetAddrEditDlg::on_saveBtn_clicked()
{
    const QString netmask = m_editor->getNetAddress();
    if (!NetAddressWidget::isCompleteAddress(netmask) || !NetAddressWidget::isCompleteAddress(m_gateway))
        return;

    CommandRunner *runner = CommandRunner::instance();
    const CommandRunner::Result mask =
        runner->run(QStringLiteral("ifconfig"), {QStringLiteral("wlan0"), QStringLiteral("netmask"), netmask});
    // A default route that is still in place makes route fail harmlessly, so only the mask decides the outcome.
    const CommandRunner::Result route = runner->run(
        QStringLiteral("route"), {QStringLiteral("add"), QStringLiteral("default"), QStringLiteral("gw"), m_gateway});
    if (route.exitCode != 0)
        qCDebug(lcNetwork).noquote() << "route add default gw" << m_gateway << "exit" << route.exitCode;

    if (mask.exitCode != 0) {
        // The keeper applies the stored mask at every start: a mask the interface refused is not stored.
        qCDebug(lcNetwork).noquote() << "ifconfig wlan0 netmask" << netmask << "exit" << mask.exitCode;
        (new MessageDialog(tr("保存失敗！"), MsgStyle_Notice, true))->exec();
        return;
    }
    SystemConfig::GetInstance()->set_wlan0_genmask(netmask);
    // A mask that did not reach the settings file is not applied at the next start: the user must not read it as kept.
    if (ServiceForm::settingSaved())
        (new MessageDialog(tr("保存成功！"), MsgStyle_Notice, true))->exec();
}
