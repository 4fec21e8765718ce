/*
 * Drives a ProgressWater gauge through its setters and checks the result from two sides: the
 * numbers it reports, such as surface level, shape rectangles and text, and the pixels of an image
 * it is painted into. Each case starts from a new 200 x 200 gauge with the empty range 0 .. 0, so
 * cases that need a level set the range before the value. The pixel helpers tell water, white
 * background and a given colour apart. Painting has a side effect, as every paint moves the waves
 * on, so the number of paints in a case matters.
 */
#include "TestEnv.h"
#include "WidgetProbe.h"

#include "ui/widgets/ProgressWater.h"

#include <QImage>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace WidgetProbe;

namespace {

// Water is the light blue drawn twice (alpha 100 and 200) over the white inside of the shape.
bool isWater(const QImage &image, int x, int y)
{
    // With the default water colour, whose red is 100, the first layer takes white's red from 255
    // to about 194 and the second to about 120, while blue stays at 255. Red below 220 therefore
    // accepts one layer as well as two and still rejects white.
    const QColor color = image.pixelColor(x, y);
    return color.alpha() == 255 && color.red() < 220 && color.blue() > 240;
}

bool isInside(const QImage &image, int x, int y)
{
    // All three channels must be near 255, which excludes water by its red. A pixel of text or
    // border is neither water nor inside, so callers test both and notice when something else
    // covers the point.
    const QColor color = image.pixelColor(x, y);
    return color.alpha() == 255 && color.red() > 250 && color.green() > 250 && color.blue() > 250;
}

int countNear(const QImage &image, QColor color, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Fully transparent pixels are skipped because their colour channels carry no painted
            // colour and could match a dark one by chance. The tolerance applies to each channel
            // separately and admits the blended pixels of antialiased edges.
            if (pixel.alpha() > 0 && qAbs(pixel.red() - color.red()) <= tolerance
                && qAbs(pixel.green() - color.green()) <= tolerance
                && qAbs(pixel.blue() - color.blue()) <= tolerance)
                ++count;
        }
    return count;
}

bool isNearRect(const QRectF &actual, const QRectF &expected)
{
    // Bounding rectangles of curved paths come out of floating-point arithmetic, so a hundredth of
    // a pixel is allowed on each of the four values.
    const qreal tolerance = 0.01;
    return qAbs(actual.x() - expected.x()) < tolerance && qAbs(actual.y() - expected.y()) < tolerance
           && qAbs(actual.width() - expected.width()) < tolerance
           && qAbs(actual.height() - expected.height()) < tolerance;
}

