/*
 * Paints a gauge whose water surface stands for an integer within a range, with that value written
 * on top. setRange and setValue clamp the value, and setValue decides whether the repaint timer
 * runs. Each paint derives its shapes afresh from the widget's size: waterArea gives the room
 * inside the border, waveLevel the surface, and drawProgress clips two sine waves to waterShape.
 * Only the wave phase in offset carries over from one paint to the next.
 */
#include "ProgressWater.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QTime>
#include <QTimer>

#include <cmath>

// The timer stays idle here, since value and both range ends begin at 0; setValue or start() sets
// it going. As a child of the widget it is deleted with it.
ProgressWater::ProgressWater(QWidget *parent)
    : QWidget(parent)
{
    timer = new QTimer(this);
    timer->setInterval(70);
    connect(timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));

    setFont(QFont(QStringLiteral("Arial"), 8));
}

ProgressWater::~ProgressWater()
{
    timer->stop();
}

QSize ProgressWater::sizeHint() const
{
    return QSize(200, 200);
}

QSize ProgressWater::minimumSizeHint() const
{
    return QSize(10, 10);
}

// Gives edges as coordinates, not as width and height. The circle takes the largest centred
// square: 200 by 100 with a border of 5 gives side 90, x from 55 to 145 and y from 5 to 95.
ProgressWater::WaterArea ProgressWater::waterArea() const
{
    const int w = width();
    const int h = height();
    WaterArea area;
    if (percentStyle == PercentStyle_Circle) {
        area.side = int(qMin(w, h) - 2 * borderWidth);
        area.startX = (w - area.side) / 2;
        area.startY = (h - area.side) / 2;
        area.endX = (w + area.side) / 2;
        area.endY = (h + area.side) / 2;
    } else {
        area.startX = int(borderWidth);
        area.startY = int(borderWidth);
        area.endX = int(w - borderWidth);
        area.endY = int(h - borderWidth);
    }
    return area;
}

// The path is inset by half a border width because the pen is centred on it: at 200 by 200 with a
// border of 10 the circle measures 190 and starts at 5, so none of the outline is cut off.
QPainterPath ProgressWater::backgroundShape() const
{
    const int w = width();
    const int h = height();
    const double bd = borderWidth;
    QPainterPath path;

    if (percentStyle == PercentStyle_Circle) {
        const int s = int(qMin(w, h) - bd);
        path.addEllipse(QRectF((w - s) / 2, (h - s) / 2, s, s));
        return path;
    }

    const int x0 = int(bd * 0.5);
    const int y0 = int(bd * 0.5);
    const int rw = int(w - bd);
    const int rh = int(h - bd);
    switch (percentStyle) {
    case PercentStyle_Rect:
        path.addRect(QRectF(x0, y0, rw, rh));
        break;
    case PercentStyle_Ellipse:
        path.addEllipse(QRectF(x0, y0, rw, rh));
        break;
    case PercentStyle_Cylinder:
    default: {
        // One united path, so that the outline runs around the whole capsule and not around its three parts.
        const int d = qMin(rw, rh);
        QPainterPath body;
        QPainterPath firstEnd;
        QPainterPath secondEnd;
        if (rw > rh) {
            body.addRect(QRectF(x0 + d / 2, y0, (rw - d) - bd, rh));
            firstEnd.addEllipse(QRectF(x0, y0, d, d));
            secondEnd.addEllipse(QRectF(rw - d, y0, d, d));
        } else {
            body.addRect(QRectF(x0, y0 + d / 2, rw, (rh - d) - bd));
            firstEnd.addEllipse(QRectF(x0, y0, d, d));
            secondEnd.addEllipse(QRectF(x0, rh - d, d, d));
        }
        path = body + firstEnd + secondEnd;
        break;
    }
    }
    return path;
}

QPainterPath ProgressWater::waterShape() const
{
    const WaterArea area = waterArea();
    const double bd = borderWidth;
    QPainterPath path;
    switch (percentStyle) {
    case PercentStyle_Rect:
        // Width and height are the end coordinates, so the rectangle runs a border width past the far edges.
        path.addRect(QRectF(area.startX, area.startY, area.endX, area.endY));
        break;
    case PercentStyle_Circle:
        path.addEllipse(QRectF(area.startX, area.startY, area.side, area.side));
        break;
    case PercentStyle_Ellipse:
        path.addEllipse(QRectF(area.startX, area.startY, width() - 2 * bd, height() - 2 * bd));
        break;
    case PercentStyle_Cylinder:
    default: {
        const int cw = int(area.endX - bd);
        const int ch = int(area.endY - bd);
        const int d = qMin(cw, ch);
        QPainterPath body;
        QPainterPath firstEnd;
        QPainterPath secondEnd;
        if (cw > ch) {
            body.addRect(QRectF(area.startX + d / 2, area.startY, (cw - d) - bd * 0.5, ch));
            firstEnd.addEllipse(QRectF(area.startX, area.startY, d, d));
            secondEnd.addEllipse(QRectF((cw - d) + bd * 0.5, area.startY, d, d));
        } else {
            body.addRect(QRectF(area.startX, area.startY + d / 2, cw, (ch - d) - bd * 0.5));
            firstEnd.addEllipse(QRectF(area.startX, area.startY, d, d));
            secondEnd.addEllipse(QRectF(area.startX, (ch - d) + bd * 0.5, d, d));
        }
        path = body + firstEnd + secondEnd;
        break;
    }
    }
    return path;
}

