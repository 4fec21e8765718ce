/*
 * Checks a thermometer-style widget from outside: properties, layout numbers, painted pixels,
 * emitted signals and the stepping of its animation. Each test starts with a new widget at default
 * settings, 130 x 350 and already painted once, so the expected coordinates are plain numbers that
 * hold for this size only. Pixel checks read an image of the widget, while the animation is driven
 * by calling the widget's timeout slot directly instead of waiting for its timer. Tests with a
 * companion data function run once for each row, with a new widget each time.
 */
#include "TestEnv.h"
#include "WidgetProbe.h"

#include "ui/widgets/RulerTemp.h"

#include <QFontMetrics>
#include <QImage>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace WidgetProbe;

namespace {

// Counts pixels darker than grey level 160. QRect's bottom() and right() are the last coordinates
// inside the rectangle, hence the <= in both loops: a 2 x 2 area visits four pixels. The area must
// lie inside the image.
int countDark(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                ++count;
    return count;
}

// Reduces a spy's record to the first argument of each emission, oldest first, so a single
// comparison covers how often the signal came, in what order and with which values. It fits only
// signals that carry at least one argument.
QList<double> emitted(const QSignalSpy &spy)
{
    QList<double> values;
    for (const QList<QVariant> &arguments : spy)
        values.append(arguments.at(0).toDouble());
    return values;
}

// In pixels. Tick heights are products of a fractional scale such as 2.78, so they are compared
// with a margin and not for equality.
const qreal tolerance = 0.01;

} // namespace

class TestRulerTemp : public QObject
{
    Q_OBJECT

private:
    // Declared before the ruler so that the ruler also goes first if the members are destroyed
    // without cleanup(), because members are destroyed in reverse order.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<RulerTemp> ruler;

    // Finds the timer as a child object of the widget, so the tests need no accessor for it. The
    // callers use the result unchecked and therefore depend on the widget owning a QTimer.
    QTimer *timer() const { return ruler->findChild<QTimer *>(); }
    // Does the work of one timeout at once by calling the slot by its name, which the compiler
    // cannot check; a renamed slot shows up only here, as a failed test. QVERIFY leaves this
    // helper only, so a calling test carries on to its next line.
    void step() { QVERIFY(QMetaObject::invokeMethod(ruler.get(), "updateValue")); }

private Q_SLOTS:
    // Qt Test calls this before every test function and again for every data row, so no setting
    // leaks from one row to the next.
    void init()
    {
        env = std::make_unique<TestEnv>();
        ruler = std::make_unique<RulerTemp>();
        // 130 x 350: bulb radius 26, tube 17 wide and 298 high at x 65; the scale runs from y 12 (100) down
        // to y 290 (0), 2.78 pixels per unit.
        ruler->resize(130, 350);
        paintOf(*ruler); // delivers the pending resize
    }

    void cleanup()
    {
        // The widget is destroyed while the environment it was created in still exists.
        ruler.reset();
        env.reset();
    }

    void defaults()
    {
        const QList<QPair<const char *, QVariant>> expected = {
            {"minValue", 0.0},
            {"maxValue", 100.0},
            {"value", 0.0},
            {"precision", 0},
            {"longStep", 10},
            {"shortStep", 2},
            {"space", 10},
            {"animation", false},
            {"animationStep", 1.0},
            {"showUserValue", false},
            {"userValue", 80.0},
            {"userValueColor", QColor(255, 107, 107)},
            {"bgColorStart", QColor(255, 255, 255)},
            {"bgColorEnd", QColor(255, 255, 255)},
            {"lineColor", QColor(0, 0, 0)},
            {"barBgColor", QColor(230, 230, 230)},
            {"barColor", QColor(100, 184, 255)},
            {"barPosition", QVariant::fromValue(RulerTemp::BarPosition_Center)},
            {"tickPosition", QVariant::fromValue(RulerTemp::TickPosition_Both)},
        };
        verifyOwnProperties(*ruler, expected);
        // A failed check inside the helper returns from the helper alone, so the failure has to be
        // asked for here to stop the test.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ruler->sizeHint(), QSize(130, 350));
        QCOMPARE(ruler->minimumSizeHint(), QSize(20, 50));
        QCOMPARE(ruler->font().family(), QStringLiteral("Arial"));
        QCOMPARE(ruler->font().pointSize(), 4);
        // With the default step of 1.0 a running animation moves one unit every 10 ms, so going
        // from 0 to 100 takes about a second.
        QCOMPARE(timer()->interval(), 10);
        QVERIFY(!timer()->isActive());
    }

