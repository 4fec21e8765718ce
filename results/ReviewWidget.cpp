#include "ReviewWidget.h"

#include "ui_ReviewWidget.h"

#include "core/Common.h"
#include "core/OffThread.h"
#include "core/SystemConfig.h"
#include "datastore/DbManage.h"
#include "datastore/SampleInfoAccess.h"
#include "platform/Paths.h"
#include "platform/UsbStick.h"
#include "core/CommandEventTypes.h"
#include "results/Logging.h"
#include "ui/DialogPayload.h"
#include "ui/IDialogWidget.h"
#include "ui/MessageDialog.h"

#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <algorithm>

namespace {

constexpr double NoCt = 41;

int notice(const QString &text)
{
    return (new MessageDialog(text, MsgStyle_Notice, true))->exec();
}

bool ask(const QString &text)
{
    return (new MessageDialog(text, MsgStyle_Question, true))->exec() == 1;
}

QStandardItem *cell(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

ReviewWidget *ReviewWidget::m_pInstance = nullptr;

ReviewWidget *ReviewWidget::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new ReviewWidget;
    return m_pInstance;
}

ReviewWidget::ReviewWidget()
    : IFunWidget(nullptr), ui(new Ui_ReviewWidget), m_model(nullptr), m_pModelAcs(nullptr)
{
    ui->setupUi(this);
    m_pModelAcs = new SampleInfoAccess(this);
    m_model = new QStandardItemModel(this);
    initTable();
}

ReviewWidget::~ReviewWidget()
{
    // The window that holds it at exit deletes it; a later request (a test's next window) makes a new one.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    delete ui;
}

QString ReviewWidget::getNameStr() { return tr("記錄"); }

void ReviewWidget::initTable()
{
    QTableView *view = ui->tableView;
    m_model->setColumnCount(5);
    view->setModel(m_model);

    QHeaderView *header = view->horizontalHeader();
    header->setFixedHeight(40);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // Room for a whole id of the sample editor's greatest length (20 characters); the columns fill the view's
    // 911 pixels, the panels' names taking what is left of it (a longer one is shortened in the middle).
    const int widths[] = {270, 220, 80, 120, 221};
    for (int c = 0; c < 5; ++c)
        view->setColumnWidth(c, widths[c]);

    // Forty pixels a row under a forty-pixel header: eight rows fill the view exactly.
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setMinimumSectionSize(40);
    view->verticalHeader()->setDefaultSectionSize(40);

    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::NoFocus);
    view->setAutoScroll(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setAlternatingRowColors(true);
    view->setTextElideMode(Qt::ElideMiddle);
    // One line a row: a wrapped id or name would lose its second line under the next row, where one that does not
    // fit is shortened in the middle and keeps both its ends.
    view->setWordWrap(false);

    connect(view, &QTableView::pressed, this, &ReviewWidget::updateselect);
}

void ReviewWidget::initWidget()
{
    ui->pageLabel3->hide();
    ui->pageLabel2->hide();
    ui->btnupload->hide();
    m_model->setHorizontalHeaderLabels({tr("樣本ID"), tr("檢測品項"), tr("Ct值"), tr("結果"), tr("日期/時間")});
    ui->retranslateUi(this);

    m_offset = 0;
    m_lastOffset = 0;
    m_pModelAcs->m_isQuery = false;
    updateTestNum();
    updateTable();

    ui->btnupload->setEnabled(true);
    ui->btnupload->setText(tr("上傳實驗數據"));
}

void ReviewWidget::updateWidget(QVariant)
{
    if (m_pModelAcs->m_isQuery)
        m_offset = 0;
    updateTestNum();
    updateTable();
}

void ReviewWidget::updateTestNum()
{
    m_testNum = m_pModelAcs->m_isQuery ? m_pModelAcs->getFindModelTestNum() : m_pModelAcs->getModelTestNum();
}

void ReviewWidget::updateTable()
{
    if (!m_pModelAcs->m_isQuery)
        m_pModelAcs->m_findNum = m_pModelAcs->getModelNum();
    showPage();
}

void ReviewWidget::showPage()
{
    m_rowKeys.clear();
    m_model->removeRows(0, m_model->rowCount());

    const int listed = m_pModelAcs->m_findNum;
    const int n = m_pModelAcs->getModel(m_offset, PageRows);
    m_lastOffset = listed > PageRows ? listed - PageRows : 0;

    const QString dateFormat = Common::getDateFormatStr(DateFormat(SystemConfig::GetInstance()->getDateFormat()));
    const QString results[] = {tr("陽性"), tr("陰性"), tr("弱陽"), tr("強陽"), tr("臨界")};
    for (int k = 0; k < n && k < m_pModelAcs->m_modelLIst.size(); ++k) {
        const SampleInfoModel *m = m_pModelAcs->m_modelLIst.at(k);
        m_rowKeys.insert(k, m->m_key);
        const QString ct = m->m_ctValue == NoCt ? QStringLiteral("0") : QString::number(m->m_ctValue, 'g', 6);
        const QString result = m->m_result >= 0 && m->m_result < 5 ? results[m->m_result] : QString();
        const QString when = QStringLiteral("%1 %2").arg(m->m_date.toString(dateFormat),
                                                         m->m_time.toString(QStringLiteral("hh:mm:ss")));
        m_model->appendRow({cell(m->m_sampleId), cell(Common::getPanelNameStr(PanelType(m->m_panelType))), cell(ct),
                            cell(result), cell(when)});
    }
    // Rows the page does not fill can be neither picked nor selected by a press.
    while (m_model->rowCount() < PageRows) {
        QList<QStandardItem *> empty;
        for (int c = 0; c < 5; ++c) {
            auto *item = new QStandardItem;
            item->setFlags(Qt::ItemIsSelectable);
            empty << item;
        }
        m_model->appendRow(empty);
    }

    m_pageCount = (listed + PageRows - 1) / PageRows;
    updateBtnEnable();
    updatePageInfo();
}

void ReviewWidget::updateBtnEnable()
{
    ui->btn_upPage->setEnabled(m_offset > 0);
    ui->btn_downPage->setEnabled(m_offset < m_lastOffset);

    const int selected = ui->tableView->selectionModel()->selectedRows().size();
    ui->btnCurve->setEnabled(selected == 1);
    ui->btnReport1->setEnabled(selected == 1);
    ui->btnExport->setEnabled(true);
    ui->btnDel->setEnabled(true);

    ui->btnQuery->setEnabled(!m_rowKeys.isEmpty());
    ui->btnQuery->setText(m_pModelAcs->m_isQuery ? tr("      取消查詢") : tr("      查詢"));

    ui->btnDel->hide();
    ui->btnReport1->hide();
}

void ReviewWidget::updatePageInfo()
{
    int page = (m_offset + PageRows) / PageRows + (m_offset % PageRows ? 1 : 0);
    if (m_lastOffset == 0 && m_pageCount == 0)
        page = 0;
    ui->pageLabel1->setText(QStringLiteral("%1/%2").arg(page).arg(m_pageCount));
    ui->pageLabel2->setText(QStringLiteral("%1/%2").arg(m_testNum).arg(m_pModelAcs->m_findNum));
}

void ReviewWidget::updateselect(QModelIndex index)
{
    if (index.row() < m_rowKeys.size())
        updateBtnEnable();
}

void ReviewWidget::on_btn_upPage_clicked()
{
    if (m_offset > PageRows)
        m_offset -= PageRows;
    else if (m_offset > 0)
        m_offset = 0;
    showPage();
}

void ReviewWidget::on_btn_downPage_clicked()
{
    if (m_offset < m_lastOffset)
        m_offset = std::min(m_offset + PageRows, m_lastOffset);
    showPage();
}

void ReviewWidget::on_btnQuery_clicked()
{
    if (m_pModelAcs->m_isQuery) {
        initWidget();
        return;
    }
    updateBtnEnable();
    emit switchDialogWidget(IDialogWidget::DLG_SAMPLE_QUERY, QVariant::fromValue(SampleAccessRef{m_pModelAcs}));
}

QString ReviewWidget::selectedKey() const
{
    QModelIndexList rows = ui->tableView->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &row : std::as_const(rows))
        if (m_rowKeys.contains(row.row()))
            return m_rowKeys.value(row.row());
    return QString();
}

