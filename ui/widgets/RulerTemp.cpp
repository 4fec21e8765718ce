/*
 * Paints a thermometer: a tube and bulb on a gradient, scales beside it, and a column that reaches
 * up to displayValue. setValue stores the clamped target in value; with animation on, the timer
 * calls updateValue, which moves displayValue there step by step. Tube and bulb sizes are worked
 * out on construction and on each resize, scale positions at every paint. drawValue reads the bulb
 * rectangle that drawBar stores, so it has to run after it.
 */
#include "RulerTemp.h"

#include "core/SaturatingCast.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTimer>

#include <cmath>
#include <limits>

// computeGeometry runs here so that the layout fields are set before the first resize. The font is
// the one the scale labels use.
RulerTemp::RulerTemp(QWidget *parent)
    : QWidget(parent)
{
    timer = new QTimer(this);
    timer->setInterval(10);
    connect(timer, &QTimer::timeout, this, &RulerTemp::updateValue);

    setFont(QFont(QStringLiteral("Arial"), 4));
    computeGeometry();
}

RulerTemp::~RulerTemp()
{
    if (timer->isActive())
        timer->stop();
}

QSize RulerTemp::sizeHint() const
{
    return QSize(130, 350);
}

QSize RulerTemp::minimumSizeHint() const
{
    return QSize(20, 50);
}

// The shorter side sets the proportions, in whole pixels: 130 by 350 gives radius 26, barHeight
// 298, barWidth 52 / 3 = 17 and, on the left, barX 32. barX is the middle of the tube, not its
// edge.
void RulerTemp::computeGeometry()
{
    const int w = width();
    const int h = height();
    const int side = qMin(w, h);
    radius = side / 5;
    barHeight = h - 2 * radius;
    barWidth = (2 * radius) / 3;
    switch (barPosition) {
    case BarPosition_Left:
        barX = w / 4;
        break;
    case BarPosition_Right:
        barX = int(w / 1.3);
        break;
    case BarPosition_Center:
    default:
        barX = w / 2;
        break;
    }
}

// The y of minValue. At 130 by 350 with a space of 20 it is 350 - 20 - 52 = 278.
double RulerTemp::baseY() const
{
    return height() - space - 2 * radius;
}

// With a height of 350, radius 26, a space of 20 and a range of 0 to 100 this is 258 / 100 = 2.58,
// so maxValue lands at 278 - 258 = 20, exactly at space. setRange keeps maxValue above minValue,
// which the division relies on.
double RulerTemp::pixelsPerUnit() const
{
    return double(height() - 2 * (radius + space)) / (maxValue - minValue);
}

// The gap between tube wall and column. scaleLine and scaleTicks begin this far down too, so the
// column at maxValue ends level with the first tick.
int RulerTemp::inset() const
{
    return qMax(barWidth / 8, 2);
}

// Shows displayValue, so the number runs along with the column during an animation.
QString RulerTemp::displayText() const
{
    return QStringLiteral("%1").arg(displayValue);
}

QLineF RulerTemp::scaleLine(bool leftSide) const
{
    const int offset = barWidth / 2 + 5;
    const int lineX = leftSide ? barX - offset : barX + offset;
    return QLineF(lineX, space + inset(), lineX, height() - 2 * radius - 5);
}

QVector<RulerTemp::Tick> RulerTemp::scaleTicks(bool leftSide) const
{
    QVector<Tick> ticks;
    // The step setters keep both steps at 1 or more; checked again here because a step of 0 would never end
    // the walk down the scale.
    if (shortStep <= 0 || longStep <= 0)
        return ticks;

    const int offset = barWidth / 2 + 5;
    const int lineX = leftSide ? barX - offset : barX + offset;
    const int longLength = leftSide ? -10 : 10;
    const int shortLength = leftSide ? -7 : 7;
    const double scale = pixelsPerUnit();
    const int fontHeight = QFontMetrics(font()).height();

    // t and y go down the scale together. A long tick needs a value that the short steps hit and
    // longStep divides: from 100 to 0 with steps of 3 and 10, those are 100, 70, 40 and 10.
    double y = space + inset();
    for (qint64 t = truncatedToInt64(maxValue); double(t) >= minValue; t -= shortStep) {
        Tick tick;
        if (t % longStep == 0) {
            tick.isLong = true;
            tick.line = QLineF(lineX + longLength, y, lineX, y);
            tick.text = QStringLiteral("%1").arg(double(t), 0, 'f', precision);
            const double textX = leftSide ? lineX - 45 : lineX + 10 + 5;
            tick.textRect = QRect(truncatedToInt(textX), truncatedToInt(y - fontHeight / 3), 30, 15);
        } else {
            tick.line = QLineF(lineX + shortLength, y, lineX, y);
        }
        ticks.append(tick);
        y += shortStep * scale;
    }
    return ticks;
}

