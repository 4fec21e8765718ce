/*
 * Drives the Tumbler wheel and the date and time picker built from such wheels, through setters
 * and hand-made mouse and wheel events. The helpers deliver events synchronously with sendEvent(),
 * so a test can read indexes and signal counts straight afterwards. Dragging needs paints between
 * the moves, which grab() forces without showing the widget. Wheels also share the last index a
 * drag announced, so init() resets Tumbler's state before each test and data row.
 */
#include "TestAccess.h"
#include "TestEnv.h"
#include "WidgetProbe.h"

#include "ui/widgets/Tumbler.h"
#include "ui/widgets/TumblerDateTime.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

namespace {
// A vertical wheel 150 high: rows of 50, the middle at 75.
const int X = 25;
const int Middle = 75;

// Sends one left-button event at height y. A release reports no held buttons, because buttons()
// describes the state after the event, while press and move report the left button as down.
void mouse(QWidget *w, QEvent::Type type, int y)
{
    const QPointF pos(X, y);
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Press, move to each position with a paint after each move (dragging relies on what painting records), release.
void drag(Tumbler &w, int from, const QList<int> &moves)
{
    mouse(&w, QEvent::MouseButtonPress, from);
    for (int y : moves) {
        mouse(&w, QEvent::MouseMove, y);
        // grab() renders at once, so no visible window or event loop is needed for the paint.
        w.grab();
    }
    // The release happens where the last move ended, or at the press point when there were no
    // moves.
    mouse(&w, QEvent::MouseButtonRelease, moves.isEmpty() ? from : moves.last());
    w.grab();
}

// Sends one wheel event at the middle of the wheel. The angle is in eighths of a degree, 120 for a
// usual mouse notch; the pixel delta stays empty, so only the angle can cause a step.
void wheel(QWidget *w, QPoint angle)
{
    const QPointF pos(X, Middle);
    QWheelEvent event(pos, w->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(w, &event);
}

// Gives null when no child has that name. The callers use the result unchecked, so the names must
// match the picker's object names.
Tumbler *wheelOf(TumblerDateTime &d, const char *name) { return d.findChild<Tumbler *>(QLatin1String(name)); }
} // namespace

class TestTumbler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row too, so an index announced by an earlier wheel cannot silence a
    // signal that a later test counts.
    void init() { TestAccess::reset<Tumbler>(); }

    void defaults()
    {
        Tumbler w;
        QCOMPARE(w.getListValue().size(), 12);
        QCOMPARE(w.getCurrentIndex(), 0);
        // The default entries run from "1" to "12", so an entry's text is its index plus one;
        // later tests rely on this.
        QCOMPARE(w.getCurrentValue(), QStringLiteral("1"));
        QCOMPARE(w.getBackground(), QColor(247, 254, 253, 0));
        QCOMPARE(w.sizeHint(), QSize(50, 150));
        QCOMPARE(w.font().family(), QStringLiteral("Arial"));
        QCOMPARE(w.font().pointSize(), 8);
    }

    // setCurrentIndex announces both also when nothing changes; an index past either end changes nothing.
    void setCurrentIndexSignals()
    {
        Tumbler w;
        // Moved before the spies are attached, so the signals counted below come only from setting
        // the same index again.
        w.setCurrentIndex(4);
        QSignalSpy indexes(&w, &Tumbler::currentIndexChanged);
        QSignalSpy values(&w, &Tumbler::currentValueChanged);
        w.setCurrentIndex(4);
        QCOMPARE(indexes.size(), 1);
        QCOMPARE(values.at(0).at(0).toString(), QStringLiteral("5"));
        // Index 12 is one past the last entry, -1 is before the first, and "13" is not in the
        // list. None may move the wheel or add a signal.
        w.setCurrentIndex(12);
        w.setCurrentIndex(-1);
        w.setCurrentValue(QStringLiteral("13"));
        QCOMPARE(indexes.size(), 1);
        QCOMPARE(w.getCurrentIndex(), 4);
        // A text that is found moves the wheel to its index, here 11, and announces it once like
        // setCurrentIndex().
        w.setCurrentValue(QStringLiteral("12"));
        QCOMPARE(w.getCurrentIndex(), 11);
        QCOMPARE(indexes.size(), 2);
    }

    void drags_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<int>("expected");
        // Up by any amount steps on.
        QTest::newRow("short drag up") << 5 << QList<int>{Middle - 5} << 6;
        // Two moves that add up to 50 pixels, one full row, still step only once: from 5 to 6.
        QTest::newRow("drag up a whole row") << 5 << QList<int>{Middle - 30, Middle - 50} << 6;
        // Down steps back only once the current entry's box lies below the middle.
        QTest::newRow("short drag down") << 5 << QList<int>{Middle + 5} << 5;
        QTest::newRow("drag down past the middle") << 5 << QList<int>{Middle + 20} << 4;
        // The ends do not wrap: index 0 has nothing before it and index 11 nothing after it.
        QTest::newRow("first entry, down") << 0 << QList<int>{Middle + 30} << 0;
        QTest::newRow("last entry, up") << 11 << QList<int>{Middle - 30} << 11;
    }
    void drags()
    {
        QFETCH(int, start);
        QFETCH(QList<int>, moves);
        QFETCH(int, expected);
        Tumbler w;
        w.resize(50, 150);
        w.setCurrentIndex(start);
        // Painted before the press as well, so that the first move already finds what painting
        // records.
        w.grab();
        QSignalSpy values(&w, &Tumbler::currentValueChanged);
        drag(w, Middle, moves);
        QCOMPARE(w.getCurrentIndex(), expected);
        QCOMPARE(w.getCurrentValue(), QString::number(expected + 1));
        // A drag the ends refuse announces nothing.
        if (start == expected && (start == 0 || start == 11))
            QCOMPARE(values.size(), 0);
    }

