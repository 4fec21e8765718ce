// Draws the shell's pictures (status icons, corner marks, bar buttons, logo, indicator and arrow pictures, message
// box parts) into resources/images. The pictures are committed; run this again only to change them:
//
//   g++ -std=c++17 -fPIC resources/tools/make_images.cpp -o /tmp/make_images $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_images resources/images
#include "ImageToolPainting.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>
#include <cstdio>
#include <functional>

using namespace ImageTool;

namespace {
const QColor Aqua(0x00, 0xa9, 0x9d);
const QColor LightGrey(0xb8, 0xba, 0xba);

// Set once in main before the first save() and only read after that, so the drawing calls need not
// pass the folder along.
QString g_dir;

// The name comes without folder or extension. The drawing runs before this returns, so a lambda
// passed as draw may capture the caller's locals.
void save(const char *name, int w, int h, const std::function<void(QPainter &)> &draw)
{
    // The .png suffix also picks the file format, since QImage::save goes by the extension when no
    // format is given. A failed write only prints a line on stderr, and the run goes on to the
    // next picture.
    writeImage(g_dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"), w, h, draw);
}

// ---- status icons (40 x 40) ----
void wifi(QPainter &p, const QColor &c, bool crossed)
{
    p.setPen(pen(c, 3.5));
    p.setBrush(Qt::NoBrush);
    const QPointF centre(20, 31);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 45 * 16
    // with a span of 90 * 16 is the quarter that faces up. With the centre at y = 31 the arcs peak
    // at y = 23, 16 and 9.
    for (int r : {8, 15, 22}) {
        QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
        p.drawArc(box, 45 * 16, 90 * 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(centre, 3, 3);
    // The cross comes last so that it lies over the arcs, and it stays red whatever colour the
    // symbol has.
    if (crossed) {
        p.setPen(pen(Red, 3));
        p.drawLine(QPointF(27, 25), QPointF(36, 34));
        p.drawLine(QPointF(36, 25), QPointF(27, 34));
    }
}

void ethernet(QPainter &p, const QColor &c, bool crossed)
{
    p.setPen(pen(c, 2.5));
    p.setBrush(Qt::NoBrush);
    // Three computers joined to one line.
    p.drawRoundedRect(QRectF(14, 5, 12, 9), 1.5, 1.5);
    p.drawRoundedRect(QRectF(3, 25, 12, 9), 1.5, 1.5);
    p.drawRoundedRect(QRectF(25, 25, 12, 9), 1.5, 1.5);
    // The trunk leaves the upper box at its lower edge (5 + 9 = 14) and meets the shared line at y
    // = 20. The two drops stand at x = 9 and 31, the middles of the lower boxes (3 + 6 and 25 +
    // 6), and end on their top edge at 25.
    p.drawLine(QPointF(20, 14), QPointF(20, 20));
    p.drawLine(QPointF(9, 20), QPointF(31, 20));
    p.drawLine(QPointF(9, 20), QPointF(9, 25));
    p.drawLine(QPointF(31, 20), QPointF(31, 25));
    // This cross goes to the top right, unlike the other status icons, because the lower right
    // corner holds a computer.
    if (crossed) {
        p.setPen(pen(Red, 3));
        p.drawLine(QPointF(28, 3), QPointF(37, 12));
        p.drawLine(QPointF(37, 3), QPointF(28, 12));
    }
}

void usb(QPainter &p, const QColor &c, bool crossed)
{
    p.setPen(pen(c, 2.5));
    p.setBrush(Qt::NoBrush);
    // A stick seen from above: plug and body.
    p.drawRect(QRectF(15, 4, 10, 8));
    p.drawRoundedRect(QRectF(12, 12, 16, 24), 3, 3);
    // The two contacts are filled without an outline, as a 2.5 wide pen would swell these 2 x 3
    // marks until they ran together.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(17, 6, 2, 3));
    p.drawRect(QRectF(21, 6, 2, 3));
    if (crossed) {
        p.setPen(pen(Red, 3));
        p.drawLine(QPointF(27, 25), QPointF(36, 34));
        p.drawLine(QPointF(36, 25), QPointF(27, 34));
    }
}

// ---- corner marks (50 x 50): white glyph on a teal tile ----
void tile(QPainter &p)
{
    // The gradient runs over the whole 50 pixel picture while the tile covers only 3 to 47, so the
    // pure end colours lie just outside the tile.
    QLinearGradient g(0, 0, 0, 50);
    g.setColorAt(0, Aqua);
    g.setColorAt(1, Teal);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(3, 3, 44, 44), 8, 8);
    // The white pen and the empty brush are left set on purpose: the corner drawings call tile()
    // first and then draw their outlines with them. A drawing that changes either must set it
    // again before its next outline.
    p.setPen(pen(White, 3));
    p.setBrush(Qt::NoBrush);
}

void glyphText(QPainter &p, const QString &text, int px)
{
    // Qt substitutes another font when this one is not installed, which changes the look of the
    // picture, so run the tool where the font is present.
    QFont f(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the glyph the same whatever resolution the platform reports; a point
    // size would depend on it.
    f.setPixelSize(px);
    f.setBold(true);
    p.setFont(f);
    p.setPen(White);
    p.drawText(QRectF(3, 3, 44, 44), Qt::AlignCenter, text);
}

// ---- bar buttons ----
void power(QPainter &p, int size, const QColor &ring, const QColor &fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(3, 3, size - 6, size - 6));
    const QPointF c(size / 2.0, size / 2.0);
    // The ring scales with the picture, but the 3 pixel margin and the pen width do not. At size
    // 55 the radius is 12.1.
    const qreal r = size * 0.22;
    p.setPen(pen(ring, 3.5));
    p.setBrush(Qt::NoBrush);
    // The arc starts at 120 degrees and sweeps 300 anticlockwise, ending at 420, which is 60. That
    // leaves a gap of 60 degrees centred on the top, where the stroke drawn next passes through;
    // at size 55 it runs from y = 12.4 to about 25.1.
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 120 * 16, 300 * 16);
    p.drawLine(c - QPointF(0, r * 1.25), c - QPointF(0, r * 0.2));
}

void backArrow(QPainter &p, const QColor &fill, const QColor &arrow)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // A radius of 20 on a height of 41 makes the ends almost half circles.
    p.drawRoundedRect(QRectF(2, 2, 86, 41), 20, 20);
    p.setPen(pen(arrow, 4));
    p.drawLine(QPointF(28, 22.5), QPointF(64, 22.5));
    p.drawLine(QPointF(28, 22.5), QPointF(40, 12));
    p.drawLine(QPointF(28, 22.5), QPointF(40, 33));
}

void house(QPainter &p, const QColor &fill, const QColor &glyph)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(13, 2, 54, 50), 24, 24);
    QPolygonF roof({QPointF(40, 12), QPointF(56, 27), QPointF(24, 27)});
    p.setBrush(glyph);
    p.drawPolygon(roof);
    p.drawRect(QRectF(29, 27, 22, 15));
    // The door is painted in the button's own colour over the walls, so it looks cut out. It must
    // come after the walls and stand on their lower edge (27 + 15 = 32 + 10 = 42).
    p.setBrush(fill);
    p.drawRect(QRectF(37, 32, 6, 10));
}

