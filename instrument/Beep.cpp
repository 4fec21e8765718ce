#include "Beep.h"

Beep *Beep::m_pInstance = nullptr;

Beep *Beep::GetInstance()
{
    // The buzzer is only ever driven from the GUI thread.
    if (!m_pInstance)
        m_pInstance = new Beep;
    return m_pInstance;
}

void Beep::resetInstanceForTests()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

void Beep::setSoundSW(bool on) { m_requests.append(on); }