// One triangle for each side that has a scale, none without one. Its tip lies 5 pixels off the
// tube wall and its base 15 pixels further out, so it points at the tube.
QVector<QPolygon> RulerTemp::userValueMarks() const
{
    QVector<QPolygon> marks;
    if (!showUserValue)
        return marks;
    const double y = baseY() - (userValue - minValue) * pixelsPerUnit();
    const auto mark = [y](double tipX, double direction) {
        QPolygon polygon;
        polygon << QPoint(truncatedToInt(tipX), truncatedToInt(y))
                << QPoint(truncatedToInt(tipX + 15 * direction), truncatedToInt(y - 7))
                << QPoint(truncatedToInt(tipX + 15 * direction), truncatedToInt(y + 7));
        return polygon;
    };
    if (tickPosition == TickPosition_Left || tickPosition == TickPosition_Both)
        marks.append(mark(barX - barWidth / 2 - 5, -1));
    if (tickPosition == TickPosition_Right || tickPosition == TickPosition_Both)
        marks.append(mark(barX + barWidth / 2 + 5, 1));
    return marks;
}

void RulerTemp::setRange(double min, double max)
{
    if (min >= max)
        return;
    minValue = min;
    maxValue = max;
    if (value < min)
        setValue(min);
    else if (value > max)
        setValue(max);
    update();
}

// The casts pick the double overload; without them this would call itself.
void RulerTemp::setRange(int min, int max)
{
    setRange(double(min), double(max));
}

// The new end is checked against the present maximum: to go from 0..100 to 200..300,
// setMinValue(200) is refused until the maximum has been raised. setRange moves both at once.
void RulerTemp::setMinValue(double min)
{
    setRange(min, maxValue);
}

void RulerTemp::setMaxValue(double max)
{
    setRange(minValue, max);
}

void RulerTemp::setValue(double newValue)
{
    // Compared before clamping: a value beyond the range is announced (as the clamped value) even when the
    // clamped value is already shown.
    if (newValue == value)
        return;

    if (newValue < minValue)
        newValue = minValue;
    else if (newValue > maxValue)
        newValue = maxValue;

    // The direction compares the new target with the old one, not with displayValue; a target that
    // is equal after clamping leaves it as it was.
    if (value < newValue)
        downward = false;
    else if (value > newValue)
        downward = true;

    value = newValue;
    Q_EMIT valueChanged(newValue);

    if (animation) {
        timer->start();
    } else {
        displayValue = value;
        update();
    }
}

void RulerTemp::setValue(int newValue)
{
    setValue(double(newValue));
}

void RulerTemp::setPrecision(int newPrecision)
{
    if (newPrecision > 3 || newPrecision == precision)
        return;
    precision = newPrecision;
    update();
}

// Together with setShortStep this keeps shortStep between 1 and longStep. Order matters when both
// grow: from 1 and 10 to 20 and 50, the long step has to be set first.
void RulerTemp::setLongStep(int step)
{
    if (step < shortStep || step == longStep)
        return;
    longStep = step;
    update();
}

void RulerTemp::setShortStep(int step)
{
    // A step of 0 or below cannot walk the scale (and would leave the long step free to become 0 as well).
    if (step <= 0 || step > longStep || step == shortStep)
        return;
    shortStep = step;
    update();
}

// A value outside the range is refused, not clamped as in setValue.
void RulerTemp::setUserValue(double newValue)
{
    if (newValue < minValue || newValue > maxValue || newValue == userValue)
        return;
    userValue = newValue;
    update();
}

void RulerTemp::setUserValue(int newValue)
{
    setUserValue(double(newValue));
}

void RulerTemp::setSpace(int newSpace)
{
    if (space == newSpace)
        return;
    space = newSpace;
    update();
}

void RulerTemp::setAnimation(bool on)
{
    // Switching off does not stop a running animation: it runs on to its target.
    if (animation == on)
        return;
    animation = on;
    update();
}

// Added once per 10 ms tick: 0.5 moves about 50 units a second. 0 or less is accepted and makes
// updateValue jump to the target.
void RulerTemp::setAnimationStep(double step)
{
    if (animationStep == step)
        return;
    animationStep = step;
    update();
}

void RulerTemp::setShowUserValue(bool show)
{
    if (showUserValue == show)
        return;
    showUserValue = show;
    update();
}

void RulerTemp::setUserValueColor(const QColor &color)
{
    if (userValueColor == color)
        return;
    userValueColor = color;
    update();
}

void RulerTemp::setBgColorStart(const QColor &color)
{
    if (bgColorStart == color)
        return;
    bgColorStart = color;
    update();
}

void RulerTemp::setBgColorEnd(const QColor &color)
{
    if (bgColorEnd == color)
        return;
    bgColorEnd = color;
    update();
}

void RulerTemp::setLineColor(const QColor &color)
{
    if (lineColor == color)
        return;
    lineColor = color;
    update();
}

void RulerTemp::setBarBgColor(const QColor &color)
{
    if (barBgColor == color)
        return;
    barBgColor = color;
    update();
}

void RulerTemp::setBarColor(const QColor &color)
{
    if (barColor == color)
        return;
    barColor = color;
    update();
}

