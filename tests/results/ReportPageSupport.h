#pragma once

#include "results/DrawPrintTemplate.h"
#include "results/PrintData.h"
#include "results/ReportContent.h"

#include <QImage>
#include <QPixmap>

// A report page drawn the way the report dialog draws it: the fixed texts of a fresh record, the given result
// rows and curves.
inline QImage drawReportPage(int rows, const QList<QList<quint16>> &curves = {}, const QString &title = {})
{
    PrintData_t data;
    ReportContent content;
    content.getPrintInfo(data);
    content.getClinicalInfo(data);
    content.getTestItemInfo(data);
    content.getResultInfo(data);
    content.getExplanationResultsInfo(data);
    content.getHospitalInfo(data);
    content.getAdressInfo(data);
    if (!title.isNull())
        data.title = title;
    for (int i = 0; i < rows; ++i)
        data.dataList << QStringList{QStringLiteral("犬细小病毒"), QStringLiteral("23.45"), QStringLiteral("阳性"),
                                     QStringLiteral("S%1").arg(i + 1)};
    data.CurveData = curves;
    QPixmap page(DrawPrintTemplate::PageWidth, DrawPrintTemplate::PageHeight);
    DrawPrintTemplate::GetInstance()->drawUsbPrintTemplate(data, page);
    return page.toImage();
}

// A curve of 40 equal values.
inline QList<quint16> flatCurve(quint16 value) { return QList<quint16>(40, value); }

// Dark enough to be ink rather than antialiasing fringe.
inline bool isInk(const QImage &page, int x, int y) { return qGray(page.pixel(x, y)) < 128; }

// Ink at (x, y) or one pixel beside it, across the line's direction.
inline bool inkNear(const QImage &page, int x, int y, bool vertical = false)
{
    for (int d = -1; d <= 1; ++d)
        if (vertical ? isInk(page, x + d, y) : isInk(page, x, y + d))
            return true;
    return false;
}
