/*
 * Plays the converter by keeping one conversion pending: a transfer replies with it, then applies
 * the command and samples the next. A reading therefore arrives one transfer after the command
 * that chose its input. Settings are kept per handle, while input, ratio and pending conversion
 * belong to the converter and are shared by its handles. The source and fault functions run with
 * m_lock held, so they must not call back into this object. Handles not issued here go to the
 * other bus, or give EBADF without one.
 */
#include "SimulatedAdc.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Sysfs.h"

#include <QFile>
#include <QtEndian>
#include <cerrno>
#include <cmath>
#include <cstring>

const QString SimulatedAdc::Device = QStringLiteral("/dev/spidev1.0");

namespace {
const QString SelectValue = QStringLiteral("/sys/class/gpio/gpio118/value");

qint64 conversionUs(int ratio)
{
    // The result is cut to whole microseconds: code 1 gives 287, code 4 gives 2300. Codes outside
    // 1 to 10 are clamped, so the longest conversion is 147200.
    return qint64(std::ldexp(287.5, qBound(1, ratio, 10) - 1));
}
} // namespace

SimulatedAdc::SimulatedAdc(SpiBus *others)
    : m_others(others)
{
    m_observer = Sysfs::addObserver([this](const QString &path, const QByteArray &text) {
        if (path != SelectValue)
            return;
        QMutexLocker l(&m_lock);
        if (m_recording)
            m_events << QStringLiteral("select ") + QString::fromLatin1(text.trimmed());
    });
}

// The observer's lambda captures this, so it has to be removed before the members go.
SimulatedAdc::~SimulatedAdc() { Sysfs::removeObserver(m_observer); }

void SimulatedAdc::setCode(int input, int code) { setReadings(input, {Reading::of(code)}); }

void SimulatedAdc::setReadings(int input, const QVector<Reading> &readings)
{
    QMutexLocker l(&m_lock);
    m_readings[input] = readings;
    // The new sequence starts at its first reading, but a conversion already pending keeps its old
    // value and is reported first.
    m_position[input] = 0;
}

void SimulatedAdc::setSource(std::function<Reading(int)> source)
{
    QMutexLocker l(&m_lock);
    m_source = std::move(source);
}

void SimulatedAdc::setPresent(bool present)
{
    QMutexLocker l(&m_lock);
    m_present = present;
}

void SimulatedAdc::failTransfers(const QList<int> &nth, int error)
{
    QMutexLocker l(&m_lock);
    m_failing.clear();
    // Relative numbers become absolute ones: after 7 attempts, {1, 3} fails the 8th and the 10th.
    for (int n : nth)
        m_failing << m_attempts + n;
    m_failError = error;
}

void SimulatedAdc::setTransferFault(std::function<int(int, int)> fault)
{
    QMutexLocker l(&m_lock);
    m_transferFault = std::move(fault);
}

quint32 SimulatedAdc::outputWord(const Reading &reading)
{
    switch (reading.kind) {
    case Reading::OverRange:
        return 0x30000000u;
    case Reading::UnderRange:
        return 0;
    case Reading::Code:
        break;
    }
    // Bit 29 marks a code that is not negative, and the 24 code bits start at bit 5: code 1
    // becomes 0x20000020. A negative code leaves bit 29 clear, so -1 becomes 0x1FFFFFE0.
    if (reading.code >= 0)
        return (1u << 29) | (quint32(reading.code) << 5);
    return (quint32(reading.code) & 0xFFFFFFu) << 5;
}

QList<SimulatedAdc::Transfer> SimulatedAdc::transfers() const
{
    QMutexLocker l(&m_lock);
    return m_transfers;
}

QList<quint32> SimulatedAdc::commands() const
{
    QMutexLocker l(&m_lock);
    QList<quint32> out;
    for (const Transfer &t : m_transfers)
        out << t.command;
    return out;
}

QStringList SimulatedAdc::events() const
{
    QMutexLocker l(&m_lock);
    return m_events;
}

void SimulatedAdc::setRecording(bool on)
{
    QMutexLocker l(&m_lock);
    m_recording = on;
    if (!on) {
        m_transfers.clear();
        m_events.clear();
    }
}

void SimulatedAdc::clear()
{
    QMutexLocker l(&m_lock);
    m_transfers.clear();
    m_events.clear();
}

bool SimulatedAdc::isAdc(int handle) const { return m_open.count(handle) != 0; }

SimulatedAdc::Reading SimulatedAdc::nextReading(int input)
{
    // A source hides the stored readings, whose positions then stand still.
    if (m_source)
        return m_source(input);
    auto it = m_readings.find(input);
    if (it == m_readings.end() || it->second.isEmpty())
        return Reading::under();
    int &pos = m_position[input];
    const Reading r = it->second.at(qMin(pos, int(it->second.size()) - 1));
    ++pos;
    return r;
}

