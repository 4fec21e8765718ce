#pragma once

#include "platform/SpiDevice.h"

#include <QMutex>
#include <QStringList>
#include <QVector>
#include <functional>
#include <map>

// The 24-bit ADC behind "/dev/spidev1.0", at the level of its 32-bit words, on the SPI seam. Other devices go
// to the bus it was given (or fail to open without one).
//
// As the chip does:
// - the command word is read as the wire carries it: with 32-bit words the native word, bit 31 first; with
//   8-bit words the bytes in buffer order. A word without its enable bit (29) keeps the input and ratio;
// - a transfer returns the conversion that the previous transfer started, of the input that one selected, and
//   starts the next; a conversion lasts 287.5 us x 2^(ratio code - 1) of clock time (about 0.3 ms at code 1,
//   2.3 ms at code 4), and a transfer during it reads all ones (the busy output) and changes nothing;
// - it answers only while GPIO 118 (the select line) reads 0; otherwise it reads all zeros.
// Inputs are fed by a source: per input a code, a sequence of readings (the last one repeats), over range or
// under range; or a function set by the simulated instrument.
//
// Threads: every call is served under one lock; the events it records (select changes and transfers) are in the
// order they happened.
class SimulatedAdc : public SpiBus
{
public:
    static const QString Device;

    struct Reading
    {
        enum Kind { Code, OverRange, UnderRange };
        Kind kind = Code;
        int code = 0;
        static Reading over() { return {OverRange, 0}; }
        static Reading under() { return {UnderRange, 0}; }
        static Reading of(int code) { return {Code, code}; }
    };
    struct Transfer
    {
        quint32 command = 0;
        quint32 reply = 0;
        qint64 atUs = 0;
    };

    // Watches the select line through the sysfs seam while it lives.
    explicit SimulatedAdc(SpiBus *others = nullptr);
    ~SimulatedAdc() override;

    void setCode(int input, int code);
    void setReadings(int input, const QVector<Reading> &readings);
    // Replaces the readings of every input (the simulated instrument's model).
    void setSource(std::function<Reading(int input)> source);

    void setPresent(bool present);                 // false: the device cannot be opened
    // The given transfers from now on (1 the next one) fail and leave the receive buffer alone.
    void failTransfers(const QList<int> &nth, int error);
    // Asked at every transfer with the input its command selects (or the one selected before, for a command
    // without its enable bit) and the transfer's number since its device was opened (1 the first): an error
    // number fails the transfer as failTransfers() does, 0 lets it through. Called under the converter's lock.
    void setTransferFault(std::function<int(int input, int nth)> fault);

    // The word that carries a reading.
    static quint32 outputWord(const Reading &reading);

    QList<Transfer> transfers() const;
    QList<quint32> commands() const;
    // "select 0", "select 1" and "transfer <command hex>" in the order they happened.
    QStringList events() const;
    void clear();
    // Whether transfers and events are kept for the calls above (from the start they are). The simulated
    // instrument's own ADC keeps none: a run makes millions of transfers that nobody asks about.
    void setRecording(bool on);

    int open(const QString &device, int *handle) override;
    int setMode(int handle, quint8 mode) override;
    int readMode(int handle, quint8 *mode) override;
    int setMaxSpeed(int handle, quint32 hz) override;
    int readMaxSpeed(int handle, quint32 *hz) override;
    int transfer(int handle, const char *tx, char *rx, quint32 len, quint32 speedHz, quint8 bitsPerWord) override;
    int close(int handle) override;

private:
    // ADC handles stand above every handle of the other bus.
    static constexpr int FirstHandle = 1 << 24;
    struct Settings
    {
        quint8 mode = 0;
        quint32 maxSpeed = 0;
        int transfers = 0;  // since the device was opened
    };

    bool isAdc(int handle) const;
    Reading nextReading(int input);
    bool selected() const;

    SpiBus *m_others;
    int m_observer = -1;
    mutable QMutex m_lock;
    std::map<int, Settings> m_open;
    int m_nextHandle = FirstHandle;
    bool m_present = true;
    QList<int> m_failing;  // transfer numbers, counted in m_attempts
    int m_attempts = 0;
    int m_failError = 0;

    std::map<int, QVector<Reading>> m_readings;
    std::map<int, int> m_position;
    std::function<Reading(int)> m_source;
    std::function<int(int, int)> m_transferFault;

    int m_input = 0;        // selected by the last accepted command
    int m_ratio = 1;
    bool m_recording = true;
    Reading m_pending;      // the conversion in progress, reported by the next transfer
    qint64 m_readyAtUs = 0;

    QList<Transfer> m_transfers;
    QStringList m_events;
};
