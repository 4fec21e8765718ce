/*
 * Stores the payload's row keys and asks to be closed when there are none; a payload that cannot
 * convert to a string list counts as none.
 */
#include "SampleExportDlg.h"

#include "results/Logging.h"
#include "ui_SampleExportDlg.h"

#include <QDebug>

SampleExportDlg::SampleExportDlg(QWidget *parent) : IDialogWidget(parent), ui(new Ui_SampleExportDlg)
{
    ui->setupUi(this);
}

SampleExportDlg::~SampleExportDlg() { delete ui; }

void SampleExportDlg::updateDialog(QVariant payload)
{
    m_keyList = payload.toStringList();
    if (m_keyList.isEmpty()) {
        qCCritical(lcResults) << "ERR: m_keyList.isEmpty!";
        emit sendEvent(DLG_EVENT_CLOSE);
        return;
    }
    qCDebug(lcResults) << Q_FUNC_INFO << m_keyList;
}