bool SimulatedAdc::selected() const
{
    QByteArray value;
    return Sysfs::read(SelectValue, &value) && value.trimmed() == "0";
}

int SimulatedAdc::open(const QString &device, int *handle)
{
    if (device != Device) {
        if (!m_others) {
            *handle = -1;
            return ENOENT;
        }
        return m_others->open(device, handle);
    }
    QMutexLocker l(&m_lock);
    if (!m_present) {
        *handle = -1;
        return ENOENT;
    }
    *handle = m_nextHandle++;
    // A new handle starts at zero transfers, so a fault that counts from the opening starts over.
    m_open[*handle] = Settings();
    return 0;
}

int SimulatedAdc::setMode(int handle, quint8 mode)
{
    QMutexLocker l(&m_lock);
    if (!isAdc(handle))
        return m_others ? m_others->setMode(handle, mode) : EBADF;
    m_open[handle].mode = mode;
    return 0;
}

int SimulatedAdc::readMode(int handle, quint8 *mode)
{
    QMutexLocker l(&m_lock);
    if (!isAdc(handle))
        return m_others ? m_others->readMode(handle, mode) : EBADF;
    *mode = m_open[handle].mode;
    return 0;
}

int SimulatedAdc::setMaxSpeed(int handle, quint32 hz)
{
    QMutexLocker l(&m_lock);
    if (!isAdc(handle))
        return m_others ? m_others->setMaxSpeed(handle, hz) : EBADF;
    m_open[handle].maxSpeed = hz;
    return 0;
}

int SimulatedAdc::readMaxSpeed(int handle, quint32 *hz)
{
    QMutexLocker l(&m_lock);
    if (!isAdc(handle))
        return m_others ? m_others->readMaxSpeed(handle, hz) : EBADF;
    *hz = m_open[handle].maxSpeed;
    return 0;
}

int SimulatedAdc::transfer(int handle, const char *tx, char *rx, quint32 len, quint32 speedHz, quint8 bitsPerWord)
{
    QMutexLocker l(&m_lock);
    if (!isAdc(handle)) {
        // Released before forwarding, so that a transfer on another device does not hold up the
        // converter.
        l.unlock();
        return m_others ? m_others->transfer(handle, tx, rx, len, speedHz, bitsPerWord) : EBADF;
    }
    if (len != 4 || !tx)
        return EINVAL;
    // A failed transfer still counts, here and in m_attempts, which runs on across openings; one
    // refused above with EINVAL counts in neither.
    const int nth = ++m_open[handle].transfers;
    if (m_failing.removeOne(++m_attempts))
        return m_failError;
    // The wire order: a 32-bit word goes out from its bit 31, bytes in buffer order.
    const bool wide = bitsPerWord == 32;
    quint32 command;
    if (wide)
        std::memcpy(&command, tx, 4);
    else
        command = qFromBigEndian<quint32>(tx);
    if (m_transferFault) {
        // Input bit 0 is command bit 27, and input bits 1 and 2 are command bits 24 and 25:
        // 0xA1000000 selects input 2, 0xAA000000 input 5.
        const int input = command & (1u << 29) ? int(((command >> 27) & 1) | ((command >> 23) & 6)) : m_input;
        if (const int error = m_transferFault(input, nth))
            return error;
    }

    const qint64 now = Clock::instance()->monotonicUs();
    quint32 reply = 0;
    if (!selected()) {
        reply = 0;
    } else if (now < m_readyAtUs) {
        reply = 0xFFFFFFFFu;
    } else {
        // Taken before the command is applied, because it answers the earlier one. The very first
        // reply carries the default reading, code 0, as 0x20000000.
        reply = outputWord(m_pending);
        if (command & (1u << 29)) {
            m_input = int(((command >> 27) & 1) | ((command >> 23) & 6));
            const int ratio = int((command >> 20) & 0xF);
            if (ratio != 0)
                m_ratio = ratio;
        }
        m_pending = nextReading(m_input);
        // The reading was sampled at the start of the conversion. With ratio code 4 at time 1000,
        // a transfer at 3299 is still busy and one at 3300 is answered.
        m_readyAtUs = now + conversionUs(m_ratio);
    }
    if (m_recording) {
        m_transfers << Transfer{command, reply, now};
        m_events << QStringLiteral("transfer %1").arg(command, 8, 16, QLatin1Char('0'));
    }
    if (rx) {
        if (wide)
            std::memcpy(rx, &reply, 4);
        else
            qToBigEndian(reply, rx);
    }
    return 0;
}

int SimulatedAdc::close(int handle)
{
    QMutexLocker l(&m_lock);
    if (!isAdc(handle))
        return m_others ? m_others->close(handle) : EBADF;
    // Only the handle's settings go; the pending conversion and the selected input carry over to
    // the next opening.
    m_open.erase(handle);
    return 0;
}
