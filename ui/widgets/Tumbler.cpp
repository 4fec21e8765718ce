/*
 * Paints a wheel of texts and moves through it by drag, mouse wheel or call. A drag only records
 * an offset and asks for a repaint; paintEvent turns a full row of offset into an index step, and
 * drawText notes where the current text landed. Releasing the mouse uses that noted position to
 * decide whether to snap to a neighbour. Index and text are kept as a pair, and the list is never
 * empty.
 */
#include "Tumbler.h"

#include "SetIfChanged.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

// No entry has index -1, so the first effective drag in the process is announced.
int Tumbler::s_oldIndex = -1;

Tumbler::Tumbler(QWidget *parent)
    : QWidget(parent),
      foreground(140, 140, 140, 255),
      background(247, 254, 253, 0),
      lineColor(46, 142, 180, 200),
      textColor(40, 40, 40, 255)
{
    for (int i = 1; i <= 12; ++i)
        listValue << QString::number(i);
    currentValue = listValue.first();
    // Painting keeps the family but replaces the size, which drawText derives from the wheel's
    // length.
    setFont(QFont(QStringLiteral("Arial"), 8));
}

QSize Tumbler::sizeHint() const { return QSize(50, 150); }

QSize Tumbler::minimumSizeHint() const { return QSize(10, 10); }

int Tumbler::sharedOldIndex() { return s_oldIndex; }

// An empty list is refused, which keeps first() and the index lookups valid. Any other list puts
// the wheel back on its first entry and announces it, even when the list is the same as before.
void Tumbler::setListValue(const QStringList &values)
{
    if (values.isEmpty())
        return;
    listValue = values;
    setCurrentIndex(0);
    setCurrentValue(listValue.first());
    update();
}

// Announces the entry even if it was already current, unlike the setters below that go through
// setIfChanged.
void Tumbler::setCurrentIndex(int index)
{
    // Reading past the end would crash; an index outside the list changes nothing.
    if (index < 0 || index >= listValue.size())
        return;
    currentIndex = index;
    currentValue = listValue.at(index);
    emit currentIndexChanged(currentIndex);
    emit currentValueChanged(currentValue);
    update();
}

void Tumbler::setCurrentValue(const QString &value)
{
    // Takes the first match. Dragging and painting also find the current entry by its text, so the
    // texts in a list have to be distinct.
    const int index = listValue.indexOf(value);
    if (index < 0)
        return;
    currentIndex = index;
    currentValue = value;
    emit currentIndexChanged(currentIndex);
    emit currentValueChanged(currentValue);
    update();
}

void Tumbler::setHorizontal(bool value)
{
    setIfChanged(this, horizontal, value);
}

void Tumbler::setForeground(const QColor &color)
{
    setIfChanged(this, foreground, color);
}

void Tumbler::setBackground(const QColor &color)
{
    setIfChanged(this, background, color);
}

void Tumbler::setLineColor(const QColor &color)
{
    setIfChanged(this, lineColor, color);
}

void Tumbler::setTextColor(const QColor &color)
{
    setIfChanged(this, textColor, color);
}

void Tumbler::mousePressEvent(QMouseEvent *event)
{
    pressed = true;
    pressedPos = along(event->position());
}

void Tumbler::mouseMoveEvent(QMouseEvent *event)
{
    const int count = listValue.size();
    if (count <= 1 || !pressed)
        return;

    const int index = listValue.indexOf(currentValue);
    const int pos = along(event->position());
    // The first entry can only be pulled on towards the next one, the last only back towards the previous one.
    if (index == 0 && pos >= pressedPos)
        return;
    if (index == count - 1 && pos <= pressedPos)
        return;

    // The offset is held to one row so that a paint has at most one step to make. At height 150 a
    // row is 50: a jump of 140 becomes 50, the paint steps once and moves pressedPos by 50, and
    // the next move event covers more of the rest.
    const int row = length() / rows;
    offset = qBound(-row, pos - pressedPos, row);
    // index is the entry reached by earlier paints. A step caused by this move comes with the
    // repaint, so only a later move can announce it.
    if (index != s_oldIndex) {
        emit currentIndexChanged(index);
        emit currentValueChanged(currentValue);
        s_oldIndex = index;
    }
    update();
}

