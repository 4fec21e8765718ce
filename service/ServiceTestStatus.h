#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class ClockTimer;
class IFunWidget;
class QWidget;

// The status of a hardware test on a service screen, and the lock that goes with it. While the status is busy the
// screen's start controls are disabled and the title bar's back and home buttons are locked by commands 28 and 29;
// both commands go out on every change, so every change to a free status shows back and enables home again. The
// lock covers those two buttons only.
//
// Screens whose test waits for an answer of the second controller also count a time-out on a one-second clock
// timer: the eleventh tick without an answer ends the test. The screen connects the timer to its own tick slot,
// which calls tick() and, when that says so, sets the time-out status and handles the error.
//
// Lives in the GUI thread, owned by its screen.
class ServiceTestStatus : public QObject
{
    Q_OBJECT
public:
    // freeValues: the statuses in which no test runs; lockable: the controls enabled exactly while free (all other
    // controls of the screen stay as they are).
    ServiceTestStatus(IFunWidget *screen, const QList<int> &freeValues, const QList<QWidget *> &lockable);

    int status() const { return m_status; }
    bool isFree() const { return m_free.contains(m_status); }

    // Stores the status and applies the lock: a free status stops the time-out, enables the controls and sends
    // 28 and 29 with true; a busy one disables them and sends both with false.
    void update(int status);
    // Stores the status without the lock step (the time-out value, held only until the error handling).
    void set(int status) { m_status = status; }

    // Starts a test that waits for the controller: the count back to 0, update() with the busy value, the timer
    // started with 1000 ms.
    void startTimed(int busy);
    // One tick of the time-out: true when this tick ends the test (the count is now above 10).
    bool tick();
    int ticks() const { return m_ticks; }
    ClockTimer *timer() const { return m_timer; }

private:
    IFunWidget *m_screen;
    QList<int> m_free;
    QList<QPointer<QWidget>> m_lockable;
    int m_status = 0;
    int m_ticks = 0;
    ClockTimer *m_timer;
};