    void geometry()
    {
        QCOMPARE(ruler->getRadius(), 26);
        QCOMPARE(ruler->getBarHeight(), 298);
        QCOMPARE(ruler->getBarWidth(), 17);
        QCOMPARE(ruler->getBarX(), 65);

        ruler->setValue(50);
        QImage image = paintOf(*ruler);
        // Column top: 288 - 50 * 2.78 = 149, inset by 2 on every side.
        QCOMPARE(ruler->getBarRect(), QRectF(59, 151, 13, 175));
        // The bulb is 44 across with its centre at x 43 + 22 = 65 and y 300 + 22 = 322. The sample
        // at (48, 322) below lies 17 left of that centre, inside the radius of 22.
        QCOMPARE(ruler->getCircleRect(), QRectF(43, 300, 44, 44));
        // At value 50 the column covers y 151 to 326, so y 250 falls in it and y 100 in the empty
        // tube.
        QVERIFY(isNear(image.pixelColor(65, 250), QColor(100, 184, 255), 3)); // filled column
        QVERIFY(isNear(image.pixelColor(65, 100), QColor(230, 230, 230), 3)); // empty tube above it
        QVERIFY(isNear(image.pixelColor(48, 322), QColor(100, 184, 255), 3)); // bulb, left of its text
        QVERIFY(image.pixelColor(65, 5).alpha() == 255 && qGray(image.pixel(65, 5)) > 250); // background
    }

    void barPositionWaitsForResize_data()
    {
        QTest::addColumn<RulerTemp::BarPosition>("position");
        QTest::addColumn<int>("barX");

        QTest::newRow("left") << RulerTemp::BarPosition_Left << 32;
        QTest::newRow("right") << RulerTemp::BarPosition_Right << 100;
        QTest::newRow("centre") << RulerTemp::BarPosition_Center << 65;
    }

    // The setter stores the position at once, but the bar's x is worked out anew only on a resize:
    // a paint alone leaves it at 65. Making the widget one pixel higher is enough, and keeping the
    // width at 130 keeps the expected x values valid. The centre row expects 65 before and after.
    void barPositionWaitsForResize()
    {
        QFETCH(RulerTemp::BarPosition, position);
        QFETCH(int, barX);

        ruler->setBarPosition(position);
        QCOMPARE(ruler->getBarPosition(), position);
        paintOf(*ruler);
        QCOMPARE(ruler->getBarX(), 65);

        ruler->resize(130, 351);
        paintOf(*ruler);
        QCOMPARE(ruler->getBarX(), barX);
    }

    // The tick count is the number of whole short steps in the range plus one for the first tick:
    // 100 / 2 + 1 = 51, 65 / 5 + 1 = 14, and 7.5 holds seven steps of 1, which gives 8. Labels are
    // listed from the top down and belong to long ticks only, so the range ending at 45 has 40 as
    // its first label.
    void scale_data()
    {
        QTest::addColumn<double>("minValue");
        QTest::addColumn<double>("maxValue");
        QTest::addColumn<int>("longStep");
        QTest::addColumn<int>("shortStep");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QStringList>("labels");

        QTest::newRow("defaults") << 0.0 << 100.0 << 10 << 2 << 0 << 51
                                  << QStringList{"100", "90", "80", "70", "60", "50", "40", "30", "20", "10", "0"};
        QTest::newRow("two decimals") << 0.0 << 100.0 << 10 << 2 << 2 << 51
                                      << QStringList{"100.00", "90.00", "80.00", "70.00", "60.00", "50.00",
                                                     "40.00", "30.00", "20.00", "10.00", "0.00"};
        QTest::newRow("below zero") << -20.0 << 45.0 << 10 << 5 << 0 << 14
                                    << QStringList{"40", "30", "20", "10", "0", "-10", "-20"};
        QTest::newRow("fractional top") << 35.0 << 42.5 << 5 << 1 << 1 << 8 << QStringList{"40.0", "35.0"};
    }

