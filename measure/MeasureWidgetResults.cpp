// The measurement screen's results: what the run reports of its rows, the live plot with its legend and toggles,
// and the results page. The collection, the analysis and the rows are the run's (measure/Run.h).

#include "MeasureWidget.h"

#include "ui_MeasureWidget.h"

#include "core/Common.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/SampleInfoModel.h"
#include "measure/CurveAnalysis.h"
#include "platform/Clock.h"
#include "core/CommandEventTypes.h"
#include "ui/MessageDialog.h"

#include <QDateTime>
#include <QDebug>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

const QString ChartFont = QStringLiteral("Microsoft YaHei");

QFont chartFont(int pointSize, QFont::Weight weight)
{
    QFont font(ChartFont);
    font.setPointSize(pointSize);
    font.setWeight(weight);
    return font;
}

// The curve indices in the order the plot, the legend and the results table walk them: wells 1 to 8, FAM before
// HEX.
int wellOrder(int k) { return k / 2 + (k % 2) * MeasureWidget::Wells; }

// W and H of a frame: the differences of its frame rectangle's edges.
QSize frameExtent(const QFrame *frame)
{
    // QRect's right() and bottom() name the last pixel inside, so each difference is one less than
    // the width or height: a frame 800 wide gives 799. The plot's margins are measured from these
    // values.
    const QRect r = frame->frameRect();
    return {r.right() - r.left(), r.bottom() - r.top()};
}

} // namespace

// ---- rows: the run's; the screen shows them ----

void MeasureWidget::showRowsStored(const QStringList &failedKeys)
{
    m_thresholdLine = 40.0;
    if (!failedKeys.isEmpty())
        showNotice(tr("部分結果儲存失敗！"));
}

void MeasureWidget::getResultsData()
{
    for (int k = 0; k < Curves; ++k) {
        // The order puts a well's two curves side by side: k = 4 gives 2, the FAM curve of well 3,
        // and k = 5 gives 2 + 8 = 10, its HEX curve.
        const int j = wellOrder(k);
        if (!m_channelShown[j])
            continue;
        const SampleInfoModel *record = m_sampleList[j];
        const auto panel = PanelType(record->m_panelType);
        PanelType fam;
        PanelType hex;
        const QString item = Common::isTwoChannelPanel(panel, fam, hex)
                                 ? Common::getPanelNameStr(j < Wells ? fam : hex)
                                 : Common::getPanelNameStr(panel);
        const double ct = record->m_ctValue;
        // A Ct of exactly 41 or 0 counts as no Ct: the row then shows 0 and the negative verdict
        // whatever m_result holds. With another Ct only m_result 0 reads as positive.
        const bool noCt = ct == 41 || ct == 0;
        // Rows are appended to what the list already holds, so it must have been emptied by a plot
        // drawing before. The sample id comes from the well's FAM record, also for a HEX row: j =
        // 10 reads record 2.
        m_resultRows << QStringList{m_sampleList[j % Wells]->m_sampleId, item,
                                    noCt ? tr("0") : QString::number(ct, 'f', 1),
                                    noCt || record->m_result != 0 ? tr("陰性") : tr("陽性")};
    }
}

// ---- plot ----

int MeasureWidget::setyscalemax(int curve)
{
    int m = 5000;
    for (int value : curveValues(0, curve))
        if (value >= m)
            m = value;
    // Rounds down to a hundred and adds one, so the result lies above the curve's highest value:
    // 7340 and 7300 both give 7400. A curve that stays at or below 5000 gives 5100.
    return (m / 100) * 100 + 100;
}

void MeasureWidget::requestRedraw()
{
    int a = 400;
    for (int i = 0; i < Curves; ++i) {
        if (!m_channelShown[i])
            continue;
        const int candidate = setyscalemax(i);
        if (candidate >= a)
            a = candidate;
    }
    // The hundred is added a second time here, as headroom: a highest value of 7340 comes in as
    // 7400 and makes the scale 7500. With no curve shown, a is still 400 and the scale is 5000.
    m_yScaleMax = a < 5000 ? 5000 : (a / 100) * 100 + 100;
    m_paintCount = m_run ? m_run->workingLength() : 0;
    // Nothing is drawn here. The flag makes the frame's next paint event redraw the picture, so
    // several requests before that event cost one drawing.
    m_needRepaint = 1;
    update();
}

