/*
 * Draws the stored curves of one run and lists the drawn ones in a table. updateDialog turns the
 * key into the run's date and time, and runRows reads the finished rows by these, once for the
 * first scale and again for each new drawing. Clicks on a well or channel flip selection flags,
 * recompute the full scale and ask for a repaint. The work itself happens in eventFilter, where
 * Paint builds the pixmap and fills m_resultRows, and Results_data then copies those rows into the
 * table. Paint has to come first, or the table shows the previous selection.
 */
#include "SampleSplineDlg.h"

#include "SmoothCurveGenerator.h"
#include "ui_SampleSplineDlg.h"

#include "core/Common.h"
#include "core/SaturatingCast.h"
#include "core/SystemConfig.h"
#include "datastore/DbConnection.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/SampleInfoModel.h"
#include "results/Logging.h"
#include "ui/WidgetCommon.h"

#include <QButtonGroup>
#include <QDebug>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>

#include <cmath>

namespace {

// Column positions in the sample table.
enum Column {
    // runRows reads a SELECT * by position, so these numbers must follow the table's column order.
    // The forty raw values fill columns 11 to 50, right up to the Ct in 51, and the forty
    // processed ones 52 to 91.
    ColPanelType = 1,
    ColSampleId = 2,
    ColSbtId = 3,
    ColPieId = 4,
    ColIsDone = 7,
    ColResult = 8,
    ColData1 = 11,
    ColCtValue = 51,
    ColProData1 = 52,
};

// A stored number as the plot uses it: rows downloaded from the server or damaged on disk may hold texts or
// non-finite values, which count as 0.
double definedNumber(const QVariant &value)
{
    const double v = SampleInfoModel::numberFromColumn(value);
    return std::isfinite(v) ? v : 0.0;
}

// The result table's rows: an id of eight characters, a Ct such as "28.31" and the result word of every language
// fit their columns.
constexpr int RowFontPixels = 12;

QString ctText(double ct)
{
    return ct == 41 ? QStringLiteral("0") : QString::number(ct, 'g', 6);
}

} // namespace

SampleSplineDlg::SampleSplineDlg(QWidget *parent)
    : IDialogWidget(parent), ui(new Ui_SampleSplineDlg), m_model(new QStandardItemModel(this)),
      m_wellGroup(new QButtonGroup(this)), m_channelGroup(new QButtonGroup(this))
{
    ui->setupUi(this);
    // One colour per curve index, so the list needs at least Curves entries.
    m_colors = {QColor(255, 51, 0),    QColor(0, 153, 51),   QColor(0, 102, 255),   QColor(153, 0, 255),
                QColor(255, 51, 153),  QColor(0, 255, 255),  QColor(102, 255, 0),   QColor(255, 255, 0),
                QColor(255, 153, 51),  QColor(51, 255, 153), QColor(102, 102, 255), QColor(204, 102, 0),
                QColor(204, 0, 255),   QColor(153, 204, 102), QColor(204, 255, 51), QColor(204, 0, 0)};

    // Not exclusive, so several wells can be shown together. The button id is the well index,
    // which is also the index of the well's FAM curve; its HEX curve is eight higher.
    m_wellGroup->setExclusive(false);
    const QList<QToolButton *> wells = {ui->splinetoolButton1, ui->splinetoolButton2, ui->splinetoolButton3,
                                        ui->splinetoolButton4, ui->splinetoolButton5, ui->splinetoolButton6,
                                        ui->splinetoolButton7, ui->splinetoolButton8};
    for (int d = 0; d < Wells; ++d) {
        m_wellGroup->addButton(wells[d], d);
        // Small enough for a sample id of eight characters on the button.
        wells[d]->setStyleSheet(QStringLiteral("font: normal 14px;"));
    }
    // idClicked comes from user clicks only, not from setChecked, so updateDialog can set the
    // buttons without flipping the selection flags.
    connect(m_wellGroup, &QButtonGroup::idClicked, this, &SampleSplineDlg::onBtnJudge);

    m_channelGroup->setExclusive(false);
    m_channelGroup->addButton(ui->famCheckBox, 0);
    m_channelGroup->addButton(ui->hexCheckBox, 1);
    connect(m_channelGroup, &QButtonGroup::idClicked, this, &SampleSplineDlg::onFamHexBtnjudge);

    ui->btnRunStop_2->hide();
    ui->sampleIdLabel_3->hide();

    initTabwidget();
    ui->frame->installEventFilter(this);
    ui->sampleInfoTableView->installEventFilter(this);
}