    // A drag announces the wheel's index only when it differs from the last one any wheel announced.
    void dragAnnouncesOnlyNewIndexes()
    {
        // Both wheels stand on 3. The first move on a announces 3 and stores it as the shared
        // index, so the second move is silent. b then also has 3 to announce, finds it equal to
        // the shared value and stays silent, although b itself never announced it to its spy.
        Tumbler a, b;
        a.resize(50, 150);
        b.resize(50, 150);
        a.setCurrentIndex(3);
        b.setCurrentIndex(3);
        QSignalSpy fromA(&a, &Tumbler::currentIndexChanged);
        QSignalSpy fromB(&b, &Tumbler::currentIndexChanged);
        // The events are sent without drag(), so no paint or release comes between the moves and
        // the index stays at 3.
        mouse(&a, QEvent::MouseButtonPress, Middle);
        mouse(&a, QEvent::MouseMove, Middle - 5);
        mouse(&a, QEvent::MouseMove, Middle - 10);
        QCOMPARE(fromA.size(), 1);
        QCOMPARE(Tumbler::sharedOldIndex(), 3);
        mouse(&b, QEvent::MouseButtonPress, Middle);
        mouse(&b, QEvent::MouseMove, Middle - 5);
        QCOMPARE(fromB.size(), 0);
    }

    // Each row starts at index 5. Every 120 is one entry, positive going back: -240 leads to 5 + 2
    // = 7, while +1200 would lead to 5 - 10 = -5 and stops at 0. However many entries are passed,
    // only one announcement follows.
    void wheels_data()
    {
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("announced");
        QTest::newRow("+120 steps back") << QPoint(0, 120) << 4 << 1;
        QTest::newRow("-240 steps on twice") << QPoint(0, -240) << 7 << 1;
        QTest::newRow("+1200 stops at the first") << QPoint(0, 1200) << 0 << 1;
        QTest::newRow("-2400 stops at the last") << QPoint(0, -2400) << 11 << 1;
        // 60 is half a notch and gives no step, yet the unchanged index is still announced; a
        // purely horizontal turn announces nothing.
        QTest::newRow("zero step re-announces") << QPoint(0, 60) << 5 << 1;
        QTest::newRow("horizontal is ignored") << QPoint(120, 0) << 5 << 0;
    }
    void wheels()
    {
        QFETCH(QPoint, angle);
        QFETCH(int, expected);
        QFETCH(int, announced);
        Tumbler w;
        w.setCurrentIndex(5);
        QSignalSpy indexes(&w, &Tumbler::currentIndexChanged);
        QSignalSpy values(&w, &Tumbler::currentValueChanged);
        wheel(&w, angle);
        QCOMPARE(w.getCurrentIndex(), expected);
        QCOMPARE(indexes.size(), announced);
        QCOMPARE(values.size(), announced);
    }

