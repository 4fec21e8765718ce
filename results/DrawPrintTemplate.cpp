/*
 * Paints a one-page test report from PrintData_t onto an off-screen image and writes it as a BMP
 * file for printing. drawUsbPrintTemplate runs the six block painters from the heading down to the
 * address lines; they share m_cursorX, m_cursorY, m_cursorWidth and m_cursorHeight, each starting
 * at the height where the one before stopped. The first block sets all four, so it has to run
 * first, and the others depend on their order. The finished pixmap goes back to the caller, who
 * passes it to saveUsbPrintTemplate and gets a file path, or an empty string on failure.
 */
#include "DrawPrintTemplate.h"

#include "TextFit.h"

#include "platform/Clock.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "results/Logging.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace {

const char YaHei[] = "Microsoft YaHei";
const char Mini[] = "mini";

// Horizontal limits in page pixels: the rules span 1000 px starting at the left text column, while
// the two centred heading lines may be up to FitWidth wide.
constexpr int RuleLeft = 100;
constexpr int RuleRight = 1100;
constexpr int FitWidth = 1198;

// The curve pens by curve index; an index past the table keeps the last pen.
const std::array<QColor, 16> CurveColours{{{0, 0, 0},
                                            {255, 0, 0},
                                            {128, 0, 0},
                                            {255, 0, 0},
                                            {240, 128, 128},
                                            {255, 69, 0},
                                            {139, 69, 19},
                                            {255, 140, 0},
                                            {255, 215, 0},
                                            {128, 128, 0},
                                            {255, 255, 0},
                                            {124, 252, 0},
                                            {0, 100, 0},
                                            {0, 255, 255},
                                            {0, 0, 128},
                                            {255, 0, 255}}};

// Dots per metre of the page resolution.
constexpr int PageDpm = int(DrawPrintTemplate::PageDpi / 0.0254 + 0.5);

// The resolution has to be set before a painter opens on the image, because point sizes turn into
// pixels through it. The pixels start uninitialised, so a caller that shows the image fills it
// first.
QImage pageImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(PageDpm);
    image.setDotsPerMeterY(PageDpm);
    return image;
}

// A device of the page's resolution for measuring text outside a page.
QImage &measuringDevice()
{
    // One pixel is enough, since font metrics depend on the device's resolution and not on its
    // size. It matches the page, so a width measured here holds there.
    static QImage device = pageImage(1, 1);
    return device;
}

// Works on a copy and changes family and size alone, so the bitmap preference set on the page's
// font carries over to the fonts derived from it.
QFont withFamily(QFont font, const char *family, int points)
{
    font.setFamily(QString::fromLatin1(family));
    font.setPointSize(points);
    return font;
}

QPen blackPen()
{
    return QPen(QBrush(Qt::black), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// The flags used in this file do not ask for word wrap: a new line starts just at a line break in
// the string, and text beyond the box is clipped.
void text(QPainter *painter, int x, int y, int w, int h, int flags, const QString &s)
{
    painter->drawText(QRect(x, y, w, h), flags, s);
}

constexpr int LeftTop = Qt::AlignLeft | Qt::AlignTop;
constexpr int LeftCentred = Qt::AlignLeft | Qt::AlignVCenter;

// Element i of a block's texts in box i: its font, its top-left corner from the block's origin, its height.
struct LabelBox
{
    const char *family;
    int points, dx, dy, height, flags;
};

// N comes from the table, so the table's length decides how many texts are drawn; surplus texts
// are ignored and missing ones draw as empty strings. The painter is left with the last box's
// font, so the next block must set its own.
template <size_t N>
void drawLabelBoxes(QPainter *painter, const LabelBox (&boxes)[N], const QStringList &texts, int x, int y, int width)
{
    const QFont base = painter->font();
    for (size_t i = 0; i < N; ++i) {
        const LabelBox &b = boxes[i];
        painter->setFont(withFamily(base, b.family, b.points));
        text(painter, x + b.dx, y + b.dy, width, b.height, b.flags, texts.value(int(i)));
    }
}

} // namespace

DrawPrintTemplate::DrawPrintTemplate(QObject *parent)
    : QObject(parent)
{
}

// Created on first use and never deleted. The cursor lives in this one object, so two pages must
// not be drawn through it at the same time.
DrawPrintTemplate *DrawPrintTemplate::GetInstance()
{
    static DrawPrintTemplate *instance = new DrawPrintTemplate();
    return instance;
}

// The callers in this file discard the returned string and draw the one they passed by reference.
QString DrawPrintTemplate::swStrPrintPixel(QString &text, QFont font, int width)
{
    return fitTextToPixels(text, font, width, &measuringDevice());
}

// The pixmap is both input and output: its size is used if it is not null, otherwise PageWidth by
// PageHeight, and its old content is replaced. The layout uses fixed pixel positions and does not
// scale with that size.
void DrawPrintTemplate::drawUsbPrintTemplate(const PrintData_t &data, QPixmap &page)
{
    // Drawn on an image of the page's own resolution, so the text sizes do not follow the screen's.
    QImage image = pageImage(page.isNull() ? PageWidth : page.width(), page.isNull() ? PageHeight : page.height());
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is converted, so all drawing is
        // finished by then.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(Qt::black));
        QFont font = painter.font();
        font.setFamily(QString::fromLatin1(Mini));
        font.setStyleStrategy(QFont::PreferBitmap);
        painter.setFont(font);
        painter.setPen(blackPen());

        drawUsbPrintInfo1(&painter, data);
        draUsbTestItemInfo(&painter, data);
        draUsbResultInfo(&painter, data);
        drawUsbExplanationResultsInfo(&painter, data);
        drawUsbHospitalInfo(&painter, data);
        drawUsbInfoAdressInfo(&painter, data);
    }
    page = QPixmap::fromImage(image);
}

