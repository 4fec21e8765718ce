// Draws the six picture buttons of the data-management screen into resources/images, each in three states: a
// green button with a white symbol at rest, a pale green one with a dark symbol while pressed, and a grey one when
// disabled. The symbol sits at the left, where the button's text (indented by six blanks) leaves room for it. The
// pictures are committed; run this again only to change them:
//
//   g++ -std=c++17 -fPIC resources/tools/make_data_images.cpp -o /tmp/make_data_images $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_data_images resources/images
#include "ImageToolPainting.h"

#include <QGuiApplication>

using namespace ImageTool;

namespace {

constexpr int Width = 171;
constexpr int Height = 44;

struct State
{
    const char *suffix;
    QColor fill;
    QColor symbol;
};
const State States[] = {
    {"Enable", QColor(0x00, 0x9b, 0x4d), Qt::white},
    {"Press", QColor(0xbf, 0xe6, 0xd0), QColor(0x22, 0x22, 0x22)},
    {"Unable", QColor(0xd6, 0xd9, 0xdb), QColor(0x8a, 0x90, 0x94)},
};

using Symbol = std::function<void(QPainter &, const QColor &)>;

// The symbols are drawn in a 28 x 28 box at the button's left.
void arrow(QPainter &p, const QColor &c, bool down)
{
    // A shaft from the tail to the head, and the head's two strokes back towards the tail.
    const qreal tail = down ? 2 : 18, head = down ? 18 : 2, back = down ? -6 : 6;
    p.setPen(pen(c, 3));
    p.drawLine(QPointF(14, tail), QPointF(14, head));
    p.drawPolyline(QPolygonF{QPointF(8, head + back), QPointF(14, head), QPointF(20, head + back)});
}

void tray(QPainter &p, const QColor &c)
{
    p.setPen(pen(c, 3));
    p.drawPolyline(QPolygonF{QPointF(3, 18), QPointF(3, 25), QPointF(25, 25), QPointF(25, 18)});
}

void cylinder(QPainter &p, const QColor &c, QRectF r)
{
    p.setPen(pen(c, 2.5));
    p.setBrush(Qt::NoBrush);
    const qreal cap = r.height() * 0.3;
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), cap));
    p.drawLine(QPointF(r.left(), r.top() + cap / 2), QPointF(r.left(), r.bottom() - cap / 2));
    p.drawLine(QPointF(r.right(), r.top() + cap / 2), QPointF(r.right(), r.bottom() - cap / 2));
    p.drawArc(QRectF(r.left(), r.bottom() - cap, r.width(), cap), 180 * 16, 180 * 16);
}

void importDb(QPainter &p, const QColor &c)
{
    cylinder(p, c, QRectF(12, 8, 14, 18));
    // An arrow into the database.
    p.setPen(pen(c, 2.5));
    p.drawLine(QPointF(1, 17), QPointF(9, 17));
    p.drawPolyline(QPolygonF{QPointF(5, 13), QPointF(9, 17), QPointF(5, 21)});
}

void exportDb(QPainter &p, const QColor &c)
{
    cylinder(p, c, QRectF(2, 8, 14, 18));
    p.setPen(pen(c, 2.5));
    p.drawLine(QPointF(19, 17), QPointF(27, 17));
    p.drawPolyline(QPolygonF{QPointF(23, 13), QPointF(27, 17), QPointF(23, 21)});
}

void exportLog(QPainter &p, const QColor &c)
{
    // A page with lines and an arrow leaving it.
    p.setPen(pen(c, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 3, 16, 22), 2, 2);
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(7, 9 + i * 5), QPointF(15, 9 + i * 5));
    p.drawLine(QPointF(17, 20), QPointF(27, 20));
    p.drawPolyline(QPolygonF{QPointF(23, 16), QPointF(27, 20), QPointF(23, 24)});
}

void otherOpt(QPainter &p, const QColor &c)
{
    // Three dots in a ring.
    p.setPen(pen(c, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 2, 24, 24));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(8 + i * 6, 14), 2.2, 2.2);
}

void upload(QPainter &p, const QColor &c)
{
    tray(p, c);
    arrow(p, c, false);
}

void download(QPainter &p, const QColor &c)
{
    tray(p, c);
    arrow(p, c, true);
}

void button(const QString &dir, const char *base, const Symbol &symbol)
{
    for (const State &s : States) {
        writeImage(dir + QStringLiteral("/%1Btn%2.png").arg(QLatin1String(base), QLatin1String(s.suffix)), Width,
                   Height, [&](QPainter &p) {
                       p.setPen(Qt::NoPen);
                       p.setBrush(s.fill);
                       p.drawRoundedRect(QRectF(0.5, 0.5, Width - 1, Height - 1), 6, 6);
                       p.translate(14, 8);
                       symbol(p, s.symbol);
                   });
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = outputDir(argc, argv);
    if (dir.isEmpty())
        return 2;
    button(dir, "importDb", importDb);
    button(dir, "exportDb", exportDb);
    button(dir, "exportLog", exportLog);
    button(dir, "otherOpt", otherOpt);
    button(dir, "upload", upload);
    button(dir, "download", download);
    return 0;
}
