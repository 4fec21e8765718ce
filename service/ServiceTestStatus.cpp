/*
 * Holds a test's status and derives from it the lock on the controls and title bar and the
 * stopping of the time-out.
 */
#include "ServiceTestStatus.h"

#include "platform/Clock.h"
#include "core/CommandEventTypes.h"
#include "ui/IFunWidget.h"

#include <QWidget>

namespace {
// Eleven ticks, about 11 s, end a test that had no answer.
constexpr int LastQuietTick = 10;
} // namespace

ServiceTestStatus::ServiceTestStatus(IFunWidget *screen, const QList<int> &freeValues,
                                     const QList<QWidget *> &lockable)
    : QObject(screen), m_screen(screen), m_free(freeValues), m_timer(new ClockTimer(this))
{
    for (QWidget *w : lockable)
        m_lockable << w;
    m_timer->setInterval(1000);
}

void ServiceTestStatus::update(int status)
{
    // Stored first, because isFree() reads it.
    m_status = status;
    const bool free = isFree();
    if (free && m_timer->isActive())
        m_timer->stop();
    for (const QPointer<QWidget> &w : std::as_const(m_lockable)) {
        // A control destroyed meanwhile reads as null and is skipped.
        if (w)
            w->setEnabled(free);
    }
    emit m_screen->sendCmd(Cmd_setBackBtnVisible, free);
    emit m_screen->sendCmd(Cmd_setHomeBtnEnabled, free);
}

void ServiceTestStatus::startTimed(int busy)
{
    m_ticks = 0;
    update(busy);
    // After update(), which would stop the timer if busy were a free value.
    m_timer->start(1000);
}

bool ServiceTestStatus::tick()
{
    ++m_ticks;
    return m_ticks > LastQuietTick;
}