SampleSplineDlg::~SampleSplineDlg() { delete ui; }

void SampleSplineDlg::initTabwidget()
{
    QTableView *view = ui->sampleInfoTableView;
    view->setModel(m_model);
    view->setFrameShape(QFrame::NoFrame);
    view->setFocusPolicy(Qt::NoFocus);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    QHeaderView *header = view->horizontalHeader();
    header->setFixedHeight(24);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSectionsClickable(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setHighlightSections(false);
    view->verticalHeader()->setDefaultSectionSize(24);
    view->verticalHeader()->hide();
    view->setAutoScroll(false);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:vertical{  width: 20px;}"));
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setAlternatingRowColors(true);
    view->setTextElideMode(Qt::ElideMiddle);
    // One line a row: a wrapped name would show its first word and the ellipsis instead of both its ends.
    view->setWordWrap(false);
    // The rows in the header's size class: the columns are a few dozen pixels wide, and in the application's table
    // font a Ct or a result word would shrink to its ends.
    view->setStyleSheet(QStringLiteral("QTableView{font:%1px 'Microsoft YaHei';}").arg(RowFontPixels));
}

// Expects a newly built dialog: curve flags are only set here, never cleared, and buttons are only
// disabled. An empty or unknown key asks for the dialog to be closed and leaves the plot state as
// it was.
void SampleSplineDlg::updateDialog(QVariant payload)
{
    m_key = payload.toString();
    if (m_key.isEmpty()) {
        qCCritical(lcResults) << "ERR: m_key == STR_INVALID";
        emit sendEvent(DLG_EVENT_CLOSE);
        return;
    }
    {
        SampleInfoAccess access;
        if (access.findKeyModel(m_key) <= 0) {
            qCCritical(lcResults) << "ERR: num <= 0";
            emit sendEvent(DLG_EVENT_CLOSE);
            return;
        }
        m_date = access.m_modelLIst.first()->m_date;
        m_time = access.m_modelLIst.first()->m_time;
    }
    m_testMode = SystemConfig::GetInstance()->getTestModel() != 0;

    const QList<QAbstractButton *> wells = m_wellGroup->buttons();
    int scale = 300;
    for (const CurveRow &row : runRows()) {
        // The value of the last cycle stands for the curve's height in the scale. It takes the
        // same gain as in Paint, so that the scale matches what is drawn in test mode.
        double last = row.proData[39];
        if (m_testMode)
            last *= gainOf(row);
        const int v = truncatedToInt(last);
        if (v >= scale)
            scale = v;
        m_curveSelected[row.curve] = true;
        m_lastValue[row.curve] = v;
        // Both channels of a well share one button: curves 3 and 11 both lead to button 3.
        QAbstractButton *button = m_wellGroup->button(row.curve % Wells);
        button->setText(WidgetCommon::fitToButton(row.sampleId, button));
    }
    for (int d = 0; d < Wells; ++d) {
        QAbstractButton *button = m_wellGroup->button(d);
        button->setChecked(m_curveSelected[d]);
        if (!m_curveSelected[d])
            button->setEnabled(false);
    }
    ui->famCheckBox->setChecked(true);
    ui->hexCheckBox->setChecked(true);
    m_fullScale = fullScaleOf(scale);
    requestRedraw();
}

// Flips the FAM and HEX curves of the well together. A curve without a row is flipped too, which
// changes nothing visible: its last value is 0 and Paint finds no row for it.
void SampleSplineDlg::onBtnJudge(int well)
{
    if (well < 0 || well >= Wells)
        return;
    m_curveSelected[well] = !m_curveSelected[well];
    m_curveSelected[well + Wells] = !m_curveSelected[well + Wells];
    recomputeFullScale();
    requestRedraw();
}

void SampleSplineDlg::onFamHexBtnjudge(int channel)
{
    if (channel < 0 || channel > 1)
        return;
    m_channelSelected[channel] = !m_channelSelected[channel];
    recomputeFullScale();
    requestRedraw();
}

void SampleSplineDlg::on_btnRunStop_2_clicked()
{
    m_rawData = !m_rawData;
    requestRedraw();
}

// Adds a tenth as headroom above the highest end value. The tenth is an integer division, so 1234
// becomes 1234 + 123 = 1357.
int SampleSplineDlg::fullScaleOf(int scale)
{
    // A corrupt curve can push the scale to the top of int; the margin must not wrap it negative.
    return truncatedToInt(double(scale) + scale / 10);
}

// Uses the end values kept by updateDialog, so no query is needed. The floor of 300 keeps the full
// scale at 330 or more, even with nothing selected, and Paint can divide by it. A highest visible
// value of 2500 gives 2750.
void SampleSplineDlg::recomputeFullScale()
{
    int scale = 300;
    for (int i = 0; i < Curves; ++i)
        if (m_curveSelected[i] && m_channelSelected[i < Wells ? 0 : 1] && m_lastValue[i] >= scale)
            scale = m_lastValue[i];
    m_fullScale = fullScaleOf(scale);
}

// Only sets the flags and schedules paints; several calls before the next paint cost one drawing.
void SampleSplineDlg::requestRedraw()
{
    m_redrawPlot = true;
    m_refillTable = true;
    // The table is a child of the plot area, but its refill hangs on a paint of the view itself: ask both.
    ui->frame->update();
    ui->sampleInfoTableView->update();
}

// The cast keeps the low eight bits of the id, so 257 would look up the gain of 1.
double SampleSplineDlg::gainOf(const CurveRow &row) const
{
    return SystemConfig::GetInstance()->getFamHexCorrectiontalk((unsigned char)row.sbtId);
}

// Returns an empty list when the query fails, which leaves the axes and threshold without curves.
// Callers may index arrays of size Curves with the curve field, because rows outside that range
// are dropped here.
QList<SampleSplineDlg::CurveRow> SampleSplineDlg::runRows() const
{
    QList<CurveRow> rows;
    DbConnection::Locker locker(&DbConnection::lock());
    // The query lives only inside the lock: a reopen of the database closes this thread's connection.
    QSqlQuery query(DbConnection::forThisThread());
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT * FROM %1 WHERE date = ? AND time = ? AND isDone != 0 ORDER BY Key DESC")
                           .arg(SampleInfoAccess::SampleInfoTable))) {
        qCWarning(lcResults) << "curve rows: prepare failed" << query.lastError().text();
        return rows;
    }
    // Bound in the stored column format, since the comparison is made on the column values. The
    // order of these two calls must match the placeholders.
    query.addBindValue(SampleInfoModel::dateToColumn(m_date));
    query.addBindValue(SampleInfoModel::timeToColumn(m_time));
    if (!query.exec()) {
        qCWarning(lcResults) << "curve rows: query failed" << query.lastError().text();
        return rows;
    }
    while (query.next()) {
        CurveRow row;
        bool ok = false;
        row.curve = query.value(ColPieId).toString().toInt(&ok);
        if (!ok || row.curve < 0 || row.curve >= Curves) {
            // Rows downloaded from the server carry whatever index they were given; the dialog has sixteen.
            qCDebug(lcResults) << "curve row skipped: curve index" << query.value(ColPieId).toString() << "of key"
                     << query.value(0).toString();
            continue;
        }
        row.panelType = query.value(ColPanelType).toInt();
        row.sampleId = query.value(ColSampleId).toString();
        row.sbtId = query.value(ColSbtId).toString().toInt();
        row.channel = query.value(ColIsDone).toInt();
        row.result = query.value(ColResult).toInt();
        for (int c = 0; c < 40; ++c) {
            row.data[c] = definedNumber(query.value(ColData1 + c));
            row.proData[c] = definedNumber(query.value(ColProData1 + c));
        }
        row.ctValue = definedNumber(query.value(ColCtValue));
        rows << row;
    }
    return rows;
}

