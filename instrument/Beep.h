#pragma once

#include <QList>
#include <QObject>

class ClockTimer;

// The key-click buzzer, a Linux LED-class device ("/sys/class/leds/beep/brightness": "1" on, "0" off). A 10 ms
// tick ends each beep after 300 ms; a second call with true while it counts inverts the level and restarts the
// count, so one tap sounds from press to release. Used only from the GUI thread.
class Beep : public QObject
{
    Q_OBJECT
public:
    // The one buzzer, made on the first call.
    static Beep *GetInstance();

    ~Beep() override;

    // true: start a beep (or invert a running one); false: silence it.
    void setSoundSW(bool on);
    // Toggles the device; a device file that cannot be opened leaves the level as it was.
    void updateState();

    // Every setSoundSW argument so far, oldest first.
    QList<bool> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

public Q_SLOTS:
    void timerHandle();

private:
    Beep();

    bool m_state = false;
    ClockTimer *m_timer;
    int m_tickCount = 0;
    QList<bool> m_requests;
    friend class TestAccess;
    static Beep *m_pInstance;
};
