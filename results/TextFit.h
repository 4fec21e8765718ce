#pragma once

#include <QFont>
#include <QString>

// Fits a text to a pixel width: a text wider than width in font is replaced, in place, by the same text
// shortened in the middle with an ellipsis so that it fits. Returns the (possibly shortened) text. Used by the
// report page and the printers alike.
QString fitTextToPixels(QString &text, const QFont &font, int width);
