/*
 * Builds a report page for one stored sample, shows it scaled down as a preview and sends it to
 * the printer. updateDialog looks up the row by its key, fills the print data, paints the summary
 * curves and rows into their own bitmaps, and has the template draw the full page. Printing saves
 * that same page and locks navigation until the printer event arrives. The painting helpers
 * measure the bitmaps that paintSummary has just sized, so they run only from within it.
 */
#include "SampleReportDlg.h"

#include "DrawPrintTemplate.h"
#include "ui_SampleReportDlg.h"

#include "datastore/SampleInfoAccess.h"
#include "datastore/SampleInfoModel.h"
#include "core/CommandEventTypes.h"
#include "results/Logging.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include <functional>

namespace {

QFont chartFont(const QFont &base, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(6);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferBitmap);
    return font;
}

// Paints one summary bitmap at the size of the label that shows it: white, antialiased, the small chart font and a
// black pen of the given width to start from.
void paintSummary(QLabel *label, QPixmap &bitmap, int penWidth, const std::function<void(QPainter *)> &draw)
{
    bitmap = QPixmap(label->size());
    bitmap.fill(Qt::white);
    {
        // The inner block ends the painter before the label takes the bitmap.
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setFont(chartFont(painter.font()));
        painter.setPen(QPen(QBrush(Qt::black), penWidth, Qt::SolidLine));
        draw(&painter);
    }
    label->setPixmap(bitmap);
}

} // namespace

SampleReportDlg::SampleReportDlg(QWidget *parent) : IDialogWidget(parent), ui(new Ui_SampleReportDlg)
{
    ui->setupUi(this);
}

SampleReportDlg::~SampleReportDlg() { delete ui; }

void SampleReportDlg::updateDialog(QVariant payload)
{
    m_key = payload.toString();
    if (m_key.isEmpty()) {
        qCCritical(lcResults) << Q_FUNC_INFO << "ERR: m_key == STR_INVALID";
        emit sendEvent(DLG_EVENT_CLOSE);
        return;
    }
    qCDebug(lcResults) << Q_FUNC_INFO << m_key;
    {
        // The row is reached through this local access object, so the fields needed later are
        // copied into m_content before the block ends.
        SampleInfoAccess access;
        if (access.findKeyModel(m_key) <= 0) {
            qCCritical(lcResults) << Q_FUNC_INFO << "ERR: num <= 0";
            emit sendEvent(DLG_EVENT_CLOSE);
            return;
        }
        const SampleInfoModel *row = access.m_modelLIst.first();
        m_content.m_sampleId = row->m_sampleId;
        m_content.m_date = row->m_date;
        m_content.m_time = row->m_time;
    }

    m_pReportPixmap = QPixmap(DrawPrintTemplate::PageWidth, DrawPrintTemplate::PageHeight);
    {
        PrintData_t data;
        // The fill has to come first: it supplies the rows and curves that the two summaries draw,
        // and the m_yMax that scales the curves.
        m_content.fill(data);
        Results_line(data);
        Results_data(data);
        DrawPrintTemplate::GetInstance()->drawUsbPrintTemplate(data, m_pReportPixmap);
    }

    // The label takes the place of the form's content widget, which the scroll area deletes; its width is read
    // before the scroll area fits it to a viewport that is not laid out yet.
    m_pPreviewLabel = new QLabel;
    m_pPreviewLabel->resize(ui->scrollAreaWidgetContents->size());
    const int previewWidth = m_pPreviewLabel->width() - PreviewMargin;
    ui->scrollArea->setWidget(m_pPreviewLabel);
    ui->scrollAreaWidgetContents = nullptr;
    m_pPreviewLabel->setPixmap(
        m_pReportPixmap.scaledToWidth(previewWidth, Qt::SmoothTransformation));

    updateBtnEnable();
}