void Tumbler::mouseReleaseEvent(QMouseEvent *)
{
    if (!pressed)
        return;
    pressed = false;

    // currentPos is the top (or left) edge of the current text as last painted, not its centre.
    // The wheel therefore snaps once the text has moved by more than about half its own size.
    const int middle = length() / 2;
    if (offset >= 0) {
        if (currentPos > middle) {
            // Cleared before the step, so the new entry is painted in the middle and not shifted
            // by the old drag.
            offset = 0;
            setCurrentIndex(currentIndex - 1);
        }
    } else if (currentPos < middle) {
        offset = 0;
        setCurrentIndex(currentIndex + 1);
    }
}

void Tumbler::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    if (qAbs(delta.x()) > qAbs(delta.y()))
        return;

    // angleDelta counts eighths of a degree and a usual notch is 15 degrees, so 120 is one step
    // and a smaller turn none. Turning away from the user goes towards the start of the list. At
    // index 10 of 12, a delta of -360 asks for 13 and is held at 11.
    const int steps = delta.y() / 8 / 15;
    int index = currentIndex - steps;
    if (steps > 0) {
        if (index <= 0)
            index = 0;
    } else if (index >= listValue.size() - 1) {
        index = listValue.size() - 1;
    }
    setCurrentIndex(index);
}

void Tumbler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    const int count = listValue.size();
    if (count <= 1)
        return;

    // A drag that has moved a whole row turns into a step, quietly: the drag itself announces indexes.
    const int row = length() / rows;
    int index = listValue.indexOf(currentValue);
    if (index < 0)
        index = qBound(0, currentIndex, count - 1);
    if (offset >= row && index > 0) {
        // Offset and press position shift together, so the next move event measures the drag from
        // the new entry.
        offset -= row;
        pressedPos += row;
        index -= 1;
    }
    if (offset <= -row && index < count - 1) {
        offset += row;
        pressedPos -= row;
        index += 1;
    }
    // Must be stored before the texts are drawn: drawText records currentPos only for the entry
    // that equals currentIndex.
    currentIndex = index;
    currentValue = listValue.at(index);

    drawBackground(&painter);
    drawLine(&painter);

    painter.setPen(textColor);
    drawText(&painter, index, offset);
    // The neighbours use the foreground colour and sit one row to either side; at the ends of the
    // list that place stays blank.
    painter.setPen(foreground);
    if (index > 0)
        drawText(&painter, index - 1, offset - row);
    if (index < count - 1)
        drawText(&painter, index + 1, offset + row);
}

void Tumbler::drawBackground(QPainter *painter)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(background);
    painter->drawRect(rect());
    painter->restore();
}

void Tumbler::drawLine(QPainter *painter)
{
    // The two lines frame the middle third, where the current entry rests.
    const int third = length() / 3;
    painter->save();
    QPen pen(lineColor, 3, Qt::SolidLine, Qt::RoundCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    if (horizontal) {
        painter->drawLine(third, 10, third, height() - 10);
        painter->drawLine(2 * third, 10, 2 * third, height() - 10);
    } else {
        painter->drawLine(10, third, width() - 10, third);
        painter->drawLine(10, 2 * third, width() - 10, 2 * third);
    }
    painter->restore();
}

void Tumbler::drawText(QPainter *painter, int index, int shift)
{
    const QString text = listValue.at(index);
    const int len = length();
    // Entries shrink as they move away from the middle. A wheel too small for a one-pixel font still gets one.
    QFont f = font();
    // At length 150 the middle entry gets 150 / 8 = 18 pixels, and one a row (50) away gets 100 /
    // 8 = 12.
    f.setPixelSize(qMax(1, (len - qAbs(shift)) / 8));
    painter->setFont(f);

    // The text is measured after the font is set, since its size depends on the shift.
    if (horizontal) {
        const int textWidth = painter->fontMetrics().horizontalAdvance(text);
        const int start = shift + len / 2 - textWidth / 2;
        painter->drawText(QRect(start, 0, textWidth, height()), Qt::AlignCenter, text);
        if (index == currentIndex)
            currentPos = start;
    } else {
        const int textHeight = painter->fontMetrics().height();
        const int start = shift + len / 2 - textHeight / 2;
        painter->drawText(QRect(0, start, width(), textHeight), Qt::AlignCenter, text);
        if (index == currentIndex)
            currentPos = start;
    }
}
