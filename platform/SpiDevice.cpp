/*
 * Drives SPI devices in two layers: SpiDevice holds one opened handle and forwards each step to
 * the bus that issued it, and BoardSpiBus turns the steps into spidev calls. open() has to succeed
 * first, as a closed SpiDevice answers EBADF. While SeamJournal is on, transfers on an open device
 * are recorded there too.
 */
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

// Wraps the ioctl directly because a later call could overwrite errno.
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
    // O_CLOEXEC keeps the descriptor from being inherited by programs the process starts.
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
    // Clears the fields not set below as well, such as the delay and chip-select ones, which the
    // kernel would otherwise read as stack garbage.
    std::memset(&tr, 0, sizeof tr);
    // The kernel's buffer fields are 64-bit integers, hence the casts; a null pointer becomes 0,
    // which spidev takes as no buffer.
    tr.tx_buf = reinterpret_cast<quintptr>(tx);
    tr.rx_buf = reinterpret_cast<quintptr>(rx);
    tr.len = len;
    tr.speed_hz = speedHz;
    tr.bits_per_word = bitsPerWord;
    // spidev answers a message with the number of bytes moved; below 1 it failed.
    const int r = ::ioctl(handle, SPI_IOC_MESSAGE(1), &tr);
    if (r < 0)
        return errno;
    // An answer of 0 sets no errno, so EIO stands in for it: 0 gives EIO, 4 gives 0.
    return r < 1 ? EIO : 0;
}

int BoardSpiBus::close(int handle) { return ::close(handle) < 0 ? errno : 0; }

// ---------------------------------------------------------------------------------------------------------------

SpiDevice::~SpiDevice() { close(); }

int SpiDevice::open(const QString &device)
{
    // Releases the handle of an earlier open; if the new open fails, the object stays closed.
    close();
    SpiBus *bus = SpiBus::instance();
    int handle = -1;
    const int error = bus->open(device, &handle);
    if (error)
        return error;
    // Remembered so that later steps and close() reach the bus that issued the handle, even if
    // another is installed meanwhile.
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
        // Bytes 0x01 0xA0 on "/dev/spidev2.0" give "spi /dev/spidev2.0 01 a0"; a null tx leaves
        // the byte part empty.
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
    // Reset even after a failed close: Linux has normally released the descriptor by then, and a
    // second close could hit its next owner.
    m_bus = nullptr;
    m_handle = -1;
    return error;
}
