/*
 * Gives the printer back-ends their shared text fitting and the unpacking of job data.
 */
#include "IPrint.h"

#include "TextFit.h"

QString IPrint::swStrPrintPixel(QString &text, QFont font, int width) { return fitTextToPixels(text, font, width); }

QStringList IPrint::jobFiles(const QVariant &data)
{
    if (data.canConvert<QStringList>())
        return data.toStringList();
    return {};
}
