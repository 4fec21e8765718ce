#pragma once

#include "PrintData.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>

class QPainter;
class QPaintDevice;
class QPixmap;

// Draws a report onto its 1200 x 1800 page and saves the page for the printers. Only the GUI thread draws: the
// layout cursor is unguarded instance state, meaningful during one page only.
class DrawPrintTemplate : public QObject
{
public:
    static constexpr int PageWidth = 1200;
    static constexpr int PageHeight = 1800;
    // The page's own resolution: point sizes turn into the same pixels whatever screen the program runs on.
    static constexpr int PageDpi = 96;

    static DrawPrintTemplate *GetInstance();

    // Draws the whole page onto page, which the caller has made PageWidth x PageHeight.
    void drawUsbPrintTemplate(const PrintData_t &data, QPixmap &page);
    // Writes page as "<app>/print/Sample<hhmmsszzz>.bmp" and returns the path; "" when it cannot be written.
    QString saveUsbPrintTemplate(QPixmap &page);
    // Fits a text to a pixel width of the page (see fitTextToPixels).
    QString swStrPrintPixel(QString &text, QFont font, int width);

private:
    explicit DrawPrintTemplate(QObject *parent = nullptr);

    void drawUsbPrintInfo1(QPainter *painter, const PrintData_t &data);
    void draUsbTestItemInfo(QPainter *painter, const PrintData_t &data);
    void drawUsbSampleDataRow(QPainter *painter, int y, QStringList row);
    void drawUsbPrintDrawing(QPainter *painter, const PrintData_t &data);
    void draUsbResultInfo(QPainter *painter, const PrintData_t &data);
    void drawUsbExplanationResultsInfo(QPainter *painter, const PrintData_t &data);
    void drawUsbHospitalInfo(QPainter *painter, const PrintData_t &data);
    void drawUsbInfoAdressInfo(QPainter *painter, const PrintData_t &data);

    void rule(QPainter *painter) const;

    int m_cursorX = 0;
    int m_cursorY = 0;
    int m_cursorWidth = PageWidth;
    int m_cursorHeight = 80;
};