void logo(QPainter &p, const QColor &text, const QColor &helix)
{
    // A short double helix and the product name.
    p.setPen(pen(helix, 2.5));
    // The second strand is shifted by half a period, which mirrors it about y = 27.5. Over x = 0
    // to 26 each strand makes one full wave, and they cross at both ends and at x = 13, where the
    // sine is zero.
    for (int strand = 0; strand < 2; ++strand) {
        QPainterPath path;
        for (int x = 0; x <= 26; ++x) {
            const qreal y = 27.5 + 13 * qSin(x / 26.0 * 2 * M_PI + strand * M_PI);
            if (x == 0)
                path.moveTo(6 + x, y);
            else
                path.lineTo(6 + x, y);
        }
        // The painter arrives with no brush set, so the open path is only stroked; a brush set
        // earlier would fill the area between curve and chord.
        p.drawPath(path);
    }
    p.setPen(pen(helix, 1.5));
    for (int x : {9, 15, 22, 28})
        p.drawLine(QPointF(6 + x, 27.5 + 13 * qSin(x / 26.0 * 2 * M_PI)),
                   QPointF(6 + x, 27.5 - 13 * qSin(x / 26.0 * 2 * M_PI)));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(17);
    f.setBold(true);
    p.setFont(f);
    p.setPen(text);
    // The line break in the text gives two lines, as drawText honours it unless told to keep to a
    // single line. The box starts at 36 and ends at the picture's right edge, 36 + 59 = 95.
    p.drawText(QRectF(36, 0, 59, 55), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("vet\nPCR"));
}

