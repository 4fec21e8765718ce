#pragma once

// A stand-in for the SPI bus that passes every call on to the bus it replaces and, at a chosen fluorescence read,
// injects a fault into the simulated instrument while that read's LED shines: the LED driver lost mid-pass, in the
// engine's tests and the run's alike.
#include "platform/SpiDevice.h"
#include "sim/SimInstrument.h"

#include <atomic>

// Passes every call on to the bus it replaces; at the given fluorescence read (an opening of the converter while an
// LED shines) the fault begins, the LED lit.
class FaultAtRead : public SpiBus
{
public:
    FaultAtRead(SimInstrument *sim, int read, const SimFault &fault)
        : m_sim(sim), m_inner(SpiBus::instance()), m_at(read), m_fault(fault)
    {
        SpiBus::setInstance(this);
    }
    ~FaultAtRead() override { SpiBus::setInstance(m_inner); }

    std::atomic_int litLed{-1};  // the LED that shone when the fault began

    int open(const QString &device, int *handle) override
    {
        if (device == QLatin1String("/dev/spidev1.0")) {
            const int led = m_sim->state().led;
            if (led >= 0 && ++m_reads == m_at) {
                litLed = led;
                m_sim->injectFault(m_fault);
            }
        }
        return m_inner->open(device, handle);
    }
    int setMode(int h, quint8 mode) override { return m_inner->setMode(h, mode); }
    int readMode(int h, quint8 *mode) override { return m_inner->readMode(h, mode); }
    int setMaxSpeed(int h, quint32 hz) override { return m_inner->setMaxSpeed(h, hz); }
    int readMaxSpeed(int h, quint32 *hz) override { return m_inner->readMaxSpeed(h, hz); }
    int transfer(int h, const char *tx, char *rx, quint32 len, quint32 hz, quint8 bits) override
    {
        return m_inner->transfer(h, tx, rx, len, hz, bits);
    }
    int close(int h) override { return m_inner->close(h); }

private:
    SimInstrument *m_sim;
    SpiBus *m_inner;
    int m_at;
    SimFault m_fault;
    int m_reads = 0;
};

// The LED driver lost: its device gone (SpiMissing) or opening but taking no frame (SpiTransferFails).
inline SimFault ledDriverLost(SimFault::Kind kind)
{
    SimFault f;
    f.kind = kind;
    f.device = QStringLiteral("/dev/spidev2.0");
    f.input = -1;
    return f;
}
