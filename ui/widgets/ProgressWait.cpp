/*
 * Draws a waiting indicator that a timer moves on: a tick raises currentValue by one up to
 * maxValue, then returns it to 0, and asks for a repaint. paintEvent lays a 200 by 200 drawing
 * area around the widget's centre, calls the drawing method of the current barStyle and puts the
 * percent text on top. The two pulsing circles keep radii of their own, which move on with
 * painting instead of following the counter.
 */
#include "ProgressWait.h"

#include "SetIfChanged.h"

#include "platform/Clock.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>

namespace {
// The figure's turns are in degrees; its sines and cosines are taken in single precision.
float cosDeg(double degrees) { return std::cos(float(qDegreesToRadians(degrees))); }
float sinDeg(double degrees) { return std::sin(float(qDegreesToRadians(degrees))); }
} // namespace

// The counter runs from construction on, before the widget is shown, until setStop(true) halts it.
ProgressWait::ProgressWait(QWidget *parent)
    : QWidget(parent), background(255, 255, 255), foreground(100, 184, 255), textColor(100, 184, 255)
{
    timer = new ClockTimer(this);
    timer->setObjectName(QStringLiteral("stepTimer"));
    timer->setInterval(interval);
    connect(timer, &ClockTimer::timeout, this, &ProgressWait::updateValue);
    timer->start();
    setFont(QFont(QStringLiteral("Arial"), 8));
}

ProgressWait::~ProgressWait()
{
    if (timer->isActive())
        timer->stop();
}

QSize ProgressWait::sizeHint() const { return QSize(100, 100); }

QSize ProgressWait::minimumSizeHint() const { return QSize(20, 20); }

void ProgressWait::setClockWise(bool value)
{
    setIfChanged(this, clockWise, value);
}

void ProgressWait::setShowPercent(bool value)
{
    setIfChanged(this, showPercent, value);
}

// The value is not limited to maxValue here; one above it goes back to 0 at the next tick.
void ProgressWait::setCurrentValue(int value)
{
    setIfChanged(this, currentValue, value);
}

void ProgressWait::setMaxValue(int value)
{
    if (maxValue == value)
        return;
    maxValue = value;
    // Without this the counter could stand above a smaller new maximum, say at 80 when the maximum
    // drops to 10.
    currentValue = 0;
    update();
}

void ProgressWait::setInterval(int value)
{
    if (interval == value)
        return;
    interval = value;
    timer->setInterval(interval);
    // A running counter takes the new step at once, as it would with a plain timer.
    if (timer->isActive())
        timer->start();
    update();
}

void ProgressWait::setBarStyle(BarStyle style)
{
    setIfChanged(this, barStyle, style);
}

void ProgressWait::setBackground(const QColor &color)
{
    setIfChanged(this, background, color);
}

void ProgressWait::setForeground(const QColor &color)
{
    setIfChanged(this, foreground, color);
}

void ProgressWait::setTextColor(const QColor &color)
{
    setIfChanged(this, textColor, color);
}

// Stopping keeps currentValue, so a later start carries on from the same step. Starting a counter
// that already runs does nothing and leaves its current tick undisturbed.
void ProgressWait::setStop(bool stop)
{
    if (stop) {
        if (timer->isActive())
            timer->stop();
    } else if (!timer->isActive()) {
        update();
        timer->start(interval);
    }
}

void ProgressWait::updateValue()
{
    // With no steps (maxValue 0 or below) the counter stays at 0.
    currentValue = currentValue < maxValue ? currentValue + 1 : 0;
    update();
}

// The left circle starts at the lower bound growing and the right one at the upper bound
// shrinking, so they pulse against each other. The sizes are in paintEvent's drawing units and
// need no adjusting to the widget's size.
void ProgressWait::resetCircles()
{
    minRadius = 20;
    maxRadius = 40;
    offsetRadius = 6;
    leftRadius = 20;
    rightRadius = 40;
    leftIncrease = true;
    rightIncrease = false;
}

void ProgressWait::resizeEvent(QResizeEvent *event)
{
    if (barStyle == BarStyle_DoubleCircle)
        resetCircles();
    QWidget::resizeEvent(event);
}

