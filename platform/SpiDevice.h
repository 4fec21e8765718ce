#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVector>
#include <memory>

// The board's spidev devices ("/dev/spidev2.0"). Every step returns 0 or the errno of its failure, so the
// instrument classes can write their own perror texts and go on.
//
// SpiBus is the seam: the board's form drives spidev with its ioctls (the device found under Paths::sys());
// tests install a recorder, and the simulated instrument its ADC and LED driver. SpiDevice is what the
// instrument classes hold: one opened device on the installed bus, closed at the latest when it goes.
// Threads: a SpiDevice belongs to the thread that uses it; a bus serves every thread at once (the board's through
// separate descriptors, the recorder under its lock).
class SpiBus
{
public:
    virtual ~SpiBus() = default;

    virtual int open(const QString &device, int *handle) = 0;
    virtual int setMode(int handle, quint8 mode) = 0;
    virtual int readMode(int handle, quint8 *mode) = 0;
    virtual int setMaxSpeed(int handle, quint32 hz) = 0;
    virtual int readMaxSpeed(int handle, quint32 *hz) = 0;
    // One SPI_IOC_MESSAGE(1) transfer: tx (or none) sent, rx (or none) filled, len bytes each.
    virtual int transfer(int handle, const char *tx, char *rx, quint32 len, quint32 speedHz, quint8 bitsPerWord) = 0;
    virtual int close(int handle) = 0;

    // The process-wide bus: the board's unless a test or the simulated instrument installed its own (not owned).
    static SpiBus *instance();
    static void setInstance(SpiBus *bus);
};

class BoardSpiBus : public SpiBus
{
public:
    int open(const QString &device, int *handle) override;
    int setMode(int handle, quint8 mode) override;
    int readMode(int handle, quint8 *mode) override;
    int setMaxSpeed(int handle, quint32 hz) override;
    int readMaxSpeed(int handle, quint32 *hz) override;
    int transfer(int handle, const char *tx, char *rx, quint32 len, quint32 speedHz, quint8 bitsPerWord) override;
    int close(int handle) override;
};

class SpiDevice
{
public:
    SpiDevice() = default;
    ~SpiDevice();
    SpiDevice(const SpiDevice &) = delete;
    SpiDevice &operator=(const SpiDevice &) = delete;

    int open(const QString &device);
    int setMode(quint8 mode);
    int readMode(quint8 *mode);
    int setMaxSpeed(quint32 hz);
    int readMaxSpeed(quint32 *hz);
    int transfer(const char *tx, char *rx, quint32 len, quint32 speedHz, quint8 bitsPerWord = 0);
    int close();
    bool isOpen() const { return m_bus != nullptr; }

private:
    SpiBus *m_bus = nullptr;
    int m_handle = -1;
    QString m_device;
};