void DrawPrintTemplate::rule(QPainter *painter) const { painter->drawLine(RuleLeft, m_cursorY, RuleRight, m_cursorY); }

void DrawPrintTemplate::drawUsbPrintInfo1(QPainter *painter, const PrintData_t &data)
{
    m_cursorX = 0;
    m_cursorY = 50;
    m_cursorWidth = PageWidth;
    m_cursorHeight = 80;

    QFont font = withFamily(painter->font(), YaHei, 14);
    painter->setFont(font);
    QString title = data.title;
    swStrPrintPixel(title, font, FitWidth);
    text(painter, m_cursorX, m_cursorY, m_cursorWidth, m_cursorHeight, Qt::AlignCenter, title);

    // The two heading boxes are 80 px high and overlap by 20 px, but each text is centred in its
    // box, at y 90 and y 150, so the lines stay apart.
    m_cursorY = 110;
    font = withFamily(font, Mini, 8);
    painter->setFont(font);
    QString subtitle = QStringLiteral("Real-time PCR Test Report");
    swStrPrintPixel(subtitle, font, FitWidth);
    text(painter, m_cursorX, m_cursorY, m_cursorWidth, m_cursorHeight, Qt::AlignCenter, subtitle);

    m_cursorY += m_cursorHeight;
    rule(painter);

    // Later blocks rely on these two values: 100 is their left edge, and the result and
    // explanation boxes derive their heights from 50.
    m_cursorX = 100;
    m_cursorHeight = 50;
    static const int columns[4] = {100, 400, 700, 1000};
    // Eight entries make one group: four texts in the larger font, then the four that go beneath
    // them. An incomplete last group is left out, which keeps the at() calls in range; 20 entries
    // print as two groups. Each group moves the cursor 50 px, so one group puts the closing rule
    // at 190 + 50 = 240.
    for (int g = 0; g + 8 <= data.printInfo.size(); g += 8) {
        painter->setFont(withFamily(font, YaHei, 8));
        for (int i = 0; i < 4; ++i)
            text(painter, columns[i], m_cursorY, m_cursorWidth, m_cursorHeight, LeftTop, data.printInfo.at(g + i));
        m_cursorY += 30;
        painter->setFont(withFamily(font, Mini, 6));
        for (int i = 0; i < 4; ++i)
            text(painter, columns[i], m_cursorY, m_cursorWidth, 20, LeftTop, data.printInfo.at(g + 4 + i));
        m_cursorY += 20;
    }
    rule(painter);
}

