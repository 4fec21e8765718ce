/*
 * Stores the values newest first, cuts each series to what the plot width holds and paints the
 * result. New data goes through updateData(), which trims and asks for a repaint; paintEvent()
 * then draws the layers from back to front. The shared state is plotRect: drawBox() works it out
 * from the widget size, and the grid, the labels, the curve points and the next trim all read it.
 * Within a paint drawBox() must therefore run before the text and the curves. The layout methods
 * only compute, so callers can ask for the same lines, labels and points that the painting uses.
 */
#include "WaveChart.h"

#include "core/SaturatingCast.h"
#include "SmoothCurveCreator.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>

#include <climits>
#include <cmath>
#include <limits>

WaveChart::WaveChart(QWidget *parent)
    : QWidget(parent)
    , title(tr("曲线图"))
{
}

QSize WaveChart::sizeHint() const
{
    return QSize(500, 300);
}

QSize WaveChart::minimumSizeHint() const
{
    return QSize(200, 70);
}

// Hands out a reference so that drawing copies no series. Any number outside 2 to 5 gives series
// 1, so callers must check the range first, as getSeries() and seriesPoints() do.
const QVector<double> &WaveChart::seriesRef(int series) const
{
    switch (series) {
    case 2: return series2;
    case 3: return series3;
    case 4: return series4;
    case 5: return series5;
    default: return series1;
    }
}

QVector<double> WaveChart::getSeries(int series) const
{
    if (series < 1 || series > 5)
        return {};
    return seriesRef(series);
}

int WaveChart::maxCount() const
{
    // A pitch of 0 or below leaves no room left of the newest value, and a plot squeezed below zero width holds
    // nothing: both trim to empty rather than dividing by zero or cutting at a negative index.
    if (!(yStep > 0))
        return 0;
    // Counts whole pitches: a plot 440 pixels wide holds 440 values at a pitch of 1 and 146 at a
    // pitch of 3. The limit below comes before the cast because converting a double that does not
    // fit an int is undefined.
    const double count = plotRect.width() / yStep;
    if (!(count > 0))
        return 0;
    if (count >= double(INT_MAX))
        return INT_MAX;
    return int(count);
}

int WaveChart::gridCount() const
{
    // The default range 0 to 100 with a step of 10 gives 10 intervals; a maximum below the minimum
    // can give a negative count, for which there are neither lines nor labels.
    const double count = (maxValue - minValue) / xStep;
    // A step of 0 gives no finite count: the scale then shows the top value only, as a range narrower than
    // one step does.
    if (!std::isfinite(count))
        return 0;
    // One below INT_MAX, because labels() counts k up to and including this number and then once
    // more, which must not overflow.
    if (count >= double(INT_MAX - 1))
        return INT_MAX - 1;
    if (count <= double(INT_MIN))
        return INT_MIN;
    return int(count);
}

// Pixels between two grid lines, with the height shared out evenly. The count must not be 0, which
// both callers rule out beforehand.
double WaveChart::gridSpacing(int count) const
{
    return plotRect.height() / count;
}

QVector<QLineF> WaveChart::gridLines() const
{
    QVector<QLineF> lines;
    const int count = gridCount();
    if (count <= 1)
        return lines;
    const double spacing = gridSpacing(count);
    // Starts at 1 and stops before count because the frame already draws the top and bottom edges:
    // 10 intervals need 9 lines.
    for (int k = 1; k < count; ++k) {
        const qreal y = plotRect.top() + k * spacing;
        lines.append(QLineF(plotRect.left(), y, plotRect.left() + plotRect.width(), y));
    }
    return lines;
}

QVector<WaveChart::Label> WaveChart::labels() const
{
    QVector<Label> result;
    const int count = gridCount();
    if (count < 0)
        return result;
    // With a single label the spacing is infinite; the top label keeps its place at the top edge.
    const double spacing = count > 0 ? gridSpacing(count) : 0.0;
    // Labels are whole numbers counted down from the top. With the defaults they run 100, 90 and
    // so on to 0, eleven labels for ten intervals, which is why the loop includes count.
    qint64 value = truncatedToInt64(maxValue);
    for (int k = 0; k <= count; ++k) {
        const qreal y = plotRect.top() + (k == 0 ? 0.0 : k * spacing) + 5;
        result.append(Label{QPointF(plotRect.left() - 30, y), QStringLiteral("%1").arg(value, 0)});
        value = truncatedToInt64(double(value) - xStep);
    }
    return result;
}

// Pixels per unit of value: a plot 240 pixels high over a range of 100 gives 2.4. An empty range
// gives infinity or NaN, which drawPoint() tests before it draws.
double WaveChart::valueScale() const
{
    return plotRect.height() / (maxValue - minValue);
}