// y grows downwards, so a small value puts the surface near the top. In a circle with side 90 and
// startY 5, on a range of 0 to 100, value 25 gives 0.25 * 90 + 5 = 27.5 and value 75 gives 72.5.
double ProgressWater::waveLevel(const WaterArea &area) const
{
    // An empty range has no level of its own; both end rules apply to it and decide the surface.
    if (maxValue == minValue)
        return 0;
    const double progress = double(value - minValue) / double(maxValue - minValue);
    // The level grows downwards with the value: a countdown starts with a thin layer and ends nearly full.
    if (percentStyle == PercentStyle_Circle)
        return progress * area.side + area.startY;
    return progress * area.endY;
}

// drawProgress does not call this but repeats the same two end rules for each point of its waves,
// so a change to one has to be made in the other.
double ProgressWater::surfaceLevel() const
{
    const WaterArea area = waterArea();
    // The two ends are drawn flat: empty at the minimum, full at the maximum (which wins when both hold, as
    // with the empty range right after construction).
    if (value == maxValue)
        return area.startY;
    if (value == minValue)
        return area.endY;
    return waveLevel(area);
}

// showPercent picks the clock form, which reads the value as seconds: 3661 becomes 01:01:01. QTime
// wraps at midnight, so 86400 shows 00:00:00 again.
QString ProgressWater::valueText() const
{
    if (showPercent)
        return QTime(0, 0, 0).addSecs(value).toString(QStringLiteral("hh:mm:ss"));
    return QString::number(value);
}

// The eight characters of the clock form get half the size of a plain number: 50 against 100
// pixels at 200 by 200 without a border.
int ProgressWater::valuePixelSize() const
{
    const double side = qMin(width(), height()) - borderWidth;
    return int(side * (showPercent ? 0.25 : 0.5));
}

// An empty or inverted range is ignored. Both ends are stored before setValue is called, because
// it clamps against them. A value already inside leaves the timer as it is.
void ProgressWater::setRange(int min, int max)
{
    if (min >= max)
        return;
    minValue = min;
    maxValue = max;
    if (min > value)
        setValue(min);
    else if (max < value)
        setValue(max);
    update();
}

// A minimum at or above the present maximum is dropped: from the initial range of 0 to 0,
// setMinValue(10) works only after setMaxValue(60).
void ProgressWater::setMinValue(int min)
{
    setRange(min, maxValue);
}

void ProgressWater::setMaxValue(int max)
{
    setRange(minValue, max);
}

// The comparison comes before the clamping, so a request beyond an end is announced again: at a
// maximum of 100, setValue(150) emits valueChanged(100) although nothing moved.
void ProgressWater::setValue(int newValue)
{
    if (newValue == value)
        return;
    if (newValue < minValue)
        newValue = minValue;
    else if (newValue > maxValue)
        newValue = maxValue;

    value = newValue;
    update();
    Q_EMIT valueChanged(newValue);

    // The waves move only while the count is under way; at either end the gauge stands still.
    if (value == minValue || value == maxValue) {
        if (timer->isActive())
            timer->stop();
    } else if (!timer->isActive()) {
        // Started only when idle, since restarting a running timer begins its 70 ms anew and quick
        // value changes could keep it from firing.
        timer->start();
    }
}

// The height is a share of area.endY and gives the wave's amplitude: 0.02 at 200 makes 4 pixels.
// Values above 0.1 are refused, not clamped.
void ProgressWater::setWaterHeight(double height)
{
    if (height > 0.1 || height == waterHeight)
        return;
    waterHeight = height;
    update();
}

void ProgressWater::setBorderWidth(double width)
{
    if (borderWidth == width)
        return;
    borderWidth = width;
    update();
}

// Counts half waves across area.endX: 2 lays out one full sine.
void ProgressWater::setWaterDensity(double density)
{
    if (waterDensity == density)
        return;
    waterDensity = density;
    update();
}