// The counter has maxValue + 1 positions, 0 included, hence the divisor: with maxValue 7 a step is
// 45 degrees and position 3 gives 135. The division is in whole degrees. Qt's arc and pie angles
// grow counter-clockwise, so a clockwise turn is negative. A maxValue of -1 would divide by zero;
// paintEvent's check for steps keeps it away.
int ProgressWait::turnAngle() const
{
    const int angle = (360 / (maxValue + 1)) * currentValue;
    return clockWise ? -angle : angle;
}

QString ProgressWait::percentText() const
{
    // The check on maxValue also guards the division below. With maxValue 10, position 3 reads
    // 30%.
    if (!showPercent || maxValue <= 0)
        return QString();
    return QStringLiteral("%1%").arg((100 / maxValue) * currentValue);
}

void ProgressWait::paintEvent(QPaintEvent *)
{
    const int side = qMin(width(), height());
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // From here on the origin is the widget's centre and the shorter side spans -100 to 100; a 300
    // by 100 widget draws at scale 0.5.
    painter.translate(width() / 2, height() / 2);
    painter.scale(side / 200.0, side / 200.0);

    // The styles that share the turn among maxValue or maxValue + 1 steps have nothing to draw without steps.
    const bool steps = maxValue > 0;
    switch (barStyle) {
    case BarStyle_Arc:
        if (steps)
            drawArc(&painter);
        break;
    case BarStyle_RoundCircle:
        if (steps)
            drawRoundCircle(&painter);
        break;
    case BarStyle_Pie:
        if (steps)
            drawPie(&painter);
        break;
    case BarStyle_Line:
        if (steps)
            drawLine(&painter);
        break;
    case BarStyle_Ring:
        if (steps)
            drawRing(&painter);
        break;
    case BarStyle_SingleCircle:
        drawSingleCircle(&painter);
        break;
    case BarStyle_DoubleCircle:
        drawDoubleCircle(&painter);
        break;
    }
    drawValue(&painter);
}

// Two interlocking halves, each with a dot of the other's colour, turned as a whole by theta.
void ProgressWait::drawArc(QPainter *painter)
{
    painter->save();
    painter->setPen(Qt::NoPen);

    const double theta = turnAngle();
    const double theta2 = theta + 180;
    // The sines are negated because the painter's y axis points down while arcTo counts angles
    // counter-clockwise.
    const QPointF c1(49 * cosDeg(theta), -49 * sinDeg(theta));
    const QPointF c2(49 * cosDeg(theta2), -49 * sinDeg(theta2));
    const QRectF big(-99, -99, 198, 198);
    QRectF small1(0, 0, 98, 98);
    small1.moveCenter(c1);
    QRectF small2(0, 0, 98, 98);
    small2.moveCenter(c2);
    const QPointF start(99 * cosDeg(theta), -99 * sinDeg(theta));

    // Runs along half of the big circle to the far side, then back through the centre along the
    // two small circles. Both halves share that S-shaped way back; only the sign of the first
    // sweep picks the side.
    auto half = [&](double firstSweep) {
        QPainterPath path;
        path.moveTo(start);
        path.arcTo(big, theta, firstSweep);
        path.arcTo(small2, theta2, 180);
        path.arcTo(small1, theta2, -180);
        return path;
    };
    painter->setBrush(foreground);
    painter->drawPath(half(180));
    painter->setBrush(background);
    painter->drawPath(half(-180));

    QRectF dot(0, 0, 32, 32);
    dot.moveCenter(c1);
    painter->setBrush(foreground);
    painter->drawEllipse(dot);
    dot.moveCenter(c2);
    painter->setBrush(background);
    painter->drawEllipse(dot);
    painter->restore();
}

void ProgressWait::drawRoundCircle(QPainter *painter)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    // The sign is opposite to turnAngle(): these angles go straight into x and y with y pointing
    // down, where positive turns clockwise.
    const double step = clockWise ? 360.0 / maxValue : -360.0 / maxValue;
    for (int i = 0; i < maxValue; ++i) {
        // Adding currentValue moves the whole row on by one place per count. The alpha rises with
        // i: with maxValue 8, dot 0 gets the minimum of 30 and dot 7 gets 223.
        const double angle = (i + currentValue) * step;
        // The alpha goes into the colour itself, so the last dot's stays with it.
        foreground.setAlpha(qMax(30, int(i * (1.0 / maxValue) * 255.0)));
        painter->setBrush(foreground);
        // Taking off 24, half the dot's size, turns its centre, 66 from the middle, into the
        // corner that QRect wants.
        const int x = int(cosDeg(angle) * 66 - 24);
        const int y = int(sinDeg(angle) * 66 - 24);
        painter->drawEllipse(QRect(x, y, 48, 48));
    }
    painter->restore();
}