// Paints the frame's picture before the event goes on to normal handling. Qt paints a parent
// before its children, so when both are due, m_resultRows is new by the time the table is
// refilled.
bool SampleSplineDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        if (watched == ui->frame) {
            if (m_redrawPlot) {
                Paint();
                m_redrawPlot = false;
            }
            // Every paint shows the latest drawing, so the plot survives being covered and uncovered.
            QPainter painter(ui->frame);
            // The painter ends with this block, before the frame's own paint handler opens another
            // one on the same widget.
            painter.drawPixmap(0, 0, m_plot);
        } else if (watched == ui->sampleInfoTableView && m_refillTable) {
            Results_data();
            m_refillTable = false;
        }
    }
    return IDialogWidget::eventFilter(watched, event);
}

void SampleSplineDlg::Paint()
{
    ++m_drawings;
    const qreal dpr = ui->frame->devicePixelRatioF();
    // The pixmap is sized in device pixels but drawn in logical ones: a 600 pixel wide frame at
    // ratio 2 gets 1200 pixels, and the coordinates below still run to 600.
    m_plot = QPixmap(ui->frame->size() * dpr);
    m_plot.setDevicePixelRatio(dpr);
    m_plot.fill(Qt::transparent);

    QPainter painter(&m_plot);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = ui->frame->width() - 1;
    const int h = ui->frame->height() - 1;

    painter.drawLine(100, h - 49, w - 334, h - 49);
    painter.drawLine(100, 40, 100, h - 49);

    const int pw = w - 434;
    // The lowest tenth of the vertical axis lies below zero, leaving room for negative values.
    // With h = 489 the axis is 400 high, m is 40, ph is 360 and y0 is 400, so a value at full
    // scale lands on 40, the top of the axis.
    const int m = (h - 89) / 10;
    const int ph = h - 89 - m;
    const int y0 = h - 49 - m;
    const double full = m_fullScale;
    // Cycle 1 falls on the vertical axis and cycle 40 on the right end of the horizontal one, with
    // 39 intervals between.
    auto xOf = [&](int cycle) { return 100 + (cycle - 1) * double(pw) / 39; };
    auto yOf = [&](double v) { return y0 - v * ph / full; };

    m_resultRows.clear();
    for (const CurveRow &row : runRows()) {
        // Drawing takes the channel from isDone, whereas recomputeFullScale takes it from the
        // curve index. They agree as long as curves 0 to 7 carry 1 and curves 8 to 15 carry 2.
        // Rows with other values are not drawn.
        const int channel = row.channel == 1 ? 0 : row.channel == 2 ? 1 : -1;
        if (channel < 0 || !m_channelSelected[channel] || !m_curveSelected[row.curve])
            continue;
        const double gain = m_testMode ? gainOf(row) : 1.0;
        QList<QPointF> points;
        for (int c = 0; c < 40; ++c) {
            // The test-mode gain applies to processed values only; raw ones are plotted as stored.
            const double v = m_rawData ? row.data[c] : row.proData[c] * gain;
            points << QPointF(xOf(c + 1), yOf(v));
        }
        painter.setPen(QPen(m_colors[row.curve], 2, Qt::SolidLine));
        painter.drawPath(SmoothCurveGenerator::generateSmoothCurve(points, false, 0.5, 16));
        // Added in the same pass as the curve, so the table lists just the drawn curves in drawing
        // order. Result 1 gives the first word, and every other value, 0 included, the second.
        m_resultRows << QStringList{row.sampleId, Common::getPanelNameStr(PanelType(row.panelType)),
                                    ctText(row.ctValue),
                                    row.result == 1 ? tr("陰性") : tr("陽性")};
    }

    // The line moves with the scale: with y0 = 400, ph = 360 and a full scale of 330, a threshold
    // of 40 lies at 356.
    const int threshold = truncatedToInt(yOf(m_threshold));
    painter.setPen(QPen(Qt::red, 2, Qt::DotLine));
    painter.drawLine(100, threshold, w - 334, threshold);

    painter.setPen(QPen(Qt::black, 2));
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(5);
    font.setWeight(QFont::Light);
    painter.setFont(font);
    painter.drawLine(100, y0, 96, y0);
    const QStringList labels = scaleLabels(m_fullScale);
    painter.drawText(QRect(49, y0 - 10, 50, 20), Qt::AlignRight | Qt::AlignVCenter, labels[0]);
    // Multiplying before dividing keeps rounding from adding up, so the tenth mark sits exactly at
    // y0 - ph.
    for (int i = 1; i <= 10; ++i) {
        const int y = y0 - i * ph / 10;
        painter.drawLine(100, y, 97, y);
        painter.drawText(QRect(45, y - 10, 50, 20), Qt::AlignRight | Qt::AlignVCenter, labels[i]);
    }
    for (int c = 1; c <= 40; c += 3) {
        const int x = 100 + (c - 1) * pw / 39;
        painter.drawLine(x, h - 49, x, h - 53);
        painter.drawText(QRect(x - 10, h - 49, 22, 20), Qt::AlignCenter, QString::number(c));
    }
}

