/*
 * Runs the shared wait box through its life: configure with setWaitInfo(), show, run, and finish
 * by countdown or quit(). Time comes from the test environment's clock, which the tests advance by
 * hand, so a countdown of 91 needs no real waiting. The box is a single instance that outlives a
 * finished countdown, so cleanup() ends it after each test and the next one starts with a new box.
 */
#include "TestEnv.h"

#include "ui/widgets/WaitWidget.h"

#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QtTest>
#include <QtMath>

namespace {
QLabel *label(WaitWidget *w, const char *name) { return w->findChild<QLabel *>(QLatin1String(name)); }

// One second on the test clock: one tick of the box's countdown timer.
void tick(TestEnv &env, WaitWidget *w)
{
    // The timer is a child of the box only once a countdown has been started; without one the
    // lookup gives null.
    auto *timer = w->findChild<ClockTimer *>(QStringLiteral("countdownTimer"));
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    env.clock().advance(1000);
}

// Searches by type alone, which is enough as long as the box has a single animation.
QPropertyAnimation *animationOf(WaitWidget *w) { return w->findChild<QPropertyAnimation *>(); }
} // namespace

class TestWaitWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnv>(); }
    // Ends the box while the environment still exists, because the box's timer runs on that
    // environment's clock.
    void cleanup()
    {
        WaitWidget::GetInstance()->quit();
        // Deferred deletion normally waits for an event loop, so it is forced here; otherwise the
        // old box would still be there when the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        env.reset();
    }

    void form()
    {
        WaitWidget *w = WaitWidget::GetInstance();
        QCOMPARE(WaitWidget::GetInstance(), w);
        QCOMPARE(w->objectName(), QStringLiteral("WaitWidget"));
        QCOMPARE(w->size(), QSize(493, 353));
        // A widget without a parent gets the Window flag from Qt, so it is masked out before
        // comparing.
        QCOMPARE(w->windowFlags() & ~Qt::Window, Qt::WindowFlags(Qt::FramelessWindowHint));
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(label(w, "imageLabel")->geometry(), QRect(20, 5, 160, 160));
        QCOMPARE(label(w, "timeLabel")->text(), QString());
    }

    // A countdown of N shows N - 1 at once and ends N - 1 ticks later: "Done!", hidden, one waitDone().
    void countdown()
    {
        WaitWidget *w = WaitWidget::GetInstance();
        QSignalSpy done(w, &WaitWidget::waitDone);
        // 91 shows as 90 seconds at once, that is 00:01:30.
        w->setWaitInfo(QStringLiteral("Checking"), 91);
        w->show();
        w->run();
        QCOMPARE(label(w, "timeLabel")->text(), QStringLiteral("00:01:30"));
        QCOMPARE(label(w, "infoLabel")->text(), QStringLiteral("Checking"));
        QCOMPARE(animationOf(w)->state(), QAbstractAnimation::Running);
        // One millisecond short of a second must change nothing; the next millisecond completes
        // the first tick.
        env->clock().advance(999);
        QCOMPARE(label(w, "timeLabel")->text(), QStringLiteral("00:01:30"));
        env->clock().advance(1);
        QCOMPARE(label(w, "timeLabel")->text(), QStringLiteral("00:01:29"));
        // With the tick above this makes 89 of 90, leaving 00:00:01. The tick after the loop
        // reaches zero and ends the countdown.
        for (int i = 0; i < 88; ++i)
            tick(*env, w);
        QCOMPARE(label(w, "timeLabel")->text(), QStringLiteral("00:00:01"));
        QVERIFY(w->isVisible());
        QCOMPARE(done.size(), 0);
        tick(*env, w);
        QCOMPARE(done.size(), 1);
        QVERIFY(!w->isVisible());
        QCOMPARE(label(w, "infoLabel")->text(), QStringLiteral("Done!"));
        QVERIFY(!w->findChild<ClockTimer *>(QStringLiteral("countdownTimer"))->isActive());
        QCOMPARE(animationOf(w)->state(), QAbstractAnimation::Stopped);
        // The box stays for reuse.
        QCOMPARE(WaitWidget::GetInstance(), w);
    }

    // A countdown of 1 ends inside run(); the message and the animation still follow.
    void countdownOfOneEndsInsideRun()
    {
        WaitWidget *w = WaitWidget::GetInstance();
        QSignalSpy done(w, &WaitWidget::waitDone);
        w->setWaitInfo(QStringLiteral("Busy"), 1);
        w->show();
        w->run();
        // 1 shows as 0 at once, so waitDone() is emitted before run() returns. run() then still
        // sets the message and starts the animation, hence "Busy" and not "Done!" below.
        QCOMPARE(done.size(), 1);
        QVERIFY(w->isHidden());
        QCOMPARE(label(w, "infoLabel")->text(), QStringLiteral("Busy"));
        QCOMPARE(animationOf(w)->state(), QAbstractAnimation::Running);
    }

    // No message and no countdown: only the animation.
    void animationOnly()
    {
        WaitWidget *w = WaitWidget::GetInstance();
        w->setWaitInfo(QString(), -1);
        w->show();
        w->run();
        QVERIFY(label(w, "infoLabel")->isHidden());
        QCOMPARE(label(w, "timeLabel")->text(), QString());
        QVERIFY(!w->findChild<ClockTimer *>());

        QPropertyAnimation *animation = animationOf(w);
        QCOMPARE(animation->duration(), 1000);
        QCOMPARE(animation->loopCount(), -1);
        QCOMPARE(animation->propertyName(), QByteArray("pixmap"));
        QCOMPARE(animation->keyValueAt(1.0), QVariant(8));
        for (int k = 0; k < 7; ++k) {
            // The value runs from 1 to 8 in 1000 ms and fractions are dropped. Picture 2 is due at
            // 142.86 ms: at 142 the value is 1.99 and still gives 1, at 143 it is 2.001 and gives
            // 2, so the time is rounded up.
            animation->setCurrentTime(qCeil(k * 1000 / 7.0));
            QCOMPARE(w->pixmap(), k + 1);
            QVERIFY(!label(w, "imageLabel")->pixmap().isNull());
        }
        // Set directly, because the animation reaches 8 only at the very end of a loop, where the
        // next loop begins.
        w->setPixmap(8);
        QCOMPARE(label(w, "imageLabel")->pixmap().size(), QSize(160, 160));
        // A missing picture leaves the label empty.
        w->setPixmap(9);
        // The property keeps the requested number even when there is no picture for it.
        QCOMPARE(w->pixmap(), 9);
        QVERIFY(label(w, "imageLabel")->pixmap().isNull());
    }

    void quitEndsTheBox()
    {
        // QPointer turns null when the box is destroyed, which makes the deletion observable.
        QPointer<WaitWidget> w = WaitWidget::GetInstance();
        w->setWaitInfo(QStringLiteral("Busy"), 10);
        w->show();
        w->run();
        w->quit();
        // quit() hides the box immediately, but the object lives on until the deferred deletion is
        // processed below.
        QVERIFY(!w->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
        QPointer<WaitWidget> next = WaitWidget::GetInstance();
        QVERIFY(next);
        // A newly created box carries no timer over from the countdown that was cut short.
        QVERIFY(!next->findChild<ClockTimer *>());
    }
};

VETPCR_TEST_MAIN(TestWaitWidget)
#include "tst_waitwidget.moc"