void DrawPrintTemplate::drawUsbSampleDataRow(QPainter *painter, int y, QStringList row)
{
    // Sample id, panel, Ct text and result word, under the four headings.
    static const int order[4] = {3, 0, 1, 2};
    // Column i takes row entry order[i], so a row stored as panel, Ct, result, sample id prints
    // with the sample id first. A short row leaves its missing columns blank.
    static const int columns[4] = {100, 400, 700, 1000};
    for (int i = 0; i < 4; ++i)
        text(painter, columns[i], y, 300, 50, LeftCentred, row.value(order[i]));
}

// With one header group and one row the cursor goes from 240 to 290, the rule falls at 390, the
// plot starts at 440 and the closing rule is at 890. Every further row pushes all that follows
// down by 50 px.
void DrawPrintTemplate::draUsbTestItemInfo(QPainter *painter, const PrintData_t &data)
{
    const QFont font = withFamily(painter->font(), YaHei, 8);
    painter->setFont(font);
    for (const QStringList &row : data.dataList) {
        drawUsbSampleDataRow(painter, m_cursorY, row);
        m_cursorY += 50;
    }
    m_cursorY += 100;
    rule(painter);
    m_cursorY += 50;
    drawUsbPrintDrawing(painter, data);
    m_cursorY += 450;
    // The plot leaves its own light font on the painter, so the block's font is put back.
    painter->setFont(font);
    rule(painter);
}

