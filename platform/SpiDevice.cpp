#include "SpiDevice.h"

#include "Paths.h"
#include "SeamJournal.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/spi/spidev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
std::atomic<SpiBus *> g_bus{nullptr};

int ioctlResult(int r) { return r < 0 ? errno : 0; }
} // namespace

SpiBus *SpiBus::instance()
{
    static BoardSpiBus board;
    SpiBus *b = g_bus.load();
    return b ? b : &board;
}

void SpiBus::setInstance(SpiBus *bus) { g_bus = bus; }

// ---------------------------------------------------------------------------------------------------------------

int BoardSpiBus::open(const QString &device, int *handle)
{
    const int fd = ::open(QFile::encodeName(Paths::sys(device)).constData(), O_RDWR | O_CLOEXEC);
    *handle = fd;
    return fd < 0 ? errno : 0;
}

int BoardSpiBus::setMode(int handle, quint8 mode) { return ioctlResult(::ioctl(handle, SPI_IOC_WR_MODE, &mode)); }

int BoardSpiBus::readMode(int handle, quint8 *mode) { return ioctlResult(::ioctl(handle, SPI_IOC_RD_MODE, mode)); }

int BoardSpiBus::setMaxSpeed(int handle, quint32 hz)
{
    return ioctlResult(::ioctl(handle, SPI_IOC_WR_MAX_SPEED_HZ, &hz));
}

int BoardSpiBus::readMaxSpeed(int handle, quint32 *hz)
{
    return ioctlResult(::ioctl(handle, SPI_IOC_RD_MAX_SPEED_HZ, hz));
}

int BoardSpiBus::transfer(int handle, const char *tx, char *rx, quint32 len, quint32 speedHz, quint8 bitsPerWord)
{
    struct spi_ioc_transfer tr;
    std::memset(&tr, 0, sizeof tr);
    tr.tx_buf = reinterpret_cast<quintptr>(tx);
    tr.rx_buf = reinterpret_cast<quintptr>(rx);
    tr.len = len;
    tr.speed_hz = speedHz;
    tr.bits_per_word = bitsPerWord;
    // spidev answers a message with the number of bytes moved; below 1 it failed.
    const int r = ::ioctl(handle, SPI_IOC_MESSAGE(1), &tr);
    if (r < 0)
        return errno;
    return r < 1 ? EIO : 0;
}

int BoardSpiBus::close(int handle) { return ::close(handle) < 0 ? errno : 0; }

// ---------------------------------------------------------------------------------------------------------------

SpiDevice::~SpiDevice() { close(); }

int SpiDevice::open(const QString &device)
{
    close();
    SpiBus *bus = SpiBus::instance();
    int handle = -1;
    const int error = bus->open(device, &handle);
    if (error)
        return error;
    m_bus = bus;
    m_handle = handle;
    m_device = device;
    return 0;
}

int SpiDevice::setMode(quint8 mode) { return m_bus ? m_bus->setMode(m_handle, mode) : EBADF; }
int SpiDevice::readMode(quint8 *mode) { return m_bus ? m_bus->readMode(m_handle, mode) : EBADF; }
int SpiDevice::setMaxSpeed(quint32 hz) { return m_bus ? m_bus->setMaxSpeed(m_handle, hz) : EBADF; }
int SpiDevice::readMaxSpeed(quint32 *hz) { return m_bus ? m_bus->readMaxSpeed(m_handle, hz) : EBADF; }

int SpiDevice::transfer(const char *tx, char *rx, quint32 len, quint32 speedHz, quint8 bitsPerWord)
{
    if (!m_bus)
        return EBADF;
    const int error = m_bus->transfer(m_handle, tx, rx, len, speedHz, bitsPerWord);
    if (SeamJournal::isEnabled()) {
        QString entry = QStringLiteral("spi ") + m_device + QLatin1Char(' ')
                        + QString::fromLatin1(tx ? QByteArray(tx, int(len)).toHex(' ') : QByteArray());
        if (error)
            entry += QStringLiteral(" failed");
        SeamJournal::record(entry);
    }
    return error;
}

int SpiDevice::close()
{
    if (!m_bus)
        return EBADF;
    const int error = m_bus->close(m_handle);
    m_bus = nullptr;
    m_handle = -1;
    return error;
}

// ---------------------------------------------------------------------------------------------------------------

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
    m_failures.clear();
    m_opens = m_closes = 0;
}

int RecordingSpiBus::takeFailure(Step step, const QString &device)
{
    for (int i = 0; i < m_failures.size(); ++i) {
        const Failure &f = m_failures[i];
        if (f.step == step && (f.device.isEmpty() || f.device == device)) {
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
    Open_ o;
    o.device = device;
    o.open = true;
    // Every send opens its device afresh: reuse the slot of a closed one.
    for (int i = 0; i < m_handles.size(); ++i) {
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
    r.tx = tx ? QByteArray(tx, int(len)) : QByteArray();
    r.length = len;
    r.hasRx = rx != nullptr;
    r.speedHz = speedHz;
    r.bitsPerWord = bitsPerWord;
    r.mode = o.mode;
    r.maxSpeedHz = o.maxSpeed;
    r.error = takeFailure(Transfer, o.device);
    m_records.append(r);
    if (rx && !r.error)
        std::memset(rx, 0, len);
    return r.error;
}

int RecordingSpiBus::close(int handle)
{
    QMutexLocker l(&m_lock);
    if (const int error = takeFailure(Close, m_handles.value(handle).device))
        return error;
    ++m_closes;
    m_handles[handle].open = false;
    return 0;
}
