#include "TestEnv.h"
#include "WidgetProbe.h"

#include "ui/widgets/ProgressWait.h"

#include <QtMath>
#include <QtTest>

using namespace WidgetProbe;

namespace {
const QColor Blue(100, 184, 255);

// The colour 70 units from the centre of a 200 x 200 indicator, at an angle counted counter-clockwise from 3 o'clock.
QColor at(const QImage &image, double degrees)
{
    const double r = qDegreesToRadians(degrees);
    return image.pixelColor(int(100 + 70 * std::cos(r)), int(100 - 70 * std::sin(r)));
}

// The radius of a circle centred on (cx, 100), measured leftwards from its centre over opaque pixels.
int radiusLeftOf(const QImage &image, int cx)
{
    int r = 0;
    while (cx - 1 - r >= 0 && image.pixelColor(cx - 1 - r, 100).alpha() >= 128)
        ++r;
    return r;
}
} // namespace

class TestProgressWait : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    // One step of the indicator's timer: its interval on the test clock.
    void tick(ProgressWait &w) { env->clock().advance(w.getInterval()); }

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void defaults()
    {
        ProgressWait w;
        verifyOwnProperties(w, {{"clockWise", true},
                                {"showPercent", false},
                                {"currentValue", 0},
                                {"maxValue", 10},
                                {"interval", 100},
                                {"barStyle", QVariant::fromValue(ProgressWait::BarStyle_Line)},
                                {"background", QColor(255, 255, 255)},
                                {"foreground", Blue},
                                {"textColor", Blue}});
        QVERIFY(w.findChild<ClockTimer *>()->isActive());
        QCOMPARE(w.findChild<ClockTimer *>()->interval(), 100);
        QCOMPARE(w.sizeHint(), QSize(100, 100));
        QCOMPARE(w.minimumSizeHint(), QSize(20, 20));
    }

    // The counter runs 0 ... maxValue and wraps; a new maxValue restarts it, the same one does nothing.
    void counter()
    {
        ProgressWait w;
        QList<int> seen;
        for (int i = 0; i < 12; ++i) {
            tick(w);
            seen << w.getCurrentValue();
        }
        QCOMPARE(seen, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1}));
        tick(w);
        w.setMaxValue(10);
        QCOMPARE(w.getCurrentValue(), 2);
        w.setMaxValue(5);
        QCOMPARE(w.getCurrentValue(), 0);
        w.setInterval(250);
        QCOMPARE(w.findChild<ClockTimer *>()->interval(), 250);
        // The running counter takes the new step at once.
        env->clock().advance(249);
        QCOMPARE(w.getCurrentValue(), 0);
        env->clock().advance(1);
        QCOMPARE(w.getCurrentValue(), 1);
    }

    void stopAndStart()
    {
        ProgressWait w;
        ClockTimer *timer = w.findChild<ClockTimer *>();
        w.setStop(false);
        QVERIFY(timer->isActive());
        w.setStop(true);
        w.setStop(true);
        QVERIFY(!timer->isActive());
        w.setStop(false);
        w.setStop(false);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 100);
    }

    // The dot and spoke styles leave the alpha of the last one drawn in the foreground colour itself.
    void alphaStaysInForeground_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("alpha");
        QTest::newRow("spokes") << int(ProgressWait::BarStyle_Line) << 30;
        QTest::newRow("dots") << int(ProgressWait::BarStyle_RoundCircle) << 229;
    }
    void alphaStaysInForeground()
    {
        QFETCH(int, style);
        QFETCH(int, alpha);
        ProgressWait w;
        w.resize(200, 200);
        w.setBarStyle(ProgressWait::BarStyle(style));
        QCOMPARE(w.getForeground().alpha(), 255);
        paintOf(w);
        QCOMPARE(w.getForeground().alpha(), alpha);
    }

    void percentTexts_data()
    {
        QTest::addColumn<int>("maxValue");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("10") << 10 << QStringList{"0%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%",
                                                 "100%", "0%"};
        QTest::newRow("3 never reaches 100") << 3 << QStringList{"0%", "33%", "66%", "99%", "0%"};
        QTest::newRow("0 shows none") << 0 << QStringList{"", "", ""};
        QTest::newRow("-1 shows none") << -1 << QStringList{"", "", ""};
    }
    void percentTexts()
    {
        QFETCH(int, maxValue);
        QFETCH(QStringList, texts);
        ProgressWait w;
        w.setMaxValue(maxValue);
        QCOMPARE(w.percentText(), QString());
        w.setShowPercent(true);
        QStringList seen;
        for (int i = 0; i < texts.size(); ++i) {
            seen << w.percentText();
            tick(w);
        }
        QCOMPARE(seen, texts);
    }

    // Without steps the styles that share a turn among them draw nothing and the counter stays at 0.
    void noStepsDrawNothing_data()
    {
        QTest::addColumn<int>("style");
        for (int s = ProgressWait::BarStyle_Arc; s <= ProgressWait::BarStyle_Ring; ++s)
            QTest::addRow("%d", s) << s;
    }
    void noStepsDrawNothing()
    {
        QFETCH(int, style);
        for (int maxValue : {0, -1}) {
            ProgressWait w;
            w.resize(200, 200);
            w.setShowPercent(true);
            w.setBarStyle(ProgressWait::BarStyle(style));
            QVERIFY(paintOf(w) != QImage(w.size(), QImage::Format_ARGB32));
            w.setMaxValue(maxValue);
            tick(w);
            QCOMPARE(w.getCurrentValue(), 0);
            QImage blank(w.size(), QImage::Format_ARGB32);
            blank.fill(Qt::transparent);
            QCOMPARE(paintOf(w), blank);
        }
    }

    // The radii change at every paint and turn only once past a bound; a resize starts them over.
    void doubleCircleRadii()
    {
        ProgressWait w;
        w.resize(200, 200);
        w.setBarStyle(ProgressWait::BarStyle_DoubleCircle);
        QList<int> left, right;
        for (int i = 0; i < 9; ++i) {
            const QImage image = paintOf(w);
            left << radiusLeftOf(image, 50);
            right << radiusLeftOf(image, 150);
        }
        QCOMPARE(left, (QList<int>{26, 32, 38, 44, 38, 32, 26, 20, 26}));
        QCOMPARE(right, (QList<int>{34, 28, 22, 16, 22, 28, 34, 40, 34}));

        w.resize(220, 200);
        w.resize(200, 200);
        const QImage image = paintOf(w);
        QCOMPARE(radiusLeftOf(image, 50), 26);
        QCOMPARE(radiusLeftOf(image, 150), 34);
    }

    // The turning styles turn the other way with clockWise off: a pixel just clockwise of the sector is covered
    // after one step clockwise, one just counter-clockwise of it after one step the other way.
    void direction_data()
    {
        QTest::addColumn<bool>("clockWise");
        QTest::addColumn<double>("covered");
        QTest::addColumn<double>("uncovered");
        QTest::newRow("clockwise") << true << -15.0 << 75.0;
        QTest::newRow("counter-clockwise") << false << 75.0 << -15.0;
    }
    void direction()
    {
        QFETCH(bool, clockWise);
        QFETCH(double, covered);
        QFETCH(double, uncovered);
        ProgressWait w;
        w.resize(200, 200);
        w.setBarStyle(ProgressWait::BarStyle_Pie);
        w.setClockWise(clockWise);
        QImage image = paintOf(w);
        QVERIFY(isNear(at(image, 30), Blue, 2));
        QVERIFY(isNear(at(image, covered), Qt::white, 2));
        QVERIFY(isNear(at(image, uncovered), Qt::white, 2));
        tick(w);
        image = paintOf(w);
        QVERIFY(isNear(at(image, covered), Blue, 2));
        QVERIFY(isNear(at(image, uncovered), Qt::white, 2));
    }

    // Every style paints something over a whole cycle.
    void everyStylePaints_data()
    {
        QTest::addColumn<int>("style");
        for (int s = ProgressWait::BarStyle_Arc; s <= ProgressWait::BarStyle_DoubleCircle; ++s)
            QTest::addRow("%d", s) << s;
    }
    void everyStylePaints()
    {
        QFETCH(int, style);
        ProgressWait w;
        w.resize(120, 80);
        w.setBarStyle(ProgressWait::BarStyle(style));
        QImage blank(w.size(), QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        tick(w);
        QVERIFY(paintOf(w) != blank);
    }
};

VETPCR_TEST_MAIN(TestProgressWait)
#include "tst_progresswait.moc"
