// Draws the measurement screen's pictures into resources/images: the free and the used well, the run page's stop
// and back buttons, the two symbols of the wells page's buttons and the header of the results table in each of the
// six languages. The pictures are committed; run this again only to change them:
//
//   g++ -std=c++17 -fPIC resources/tools/make_measure_images.cpp -o /tmp/make_measure_images $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_measure_images resources/images
#include "ImageToolPainting.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringList>

using namespace ImageTool;

namespace {
const QColor PaleGreen(0xe3, 0xf4, 0xec);
const QColor Pale(0xf7, 0xf7, 0xf7);

QString g_dir;

void save(const char *name, int w, int h, const std::function<void(QPainter &)> &draw)
{
    writeImage(g_dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"), w, h, draw);
}

// A well seen from above: a rounded tile with the tube's opening at its top; the button writes the well's number or
// its sample below the opening.
void well(QPainter &p, const QColor &fill, const QColor &edge, bool filled)
{
    p.setPen(pen(edge, 3));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(2.5, 2.5, 121, 121), 14, 14);
    p.setPen(pen(edge, 2.5));
    p.setBrush(filled ? edge : Qt::transparent);
    p.drawEllipse(QPointF(63, 22), 9, 9);
}

// A round button with its symbol in the upper half; the button's text sits in the lower half.
void roundButton(QPainter &p, const QColor &fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(1.5, 1.5, 82, 82));
}

// The header of the results table: each title centred in its column, all four in one font size, the largest up to
// 18 px at which every title fits its column with a margin on either side.
void header(const char *name, const QStringList &titles)
{
    // The table's columns: two, three, one and one seventh of the width.
    constexpr int W = 455, H = 50, Margin = 4;
    const int widths[] = {2 * W / 7, 3 * W / 7, W / 7, W - 2 * W / 7 - 3 * W / 7 - W / 7};
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setBold(true);
    int size = 18;
    for (; size > 8; --size) {
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        bool fits = true;
        for (int c = 0; c < 4; ++c)
            fits = fits && metrics.horizontalAdvance(titles.at(c)) <= widths[c] - 2 * Margin;
        if (fits)
            break;
    }
    font.setPixelSize(size);
    save(name, W, H, [&](QPainter &p) {
        p.fillRect(QRectF(0, 0, W, H), PaleGreen);
        p.setPen(pen(Teal, 1));
        p.drawRect(QRectF(0.5, 0.5, W - 1, H - 1));
        p.setFont(font);
        int x = 0;
        for (int c = 0; c < 4; ++c) {
            p.drawText(QRect(x + Margin, 0, widths[c] - 2 * Margin, H), Qt::AlignCenter, titles.at(c));
            x += widths[c];
            if (c < 3)
                p.drawLine(QPointF(x + 0.5, 8), QPointF(x + 0.5, H - 8));
        }
    });
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    g_dir = outputDir(argc, argv);
    if (g_dir.isEmpty())
        return 2;

    save("Channel_Unselection", 126, 126, [](QPainter &p) { well(p, Pale, Grey, false); });
    save("Channel_Selection", 126, 126, [](QPainter &p) { well(p, PaleGreen, Green, true); });

    save("btnstop", 85, 85, [](QPainter &p) {
        roundButton(p, Red);
        p.setPen(Qt::NoPen);
        p.setBrush(White);
        p.drawRoundedRect(QRectF(32, 14, 21, 21), 3, 3);
    });
    save("back_unChecked", 85, 85, [](QPainter &p) {
        roundButton(p, Teal);
        p.setPen(pen(White, 4));
        p.drawLine(QPointF(30, 25), QPointF(56, 25));
        p.drawPolyline(QPolygonF{QPointF(38, 16), QPointF(29, 25), QPointF(38, 34)});
    });

    // The wells page's buttons: start (a play mark) and history (a clock), white on the buttons' colour.
    save("startIcon", 32, 32, [](QPainter &p) {
        p.setPen(pen(White, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 28, 28));
        p.setPen(Qt::NoPen);
        p.setBrush(White);
        p.drawPolygon(QPolygonF{QPointF(12, 9), QPointF(24, 16), QPointF(12, 23)});
    });
    save("historyIcon", 32, 32, [](QPainter &p) {
        p.setPen(pen(White, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2, 2, 28, 28));
        p.drawPolyline(QPolygonF{QPointF(16, 8), QPointF(16, 16), QPointF(22, 20)});
    });

    // One per language, named after the language's translation file ("Reselts_labelHead" is the source language's).
    header("Reselts_labelHead", {QStringLiteral("樣本ID"), QStringLiteral("檢測項目"), QStringLiteral("Ct值"),
                                 QStringLiteral("結果")});
    header("Reselts_labelHead_en", {QStringLiteral("Sample ID"), QStringLiteral("Test item"), QStringLiteral("Ct"),
                                    QStringLiteral("Result")});
    header("Reselts_labelHead_sp", {QStringLiteral("ID de muestra"), QStringLiteral("Prueba"), QStringLiteral("Ct"),
                                    QStringLiteral("Resultado")});
    header("Reselts_labelHead_zh_jt", {QStringLiteral("样本ID"), QStringLiteral("检测项目"), QStringLiteral("Ct值"),
                                       QStringLiteral("结果")});
    header("Reselts_labelHead_por", {QStringLiteral("ID da amostra"), QStringLiteral("Teste"), QStringLiteral("Ct"),
                                     QStringLiteral("Resultado")});
    header("Reselts_labelHead_jp", {QStringLiteral("検体ID"), QStringLiteral("検査項目"), QStringLiteral("Ct値"),
                                    QStringLiteral("結果")});
    return 0;
}
