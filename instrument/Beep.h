#pragma once

#include <QList>
#include <QObject>

// The buzzer. Until the instrument's own buzzer driver takes its place, this keeps the interface the rest of the
// program calls and records every request, so that the key click can be followed without a buzzer.
class Beep : public QObject
{
    Q_OBJECT
public:
    // The one buzzer, made on the first call.
    static Beep *GetInstance();
    // Ends the instance so that the next GetInstance() starts with an empty record (tests only).
    static void resetInstanceForTests();

    // true: sound the key click unless one is sounding; false: stop a sounding click.
    void setSoundSW(bool on);

    // Every setSoundSW argument so far, oldest first.
    QList<bool> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

private:
    Beep() = default;

    QList<bool> m_requests;
    static Beep *m_pInstance;
};
