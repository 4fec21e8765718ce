/*
 * Turns two optional ids and a date range into a filter on a borrowed access object. updateDialog
 * has to supply that object before a query can run. The query then checks the range, counts the
 * matches, and only with at least one match stores the filter and reports the update.
 */
#include "SampleQcqaQueryDlg.h"

#include "ui_SampleQcqaQueryDlg.h"

#include "core/Common.h"
#include "core/SystemConfig.h"
#include "datastore/SampleInfoAccess.h"
#include "platform/Clock.h"
#include "results/Logging.h"
#include "ui/DialogPayload.h"
#include "ui/MessageDialog.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

SampleQcqaQueryDlg::SampleQcqaQueryDlg(QWidget *parent) : IDialogWidget(parent), ui(new Ui_SampleQcqaQueryDlg)
{
    ui->setupUi(this);
    // Ids as the quality-control records carry them: Latin letters, digits and hyphens, at most sixteen.
    const QRegularExpression id(QStringLiteral("[0-9a-zA-Z-]{0,16}"));
    ui->ch_sampleIdLineEdit->setValidator(new QRegularExpressionValidator(id, ui->ch_sampleIdLineEdit));
    ui->ch_patientIdLineEdit->setValidator(new QRegularExpressionValidator(id, ui->ch_patientIdLineEdit));
}

SampleQcqaQueryDlg::~SampleQcqaQueryDlg() { delete ui; }

void SampleQcqaQueryDlg::updateDialog(QVariant payload)
{
    // A payload of another type keeps the object from an earlier call, and the QPointer reads null
    // once that object is deleted, so the check below covers both.
    if (payload.canConvert<SampleAccessRef>())
        m_pModelAcs = payload.value<SampleAccessRef>().access;
    if (!m_pModelAcs) {
        qCCritical(lcResults) << "ERR: m_pModelAcs == NULL";
        emit sendEvent(DLG_EVENT_CLOSE);
        return;
    }
    const QString format = Common::getDateFormatStr(DateFormat(SystemConfig::GetInstance()->getDateFormat()));
    const QDate today = Clock::instance()->now().date();
    for (QDateEdit *edit : {ui->nu_startDateEdit, ui->nu_endDateEdit}) {
        edit->setDisplayFormat(format);
        edit->setDate(today);
    }
}

void SampleQcqaQueryDlg::on_btnQuery_clicked()
{
    if (!m_pModelAcs)
        return;
    const QString sampleId = ui->ch_sampleIdLineEdit->text();
    const QString patientId = ui->ch_patientIdLineEdit->text();
    QDate start = ui->nu_startDateEdit->date();
    QDate end = ui->nu_endDateEdit->date();

    // Equal dates pass and ask for a single day.
    if (end < start) {
        (new MessageDialog(tr("起止日期输入错误，请重新输入!"), MsgStyle_Notice, true))->exec();
        return;
    }
    if (m_pModelAcs->getFindQcqaModelNum(start, end, sampleId, patientId) < 1) {
        (new MessageDialog(tr("未查询到满足条件的数据!"), MsgStyle_Notice, true))->exec();
        return;
    }
    // Flag and filter are both set before the event, so that its receiver finds them in place.
    m_pModelAcs->m_isQuery = true;
    m_pModelAcs->setsqlQueryStr(start, end, sampleId, patientId);
    emit sendEvent(DLG_EVENT_UPDATE);
}