QVector<QPointF> WaveChart::seriesPoints(int series) const
{
    QVector<QPointF> points;
    if (series < 1 || series > 5)
        return points;
    const QVector<double> &data = seriesRef(series);
    const qreal right = plotRect.left() + plotRect.width();
    const qreal bottom = plotRect.top() + plotRect.height();
    const double scale = valueScale();

    // The filled form needs a corner on the bottom edge at both ends, so that the area under the
    // curve is closed. An empty series then still yields these two points, both at the bottom
    // right.
    if (showPointBg)
        points.append(QPointF(right, bottom));
    for (int i = 0; i < data.size(); ++i) {
        // Screen y grows downwards, so the height is taken off the bottom edge: with the bottom at
        // 280 and a scale of 2.4, the value 50 lands at 160. Values outside the range are not
        // clamped and fall above or below the plot.
        const qreal y = bottom - (data.at(i) - minValue) * scale;
        points.append(QPointF(right - i * yStep, y));
    }
    // One pitch beyond the oldest value: three values at a pitch of 1 with the right edge at 480
    // sit at 480, 479 and 478, and this corner at 477.
    if (showPointBg)
        points.append(QPointF(right - data.size() * yStep, bottom));
    return points;
}

// Inserting at the front moves every older value one pitch to the left; the trim that follows
// drops whatever no longer fits at the old end.
void WaveChart::addData(double value)
{
    series1.insert(0, value);
    updateData();
}

void WaveChart::addData2(double value)
{
    series2.insert(0, value);
    updateData();
}

void WaveChart::addData3(double value)
{
    series3.insert(0, value);
    updateData();
}

void WaveChart::addData4(double value)
{
    series4.insert(0, value);
    updateData();
}

void WaveChart::addData5(double value)
{
    // The fifth series is fed at a high rate by its caller; it trims and repaints only when it reaches
    // 120 values and otherwise rides along with the trims of the other series.
    series5.insert(0, value);
    if (series5.size() == 120)
        updateData();
}

// The new data must be ordered newest first, since the trim cuts from the end of the vector.
void WaveChart::setData(const QVector<double> &data)
{
    series1 = data;
    updateData();
}

void WaveChart::setData2(const QVector<double> &data)
{
    series2 = data;
    updateData();
}

void WaveChart::setData5(const QVector<double> &data)
{
    series5 = data;
    updateData();
}

// Removing values never needs a trim, so the clearing methods ask for the repaint directly.
void WaveChart::clearData()
{
    series1.clear();
    series2.clear();
    series3.clear();
    series4.clear();
    series5.clear();
    update();
}

void WaveChart::clearData2()
{
    series2.clear();
    update();
}

void WaveChart::clearData3()
{
    series3.clear();
    update();
}

void WaveChart::clearData5()
{
    series5.clear();
    update();
}

void WaveChart::updateData()
{
    // The plot rectangle is the one of the last paint: before the first paint it is empty and nothing is kept.
    const int count = maxCount();
    // Goes over all five series whichever one changed, so a narrower plot or a wider pitch also
    // reaches series that get no new data. Cutting the tail removes the oldest values, and a later
    // widening does not bring them back.
    for (QVector<double> *series : {&series1, &series2, &series3, &series4, &series5}) {
        if (series->size() > count)
            series->resize(count);
    }
    update();
}

// Not checked against the maximum, so the two limits can be set in either order. While they are
// equal, only the top label is shown and the curves are left out.
void WaveChart::setMinValue(double value)
{
    if (minValue == value)
        return;
    minValue = value;
    update();
}

void WaveChart::setMaxValue(double value)
{
    if (maxValue == value)
        return;
    maxValue = value;
    update();
}

void WaveChart::setXStep(double value)
{
    if (xStep == value)
        return;
    xStep = value;
    update();
}

// Only repaints: the stored values are cut to the new pitch by the next updateData().
void WaveChart::setYStep(double value)
{
    if (yStep == value)
        return;
    yStep = value;
    update();
}

// The plot rectangle follows in the next paint; a trim that comes before it still uses the old
// one.
void WaveChart::setSpace(double value)
{
    if (space == value)
        return;
    space = value;
    update();
}

void WaveChart::setTitle(const QString &value)
{
    if (title == value)
        return;
    title = value;
    update();
}

void WaveChart::setSmooth(bool value)
{
    if (smooth == value)
        return;
    smooth = value;
    update();
}

void WaveChart::setShowHLine(bool value)
{
    if (showHLine == value)
        return;
    showHLine = value;
    update();
}

void WaveChart::setShowPoint(bool value)
{
    if (showPoint == value)
        return;
    showPoint = value;
    update();
}

void WaveChart::setShowPointBg(bool value)
{
    if (showPointBg == value)
        return;
    showPointBg = value;
    update();
}

void WaveChart::setBgColorStart(const QColor &value)
{
    if (bgColorStart == value)
        return;
    bgColorStart = value;
    update();
}

void WaveChart::setBgColorEnd(const QColor &value)
{
    if (bgColorEnd == value)
        return;
    bgColorEnd = value;
    update();
}

void WaveChart::setTextColor(const QColor &value)
{
    if (textColor == value)
        return;
    textColor = value;
    update();
}