void ProgressWait::drawPie(QPainter *painter)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(background);
    painter->drawEllipse(QRect(-99, -99, 198, 198));
    painter->setBrush(foreground);
    // drawPie takes sixteenths of a degree, so 960 is a wedge of 60 degrees.
    painter->drawPie(QRect(-99, -99, 198, 198), turnAngle() * 16, 960);
    painter->restore();
}

void ProgressWait::drawLine(QPainter *painter)
{
    painter->save();
    painter->setBrush(Qt::NoBrush);
    QPen pen;
    pen.setWidth(10);
    pen.setCapStyle(Qt::RoundCap);
    const double step = clockWise ? 360.0 / maxValue : -360.0 / maxValue;
    for (int i = 0; i <= maxValue; ++i) {
        // The spoke just after currentValue is the strongest and the following ones fade: at 3 of
        // 10, spoke 4 comes to -25 and wraps to 230, while spoke 3 comes to 0 and is lifted to 30.
        int alpha = int((currentValue - i) * (1.0 / maxValue) * 255.0);
        if (alpha < 0)
            alpha += 255;
        // The alpha goes into the colour itself, so the last spoke's stays with it.
        foreground.setAlpha(qMax(30, alpha));
        pen.setColor(foreground);
        painter->setPen(pen);
        painter->drawLine(0, 50, 0, 95);
        // The rotation adds up over the loop; the restore below undoes it, or the percent text
        // would be drawn turned.
        painter->rotate(step);
    }
    painter->restore();
}

void ProgressWait::drawRing(QPainter *painter)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    const QRectF outer(-99, -99, 198, 198);
    const QRectF inner = outer.adjusted(30, 30, -30, -30);
    QPainterPath innerPath;
    innerPath.addEllipse(inner);
    const int a = turnAngle();
    QPainterPath arc;
    // An empty path starts at the origin, so arcTo yields a wedge from the centre; taking the
    // inner circle away leaves a band 30 wide. The quarter and the remaining 270 degrees close the
    // ring.
    arc.arcTo(outer, a, 90);
    QPainterPath rest;
    rest.arcTo(outer, a + 90, 270);
    painter->setBrush(foreground);
    painter->drawPath(arc.subtracted(innerPath));
    painter->setBrush(background);
    painter->drawPath(rest.subtracted(innerPath));
    painter->restore();
}

void ProgressWait::drawSingleCircle(QPainter *painter)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(foreground);
    // Grows by 10 units a step, from nothing at 0 to the edge of the drawing area at 10.
    const int r = 10 * currentValue;
    painter->drawEllipse(QRect(-r, -r, 2 * r, 2 * r));
    painter->restore();
}

void ProgressWait::drawDoubleCircle(QPainter *painter)
{
    // A radius turns only once it has reached or passed a bound, so it overshoots by up to one change.
    auto pulse = [this](int radius, bool &increase) {
        // With the values of resetCircles() the left radius runs 20, 26, 32, 38, 44 and back, the
        // right one 40, 34, 28, 22, 16 and back.
        if (radius <= minRadius)
            increase = true;
        else if (radius >= maxRadius)
            increase = false;
        return radius + (increase ? offsetRadius : -offsetRadius);
    };
    // The radii are changed while painting, so any repaint moves them on, not just a tick.
    leftRadius = pulse(leftRadius, leftIncrease);
    rightRadius = pulse(rightRadius, rightIncrease);

    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(foreground);
    painter->drawEllipse(QPointF(-50, 0), leftRadius, leftRadius);
    painter->setBrush(background);
    painter->drawEllipse(QPointF(50, 0), rightRadius, rightRadius);
    painter->restore();
}

void ProgressWait::drawValue(QPainter *painter)
{
    const QString text = percentText();
    if (text.isEmpty())
        return;
    painter->save();
    QFont font;
    // The size is in drawing units, a fifth of the area's height, so the text scales with the
    // widget; the font set on the widget is not used here.
    font.setPixelSize(40);
    font.setWeight(QFont::Bold);
    painter->setFont(font);
    painter->setPen(textColor);
    painter->drawText(QRect(-100, -100, 200, 200), Qt::AlignCenter, text);
    painter->restore();
}