void SampleReportDlg::serialEventHandle(int event, QVariant value)
{
    switch (event) {
    case WS_PRINT_DONE:
        // Undoes everything on_btnPrint_clicked locked: the print button, the back button and the
        // home button.
        m_isPrintIdle = true;
        updateBtnEnable();
        emit sendCmd(Cmd_setBackBtnVisible, true);
        emit sendCmd(Cmd_setHomeBtnEnabled, true);
        break;
    case WS_PRINTER_CHECK:
        if (value.toBool() != m_isUsbPrinterExist) {
            m_isUsbPrinterExist = value.toBool();
            updateBtnEnable();
        }
        break;
    default:
        qCDebug(lcResults) << Q_FUNC_INFO << "default...";
        break;
    }
}

void SampleReportDlg::updateBtnEnable() { ui->btnPrint->setEnabled(m_isUsbPrinterExist && m_isPrintIdle); }

void SampleReportDlg::on_btnPrint_clicked()
{
    // An empty path means there is no file to print, so nothing has been locked yet when this
    // returns.
    const QString path = DrawPrintTemplate::GetInstance()->saveUsbPrintTemplate(m_pReportPixmap);
    if (path.isEmpty())
        return;
    // The idle flag drops before the command goes out, so a second press cannot start another
    // print while one is running.
    m_isPrintIdle = false;
    updateBtnEnable();
    emit sendCmd(Cmd_setBackBtnVisible, false);
    emit sendCmd(Cmd_setHomeBtnEnabled, false);
    emit sendCmd(Cmd_print, QStringList{path});
}

void SampleReportDlg::on_btnPrint_2_clicked()
{
    emit sendCmd(Cmd_setBackBtnVisible, true);
    ui->stackedWidget->setCurrentIndex(0);
}

void SampleReportDlg::on_btnPritView_clicked()
{
    // Page 1 hides the main back button, so on_btnPrint_2_clicked has to show it again on the way
    // back to page 0.
    emit sendCmd(Cmd_setBackBtnVisible, false);
    ui->stackedWidget->setCurrentIndex(1);
}

// ---- summary rows ----

int SampleReportDlg::rowPitch(int rows, int height)
{
    // Guards the divisions below against zero rows.
    if (rows <= 0)
        return 0;
    // Up to seven rows share the upper half, more share the full height: at 320 pixels, 4 rows get
    // 320 / 8 = 40 each, and 8 rows get 320 / 8 = 40 as well.
    return rows <= 7 ? height / (2 * rows) : height / rows;
}

// Columns start at each third of the width, but the first is an eighth of the width wider and
// overlaps the second: at 480 pixels it spans 0 to 220 while the second starts at 160. Its text is
// left-aligned, so a long one may run on into the space beside the centred second text.
QRect SampleReportDlg::rowCell(int column, int y, QSize size)
{
    const int w = size.width();
    const int h = size.height() / 16;
    switch (column) {
    case 0: return QRect(0, y, w / 3 + w / 8, h);
    case 1: return QRect(w / 3, y, w / 3, h);
    default: return QRect(2 * (w / 3), y, w / 3, h);
    }
}

void SampleReportDlg::Results_data(PrintData_t &data)
{
    paintSummary(ui->Reselts_label, m_pDataPixmap, 2, [&](QPainter *painter) { drawDataPaint(painter, data); });
}

void SampleReportDlg::drawDataPaint(QPainter *painter, PrintData_t &data)
{
    const int rows = int(data.dataList.size());
    const int pitch = rowPitch(rows, m_pDataPixmap.height());
    for (int i = 0; i < rows; ++i)
        drawUsbSampleDataRow(painter, i * pitch, data.dataList.at(i));
}

void SampleReportDlg::drawUsbSampleDataRow(QPainter *painter, int y, QStringList row)
{
    const QSize size = m_pDataPixmap.size();
    // value() yields an empty string for a missing column, so a short row leaves blank cells.
    painter->drawText(rowCell(0, y, size), Qt::AlignLeft | Qt::AlignVCenter, row.value(0));
    painter->drawText(rowCell(1, y, size), Qt::AlignCenter, row.value(1));
    painter->drawText(rowCell(2, y, size), Qt::AlignCenter, row.value(2));
}

