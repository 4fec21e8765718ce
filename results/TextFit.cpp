/*
 * Measures the text by its advance and rewrites the caller's string only when too wide; an exact
 * fit stays.
 */
#include "TextFit.h"

#include <QFontMetrics>

QString fitTextToPixels(QString &text, const QFont &font, int width, QPaintDevice *device)
{
    const QFontMetrics metrics = device ? QFontMetrics(font, device) : QFontMetrics(font);
    if (metrics.horizontalAdvance(text) > width)
        text = metrics.elidedText(text, Qt::ElideMiddle, width);
    return text;
}