// The plot area is 600 by 400 px with its origin at X + 275, Y + 400. It reads the cursor but does
// not move it; the caller adds the height.
void DrawPrintTemplate::drawUsbPrintDrawing(QPainter *painter, const PrintData_t &data)
{
    const int X = m_cursorX;
    const int Y = m_cursorY;
    QFont font(QString::fromLatin1(YaHei), 8, QFont::Light);
    painter->setFont(font);

    painter->drawLine(X + 275, Y + 400, X + 875, Y + 400);
    painter->drawLine(X + 275, Y, X + 275, Y + 400);

    int largest = 0;
    for (const QList<quint16> &curve : data.CurveData)
        for (quint16 v : curve)
            largest = qMax<int>(largest, v);
    // A peak above 800 gets a third of headroom: 1200 gives a full scale of 1600 and a factor of
    // 0.25, so it rises 300 of the 400 px. Lower peaks, or no curves, use 800, which keeps noise
    // flat and the divisor above zero.
    const int fullScale = largest > 800 ? largest + largest / 3 : 800;
    const double factor = 400.0 / fullScale;

    for (int c = 0; c < data.CurveData.size(); ++c) {
        const QList<quint16> &curve = data.CurveData.at(c);
        // The index still counts an empty curve, so the curves after it keep their colours.
        if (curve.isEmpty())
            continue;
        painter->setPen(QPen(CurveColours[size_t(qMin(c, int(CurveColours.size()) - 1))], 2, Qt::SolidLine));
        QPainterPath path;
        for (int k = 0; k < curve.size(); ++k) {
            // Forty points fill the axis: point 0 lies on the left edge and point 39 at X + 875.
            // Image y grows downwards, hence the subtraction.
            const QPointF p(X + 275 + k * 600.0 / 39, Y + 400 - curve.at(k) * factor);
            if (k == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        painter->drawPath(path);
    }

    painter->setPen(QPen(Qt::black, 2));
    for (int i = 0; i < 14; ++i) {
        // A tick stands at every third point, using the same 600/39 step: i = 1 gives 46 px and
        // label 4, i = 13 gives 600 px and label 40. Labels count from 1, points from 0.
        const int x = X + 275 + (i * 1800) / 39;
        painter->drawLine(x, Y + 400, x, Y + 395);
        painter->drawText(QPoint(x, Y + 420), QString::number(1 + 3 * i));
    }
    for (int j = 0; j < 10; ++j) {
        const int y = Y + 400 - 40 * (j + 1);
        painter->drawLine(X + 275, y, X + 272, y);
        // The text baseline sits 10 px below its tick, which centres the number roughly on it.
        // Labels are tenths of the full scale, rounded down: 80 to 800 at the lowest scale.
        painter->drawText(QPoint(X + 225, int(Y + 400 - (j + 0.75) * 40)), QString::number((j + 1) * fullScale / 10));
    }
}

void DrawPrintTemplate::draUsbResultInfo(QPainter *painter, const PrintData_t &data)
{
    // A fresh font drops the attributes inherited from the page's font, including the bitmap
    // preference, for this block and those after it.
    QFont font;
    font.setFamily(QString::fromLatin1(Mini));
    font.setPointSize(8);
    painter->setFont(font);
    painter->setPen(QPen(QBrush(Qt::black), 2, Qt::SolidLine));
    m_cursorY += 20;
    // Entry 1 is the one printed; a shorter list prints nothing, yet the cursor still advances, so
    // the layout below stays put.
    text(painter, m_cursorX, m_cursorY, m_cursorWidth, m_cursorHeight * 3, LeftTop, data.resultInfo.value(1));
    m_cursorY += 150;
}

void DrawPrintTemplate::drawUsbExplanationResultsInfo(QPainter *painter, const PrintData_t &data)
{
    painter->setFont(withFamily(painter->font(), Mini, 8));
    text(painter, m_cursorX, m_cursorY, m_cursorWidth, m_cursorHeight + 100, LeftTop,
         data.explanationResultsInfo.value(0));
    m_cursorY += 100;
}

void DrawPrintTemplate::drawUsbHospitalInfo(QPainter *painter, const PrintData_t &data)
{
    // Offsets count from the block's top, in two halves starting at 0 and 550. Entries 0, 2 and 8
    // share the upper left cell: two stacked texts and a third to their right at 183.
    static const LabelBox boxes[12] = {
        {YaHei, 8, 0, 20, 100, LeftTop},   {YaHei, 8, 550, 20, 100, LeftTop},  {Mini, 4, 0, 40, 50, LeftCentred},
        {Mini, 4, 550, 40, 50, LeftCentred}, {YaHei, 8, 0, 90, 50, LeftTop},   {YaHei, 8, 550, 90, 50, LeftTop},
        {Mini, 4, 0, 110, 50, LeftCentred}, {Mini, 4, 550, 110, 50, LeftCentred}, {Mini, 8, 183, 10, 50, LeftCentred},
        {Mini, 8, 732, 10, 50, LeftCentred}, {Mini, 8, 183, 80, 50, LeftCentred}, {Mini, 8, 732, 80, 50, LeftCentred}};
    const int B = m_cursorY;
    drawLabelBoxes(painter, boxes, data.hospitalInfo, m_cursorX, B, m_cursorWidth);
    m_cursorY = B + 180;
    rule(painter);
}

void DrawPrintTemplate::drawUsbInfoAdressInfo(QPainter *painter, const PrintData_t &data)
{
    static const LabelBox boxes[10] = {
        {YaHei, 6, 0, 0, 50, LeftTop},          {Mini, 6, 50, 0, 50, LeftTop},
        {YaHei, 4, 0, 20, 50, LeftCentred},     {Mini, 4, 70, 20, 50, LeftCentred},
        {Mini, 8, 0, 120, 100, LeftCentred},    {Mini, 8, 732, 120, 100, LeftCentred},
        {Mini, 4, 0, 140, 100, LeftCentred},    {Mini, 4, 732, 140, 100, LeftCentred},
        {Mini, 8, 137, 160, 100, LeftTop},      {Mini, 8, 822, 160, 100, LeftTop}};
    const int A = m_cursorY;
    drawLabelBoxes(painter, boxes, data.adressInfo, m_cursorX, A, m_cursorWidth);
    m_cursorY = A + 160;
}

QString DrawPrintTemplate::saveUsbPrintTemplate(QPixmap &page)
{
    // The name holds the time of day to the millisecond but no date: 09:30:15.250 gives
    // Sample093015250.bmp, and the same instant on another day gives the same name.
    const QString path = QStringLiteral("%1/%2/Sample%3.bmp")
                             .arg(Paths::appDir(), QStringLiteral("print"),
                                  Clock::instance()->now().time().toString(QStringLiteral("hhmmsszzz")));
    // The folder is not made here: without it the page is not printed.
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        qCDebug(lcResults) << "print: no folder for" << path;
        return QString();
    }
    // Encoding goes to memory first, so a failed encoding never touches the target file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!page.save(&buffer, "BMP")) {
        qCDebug(lcResults) << "print: could not encode" << path;
        return QString();
    }
    // Written whole or not at all: a half-written page on a full medium would be printed as a torn sheet.
    if (!FileOps::writeReplacing(path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ReadGroup | QFileDevice::ReadOther)) {
        qCDebug(lcResults) << "print: could not write" << path;
        return QString();
    }
    return path;
}
