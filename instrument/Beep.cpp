/*
 * Drives the buzzer through its level file and lets a counted timer end the sound. updateState()
 * writes the opposite of m_state, so the other methods preset m_state to force a level.
 * setSoundSW() starts the count, and timerHandle() silences the buzzer at the 30th tick.
 */
#include "Beep.h"

#include "platform/Clock.h"
#include "platform/Sysfs.h"

namespace {
const char *const Device = "/sys/class/leds/beep/brightness";
constexpr int TickMs = 10;
constexpr int TicksPerBeep = 30;
} // namespace

Beep *Beep::m_pInstance = nullptr;

Beep *Beep::GetInstance()
{
    // The buzzer is only ever driven from the GUI thread.
    if (!m_pInstance)
        m_pInstance = new Beep;
    return m_pInstance;
}

Beep::Beep() : m_timer(new ClockTimer)
{
    connect(m_timer, &ClockTimer::timeout, this, &Beep::timerHandle);
}

Beep::~Beep() { delete m_timer; }

void Beep::setSoundSW(bool on)
{
    m_requests.append(on);
    if (!on) {
        if (m_timer->isActive())
            m_timer->stop();
        m_state = true; // so that the toggle writes "0"
    } else if (!m_timer->isActive()) {
        m_state = false; // so that the toggle writes "1"
        m_timer->start(TickMs);
    }
    m_tickCount = 0;
    updateState();
}

void Beep::updateState()
{
    if (Sysfs::write(QLatin1String(Device), m_state ? "0" : "1") == 0)
        m_state = !m_state;
}

void Beep::timerHandle()
{
    if (++m_tickCount >= TicksPerBeep) {
        // Preset so that the write is "0" even when a second call has already inverted the level.
        m_state = true;
        m_timer->stop();
        updateState();
    }
}