// Works in double, as ten times a large scale would overflow int. Fractions are cut off: for 1357
// the first mark reads 135 and the last 1357.
QStringList SampleSplineDlg::scaleLabels(int fullScale)
{
    QStringList labels{QStringLiteral("0")};
    for (int i = 1; i <= 10; ++i)
        labels << QString::number(truncatedToInt(i * double(fullScale) / 10));
    return labels;
}

void SampleSplineDlg::Results_data()
{
    // clear() removes the columns along with the rows, so the header texts and column widths must
    // be set again on each refill.
    m_model->clear();
    m_model->setHorizontalHeaderLabels({tr("樣本ID"), tr("品類"), QStringLiteral("Ct"), tr("結果")});
    QTableView *view = ui->sampleInfoTableView;
    view->horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section{background-color:rgb(55,174,173);font:10px 'Microsoft YaHei';color: white;};"));
    // 255 pixels in all, beside the 20 pixel scroll bar. With no horizontal scroll bar, columns
    // beyond the view's width could not be scrolled to.
    const int widths[] = {55, 90, 50, 60};
    for (int c = 0; c < 4; ++c)
        view->setColumnWidth(c, widths[c]);

    for (const QStringList &r : std::as_const(m_resultRows)) {
        auto *id = new QStandardItem(r.value(0));
        id->setTextAlignment(Qt::AlignCenter);
        auto *panel = new QStandardItem(r.value(1));
        panel->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The text was already made by ctText; a second pass leaves values such as "0" and "28.31"
        // unchanged.
        auto *ct = new QStandardItem(ctText(r.value(2).toDouble()));
        ct->setTextAlignment(Qt::AlignCenter);
        auto *word = new QStandardItem(r.value(3));
        word->setTextAlignment(Qt::AlignCenter);
        // The model takes ownership of the items and deletes them at the next clear().
        m_model->appendRow({id, panel, ct, word});
    }
}
