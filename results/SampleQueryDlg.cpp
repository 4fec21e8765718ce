/*
 * Collects a sample id, a date range or both from one of three tabs and turns them into a filter
 * on the access object lent by updateDialog. The query validates only what the current tab asks
 * for, then counts the matches. The filter is stored and the update reported only when something
 * matches; otherwise the user gets a notice and the dialog stays open.
 */
#include "SampleQueryDlg.h"

#include "ui_SampleQueryDlg.h"

#include "core/Common.h"
#include "core/SystemConfig.h"
#include "datastore/SampleInfoAccess.h"
#include "platform/Clock.h"
#include "results/Logging.h"
#include "ui/DatetimeEditDialog.h"
#include "ui/DialogPayload.h"
#include "ui/MessageDialog.h"

#include <QDateTime>

SampleQueryDlg::SampleQueryDlg(QWidget *parent) : IDialogWidget(parent), ui(new Ui_SampleQueryDlg)
{
    ui->setupUi(this);
}

SampleQueryDlg::~SampleQueryDlg() { delete ui; }

void SampleQueryDlg::updateDialog(QVariant payload)
{
    if (payload.canConvert<SampleAccessRef>())
        m_pModelAcs = payload.value<SampleAccessRef>().access;
    if (!m_pModelAcs) {
        qCCritical(lcResults) << Q_FUNC_INFO << "ERR: m_pModelAcs == NULL";
        emit sendEvent(DLG_EVENT_CLOSE);
        return;
    }

    const QString format = Common::getDateFormatStr(DateFormat(SystemConfig::GetInstance()->getDateFormat()));
    const QDate today = Clock::instance()->now().date();
    // The edits are disabled, so their dates change only through the buttons that call chooseDate.
    for (QDateEdit *edit : {ui->nu_startDateEdit, ui->nu_endDateEdit, ui->nu_startDateEdit_2, ui->nu_endDateEdit_2}) {
        edit->setDisplayFormat(format);
        edit->setDate(today);
        edit->setEnabled(false);
    }
    ui->tabWidget->setCurrentIndex(2);
}

void SampleQueryDlg::chooseDate(QDateEdit *edit)
{
    // The box gets the address of this local, which outlives exec; a result other than 1 leaves
    // the edit's date as it was.
    QDateTime chosen(edit->date(), QTime(0, 0));
    auto *box = new DatetimeEditDialog(&chosen, tr("日期编辑"), 0, nullptr);
    if (box->exec() == 1)
        edit->setDate(chosen.date());
}

void SampleQueryDlg::on_dateTimeChangeBtn_clicked() { chooseDate(ui->nu_startDateEdit); }
void SampleQueryDlg::on_dateTimeChangeBtn_2_clicked() { chooseDate(ui->nu_endDateEdit); }
void SampleQueryDlg::on_dateTimeChangeBtn_3_clicked() { chooseDate(ui->nu_startDateEdit_2); }
void SampleQueryDlg::on_dateTimeChangeBtn_4_clicked() { chooseDate(ui->nu_endDateEdit_2); }

void SampleQueryDlg::on_btnQuery_clicked()
{
    if (!m_pModelAcs)
        return;
    QDate start;
    QDate end;
    QString sampleId;
    bool checkRange = true;
    bool checkId = true;
    switch (ui->tabWidget->currentIndex()) {
    case 0:
        start = ui->nu_startDateEdit->date();
        end = ui->nu_endDateEdit->date();
        sampleId = ui->ch_sampleIdLineEdit->text();
        break;
    case 1:
        // The count and the filter take two dates in any case, so a search by id alone passes a
        // range from 1970 to today, and the range check is skipped.
        start = QDate(1970, 1, 1);
        end = Clock::instance()->now().date();
        sampleId = ui->ch_sampleIdLineEdit_2->text();
        checkRange = false;
        break;
    default:
        start = ui->nu_startDateEdit_2->date();
        end = ui->nu_endDateEdit_2->date();
        // The id stays empty here and must not be refused for it.
        checkId = false;
        break;
    }

    if (checkRange && end < start) {
        (new MessageDialog(tr("起止日期輸入錯誤，請重新輸入!"), MsgStyle_Notice, true))->exec();
        return;
    }
    if (checkId && sampleId.isEmpty()) {
        (new MessageDialog(tr("樣本ID輸入錯誤，請重新輸入!"), MsgStyle_Notice, true))->exec();
        return;
    }
    // Counting first keeps the listing from being switched to a filter that finds nothing.
    if (m_pModelAcs->getFindModelNum(start, end, sampleId, QString()) < 1) {
        (new MessageDialog(tr("未查詢到滿足條件的數據!"), MsgStyle_Notice, true))->exec();
        return;
    }
    m_pModelAcs->m_isQuery = true;
    m_pModelAcs->setsqlQueryStr(start, end, sampleId, QString());
    emit sendEvent(DLG_EVENT_UPDATE);
}