bool MeasureWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        if (watched == ui->frame && ui->stackedWidget->currentIndex() == 1) {
            if (m_needRepaint == 1) {
                Paint();
                m_needRepaint = 0;
            }
            if (!m_plotPicture.isNull()) {
                // Qt lets a widget be painted only during its paint event, which is the case
                // inside this filter. The painter ends with this block, before the event is passed
                // on.
                QPainter painter(ui->frame);
                painter.drawPixmap(0, 0, m_plotPicture);
            }
        } else if (watched == ui->SameInfoLabel) {
            labelPaint();
        }
    }
    return IFunWidget::eventFilter(watched, event);
}

void MeasureWidget::Paint()
{
    if (m_plotPicture.size() != ui->frame->size())
        m_plotPicture = QPixmap(ui->frame->size());
    // A new pixmap has undefined content and a kept one still holds the last plot, so it is wiped
    // before each drawing. Transparent leaves the frame's own background visible.
    m_plotPicture.fill(Qt::transparent);
    QPainter painter(&m_plotPicture);
    const QSize extent = frameExtent(ui->frame);
    drawPlot(&painter, extent.width(), extent.height(), false);
}

void MeasureWidget::drawPlot(QPainter *painter, int width, int height, bool chart)
{
    const int W = width;
    const int H = height;
    // The right margin must agree with Wp below: 159 = 214 - 55 and 19 = 74 - 55, so that 55 + Wp
    // falls exactly on the right border.
    const int right = W - (chart ? 19 : 159);
    painter->setRenderHint(QPainter::Antialiasing);
    if (!chart)
        painter->setPen(QPen());
    painter->drawLine(55, H - 39, right, H - 39);
    painter->drawLine(55, 20, 55, H - 39);
    painter->drawLine(55, 20, right, 20);
    painter->drawLine(right, H - 39, right, 20);

    // A tenth of the plot's height stays free below the zero line for negative values. With H =
    // 459, g is 40, Hp 360 and y0 380; a value equal to m_yScaleMax then lands at 380 - 360 = 20,
    // the top border.
    const int g = (H - 59) / 10;
    const int Hp = (H - 59) - g;
    const int y0 = (H - 39) - g;
    const int Wp = W - (chart ? 74 : 214);
    // The width holds 40 cycles: index 0 lies on the left axis and index 39 on the right border. A
    // higher index would be drawn beyond it.
    auto xOf = [Wp](int j) { return 55 + j * Wp / 39.0; };
    auto yOf = [this, y0, Hp](double v) { return y0 - v * Hp / m_yScaleMax; };

    // The plot starts the legend and the results table afresh; the results chart leaves both alone.
    if (!chart) {
        ui->SameInfoLabel->clear();
        m_resultRows.clear();
    }

    for (int k = 0; k < Curves; ++k) {
        // Later curves cover earlier ones. The results chart goes by index, so its HEX curves lie
        // over the FAM curves of all wells.
        const int i = chart ? k : wellOrder(k);
        if (!m_channelShown[i] || m_paintCount <= 1)
            continue;
        m_plotPoints.clear();
        const QVector<int> values = curveValues(0, i);
        // m_paintCount dates from the last redraw request and the list is read now, so both bound
        // the loop. A list that turns out shorter than two values is skipped below, since it makes
        // no line.
        for (int j = 0; j < m_paintCount && j < values.size(); ++j)
            m_plotPoints << QPointF(xOf(j), yOf(values[j]));
        if (m_plotPoints.size() < 2)
            continue;
        QPainterPath path(m_plotPoints.first());
        for (int j = 1; j < m_plotPoints.size(); ++j)
            path.lineTo(m_plotPoints[j]);
        // The results chart uses one colour per dye, dark blue for FAM and cyan for HEX, instead
        // of the colours of the single curves.
        const QColor color = !chart ? m_curveColors[i] : i < Wells ? QColor(0, 0, 128) : QColor(0, 255, 255);
        painter->setPen(QPen(color, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawPath(path);
        if (chart)
            painter->drawPoint(m_plotPoints.last());
    }

    if (m_isResultReady) {
        painter->setPen(QPen(Qt::red, chart ? 1 : 2, Qt::DotLine));
        // The threshold goes through the same scale as the curves and keeps its fraction: with Hp
        // = 360 and a scale of 5000, a threshold of 40 lies 2.88 pixels above the zero line.
        const double y = yOf(m_thresholdLine);
        painter->drawLine(QLineF(55, y, right, y));
    }

    painter->setPen(QPen(Qt::black, chart ? 1 : 2));
    painter->setFont(chartFont(4, QFont::Light));
    painter->drawLine(55, y0, 51, y0);
    painter->drawText(QRect(4, y0 - 10, 46, 20), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0"));
    for (int k = 1; k <= 10; ++k) {
        // Multiplying before the division keeps the ten ticks even and puts the last one exactly
        // at y = 20, the top border.
        const int y = y0 - (k * Hp) / 10;
        painter->drawLine(55, y, 51, y);
        painter->drawText(QRect(4, y - 10, 46, 20), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(int(k * m_yScaleMax / 10.0)));
    }
    painter->setFont(chartFont(4, chart ? QFont::Light : QFont::Normal));
    for (int k = 0; k <= 13; ++k) {
        // A tick stands at every third cycle. Index 0 is cycle 1, so the labels run 1, 4, 7 up to
        // 40, the last one on the right border.
        const int x = 55 + (3 * k * Wp) / 39;
        painter->drawLine(x, H - 39, x, H - 43);
        painter->drawText(QRect(x - 10, H - 39, 20, 20), Qt::AlignCenter, QString::number(3 * k + 1));
    }
}

void MeasureWidget::labelPaint()
{
    QPainter painter(ui->SameInfoLabel);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    drawLegendText(&painter);
}

void MeasureWidget::drawLegendText(QPainter *painter)
{
    int y = 0;
    for (int k = 0; k < Curves; ++k) {
        const int i = wellOrder(k);
        // y moves on only for shown curves, so the legend has no gaps. A row takes 23 pixels, a
        // square of 21 and a gap of 2.
        if (!m_channelShown[i])
            continue;
        painter->setFont(chartFont(5, QFont::Light));
        QPainterPath square;
        square.addRoundedRect(QRectF(0, y, 21, 21), 2, 2);
        painter->fillPath(square, m_curveColors[i]);

        const auto panel = PanelType(m_sampleList[i]->m_panelType);
        PanelType fam;
        PanelType hex;
        // fam and hex are read only when the panel has two channels; otherwise the panel's own
        // name serves, as in the results table.
        const QString name = Common::isTwoChannelPanel(panel, fam, hex)
                                 ? Common::getPanelNameStr(i < Wells ? fam : hex)
                                 : Common::getPanelNameStr(panel);
        painter->setPen(m_curveColors[i]);
        painter->drawText(QRect(QPoint(21, y), QPoint(140, y + 20)), Qt::AlignLeft | Qt::AlignVCenter, name);
        painter->setPen(Qt::white);
        painter->drawText(QRect(QPoint(0, y), QPoint(20, y + 20)), Qt::AlignCenter, QString::number(i % Wells + 1));
        y += 23;
    }
}

// ---- toggles and the legend ----

void MeasureWidget::onBtnPaint(int btn)
{
    if (btn < 0 || btn >= Wells)
        return;
    // A well that uses both channels switches them together. With one channel in use only that
    // curve changes: button 2 switches index 2 for FAM or 10 for HEX.
    if (m_channelUsed[btn] && m_channelUsed[btn + Wells]) {
        m_channelShown[btn] = !m_channelShown[btn];
        m_channelShown[btn + Wells] = !m_channelShown[btn + Wells];
    } else {
        const int i = m_channelUsed[btn] ? btn : btn + Wells;
        m_channelShown[i] = !m_channelShown[i];
    }
    requestRedraw();

    // The stop button's caption serves as the sign that the run still goes on, so this text must
    // stay the same as the one set on the button. When a curve is shown but no result is ready,
    // the view-results button stays as it is.
    if (!m_channelShown.contains(true) || ui->btnRunStop->text() == tr("停止"))
        ui->btnRunStop_2->hide();
    else if (m_isResultReady)
        ui->btnRunStop_2->show();
}

void MeasureWidget::on_StealthButton_clicked()
{
    // isHidden() reads the ruler's own flag, so the answer does not depend on whether its page is
    // showing. The legend always gets the opposite state of the temperatures.
    const bool rulerShown = !ui->rulerTemp->isHidden();
    ui->rulerTemp->setVisible(!rulerShown);
    ui->lidLabel->setVisible(!rulerShown);
    ui->SameInfoLabel->setVisible(rulerShown);
}

// ---- results page ----

void MeasureWidget::on_btnRunStop_2_clicked()
{
    ui->stackedWidget->setCurrentIndex(2);
    emit sendCmd(Cmd_ntpOnOff, true);
    emit sendCmd(Cmd_setLogoBtnEnabled, false);
    // Both pictures are built afresh on each visit, from the curves shown at that moment and the
    // scale and point count of the last redraw request.
    Results_data();
    Results_line();
}

void MeasureWidget::on_btnBackRun_clicked()
{
    ui->stackedWidget->setCurrentIndex(1);
    emit sendCmd(Cmd_setLogoBtnEnabled, false);
    // This redraw is needed even if the plot looks the same: it empties m_resultRows, and without
    // it the next visit to the results page would add the rows a second time.
    m_needRepaint = 1;
    update();
}

void MeasureWidget::Results_data()
{
    QPixmap picture(ui->Reselts_label->size());
    picture.fill(Qt::white);
    {
        // The inner block ends the painter before the pixmap is handed to the label; a pixmap
        // should not be copied while it is being painted on.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(resultsFont());
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        drawUsbPrintData(&painter);
    }
    ui->Reselts_label->setPixmap(picture);
}

void MeasureWidget::drawUsbPrintData(QPainter *painter)
{
    getResultsData();
    const int n = int(std::count(m_channelShown.cbegin(), m_channelShown.cend(), true));
    // The view-results button hides without a shown curve; the table still never divides by none.
    if (n == 0)
        return;
    const int height = ui->Reselts_label->height();
    // Up to seven rows share the upper half of the picture, more rows its full height. At a height
    // of 640, four rows stand 80 apart and sixteen 40 apart, which is just the cell height of a
    // sixteenth, so rows do not overlap.
    const int step = n > 7 ? height / n : height / (2 * n);
    for (int k = 0; k < m_resultRows.size(); ++k)
        drawUsbSampleDataRow(painter, k * step, m_resultRows[k]);
}

QFont MeasureWidget::resultsFont() { return chartFont(5, QFont::Light); }

QList<QRect> MeasureWidget::resultCells(const QSize &picture, int y)
{
    const int Wl = picture.width();
    const int cell = picture.height() / 16;
    // The columns take 2, 3, 1 and 1 sevenths of the width: 700 gives 200, 300, 100 and 100.
    // Division rounds down, so a few pixels may stay free at the right.
    const int idWidth = 2 * Wl / 7;
    const int itemWidth = 3 * Wl / 7;
    const int narrow = Wl / 7;
    return {QRect(0, y, idWidth, cell), QRect(idWidth, y, itemWidth, cell), QRect(idWidth + itemWidth, y, narrow, cell),
            QRect(idWidth + itemWidth + narrow, y, narrow, cell)};
}

void MeasureWidget::drawUsbSampleDataRow(QPainter *painter, int y, QStringList row)
{
    const QList<QRect> cells = resultCells(ui->Reselts_label->size(), y);
    // value() gives an empty text for a missing entry, so a short row leaves its last cells blank.
    for (int c = 0; c < cells.size(); ++c)
        painter->drawText(cells[c], Qt::AlignCenter, row.value(c));
}

void MeasureWidget::Results_line()
{
    QPixmap picture(ui->line_label->size());
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        drawUsbPrintline(&painter);
    }
    ui->line_label->setPixmap(picture);
}

void MeasureWidget::drawUsbPrintline(QPainter *painter)
{
    const QSize extent = frameExtent(ui->line_label);
    // As a chart, drawPlot sets no pen for the border and uses the one the caller has set on the
    // painter.
    drawPlot(painter, extent.width(), extent.height(), true);
}