// ---- indicators and arrows ----
void checkbox(QPainter &p, bool checked)
{
    p.setPen(pen(checked ? Green : Grey, 2));
    p.setBrush(checked ? Green : White);
    p.drawRoundedRect(QRectF(2, 2, 26, 26), 4, 4);
    if (checked) {
        p.setPen(pen(White, 3.5));
        p.drawPolyline(QPolygonF({QPointF(8, 15.5), QPointF(13, 21), QPointF(22.5, 9)}));
    }
}

void radio(QPainter &p, const QColor &ring, bool dot)
{
    // The 1.8 wide pen straddles the circle's edge, so the ring reaches from 0.6 to 17.4 and just
    // fits the 18 pixel picture. Ring and dot share the centre (9, 9).
    p.setPen(pen(ring, 1.8));
    p.setBrush(White);
    p.drawEllipse(QRectF(1.5, 1.5, 15, 15));
    if (dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(ring);
        p.drawEllipse(QRectF(5, 5, 8, 8));
    }
}

void triangle(QPainter &p, qreal w, qreal h, bool up, const QColor &c)
{
    // The shorter side sets the size, so the triangle keeps its proportions in any picture. For 24
    // x 16, m is 16, hw 5.6 and hh 3.52: a triangle 11.2 wide and about 7 high. The w and h passed
    // here must match the picture size given to save().
    const qreal m = qMin(w, h);
    const QPointF c0(w / 2, h / 2);
    const qreal hw = m * 0.35, hh = m * 0.22;
    // The y axis points down, so the tip of the upward triangle has the negative offset.
    QPolygonF t = up ? QPolygonF({c0 + QPointF(-hw, hh), c0 + QPointF(hw, hh), c0 + QPointF(0, -hh)})
                     : QPolygonF({c0 + QPointF(-hw, -hh), c0 + QPointF(hw, -hh), c0 + QPointF(0, hh)});
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(t);
}

void promptButton(QPainter &p, const QColor &top, const QColor &bottom)
{
    QLinearGradient g(0, 0, 0, 50);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, 120, 48), 8, 8);
}
// ---- busy-box frames (160 x 160, transparent): eight dots on a ring, the bright one a step further each frame ----
void waitFrame(QPainter &p, int frame)
{
    // The frame counts from 0 to 7 here. Adding 8 below keeps the remainder from going negative:
    // for frame 0 and dot 1 it gives (0 - 1 + 8) % 8 = 7, the dot furthest behind.
    p.setPen(Qt::NoPen);
    const QPointF centre(80, 80);
    for (int i = 0; i < 8; ++i) {
        // The dot that leads is the frame's own; the ones behind it fade out.
        const int behind = (frame - i + 8) % 8;
        QColor c = behind == 0 ? Green : Teal;
        // The leading dot is opaque and each step behind loses 28, so the last has 255 - 7 * 28 =
        // 59 and is still visible.
        c.setAlpha(255 - behind * 28);
        // Dot 0 stands at the top, and since y points down, growing angles go clockwise. The
        // largest dot reaches 58 + 13 = 71 from the centre, inside the 80 available.
        const qreal angle = qDegreesToRadians(-90.0 + 45.0 * i);
        const qreal r = behind == 0 ? 13 : 10;
        p.setBrush(c);
        p.drawEllipse(QPointF(centre.x() + 58 * qCos(angle), centre.y() + 58 * qSin(angle)), r, r);
    }
}
} // namespace