void ReviewWidget::on_btnCurve_clicked()
{
    const QString key = selectedKey();
    if (!key.isEmpty())
        emit switchDialogWidget(IDialogWidget::DLG_SAMPLE_SPLINE, key);
}

void ReviewWidget::on_btnReport1_clicked()
{
    const QString key = selectedKey();
    if (!key.isEmpty())
        emit switchDialogWidget(IDialogWidget::DLG_SAMPLE_REPORT, key);
}

void ReviewWidget::on_btnExport_clicked()
{
    const QString folder = UsbStick::mountDir();
    if (!QDir(folder).exists()) {
        notice(tr("未檢測到USB!"));
        return;
    }
    if (!ask(tr("是否進行數據導出？")))
        return;

    MessageDialog *busy = MessageDialog::showBusy(tr("正在導出數據中..."));
    // Onto the stick itself only, through its checked writer (never through a link, FIFO or device in the folder's
    // or the file's place), on a worker thread so that a slow stick does not stop the screen.
    const bool copied = runOffThread([folder] { return DbManage::exportLiveDatabase(folder); });
    busy->close();
    if (!copied)
        qCWarning(lcResults) << "database export to" << folder << "failed";
    notice(copied ? tr("數據導出完成！") : tr("數據導出失敗！"));
}

void ReviewWidget::on_btnDel_clicked()
{
    if (!ask(tr("是否刪除?")))
        return;
    // The page's records stay in the screen's own list while a separate object deletes: each selected row's
    // sample id is read from the page as it was when the user chose it. A delete that fails (its rows' numbers not
    // kept as handed out, or the store's refusal) leaves its rows and those chosen after it, and the screen says so
    // once the table shows what is left.
    bool deleted = true;
    for (const QModelIndex &row : ui->tableView->selectionModel()->selectedRows()) {
        if (row.row() >= m_rowKeys.size() || row.row() >= m_pModelAcs->m_modelLIst.size())
            continue;
        SampleInfoAccess access;
        if (!access.delModel(m_pModelAcs->m_modelLIst.at(row.row())->m_sampleId)) {
            deleted = false;
            break;
        }
    }
    m_offset = 0;
    updateTable();
    if (!deleted)
        notice(tr("刪除失敗！"));
}

void ReviewWidget::on_btnupload_clicked()
{
    if (!ask(tr("是否上傳最近三個實驗數據到雲端？")))
        return;
    emit sendCmd(Cmd_partSampleUpload, -1);
    ui->btnupload->setEnabled(false);
    ui->btnupload->setText(tr("上傳中"));
}

void ReviewWidget::httpRequestEvent(int event, QVariant value)
{
    if (event != Cmd_partSampleUpload)
        return;
    const QVariantList answer = value.toList();
    bool ok = false;
    const int result = answer.value(0).toInt(&ok);
    if (ok && result == 0)
        notice(tr("上傳成功"));
    else
        notice(answer.value(1).toString());
    ui->btnupload->setEnabled(true);
    ui->btnupload->setText(tr("上傳實驗數據"));
}
