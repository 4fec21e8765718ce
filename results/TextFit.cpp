#include "TextFit.h"

#include <QFontMetrics>

QString fitTextToPixels(QString &text, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) > width)
        text = metrics.elidedText(text, Qt::ElideMiddle, width);
    return text;
}