void ProgressWater::setShowValue(bool show)
{
    if (showValue == show)
        return;
    showValue = show;
    update();
}

void ProgressWater::setShowPercent(bool show)
{
    if (showPercent == show)
        return;
    showPercent = show;
    update();
}

// Makes the second wave run to the right, against the first; otherwise both run to the left.
void ProgressWater::setReverse(bool on)
{
    if (reverse == on)
        return;
    reverse = on;
    update();
}

void ProgressWater::setBorderColor(const QColor &color)
{
    if (borderColor == color)
        return;
    borderColor = color;
    update();
}

void ProgressWater::setBgColor(const QColor &color)
{
    if (bgColor == color)
        return;
    bgColor = color;
    update();
}

void ProgressWater::setUsedColor(const QColor &color)
{
    if (usedColor == color)
        return;
    usedColor = color;
    update();
}

void ProgressWater::setTextColor(const QColor &color)
{
    if (textColor == color)
        return;
    textColor = color;
    update();
}

void ProgressWater::setPercentStyle(ProgressWater::PercentStyle style)
{
    if (percentStyle == style)
        return;
    percentStyle = style;
    update();
}

void ProgressWater::start()
{
    if (!timer->isActive())
        timer->start();
}

void ProgressWater::stop()
{
    if (timer->isActive())
        timer->stop();
}

void ProgressWater::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    drawBg(&painter);
    drawProgress(&painter);
    drawValue(&painter);
}

void ProgressWater::drawBg(QPainter *painter)
{
    painter->save();
    painter->setBrush(bgColor);
    // A pen of width 0 still draws a one-pixel line in Qt, so a gauge without a border needs
    // NoPen.
    if (borderWidth == 0) {
        painter->setPen(Qt::NoPen);
    } else {
        QPen pen;
        pen.setColor(borderColor);
        pen.setWidthF(borderWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
    }
    painter->drawPath(backgroundShape());
    painter->restore();
}

void ProgressWater::drawProgress(QPainter *painter)
{
    const WaterArea area = waterArea();
    // A widget with no width has no wave to lay out; this keeps the frequency finite.
    const double omega = area.endX != 0 ? waterDensity * M_PI / area.endX : 0.0;
    const double amplitude = area.endY * waterHeight;
    const double halfWidth = area.endX / 2;

    const double level = waveLevel(area);

    // Every paint moves the waves on, whatever caused it.
    offset += 0.6;
    // offset is a phase in radians: at 0.6 a paint, a full cycle takes between ten and eleven
    // paints, about 0.7 seconds at the timer's pace.
    if (offset > area.endX / 2)
        offset = 0;

    QPainterPath firstWave;
    QPainterPath secondWave;
    firstWave.moveTo(area.startX, area.endY);
    secondWave.moveTo(area.startX, area.endY);
    for (int x = area.startX; x <= area.endX; ++x) {
        double y1 = amplitude * std::sin(float(omega * x + offset)) + level;
        // Without reverse the second wave leads by omega * halfWidth, about a quarter cycle for
        // each unit of density: at density 2 that is half a cycle, so its crests meet the first
        // wave's troughs.
        double y2 = reverse ? amplitude * std::sin(float(offset - omega * x + 10.0)) + level
                            : amplitude * std::sin(float(omega * x + offset + omega * halfWidth)) + level;
        if (value == minValue) {
            y1 = area.endY;
            y2 = area.endY;
        }
        if (value == maxValue) {
            y1 = area.startY;
            y2 = area.startY;
        }
        firstWave.lineTo(x, y1);
        secondWave.lineTo(x, y2);
    }
    firstWave.lineTo(area.endX, area.endY);
    secondWave.lineTo(area.endX, area.endY);

    const QPainterPath shape = waterShape();
    painter->save();
    painter->setPen(Qt::NoPen);
    QColor lighter = usedColor;
    lighter.setAlpha(100);
    painter->setBrush(lighter);
    painter->drawPath(shape.intersected(firstWave));
    QColor darker = usedColor;
    darker.setAlpha(200);
    painter->setBrush(darker);
    painter->drawPath(shape.intersected(secondWave));
    painter->restore();
}

// The font starts from the application default, not from the widget's own, so setFont does not
// change the number.
void ProgressWater::drawValue(QPainter *painter)
{
    if (!showValue)
        return;
    painter->save();
    painter->setPen(textColor);
    QFont valueFont;
    const int pixelSize = valuePixelSize();
    if (pixelSize > 0) // a gauge squeezed to nothing keeps the default size rather than an invalid one
        valueFont.setPixelSize(pixelSize);
    painter->setFont(valueFont);
    painter->drawText(QRect(0, 0, width(), height()), Qt::AlignCenter, valueText());
    painter->restore();
}