int main(int argc, char **argv)
{
    // Text drawing needs the application object, so it comes before any picture. It also takes
    // Qt's own options, such as -platform, out of argc and argv, so that the folder is still found
    // as the first argument.
    QGuiApplication app(argc, argv);
    g_dir = outputDir(argc, argv);
    if (g_dir.isEmpty())
        return 2;

    // The drawing functions for the status icons use fixed coordinates for a 40 x 40 picture; a
    // different size here would crop or pad the icon, not scale it.
    save("wifi4", 40, 40, [](QPainter &p) { wifi(p, Teal, false); });
    save("wifi1", 40, 40, [](QPainter &p) { wifi(p, Grey, true); });
    save("lis", 40, 40, [](QPainter &p) { ethernet(p, Teal, false); });
    save("lis1", 40, 40, [](QPainter &p) { ethernet(p, Grey, true); });
    save("usb", 40, 40, [](QPainter &p) { usb(p, Teal, false); });
    save("usb1", 40, 40, [](QPainter &p) { usb(p, Grey, true); });

    save("Top_Bar", 992, 73, [](QPainter &p) {
        QLinearGradient g(0, 0, 0, 73);
        g.setColorAt(0, QColor(0xf4, 0xfb, 0xfa));
        g.setColorAt(1, QColor(0xd3, 0xec, 0xea));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0, 0, 992, 73), 4, 4);
        p.setBrush(Aqua);
        // The strip has square corners and covers the last three rows, so the bar's lower corners
        // come out nearly square while the upper ones stay rounded.
        p.drawRect(QRectF(0, 70, 992, 3));
    });

    save("measuring", 50, 50, [](QPainter &p) {
        tile(p);
        // A test tube with its liquid.
        p.drawLine(QPointF(19, 11), QPointF(31, 11));
        QPainterPath tube;
        tube.moveTo(21, 11);
        tube.lineTo(21, 33);
        // The arc begins at the left middle of its box, (21, 33), exactly where the wall ended,
        // and runs anticlockwise through the bottom to (29, 33), from where the right wall goes
        // up.
        tube.arcTo(QRectF(21, 28, 8, 10), 180, 180);
        tube.lineTo(29, 11);
        p.drawPath(tube);
        p.setPen(Qt::NoPen);
        p.setBrush(White);
        // The liquid fills the tube from wall to wall: the 3 wide strokes at x = 21 and 29 end at
        // 22.5 and 27.5, the sides of this rectangle.
        p.drawRect(QRectF(22.5, 24, 5, 9));
    });
    save("DataIcon", 50, 50, [](QPainter &p) {
        tile(p);
        for (int y : {16, 25, 34}) {
            // With the round-capped pen a point comes out as a round dot as wide as the pen.
            p.drawPoint(QPointF(15, y));
            p.drawLine(QPointF(21, y), QPointF(36, y));
        }
    });
    save("infoCorner", 50, 50, [](QPainter &p) { tile(p); glyphText(p, QStringLiteral("i"), 30); });
    save("HelpCorner", 50, 50, [](QPainter &p) { tile(p); glyphText(p, QStringLiteral("?"), 30); });
    save("dateCorner", 50, 50, [](QPainter &p) {
        tile(p);
        p.drawRoundedRect(QRectF(13, 15, 24, 21), 2, 2);
        p.drawLine(QPointF(13, 21), QPointF(37, 21));
        p.drawLine(QPointF(19, 11), QPointF(19, 17));
        p.drawLine(QPointF(31, 11), QPointF(31, 17));
    });
    // The gear's hole is left unpainted by the odd-even fill, so the tile's gradient shows through
    // it.
    save("settingCorner", 50, 50, [](QPainter &p) { tile(p); gear(p, QPointF(25, 25), 14, 5, White); });
    save("printCorner", 50, 50, [](QPainter &p) {
        tile(p);
        p.drawRect(QRectF(18, 11, 14, 8));
        p.drawRoundedRect(QRectF(12, 19, 26, 12), 2, 2);
        p.drawRect(QRectF(18, 27, 14, 11));
    });
    save("networkCorner", 50, 50, [](QPainter &p) {
        tile(p);
        p.drawEllipse(QRectF(12, 12, 26, 26));
        p.drawEllipse(QRectF(19, 12, 12, 26));
        p.drawLine(QPointF(12, 25), QPointF(38, 25));
    });
    save("dataCorner", 50, 50, [](QPainter &p) {
        tile(p);
        p.drawEllipse(QRectF(14, 11, 22, 8));
        p.drawLine(QPointF(14, 15), QPointF(14, 35));
        p.drawLine(QPointF(36, 15), QPointF(36, 35));
        // Starting at 180 degrees and spanning 180 draws only the lower half of each ellipse, the
        // front rim of a disc. The last rim's middle is at y = 35, where the side lines end.
        p.drawArc(QRectF(14, 21, 22, 8), 180 * 16, 180 * 16);
        p.drawArc(QRectF(14, 31, 22, 8), 180 * 16, 180 * 16);
    });
    save("maintainCorner", 50, 50, [](QPainter &p) {
        tile(p);
        // A wrench: handle and open jaw.
        p.setPen(pen(White, 5));
        p.drawLine(QPointF(16, 34), QPointF(29, 21));
        p.setPen(pen(White, 3));
        p.drawArc(QRectF(25, 11, 14, 14), -60 * 16, 270 * 16);
    });

    save("shut_Down", 55, 55, [](QPainter &p) { power(p, 55, White, Teal); });
    save("shutdown_Checked", 55, 55, [](QPainter &p) { power(p, 55, White, Green); });
    save("Back_button", 90, 45, [](QPainter &p) { backArrow(p, Teal, White); });
    save("back_Checked", 90, 45, [](QPainter &p) { backArrow(p, Green, White); });
    save("home_unChecked", 80, 54, [](QPainter &p) { house(p, Teal, White); });
    save("home_Checked", 80, 54, [](QPainter &p) { house(p, Green, White); });
    save("logo", 95, 55, [](QPainter &p) { logo(p, Teal, Green); });
    save("logoPress", 95, 55, [](QPainter &p) { logo(p, Green, Aqua); });

    save("checkbox_unchecked", 30, 30, [](QPainter &p) { checkbox(p, false); });
    save("checkbox_checked", 30, 30, [](QPainter &p) { checkbox(p, true); });
    save("Virus_Uncheck", 18, 18, [](QPainter &p) { radio(p, Grey, false); });
    save("Virus_Check", 18, 18, [](QPainter &p) { radio(p, Green, true); });
    save("radio_disabled", 18, 18, [](QPainter &p) { radio(p, LightGrey, false); });

    save("up_arrow_unChecked", 24, 16, [](QPainter &p) { triangle(p, 24, 16, true, Teal); });
    save("down_arrow_unChecked", 24, 16, [](QPainter &p) { triangle(p, 24, 16, false, Teal); });
    save("up_arrow_Checked", 24, 16, [](QPainter &p) { triangle(p, 24, 16, true, Green); });
    save("down_arrow_Checked", 24, 16, [](QPainter &p) { triangle(p, 24, 16, false, Green); });
    save("up_unChecked", 30, 33, [](QPainter &p) { triangle(p, 30, 33, true, Aqua); });
    save("down_unChecked", 30, 33, [](QPainter &p) { triangle(p, 30, 33, false, Aqua); });
    save("up_disable", 30, 33, [](QPainter &p) { triangle(p, 30, 33, true, Teal); });
    save("down_disable", 30, 33, [](QPainter &p) { triangle(p, 30, 33, false, Teal); });

    save("promptTitle", 480, 50, [](QPainter &p) {
        QLinearGradient g(0, 0, 0, 50);
        g.setColorAt(0, Aqua);
        g.setColorAt(1, Teal);
        p.fillRect(QRectF(0, 0, 480, 50), g);
    });
    save("promptYesBtnEnable", 122, 50, [](QPainter &p) { promptButton(p, QColor(0x2b, 0xb6, 0x73), Green); });
    // The pressed gradient starts with the colour the resting one ends with, so the button darkens
    // as a whole; the grey pair below follows the same rule.
    save("promptYesBtnPress", 122, 50, [](QPainter &p) { promptButton(p, Green, QColor(0x00, 0x6b, 0x35)); });
    save("promptNoBtnEnable", 122, 50, [](QPainter &p) { promptButton(p, QColor(0x9a, 0xa3, 0xa7), QColor(0x79, 0x85, 0x8b)); });
    save("promptNoBtnPress", 122, 50, [](QPainter &p) { promptButton(p, QColor(0x79, 0x85, 0x8b), QColor(0x5a, 0x64, 0x69)); });

    // The files are numbered from 1 while waitFrame() counts from 0, so wait1 leads with the top
    // dot and wait8 with the one just before it, which closes the loop.
    for (int frame = 1; frame <= 8; ++frame) {
        const QByteArray name = "wait" + QByteArray::number(frame);
        save(name.constData(), 160, 160, [frame](QPainter &p) { waitFrame(p, frame - 1); });
    }
    return 0;
}