    // Fewer than two entries paint nothing at all, not even the background.
    void oneEntryPaintsNothing()
    {
        Tumbler w;
        w.resize(50, 150);
        w.setBackground(Qt::red);
        // Shows first that the default list does paint the red background, so the empty image
        // below is due to the short list.
        QCOMPARE(WidgetProbe::paintOf(w).pixelColor(2, 2), QColor(Qt::red));
        w.setListValue({QStringLiteral("only")});
        const QImage image = WidgetProbe::paintOf(w);
        // Same size and format as the painted image, so the comparison can only fail on pixels.
        QImage blank(image.size(), image.format());
        blank.fill(Qt::transparent);
        QCOMPARE(image, blank);
    }

    // Each row starts on day 31 of a 31-day month and moves to a shorter one. The day must fall to
    // the last day of the new month, and the day wheel must lose the surplus entries.
    void dayList_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("fromMonth");
        QTest::addColumn<int>("toMonth");
        QTest::addColumn<int>("day");
        QTest::newRow("2024 leap") << 2024 << 1 << 2 << 29;
        QTest::newRow("2023") << 2023 << 1 << 2 << 28;
        // 2000 is divisible by 100, which alone would rule out a leap year, but also by 400, so
        // February has 29 days.
        QTest::newRow("2000 leap by 400") << 2000 << 1 << 2 << 29;
        QTest::newRow("April") << 2024 << 3 << 4 << 30;
    }
    void dayList()
    {
        QFETCH(int, year);
        QFETCH(int, fromMonth);
        QFETCH(int, toMonth);
        QFETCH(int, day);
        TumblerDateTime d;
        d.setDateTime(year, fromMonth, 31, 10, 11, 12);
        d.setMonth(toMonth);
        QCOMPARE(d.getMonth(), toMonth);
        QCOMPARE(d.getDay(), day);
        QCOMPARE(wheelOf(d, "tumblerDay")->getListValue().size(), day);
    }

    void setAndRead()
    {
        TumblerDateTime d;
        d.setDateTime(2024, 1, 5, 0, 7, 59);
        // The wheels hold text with a unit after the number, while the getters below return the
        // bare number.
        QCOMPARE(wheelOf(d, "tumblerMonth")->getCurrentValue(), QStringLiteral("1 月"));
        QCOMPARE(wheelOf(d, "tumblerYear")->getCurrentValue(), QStringLiteral("2024 年"));
        QCOMPARE(d.getYear(), 2024);
        QCOMPARE(d.getMonth(), 1);
        QCOMPARE(d.getDay(), 5);
        QCOMPARE(d.getHour(), 0);
        QCOMPARE(d.getMin(), 7);
        QCOMPARE(d.getSec(), 59);
        // Outside the wheel's years: the wheel stays.
        d.setYear(1969);
        QCOMPARE(d.getYear(), 2024);
        // 2036 is refused and 2035 accepted below, which fixes the last year on the wheel.
        d.setYear(2036);
        QCOMPARE(d.getYear(), 2024);
        d.setYear(2035);
        QCOMPARE(d.getYear(), 2035);
        d.setHour(24);
        QCOMPARE(d.getHour(), 0);

        d.setChooseStyle(0);
        // The picker is never shown, so isVisible() would be false for every wheel; isHidden()
        // tells whether a wheel was hidden explicitly.
        QVERIFY(wheelOf(d, "tumblerHour")->isHidden() && wheelOf(d, "tumblerSec")->isHidden());
        QVERIFY(!wheelOf(d, "tumblerDay")->isHidden());
        d.setChooseStyle(2);
        QVERIFY(!wheelOf(d, "tumblerHour")->isHidden() && !wheelOf(d, "tumblerSec")->isHidden());
    }
};

VETPCR_TEST_MAIN(TestTumbler)
#include "tst_tumbler.moc"