    void scale()
    {
        QFETCH(double, minValue);
        QFETCH(double, maxValue);
        QFETCH(int, longStep);
        QFETCH(int, shortStep);
        QFETCH(int, precision);
        QFETCH(int, ticks);
        QFETCH(QStringList, labels);

        ruler->setRange(minValue, maxValue);
        // The short step is set on both sides of the long one because each is refused when the
        // short step would exceed the long step. The first call makes room for a smaller long
        // step; the second is for a short step that was above the old long step. Going from 10 and
        // 2 to 20 and 15, for example, 15 is accepted only once the long step is 20.
        ruler->setShortStep(shortStep);
        ruler->setLongStep(longStep);
        ruler->setShortStep(shortStep);
        ruler->setPrecision(precision);
        QCOMPARE(ruler->getLongStep(), longStep);
        QCOMPARE(ruler->getShortStep(), shortStep);

        const int fontHeight = QFontMetrics(ruler->font()).height();
        // Pixels per unit: the scale is 278 high, from y 12 to y 290. A span of 65 gives about
        // 4.28.
        const double scale = 278 / (maxValue - minValue);
        for (const bool left : {true, false}) {
            // Both scale lines stand 13 pixels from the bar's centre at x 65.
            const int lineX = left ? 52 : 78;
            QCOMPARE(ruler->scaleLine(left), QLineF(lineX, 12, lineX, 293));

            const QVector<RulerTemp::Tick> all = ruler->scaleTicks(left);
            QCOMPARE(all.size(), ticks);
            QStringList texts;
            for (int k = 0; k < all.size(); ++k) {
                const RulerTemp::Tick &tick = all[k];
                // Ticks are counted from the top: with the defaults, tick 1 lies at 12 + 1 * 2 *
                // 2.78 = 17.56.
                const qreal y = 12 + k * shortStep * scale;
                // Ticks point away from the tube, so the left side needs a negative length. The
                // line starts at the outer end and finishes on the scale line.
                const int length = (tick.isLong ? 10 : 7) * (left ? -1 : 1);
                QVERIFY(qAbs(tick.line.y1() - y) < tolerance && qAbs(tick.line.y2() - y) < tolerance);
                QCOMPARE(tick.line.x1(), qreal(lineX + length));
                QCOMPARE(tick.line.x2(), qreal(lineX));
                if (tick.isLong) {
                    texts.append(tick.text);
                    // The text box leaves 5 pixels beside a long tick: on the left it ends at 52 -
                    // 45 + 30 = 37 and the tick at 42, on the right the tick ends at 88 and the
                    // box starts at 93. The height is divided by 3 as a whole number before the
                    // result is cut to an int.
                    QCOMPARE(tick.textRect, QRect(left ? lineX - 45 : lineX + 15, int(y - fontHeight / 3), 30, 15));
                }
            }
            QCOMPARE(texts, labels);
        }
    }

    void scaleSides_data()
    {
        QTest::addColumn<RulerTemp::TickPosition>("position");
        QTest::addColumn<bool>("leftScale");
        QTest::addColumn<bool>("rightScale");

        QTest::newRow("none") << RulerTemp::TickPosition_Null << false << false;
        QTest::newRow("left") << RulerTemp::TickPosition_Left << true << false;
        QTest::newRow("right") << RulerTemp::TickPosition_Right << false << true;
        QTest::newRow("both") << RulerTemp::TickPosition_Both << true << true;
    }

    // Each expectation is a bool compared with the outcome, so the same lines prove that a side is
    // drawn and that the other one is absent.
    void scaleSides()
    {
        QFETCH(RulerTemp::TickPosition, position);
        QFETCH(bool, leftScale);
        QFETCH(bool, rightScale);

        ruler->setTickPosition(position);
        ruler->setShowUserValue(true);
        const QImage image = paintOf(*ruler);

        // The scale lines at x 52 and 78, between two ticks (y 150 lies between the ticks at 145.4 and 151.0).
        QCOMPARE(countDark(image, QRect(51, 147, 2, 2)) > 0, leftScale);
        QCOMPARE(countDark(image, QRect(78, 147, 2, 2)) > 0, rightScale);

        // The user value 80 is marked at y 65.6 by a triangle pointing at the scale line.
        const QVector<QPolygon> marks = ruler->userValueMarks();
        // A mark exists only for a side whose scale is shown, so the position "none" gives no
        // marks even with the user value switched on.
        QCOMPARE(marks.size(), int(leftScale) + int(rightScale));
        const QColor markColor(255, 107, 107);
        // The triangle is 15 long, with its tip on the scale line. The samples at x 42 and 88 lie
        // 10 pixels from the tip, where it is wide enough to cover y 65.
        QCOMPARE(isNear(image.pixelColor(42, 65), markColor, 3), leftScale);
        QCOMPARE(isNear(image.pixelColor(88, 65), markColor, 3), rightScale);
        // With both sides shown, the left mark comes first and the right one last. With a single
        // mark, first() and last() are the same element, so these checks fit every row.
        if (rightScale)
            QCOMPARE(marks.last(), QPolygon({QPoint(78, 65), QPoint(93, 58), QPoint(93, 72)}));
        if (leftScale)
            QCOMPARE(marks.first(), QPolygon({QPoint(52, 65), QPoint(37, 58), QPoint(37, 72)}));

        ruler->setShowUserValue(false);
        QVERIFY(ruler->userValueMarks().isEmpty());
        QVERIFY(!isNear(paintOf(*ruler).pixelColor(88, 65), markColor, 3));
    }