// ---- summary curves ----

QStringList SampleReportDlg::signalLabels(int yMax)
{
    QStringList labels{QStringLiteral("0")};
    // Eleven labels from 0 to yMax: 400 gives 0, 40, 80 up to 400. The 64-bit product cannot
    // overflow, and the division drops fractions, so 405 starts with 40, 81, 121.
    for (int i = 1; i <= 10; ++i)
        labels << QString::number(qint64(i) * yMax / 10);
    return labels;
}

void SampleReportDlg::Results_line(PrintData_t &data)
{
    paintSummary(ui->line_label, m_pLinePixmap, 1, [&](QPainter *painter) { drawLinePaint(painter, data); });
}

void SampleReportDlg::drawLinePaint(QPainter *painter, PrintData_t &data)
{
    // The frame runs from x 55 to right and from y 20 to bottom, with a tenth of its height left
    // free under the zero line y0. With a bitmap 260 pixels high, hm is 259, bottom 220, margin
    // 20, y0 200 and plotHeight 180, so a reading of m_yMax lands at 200 - 180 = 20, on the
    // frame's top line.
    const int wm = m_pLinePixmap.width() - 1;
    const int hm = m_pLinePixmap.height() - 1;
    const int right = wm - 19;
    const int plotWidth = wm - 74;
    const int bottom = hm - 39;
    const int margin = (hm - 59) / 10;
    const int plotHeight = (hm - 59) - margin;
    const int y0 = bottom - margin;

    painter->drawLine(55, bottom, right, bottom);
    painter->drawLine(55, 20, 55, bottom);
    painter->drawLine(55, 20, right, 20);
    painter->drawLine(right, 20, right, bottom);

    for (int c = 0; c < data.CurveData.size(); ++c) {
        const QList<quint16> &curve = data.CurveData.at(c);
        m_points.clear();
        // Forty points span 39 intervals, so the last one falls on the right edge. value() reads 0
        // past the end, which draws a shorter curve down to the zero line.
        for (int j = 0; j < 40; ++j)
            m_points << QPointF(55 + double(j) * plotWidth / 39,
                                y0 - double(curve.value(j)) * plotHeight / m_content.m_yMax);
        QPainterPath path(m_points.first());
        for (int j = 1; j < m_points.size(); ++j)
            path.lineTo(m_points.at(j));
        // The first curve is dark blue; any further ones share cyan.
        const QColor colour = c == 0 ? QColor(0, 0, 128) : QColor(0, 255, 255);
        painter->setPen(QPen(QBrush(colour), 2, Qt::SolidLine));
        painter->drawPath(path);
    }

    // The curves leave their own colour in the pen, so black is set again for the ticks and
    // labels.
    painter->setPen(QPen(QBrush(Qt::black), 2, Qt::SolidLine));
    painter->setFont(chartFont(painter->font(), QFont::Light));
    const QStringList labels = signalLabels(m_content.m_yMax);
    painter->drawLine(55, y0, 51, y0);
    painter->drawText(QRect(4, y0 - 10, 46, 20), Qt::AlignRight | Qt::AlignVCenter, labels.at(0));
    for (int i = 1; i <= 10; ++i) {
        // Same scale as the curves: in the example above, tick 5 of a 400 maximum sits at 200 - 90
        // = 110, where a reading of 200 is drawn.
        const int u = y0 - (i * plotHeight) / 10;
        painter->drawLine(55, u, 52, u);
        painter->drawText(QRect(4, u - 10, 46, 20), Qt::AlignRight | Qt::AlignVCenter, labels.at(i));
    }
    // Labels 1, 4, 7 up to 40 count from one while the points count from zero, hence w - 1. The
    // ticks reach four pixels up into the frame.
    for (int w = 1; w <= 40; w += 3) {
        const int x = 55 + ((w - 1) * plotWidth) / 39;
        painter->drawLine(x, bottom, x, hm - 43);
        painter->drawText(QRect(x - 10, bottom, 22, 20), Qt::AlignCenter, QString::number(w));
    }
}
