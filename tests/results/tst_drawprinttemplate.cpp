/*
 * Draws whole report pages and checks single pixels against the positions the layout should give.
 * Result rows push everything below them down by 50 pixels each, so expected heights are written
 * as a base plus 50 * n. The plot is 600 pixels wide and 400 high, and curve heights follow from
 * its scale. Further tests cover shortening long text and saving the page as a bitmap, including
 * saves that fail. The font mapping is set up once before all of them, since text widths depend on
 * it.
 */
#include "ReportPageSupport.h"

#include "FileSizeLimit.h"
#include "TestEnv.h"

#include "results/ReportFonts.h"
#include "results/TextFit.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QtTest>

namespace {

// Expected colour by curve index. Entries 1 and 3 are the same red, so those two curves can be
// told apart only by their height.
const QColor CurveColours[16] = {{0, 0, 0},     {255, 0, 0},    {128, 0, 0},   {255, 0, 0},
                                 {240, 128, 128}, {255, 69, 0}, {139, 69, 19}, {255, 140, 0},
                                 {255, 215, 0}, {128, 128, 0},  {255, 255, 0}, {124, 252, 0},
                                 {0, 100, 0},   {0, 255, 255},  {0, 0, 128},   {255, 0, 255}};

// Allows 8 steps per channel for slight blending at a line's edge. The nearest reds in the table,
// (255, 0, 0) and (255, 69, 0), still count as different.
bool sameColour(QRgb pixel, const QColor &colour)
{
    return qAbs(qRed(pixel) - colour.red()) <= 8 && qAbs(qGreen(pixel) - colour.green()) <= 8
        && qAbs(qBlue(pixel) - colour.blue()) <= 8;
}

// Whether any pixel of the rectangle is ink.
bool anyInk(const QImage &page, const QRect &r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (isInk(page, x, y))
                return true;
    return false;
}

} // namespace

class TestDrawPrintTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { substituteReportFonts(); }

    // Both families of the page reach the font with the Chinese glyphs (without the mapping: DejaVu Sans).
    void fontsMapped()
    {
        for (const char *family : {"Microsoft YaHei", "mini"})
            QCOMPARE(QFontInfo(QFont(QString::fromLatin1(family), 8)).family(), QStringLiteral("WenQuanYi Micro Hei"));
    }

    // Rules, axes and ticks where the layout puts them for 0, 2 and 6 result rows.
    void layout_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("no rows") << 0;
        QTest::newRow("two rows") << 2;
        QTest::newRow("six rows") << 6;
    }
    void layout()
    {
        QFETCH(int, n);
        QList<QList<quint16>> curves;
        // Values from 200 to 450 stay under the full scale of 800 and lie 100 to 225 pixels above
        // the x axis, clear of the ticks and gaps checked below.
        for (int i = 0; i < n; ++i)
            curves << flatCurve(quint16(200 + 50 * i));
        const QImage page = drawReportPage(n, curves);
        QCOMPARE(page.size(), QSize(1200, 1800));

        // Setting this variable keeps the drawn pages for viewing; it has no effect on the checks.
        const QString dir = qEnvironmentVariable("REPORT_PAGE_DIR");
        if (!dir.isEmpty())
            page.save(QStringLiteral("%1/report-%2.png").arg(dir).arg(n));

        // Two rules stay fixed above the rows and three move with them: for two rows they are at
        // 440, 940 and 1390.
        for (int y : {190, 240, 340 + 50 * n, 840 + 50 * n, 1290 + 50 * n}) {
            for (int x : {100, 350, 600, 850, 1100})
                QVERIFY2(inkNear(page, x, y), qPrintable(QStringLiteral("rule at y %1, x %2").arg(y).arg(x)));
            // Looks at columns 96 to 97 and 1103 to 1104, leaving two pixels at each end for a
            // soft line end.
            QVERIFY2(!anyInk(page, QRect(96, y - 1, 2, 3)) && !anyInk(page, QRect(1103, y - 1, 2, 3)),
                     qPrintable(QStringLiteral("rule at y %1 runs past 100 or 1100").arg(y)));
        }

        // Y is the top of the plot. The axes meet at (375, Y + 400), from where the x axis runs to
        // 975 and the y axis up to Y.
        const int X = 100, Y = 390 + 50 * n;
        QVERIFY(inkNear(page, 375, Y + 400) && inkNear(page, 375, Y + 400, true));
        QVERIFY(inkNear(page, 975, Y + 400) && !anyInk(page, QRect(979, Y + 399, 4, 3)));
        QVERIFY(inkNear(page, 375, Y, true) && !anyInk(page, QRect(374, Y - 5, 3, 3)));
        for (int i = 0; i < 14; ++i) {
            // 40 values make 39 steps across 600 pixels, with a tick at every third value: 3 * 600
            // / 39 per tick. In whole numbers tick 1 is at 375 + 46 and tick 13 at 375 + 600, the
            // end of the axis.
            const int x = X + 275 + (i * 1800) / 39;
            QVERIFY2(inkNear(page, x, Y + 397, true), qPrintable(QStringLiteral("tick %1").arg(i)));
            // Ticks are about 46 pixels apart, so 6 to 25 pixels after one must be blank. The last
            // tick has no gap to check.
            if (i < 13)
                QVERIFY2(!anyInk(page, QRect(x + 6, Y + 396, 20, 2)), qPrintable(QStringLiteral("gap %1").arg(i)));
        }
        // Ten marks 40 pixels apart, just left of the y axis; the last is level with the top of
        // the plot.
        for (int j = 0; j < 10; ++j)
            QVERIFY(inkNear(page, 373, Y + 400 - 40 * (j + 1)));
        if (n == 6) // the notice and address block starts at 1750 and runs off the page
            QVERIFY(anyInk(page, QRect(100, 1750, 1100, 50)));
    }

    // Full scale 800 up to 800, beyond it the largest point and a third more.
    void fullScale_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("below");
        QTest::newRow("800 at the top") << 800 << 0;
        QTest::newRow("400 half way") << 400 << 200;
        // The scale becomes 900 * 4 / 3 = 1200, so the curve is 400 * 900 / 1200 = 300 pixels high
        // and lies 100 below the top.
        QTest::newRow("900 of 1200") << 900 << 100;
    }
    void fullScale()
    {
        QFETCH(int, value);
        QFETCH(int, below);
        // The empty first curve takes index 0, whose black could not be told from the axes. The
        // measured curve is then red.
        const QImage page = drawReportPage(0, {QList<quint16>(), flatCurve(quint16(value))});
        const int Y = 390;
        QVERIFY(sameColour(page.pixel(675, Y + below), CurveColours[1]));
        // No red 4 pixels above or below pins the height down and shows that the line is thin.
        QVERIFY(!sameColour(page.pixel(675, Y + below - 4), CurveColours[1]));
        QVERIFY(!sameColour(page.pixel(675, Y + below + 4), CurveColours[1]));
    }

    // Each curve in the colour of its index; a seventeenth keeps the sixteenth's.
    void curveColours()
    {
        QList<QList<quint16>> curves;
        // Values 40 to 680 keep the scale at 800, so two units make one pixel. The curves lie 20
        // pixels apart, from y 770 up to y 450, and none covers another.
        for (int c = 0; c < 17; ++c)
            curves << flatCurve(quint16(40 + 40 * c));
        const QImage page = drawReportPage(0, curves);
        for (int c = 0; c < 17; ++c) {
            const int y = 390 + 400 - (40 + 40 * c) / 2;
            QVERIFY2(sameColour(page.pixel(675, y), CurveColours[qMin(c, 15)]),
                     qPrintable(QStringLiteral("curve %1").arg(c)));
        }
    }

    void textFitting()
    {
        DrawPrintTemplate *draw = DrawPrintTemplate::GetInstance();
        QFont font(QStringLiteral("Microsoft YaHei"), 14);
        QImage device(1, 1, QImage::Format_RGB32);
        // 3780 dots per metre is 96 dpi. Measuring on this image keeps the widths independent of
        // the screen the test runs on.
        device.setDotsPerMeterX(3780);
        device.setDotsPerMeterY(3780);
        const QFontMetrics metrics(font, &device);

        QString fits = QStringLiteral("檢驗報告單");
        QCOMPARE(draw->swStrPrintPixel(fits, font, 1198), QStringLiteral("檢驗報告單"));
        QCOMPARE(fits, QStringLiteral("檢驗報告單"));

        const QString original = QStringLiteral("BEGIN ") + QString(40, QChar(0x5BA0)) + QStringLiteral("宠物医院")
                               + QString(40, QChar(0x5BA0)) + QStringLiteral(" END");
        // Makes sure the text really is too wide, otherwise the checks below would prove nothing.
        QVERIFY(metrics.horizontalAdvance(original) > 1198);
        QString title = original;
        const QString fitted = draw->swStrPrintPixel(title, font, 1198);
        // The function changes the string passed to it as well as returning it, so callers that
        // need the full text must keep a copy.
        QCOMPARE(title, fitted);
        QVERIFY(fitted != original);
        QVERIFY(metrics.horizontalAdvance(fitted) <= 1198);
        // The cut is made in the middle, with an ellipsis in place of the removed part, so both
        // ends stay readable.
        QVERIFY(fitted.startsWith(QStringLiteral("BEGIN")) && fitted.endsWith(QStringLiteral("END")));
        QVERIFY(fitted.contains(QChar(0x2026)));

        // The page's title is shortened the same way: it stays inside the page.
        const QImage page = drawReportPage(0, {}, original);
        QVERIFY(anyInk(page, QRect(0, 50, 1200, 80)));
        // The outermost columns must be blank; ink there would mean the title reaches the page's
        // edge.
        QVERIFY(!anyInk(page, QRect(0, 50, 1, 80)) && !anyInk(page, QRect(1199, 50, 1, 80)));
    }

    void save()
    {
        TestEnv env;
        // The file name is built from the time of day with milliseconds, 10:11:12.345 giving
        // 101112345. A fixed clock makes it predictable.
        env.clock().setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12, 345)));
        QVERIFY(QDir().mkpath(env.app("print")));
        QPixmap page = QPixmap::fromImage(drawReportPage(2, {flatCurve(300), flatCurve(500)}));

        const QString path = DrawPrintTemplate::GetInstance()->saveUsbPrintTemplate(page);
        QCOMPARE(path, env.appDir() + "/print/Sample101112345.bmp");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray header = file.read(30);
        QCOMPARE(header.left(2), QByteArray("BM"));
        // Byte 28 of a BMP header is the low byte of the bits per pixel.
        QCOMPARE(int(uchar(header.at(28))), 24);
        file.close();
        QImage read(path, "BMP");
        QCOMPARE(read.size(), QSize(1200, 1800));
        QVERIFY(inkNear(read, 600, 190));
        // Blank paper just above the rule at 190 shows that the image was not saved as solid
        // black.
        QVERIFY(!isInk(read, 600, 175));
    }

    // Without the folder, or when the medium fills, nothing is left behind and the path is empty.
    void saveFails_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("no print folder") << false;
        QTest::newRow("storage fills") << true;
    }
    void saveFails()
    {
        QFETCH(bool, folder);
        TestEnv env;
        if (folder)
            QVERIFY(QDir().mkpath(env.app("print")));
        QPixmap page = QPixmap::fromImage(drawReportPage(0));
        QString path;
        {
            // At 24 bits the page needs 1200 * 1800 * 3 = 6480000 bytes, so a limit of 100000
            // stops the write part way. The block ends the limit's life before the checks run.
            FileSizeLimit limit(folder ? 100000 : RLIM_INFINITY);
            path = DrawPrintTemplate::GetInstance()->saveUsbPrintTemplate(page);
        }
        QCOMPARE(path, QString());
        // Hidden files are listed too, so a leftover temporary file with a leading dot would also
        // be noticed.
        QVERIFY(!QDir(env.app("print")).exists() || QDir(env.app("print")).entryList(QDir::Files | QDir::Hidden)
                                                        .isEmpty());
    }
};

VETPCR_TEST_MAIN(TestDrawPrintTemplate)
#include "tst_drawprinttemplate.moc"
