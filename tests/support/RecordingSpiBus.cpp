/*
 * Plays an SPI bus in memory: a handle is an index into a list of slots that hold each device's
 * mode and speed. Every step first looks for a scripted failure and returns its error, or does its
 * work and returns 0. Transfers copy the slot's current settings into their record, so a test can
 * check what was in force at that moment. One lock covers slots, failures, records and counts.
 */
#include "RecordingSpiBus.h"

#include <QMutexLocker>
#include <cerrno>
#include <cstring>

void RecordingSpiBus::failNext(Step step, int error, const QString &device)
{
    QMutexLocker l(&m_lock);
    m_failures.append({step, error, device});
}

QList<RecordingSpiBus::Record> RecordingSpiBus::transfers() const
{
    QMutexLocker l(&m_lock);
    return m_records;
}

QList<RecordingSpiBus::Record> RecordingSpiBus::transfersOn(const QString &device) const
{
    QMutexLocker l(&m_lock);
    QList<Record> out;
    for (const Record &r : m_records)
        if (r.device == device)
            out << r;
    return out;
}

int RecordingSpiBus::openCount() const
{
    QMutexLocker l(&m_lock);
    return m_opens;
}

int RecordingSpiBus::closeCount() const
{
    QMutexLocker l(&m_lock);
    return m_closes;
}

void RecordingSpiBus::clear()
{
    QMutexLocker l(&m_lock);
    m_records.clear();
    // Failures not yet used are dropped too, but open handles and their settings remain valid.
    m_failures.clear();
    m_opens = m_closes = 0;
}

// Needs the lock held by the caller. The oldest matching failure is used up, so two queued for one
// step fail its next two runs; those for other steps or devices keep waiting.
int RecordingSpiBus::takeFailure(Step step, const QString &device)
{
    for (int i = 0; i < m_failures.size(); ++i) {
        const Failure &f = m_failures[i];
        if (f.step == step && (f.device.isEmpty() || f.device == device)) {
            // Copied first, since f refers to the entry about to be removed.
            const int error = f.error;
            m_failures.removeAt(i);
            return error;
        }
    }
    return 0;
}

template <typename Apply>
int RecordingSpiBus::settle(Step step, int handle, Apply apply)
{
    QMutexLocker l(&m_lock);
    if (const int error = takeFailure(step, m_handles.value(handle).device))
        return error;
    // Reached only without a failure, so a failed step leaves the setting as it was. It indexes
    // the slot directly and under the lock: the handle must come from open(), and the action must
    // not call a locking method.
    apply();
    return 0;
}

int RecordingSpiBus::open(const QString &device, int *handle)
{
    QMutexLocker l(&m_lock);
    *handle = -1;
    if (const int error = takeFailure(Open, device))
        return error;
    ++m_opens;
    // A fresh slot, so mode and speed of an earlier user do not carry over.
    Open_ o;
    o.device = device;
    o.open = true;
    // Every send opens its device afresh: reuse the slot of a closed one.
    for (int i = 0; i < m_handles.size(); ++i) {
        // With handles 0 and 1 open, closing 0 makes the next open return 0 again; the list grows
        // only when no slot is free.
        if (!m_handles[i].open) {
            m_handles[i] = o;
            *handle = i;
            return 0;
        }
    }
    m_handles.append(o);
    *handle = int(m_handles.size() - 1);
    return 0;
}

int RecordingSpiBus::setMode(int handle, quint8 mode)
{
    return settle(SetMode, handle, [&] { m_handles[handle].mode = mode; });
}

int RecordingSpiBus::readMode(int handle, quint8 *mode)
{
    return settle(ReadMode, handle, [&] { *mode = m_handles[handle].mode; });
}

int RecordingSpiBus::setMaxSpeed(int handle, quint32 hz)
{
    return settle(SetMaxSpeed, handle, [&] { m_handles[handle].maxSpeed = hz; });
}

int RecordingSpiBus::readMaxSpeed(int handle, quint32 *hz)
{
    return settle(ReadMaxSpeed, handle, [&] { *hz = m_handles[handle].maxSpeed; });
}

int RecordingSpiBus::transfer(int handle, const char *tx, char *rx, quint32 len, quint32 speedHz, quint8 bitsPerWord)
{
    QMutexLocker l(&m_lock);
    const Open_ &o = m_handles[handle];
    Record r;
    r.device = o.device;
    // Copied before the answer is written, so the sent bytes survive when tx and rx are the same
    // buffer.
    r.tx = tx ? QByteArray(tx, int(len)) : QByteArray();
    r.length = len;
    r.hasRx = rx != nullptr;
    r.speedHz = speedHz;
    r.bitsPerWord = bitsPerWord;
    r.mode = o.mode;
    r.maxSpeedHz = o.maxSpeed;
    r.error = takeFailure(Transfer, o.device);
    // Failed transfers are recorded as well, with their error; their receive buffer is left
    // untouched.
    m_records.append(r);
    if (rx && !r.error)
        std::memset(rx, 0, len);
    return r.error;
}

int RecordingSpiBus::close(int handle)
{
    QMutexLocker l(&m_lock);
    // A failed close is not counted and leaves the slot open, so open() will not reuse it.
    if (const int error = takeFailure(Close, m_handles.value(handle).device))
        return error;
    ++m_closes;
    m_handles[handle].open = false;
    return 0;
}