QString describe(const QRectF &rect)
{
    // Gives the failure message the rectangle actually found, which a bare QVERIFY on a bool would
    // not show.
    return QStringLiteral("(%1, %2, %3, %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

// QtTest calls init() and cleanup() around every data row, so no row inherits the range, style or
// wave phase of the one before it.
class TestProgressWater : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ProgressWater> gauge;

    // Looked up at each call, since every row has a new gauge. The gauge owns the timer, so the
    // pointer must not be kept past cleanup().
    QTimer *timer() const { return gauge->findChild<QTimer *>(); }

private Q_SLOTS:
    void init()
    {
        // The environment is in place before the gauge is built, and cleanup() destroys them in
        // the opposite order, so the gauge never outlives it.
        env = std::make_unique<TestEnv>();
        gauge = std::make_unique<ProgressWater>();
        gauge->resize(200, 200);
    }

    void cleanup()
    {
        gauge.reset();
        env.reset();
    }

    void defaults()
    {
        const QList<QPair<const char *, QVariant>> expected = {
            {"maxValue", 0},
            {"minValue", 0},
            {"value", 0},
            {"borderWidth", 0.0},
            {"waterHeight", 0.02},
            {"waterDensity", 2.0},
            {"showValue", true},
            {"showPercent", true},
            {"reverse", false},
            {"borderColor", QColor(0, 155, 77)},
            {"bgColor", QColor(255, 255, 255)},
            {"usedColor", QColor(100, 184, 255)},
            {"textColor", QColor(0, 0, 0)},
            {"percentStyle", QVariant::fromValue(ProgressWater::PercentStyle_Circle)},
        };
        verifyOwnProperties(*gauge, expected);
        // A failed QtTest check inside a helper returns from that helper only, so the case has to
        // stop itself here.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(gauge->sizeHint(), QSize(200, 200));
        QCOMPARE(gauge->minimumSizeHint(), QSize(10, 10));
        QCOMPARE(gauge->font().family(), QStringLiteral("Arial"));
        QCOMPARE(gauge->font().pointSize(), 8);
        QCOMPARE(timer()->interval(), 70);
    }

    void fullAndStillAfterConstruction()
    {
        // The empty range 0 .. 0 puts the value on both ends; the full end wins.
        QVERIFY(!timer()->isActive());
        // The level is measured downwards from the top edge: 0 is full and the widget's height is
        // empty.
        QCOMPARE(gauge->surfaceLevel(), 0.0);
        const QImage image = paintOf(*gauge);
        QVERIFY(isWater(image, 100, 10));
        QVERIFY(isWater(image, 100, 190));
        QVERIFY(isWater(image, 10, 100));
        QCOMPARE(image.pixelColor(2, 2).alpha(), 0); // outside the circle
    }

    void levels_data()
    {
        // Strictly inside the range the surface sinks as the value grows, but the two ends are
        // cases of their own: 29 gives 193.33, almost at the bottom, while 30 gives 0, full. The
        // probes at y 50 and y 150 stay at least 43 pixels from every surface used here, which
        // leaves room for the waves.
        QTest::addColumn<ProgressWater::PercentStyle>("style");
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("waterAt50");
        QTest::addColumn<bool>("waterAt150");

        // Range 0 .. 30 on 200 x 200: the surface sits value / 30 of the height from the top.
        const auto circle = ProgressWater::PercentStyle_Circle;
        const auto rect = ProgressWater::PercentStyle_Rect;
        QTest::newRow("just below the maximum: near the bottom") << circle << 29 << 200 * 29 / 30.0 << false << false;
        QTest::newRow("middle") << circle << 15 << 100.0 << false << true;
        QTest::newRow("just above the minimum: near the top") << circle << 1 << 200 / 30.0 << true << true;
        QTest::newRow("minimum: empty") << circle << 0 << 200.0 << false << false;
        QTest::newRow("maximum: full") << circle << 30 << 0.0 << true << true;
        QTest::newRow("rectangle near the bottom") << rect << 29 << 200 * 29 / 30.0 << false << false;
        QTest::newRow("rectangle near the top") << rect << 1 << 200 / 30.0 << true << true;
    }

    void levels()
    {
        QFETCH(ProgressWater::PercentStyle, style);
        QFETCH(int, value);
        QFETCH(double, level);
        QFETCH(bool, waterAt50);
        QFETCH(bool, waterAt150);

        gauge->setPercentStyle(style);
        // Without the text no glyph can cover a probed pixel.
        gauge->setShowValue(false);
        // The range has to come first: a new gauge spans 0 .. 0 and values are clamped to the
        // range.
        gauge->setRange(0, 30);
        gauge->setValue(value);
        QVERIFY(qAbs(gauge->surfaceLevel() - level) < 0.01);

        const QImage image = paintOf(*gauge);
        // Each point is tested for water and for white with opposite expectations, so a point
        // outside the shape or under another colour fails whichever is expected.
        QCOMPARE(isWater(image, 100, 50), waterAt50);
        QCOMPARE(isInside(image, 100, 50), !waterAt50);
        QCOMPARE(isWater(image, 100, 150), waterAt150);
        QCOMPARE(isInside(image, 100, 150), !waterAt150);
    }

    void timerRunsOnlyInsideTheRange()
    {
        gauge->setRange(0, 30);
        // Created after the range is set, so that it counts only the signals of the setValue()
        // calls below.
        QSignalSpy spy(gauge.get(), &ProgressWater::valueChanged);
        gauge->setValue(30);
        QVERIFY(!timer()->isActive());
        for (int value = 29; value >= 1; --value) {
            gauge->setValue(value);
            QVERIFY2(timer()->isActive(), qPrintable(QString::number(value)));
        }
        gauge->setValue(0);
        QVERIFY(!timer()->isActive());
        // One signal for 30, 29 for the values 29 down to 1, and one for 0.
        QCOMPARE(spy.size(), 31);
        QCOMPARE(spy.last().at(0).toInt(), 0);

        // The current value again: no signal, and the timer is left as it is, running or not.
        spy.clear();
        // Started by hand at the foot of the range, where setValue() had stopped it. Only a
        // running timer can show that repeating the value does not stop it.
        gauge->start();
        gauge->setValue(0);
        QVERIFY(timer()->isActive());
        gauge->stop();
        gauge->setValue(0);
        QVERIFY(!timer()->isActive());
        QCOMPARE(spy.size(), 0);

        // Below the range from its foot: compared before clamping, so the foot is announced again.
        gauge->start();
        gauge->setValue(-5);
        QCOMPARE(gauge->getValue(), 0);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.last().at(0).toInt(), 0);
        QVERIFY(!timer()->isActive());

        // A new range that moves the value onto its foot stops the waves.
        gauge->setValue(15);
        QVERIFY(timer()->isActive());
        // The value 15 lies below the new minimum and is raised to 20, which is now the foot.
        gauge->setRange(20, 40);
        QCOMPARE(gauge->getValue(), 20);
        QVERIFY(!timer()->isActive());
    }

    void refusedSettings()
    {
        gauge->setRange(0, 30);
        gauge->setValue(10);
        // The minimum must stay below the maximum. Equal bounds are refused too, although a new
        // gauge starts with them, and so are single bounds that would give 30 .. 30 or 0 .. -1. A
        // refused call leaves both bounds and the value alone.
        gauge->setRange(30, 30);
        gauge->setRange(40, 30);
        gauge->setMinValue(30);
        gauge->setMaxValue(-1);
        QCOMPARE(gauge->getMinValue(), 0);
        QCOMPARE(gauge->getMaxValue(), 30);
        QCOMPARE(gauge->getValue(), 10);

        // Too large a wave height is ignored, not cut down to the limit: 0.02 remains, whereas 0.1
        // is still accepted.
        gauge->setWaterHeight(0.2);
        QCOMPARE(gauge->getWaterHeight(), 0.02);
        gauge->setWaterHeight(0.1);
        QCOMPARE(gauge->getWaterHeight(), 0.1);
    }

    void everyPaintMovesTheWaves()
    {
        // 10 x 10: the phase wraps once it passes 5 (half the water area's end).
        gauge->resize(10, 10);
        // The paint itself advances the phase, by 0.6 here, with no timer involved. Eight paints
        // reach 4.8; the ninth would give 5.4, beyond 5, and returns the phase to exactly 0. The
        // tolerance covers the rounding of repeated additions.
        for (int paint = 1; paint <= 8; ++paint) {
            paintOf(*gauge);
            QVERIFY2(qAbs(gauge->getOffset() - 0.6 * paint) < 1e-9, qPrintable(QString::number(paint)));
        }
        paintOf(*gauge);
        QCOMPARE(gauge->getOffset(), 0.0);
    }

    void valueText_data()
    {
        QTest::addColumn<bool>("showPercent");
        QTest::addColumn<double>("borderWidth");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize");

        // With showPercent on, the value is read as seconds and shown as a time of day, not as a
        // percentage: 3700 is 1 h 1 min 40 s, and 90000 loses a whole day of 86400 and leaves one
        // hour. The sizes fit a quarter of 200, a quarter of 196 with the 4-pixel border, and half
        // of 200 for the plain number.
        QTest::newRow("minutes") << true << 0.0 << 75 << "00:01:15" << 50;
        QTest::newRow("hours") << true << 0.0 << 3700 << "01:01:40" << 50;
        QTest::newRow("past a day") << true << 0.0 << 90000 << "01:00:00" << 50;
        QTest::newRow("with a border") << true << 4.0 << 3700 << "01:01:40" << 49;
        QTest::newRow("as a number") << false << 0.0 << 3700 << "3700" << 100;
    }

    void valueText()
    {
        QFETCH(bool, showPercent);
        QFETCH(double, borderWidth);
        QFETCH(int, value);
        QFETCH(QString, text);
        QFETCH(int, pixelSize);

        // Wide enough for the largest value, 90000, to arrive unclamped.
        gauge->setRange(0, 100000);
        gauge->setValue(value);
        gauge->setShowPercent(showPercent);
        gauge->setBorderWidth(borderWidth);
        QCOMPARE(gauge->valueText(), text);
        QCOMPARE(gauge->valuePixelSize(), pixelSize);
    }

    void valueIsPainted()
    {
        gauge->setRange(0, 30);
        gauge->setTextColor(QColor(200, 0, 0));
        // The value is still 0, so the gauge is empty and the red text stands on white. How many
        // pixels the glyphs cover depends on the font, hence a low threshold instead of an exact
        // count.
        QVERIFY(countNear(paintOf(*gauge), QColor(200, 0, 0), 30) > 20);
        gauge->setShowValue(false);
        // No red without the text proves that the pixels counted before came from it.
        QCOMPARE(countNear(paintOf(*gauge), QColor(200, 0, 0), 30), 0);
    }

    void shapes_data()
    {
        QTest::addColumn<ProgressWater::PercentStyle>("style");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("borderWidth");
        QTest::addColumn<QRectF>("background");
        QTest::addColumn<QRectF>("water");

        // The circle's square is as wide as the shorter side and centred, x 50 .. 250 here. The
        // background is inset by half the border, 1, because the outline is stroked along its
        // edge, and the water by the whole border, 2.
        QTest::newRow("circle") << ProgressWater::PercentStyle_Circle << QSize(300, 200) << 2.0
                                << QRectF(51, 1, 198, 198) << QRectF(52, 2, 196, 196);
        QTest::newRow("circle, standing widget") << ProgressWater::PercentStyle_Circle << QSize(200, 300) << 0.0
                                                 << QRectF(0, 50, 200, 200) << QRectF(0, 50, 200, 200);
        // The water rectangle takes the end coordinates as its size and runs past the far edges.
        QTest::newRow("rectangle") << ProgressWater::PercentStyle_Rect << QSize(300, 200) << 4.0
                                   << QRectF(2, 2, 296, 196) << QRectF(4, 4, 296, 196);
        QTest::newRow("ellipse") << ProgressWater::PercentStyle_Ellipse << QSize(300, 200) << 4.0
                                 << QRectF(2, 2, 296, 196) << QRectF(4, 4, 292, 192);
        QTest::newRow("lying capsule") << ProgressWater::PercentStyle_Cylinder << QSize(300, 200) << 4.0
                                       << QRectF(2, 2, 294, 196) << QRectF(4, 4, 290, 192);
        QTest::newRow("standing capsule") << ProgressWater::PercentStyle_Cylinder << QSize(200, 300) << 0.0
                                          << QRectF(0, 0, 200, 300) << QRectF(0, 0, 200, 300);
    }

    void shapes()
    {
        QFETCH(ProgressWater::PercentStyle, style);
        QFETCH(QSize, size);
        QFETCH(double, borderWidth);
        QFETCH(QRectF, background);
        QFETCH(QRectF, water);

        gauge->resize(size);
        gauge->setPercentStyle(style);
        gauge->setBorderWidth(borderWidth);
        const QRectF actualBackground = gauge->backgroundShape().boundingRect();
        const QRectF actualWater = gauge->waterShape().boundingRect();
        QVERIFY2(isNearRect(actualBackground, background), qPrintable(describe(actualBackground)));
        QVERIFY2(isNearRect(actualWater, water), qPrintable(describe(actualWater)));
    }

    void circleIsPaintedCentred()
    {
        // 300 x 200 with a 2-pixel border: background circle over x 51 .. 249, water circle over 52 .. 248.
        gauge->resize(300, 200);
        gauge->setBorderWidth(2);
        gauge->setBorderColor(QColor(255, 0, 0));
        gauge->setShowValue(false);
        const QImage image = paintOf(*gauge); // full: the range is still 0 .. 0
        // These columns lie just outside the circle's 50 .. 250, so a circle shifted sideways or
        // stretched to the widget's width would paint one of them.
        QCOMPARE(image.pixelColor(48, 100).alpha(), 0);
        QCOMPARE(image.pixelColor(252, 100).alpha(), 0);
        // The limits are loose because antialiasing may blend the red outline with its
        // surroundings.
        QVERIFY(image.pixelColor(51, 100).red() > 200 && image.pixelColor(51, 100).blue() < 120);
        QVERIFY(image.pixelColor(249, 100).red() > 200 && image.pixelColor(249, 100).blue() < 120);
        QVERIFY(isWater(image, 54, 100));
        QVERIFY(isWater(image, 246, 100));
        QVERIFY(isWater(image, 150, 4));
    }

    void outline_data()
    {
        QTest::addColumn<ProgressWater::PercentStyle>("style");
        QTest::addColumn<double>("borderWidth");

        for (const auto style : {ProgressWater::PercentStyle_Rect, ProgressWater::PercentStyle_Circle,
                                 ProgressWater::PercentStyle_Ellipse, ProgressWater::PercentStyle_Cylinder}) {
            // Row names come from the enumerator names, so a failure names its style.
            const QByteArray name = QMetaEnum::fromType<ProgressWater::PercentStyle>().valueToKey(style);
            QTest::newRow(QByteArray(name + " without border").constData()) << style << 0.0;
            QTest::newRow(QByteArray(name + " with border").constData()) << style << 4.0;
        }
    }

    void outline()
    {
        QFETCH(ProgressWater::PercentStyle, style);
        QFETCH(double, borderWidth);

        gauge->resize(300, 200);
        gauge->setRange(0, 30); // empty, so that only the background shape is drawn
        gauge->setShowValue(false);
        gauge->setPercentStyle(style);
        gauge->setBorderWidth(borderWidth);
        gauge->setBorderColor(QColor(255, 0, 0));
        const QImage image = paintOf(*gauge);
        // Comparing two bools checks both directions: red must appear with a border and must be
        // absent without one.
        QCOMPARE(countNear(image, QColor(255, 0, 0), 60) > 0, borderWidth > 0);
        // With the border the capsule spans x 2 .. 296 and is 196 high, so a left end circle of
        // that height reaches x 198. Outlined on its own, it would leave red there.
        if (style == ProgressWater::PercentStyle_Cylinder) {
            // One outline around the united capsule: none where the end circle meets the middle part.
            QVERIFY(isInside(image, 198, 100));
            QVERIFY(isInside(image, 102, 100));
            QCOMPARE(image.pixelColor(4, 4).alpha(), 0); // rounded end
        }
    }
};

// The moc include has to follow because a Q_OBJECT class is defined in this source and not in a
// header.
VETPCR_TEST_MAIN(TestProgressWater)
#include "tst_progresswater.moc"