void WaveChart::setPointColor(const QColor &value)
{
    if (pointColor == value)
        return;
    pointColor = value;
    update();
}

// The background covers the whole widget, so it comes first, and the curves come last to lie over
// the grid. Each layer is wrapped in save and restore so that its pen, brush and font do not leak
// into the next, while the render hints set before them hold for all.
void WaveChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    painter.save();
    drawBg(&painter);
    painter.restore();

    painter.save();
    drawBox(&painter);
    painter.restore();

    painter.save();
    drawText(&painter);
    painter.restore();

    painter.save();
    drawTitle(&painter);
    painter.restore();

    painter.save();
    drawPoint(&painter);
    painter.restore();
}

void WaveChart::drawBg(QPainter *painter)
{
    painter->setPen(Qt::NoPen);
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, height() - 1));
    gradient.setColorAt(0, bgColorStart);
    gradient.setColorAt(1, bgColorEnd);
    painter->setBrush(gradient);
    painter->drawRect(QRectF(0, 0, width(), height()));
}

void WaveChart::drawBox(QPainter *painter)
{
    // The margin is the full space at the left and top, where labels and title go, and half of it
    // at the right and bottom. A widget of 500 by 300 with a space of 40 gives a plot at (40, 40)
    // of 440 by 240.
    const qreal right = width() - space / 2;
    const qreal bottom = height() - space / 2;
    plotRect = QRectF(space, space, right - space, bottom - space);

    QPen border(textColor);
    border.setWidth(1);
    border.setCosmetic(true);
    painter->setPen(border);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(plotRect);

    if (showHLine) {
        painter->setPen(QPen(textColor, 1, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
        const QVector<QLineF> lines = gridLines();
        for (const QLineF &line : lines)
            painter->drawLine(line);
    }
}

// The labels begin 30 pixels left of the plot, whose left edge equals the space, so a space below
// 30 starts them outside the widget.
void WaveChart::drawText(QPainter *painter)
{
    painter->setPen(textColor);
    painter->setBrush(Qt::NoBrush);
    painter->setFont(QFont(QStringLiteral("SimSun"), 4, QFont::Normal, false));
    const QVector<Label> all = labels();
    for (const Label &label : all)
        painter->drawText(label.origin, label.text);
}

void WaveChart::drawTitle(QPainter *painter)
{
    painter->setPen(textColor);
    painter->setBrush(Qt::NoBrush);
    // Centred by the widget font's width although drawn in the 13-pixel bold font, as the screens lay it out.
    const QFontMetrics metrics = fontMetrics();
    const int titleWidth = metrics.horizontalAdvance(title);
    const int lineHeight = metrics.height();
    QFont titleFont;
    titleFont.setWeight(QFont::Bold);
    titleFont.setPixelSize(13);
    painter->setFont(titleFont);
    painter->drawText(QPointF(width() * 0.5 - titleWidth * 0.5, lineHeight * 0.5), title);
}

void WaveChart::drawPoint(QPainter *painter)
{
    // With no value range there is no place for any value on the plot; the curves are left out.
    if (!std::isfinite(valueScale()))
        return;

    static const QColor otherColors[] = {Qt::red, Qt::green, Qt::yellow, Qt::darkYellow};
    for (int series = 1; series <= 5; ++series) {
        const QVector<QPointF> points = seriesPoints(series);
        // With the fill on, two points are just the closing corners of an empty series 1; the
        // method ends there and the other series are not drawn either.
        if (series == 1 && showPointBg && points.size() <= 2)
            return;
        // The smooth form shows series 1 alone.
        if (smooth && series > 1)
            return;

        const QColor penColor = series == 1 ? pointColor : otherColors[series - 2];
        QPen pen(penColor, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter->setPen(pen);
        if (showPointBg) {
            // Series 1 is filled with its own colour, half transparent. The others share one fill
            // made by rotating the channels of pointColor: the default (0, 0, 166) becomes (0,
            // 166, 0).
            const QColor fill = series == 1
                                    ? QColor(pointColor.red(), pointColor.green(), pointColor.blue(), 150)
                                    : QColor(pointColor.green(), pointColor.blue(), pointColor.red(), 150);
            painter->setBrush(fill);
        } else {
            painter->setBrush(Qt::NoBrush);
        }

        if (!smooth) {
            // A polygon joins its last point to its first and so runs back along the bottom edge;
            // the polyline stays open.
            if (showPointBg)
                painter->drawPolygon(points.constData(), int(points.size()), Qt::OddEvenFill);
            else
                painter->drawPolyline(points.constData(), int(points.size()));
        } else {
            painter->drawPath(SmoothCurveCreator::createSmoothCurve(points));
        }

        if (series == 1 && showPoint) {
            for (const QPointF &point : points) {
                painter->setBrush(pointColor);
                // The offset of 3 centres the 6-pixel dot on its point.
                painter->drawEllipse(QRectF(point.x() - 3, point.y() - 3, 6, 6));
            }
        }
    }
}