    // Setting the current value is silent, but a request for 150 at value 100 announces 100 again,
    // so receivers can get the same value twice in a row. The text column shows that the bulb
    // ignores the precision: it is 0 here, yet 36.5 appears in full.
    void setValueClamps_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("set");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QList<double>>("announced");
        QTest::addColumn<QString>("text");

        QTest::newRow("inside") << 50.0 << 36.5 << 36.5 << QList<double>{36.5} << "36.5";
        QTest::newRow("above the range") << 50.0 << 150.0 << 100.0 << QList<double>{100} << "100";
        QTest::newRow("above the range while at its top") << 100.0 << 150.0 << 100.0 << QList<double>{100} << "100";
        QTest::newRow("below the range") << 50.0 << -5.0 << 0.0 << QList<double>{0} << "0";
        QTest::newRow("unchanged") << 50.0 << 50.0 << 50.0 << QList<double>{} << "50";
    }

    void setValueClamps()
    {
        QFETCH(double, start);
        QFETCH(double, set);
        QFETCH(double, expected);
        QFETCH(QList<double>, announced);
        QFETCH(QString, text);

        ruler->setValue(start);
        // Created after the start value is set, so that only the second call's signals are
        // counted.
        QSignalSpy spy(ruler.get(), &RulerTemp::valueChanged);
        ruler->setValue(set);
        QCOMPARE(ruler->getValue(), expected);
        QCOMPARE(ruler->getDisplayValue(), expected);
        QCOMPARE(emitted(spy), announced);
        QCOMPARE(ruler->displayText(), text);
        // Without animation the shown value jumps with the set one and the timer is never needed.
        QVERIFY(!timer()->isActive());
    }

    // A range whose top is not above its foot is refused whole, leaving 0 to 100 and the value
    // alone. An accepted range pulls the value 50 to the nearer end and announces it once, as with
    // 0 to 40, which gives 40; a value still inside stays without a signal.
    void ranges_data()
    {
        QTest::addColumn<double>("minValue");
        QTest::addColumn<double>("maxValue");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        QTest::addColumn<QList<double>>("announced");

        QTest::newRow("empty") << 50.0 << 50.0 << false << 50.0 << QList<double>{};
        QTest::newRow("inverted") << 60.0 << 40.0 << false << 50.0 << QList<double>{};
        QTest::newRow("value above the new top") << 0.0 << 40.0 << true << 40.0 << QList<double>{40};
        QTest::newRow("value below the new foot") << 60.0 << 200.0 << true << 60.0 << QList<double>{60};
        QTest::newRow("value inside") << 10.0 << 90.0 << true << 50.0 << QList<double>{};
    }

    void ranges()
    {
        QFETCH(double, minValue);
        QFETCH(double, maxValue);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        QFETCH(QList<double>, announced);

        ruler->setValue(50);
        QSignalSpy spy(ruler.get(), &RulerTemp::valueChanged);
        ruler->setRange(minValue, maxValue);
        QCOMPARE(ruler->getMinValue(), accepted ? minValue : 0.0);
        QCOMPARE(ruler->getMaxValue(), accepted ? maxValue : 100.0);
        QCOMPARE(ruler->getValue(), value);
        QCOMPARE(emitted(spy), announced);
    }

    void refusedSettings()
    {
        ruler->setMinValue(100); // would empty the range
        ruler->setMaxValue(-1);
        QCOMPARE(ruler->getMinValue(), 0.0);
        QCOMPARE(ruler->getMaxValue(), 100.0);
        ruler->setRange(20, 30); // the whole-number form
        QCOMPARE(ruler->getMinValue(), 20.0);
        QCOMPARE(ruler->getMaxValue(), 30.0);
        // Restored because the user values tried further down and the final tick count are meant
        // for 0 to 100.
        ruler->setRange(0, 100);

        ruler->setPrecision(4);
        QCOMPARE(ruler->getPrecision(), 0);
        ruler->setPrecision(3);
        QCOMPARE(ruler->getPrecision(), 3);

        ruler->setLongStep(1); // below the short step
        QCOMPARE(ruler->getLongStep(), 10);
        ruler->setShortStep(11); // above the long step
        QCOMPARE(ruler->getShortStep(), 2);
        ruler->setShortStep(0); // could never walk down the scale
        ruler->setShortStep(-2);
        QCOMPARE(ruler->getShortStep(), 2);

        ruler->setUserValue(120);
        ruler->setUserValue(-1);
        // Both values outside the range are refused, not clamped. That 80 is still there also
        // shows that the passing range of 20 to 30 did not pull the user value along.
        QCOMPARE(ruler->getUserValue(), 80.0);
        ruler->setUserValue(50);
        QCOMPARE(ruler->getUserValue(), 50.0);

        paintOf(*ruler);
        // None of the refused steps has left a trace: 100 / 2 + 1 ticks.
        QCOMPARE(ruler->scaleTicks(false).size(), 51);
    }

    // A timeout moves the shown value by one step until it has reached or passed the target; the
    // next one sets it to the exact target and stops the timer. From 0 to 2.5 in steps of 1 it
    // therefore shows 3 before settling at 2.5. With a step of 0 or less the first timeout goes
    // straight to the target.
    void animation_data()
    {
        QTest::addColumn<double>("stepSize");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QList<double>>("shown"); // after each timeout; the timer stops after the last
        QTest::addColumn<bool>("downward");

        QTest::newRow("up") << 1.0 << 0.0 << 2.5 << QList<double>{1, 2, 3, 2.5} << false;
        QTest::newRow("down") << 1.0 << 10.0 << 7.5 << QList<double>{9, 8, 7, 7.5} << true;
        QTest::newRow("step larger than the way") << 5.0 << 0.0 << 2.0 << QList<double>{5, 2} << false;
        QTest::newRow("step 0") << 0.0 << 0.0 << 2.5 << QList<double>{2.5} << false;
        QTest::newRow("negative step") << -1.0 << 10.0 << 7.5 << QList<double>{7.5} << true;
    }

    void animation()
    {
        QFETCH(double, stepSize);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QList<double>, shown);
        QFETCH(bool, downward);

        // Set before animation is switched on, so the start value is shown immediately and no run
        // is under way.
        ruler->setValue(from);
        ruler->setAnimation(true);
        ruler->setAnimationStep(stepSize);
        QSignalSpy spy(ruler.get(), &RulerTemp::valueChanged);
        ruler->setValue(to);
        // The signal and getValue() give the target as soon as it is set; only the shown value
        // lags behind, and no further signal is expected from the steps.
        QCOMPARE(emitted(spy), QList<double>{to});
        QCOMPARE(ruler->getValue(), to);
        QCOMPARE(ruler->getDownward(), downward);
        QCOMPARE(ruler->getDisplayValue(), from);
        QVERIFY(timer()->isActive());

        for (int i = 0; i < shown.size(); ++i) {
            step();
            QCOMPARE(ruler->getDisplayValue(), shown[i]);
            // The timer must still run after an overshoot and stop exactly with the last listed
            // value.
            QCOMPARE(timer()->isActive(), i < shown.size() - 1);
        }
        // The bulb shows the animated value, not the target.
        QCOMPARE(ruler->displayText(), QString::number(to));
    }

    // One step of the default size shows 1 while the target is 2.5. The column then begins no
    // higher than 288 - 2.78 = 285.2, below the sample, whose height of 281.44 is cut to 281.
    void bulbFollowsTheAnimation()
    {
        ruler->setAnimation(true);
        ruler->setValue(2.5);
        step();
        QCOMPARE(ruler->displayText(), QStringLiteral("1"));
        const QImage image = paintOf(*ruler);
        // The column is one unit high: empty tube at the height of 2 units.
        QVERIFY(isNear(image.pixelColor(65, 288 - 2 * 2.78 - 1), QColor(230, 230, 230), 3));
    }

    // Switching animation off does not stop the timer. A new value is then shown at once, here 8,
    // and the timer runs on until its next timeout finds the target reached and stops it.
    void switchingAnimationOffLetsTheRunningOneFinish()
    {
        ruler->setAnimation(true);
        ruler->setValue(5);
        step();
        QCOMPARE(ruler->getDisplayValue(), 1.0);

        ruler->setAnimation(false);
        QVERIFY(timer()->isActive());
        ruler->setValue(8);
        QCOMPARE(ruler->getDisplayValue(), 8.0);
        QVERIFY(timer()->isActive());
        step();
        QCOMPARE(ruler->getDisplayValue(), 8.0);
        QVERIFY(!timer()->isActive());
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc file has to be included here, after the
// class; without it the meta-object code would be missing at link time.
VETPCR_TEST_MAIN(TestRulerTemp)
#include "tst_rulertemp.moc"