void RulerTemp::setBarPosition(RulerTemp::BarPosition position)
{
    // The tube moves at the next resize, when the geometry is laid out again.
    if (barPosition == position)
        return;
    barPosition = position;
    update();
}

void RulerTemp::setTickPosition(RulerTemp::TickPosition position)
{
    if (tickPosition == position)
        return;
    tickPosition = position;
    update();
}

// Moves until the target is reached or passed, then snaps to it and stops: from 0 to 1 with a step
// of 0.4 the ticks show 0.4, 0.8, 1.2 and then 1. Being a negation, the first test also catches a
// NaN step.
void RulerTemp::updateValue()
{
    // A step of 0 or below would never reach the target and keep the timer running for good: show the target.
    if (!(animationStep > 0)) {
        displayValue = value;
        timer->stop();
        update();
        return;
    }

    if (downward) {
        if (displayValue > value) {
            displayValue -= animationStep;
            update();
        } else {
            displayValue = value;
            timer->stop();
            update();
        }
    } else {
        if (displayValue < value) {
            displayValue += animationStep;
            update();
        } else {
            displayValue = value;
            timer->stop();
            update();
        }
    }
}

void RulerTemp::resizeEvent(QResizeEvent *)
{
    computeGeometry();
}

// Later parts cover earlier ones, so the order is fixed. Each save and restore keeps the pens,
// brushes and fonts of one part from leaking into the next.
void RulerTemp::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    painter.save();
    drawBg(&painter);
    painter.restore();

    if (tickPosition == TickPosition_Left || tickPosition == TickPosition_Both) {
        painter.save();
        drawRuler(&painter, true);
        painter.restore();
    }
    if (tickPosition == TickPosition_Right || tickPosition == TickPosition_Both) {
        painter.save();
        drawRuler(&painter, false);
        painter.restore();
    }

    painter.save();
    drawBarBg(&painter);
    painter.restore();

    painter.save();
    drawBar(&painter);
    painter.restore();

    painter.save();
    drawValue(&painter);
    painter.restore();
}

void RulerTemp::drawBg(QPainter *painter)
{
    painter->setPen(Qt::NoPen);
    QLinearGradient gradient(QPointF(0, 0), QPointF(0, height()));
    gradient.setColorAt(0, bgColorStart);
    gradient.setColorAt(1, bgColorEnd);
    painter->setBrush(gradient);
    painter->drawRect(QRectF(0, 0, width(), height()));
}

void RulerTemp::drawRuler(QPainter *painter, bool leftSide)
{
    QPen pen(lineColor);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->drawLine(scaleLine(leftSide));

    const Qt::Alignment textAlignment = leftSide ? Qt::AlignRight : Qt::AlignLeft;
    const QVector<Tick> ticks = scaleTicks(leftSide);
    for (const Tick &tick : ticks) {
        painter->drawLine(tick.line);
        if (tick.isLong)
            painter->drawText(tick.textRect, textAlignment, tick.text);
    }
}

void RulerTemp::drawBarBg(QPainter *painter)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(barBgColor);
    QPainterPath path;
    // Tube and bulb overlap; the winding rule fills the shared part, which the default odd-even
    // rule would leave as a hole.
    path.setFillRule(Qt::WindingFill);
    path.addRect(QRectF(barX - barWidth / 2, space, barWidth, barHeight));
    path.addEllipse(QRectF(barX - radius, height() - 2 * radius - 2, 2 * radius, 2 * radius));
    painter->drawPath(path);
}

void RulerTemp::drawBar(QPainter *painter)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(barColor);

    const int i = inset();
    const int top = truncatedToInt(baseY() - (displayValue - minValue) * pixelsPerUnit());
    const int j = qMax(radius / 6, 2);
    // Only the top edge depends on the value; the bottom stays at i + radius + barHeight. At 130
    // by 350 with a space of 20 and 50 of 0..100, top is 149, so the column runs from 151 to 326
    // and ends inside the bulb, whose middle is at 322.
    barRect = QRectF(barX - barWidth / 2 + i, top + i, barWidth - 2 * i, radius + barHeight - top);
    circleRect = QRectF(barX - radius + j, height() - 2 * radius - 2 + j, 2 * (radius - j), 2 * (radius - j));

    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRect(barRect);
    path.addEllipse(circleRect);
    painter->drawPath(path);

    painter->setBrush(userValueColor);
    const QVector<QPolygon> marks = userValueMarks();
    for (const QPolygon &mark : marks)
        painter->drawPolygon(mark, Qt::OddEvenFill);
}

// The text size follows the bulb: radius 26 gives a circle of 44 pixels and a size of 24.
void RulerTemp::drawValue(QPainter *painter)
{
    QFont valueFont;
    const int pixelSize = int(circleRect.width() * 0.55);
    if (pixelSize > 0) // a bulb squeezed to nothing keeps the default size rather than an invalid one
        valueFont.setPixelSize(pixelSize);
    painter->setFont(valueFont);
    painter->setPen(Qt::white);
    painter->drawText(circleRect, Qt::AlignCenter, displayText());
}
