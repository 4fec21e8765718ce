#pragma once

#include <QFont>
#include <QString>

class QPaintDevice;

// Fits a text to a pixel width: a text wider than width in font is replaced, in place, by the same text
// shortened in the middle with an ellipsis so that it fits. Returns the (possibly shortened) text. Used by the
// report page and the printers alike. Point sizes become pixels at the device's resolution; without a device,
// at the screen's.
QString fitTextToPixels(QString &text, const QFont &font, int width, QPaintDevice *device = nullptr);
