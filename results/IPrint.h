#pragma once

#include "core/Common.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// The kind of a job's data; the main window always sends 0, a list of bitmap paths, and no printer looks at it.
enum PrintDataType : int {
    PRINT_DATA_BITMAP = 0,
};

// A printer back-end. startPrint runs in the print worker's thread "m_workThread", one job at a time, and
// answers 0 for a finished job or a negative code.
class IPrint : public QObject
{
    Q_OBJECT
public:
    explicit IPrint(QObject *parent = nullptr) : QObject(parent) {}

    // Fits a text to a pixel width in the font, in place (see fitTextToPixels).
    QString swStrPrintPixel(QString &text, QFont font, int width);

    // The bitmap paths of a job's data: a string list as it is, a single string as one path; anything that does
    // not convert gives an empty list.
    static QStringList jobFiles(const QVariant &data);

public Q_SLOTS:
    virtual int startPrint(PrintDataType type, QVariant data) = 0;
};
