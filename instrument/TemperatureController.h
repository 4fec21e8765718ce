#pragma once

#include "GpioController.h"
#include "platform/Clock.h"

#include <QFile>
#include <QObject>
#include <QVector>
#include <cstdint>

class SpiDevice;

// The converter's 4-bit oversampling code (bits 23..20 of the command word): 1 for fluorescence and
// light-source test reads, 4 for temperatures.
enum OversamplingRatio {
    OSR_64 = 1,
    OSR_128 = 2,
    OSR_256 = 3,
    OSR_512 = 4,
    OSR_1024 = 5,
    OSR_2048 = 6,
    OSR_4096 = 7,
    OSR_8192 = 8,
    OSR_16384 = 9,
    OSR_32768 = 15,
};

// The 24-bit ADC on "/dev/spidev1.0" (select line GPIO 118) and the temperature readers built on it.
//
// Threads: one clock lock per object covers a whole conversion sequence, from the export check of the select
// line to its release, so the run engine's lid and heat threads can share one object; the thermistor arithmetic
// runs outside the lock. Objects do not lock each other out. Every wait goes through the clock.
//
// Device errors go to standard error and the sequence goes on; callers see only the result values.
class TemperatureController : public QObject
{
    Q_OBJECT
public:
    // A conversion as its output word classifies it; NotConverted when its transfer failed (the word is then the one
    // before, not a conversion of this transfer).
    enum Range { InRange, OverRange, UnderRange, NotConverted };

    explicit TemperatureController(QObject *parent = nullptr);

    // Sequence 1: the temperature read (the second of two conversions); any other: the fluorescence read (a
    // trimmed mean of conversions 31 to 40, every conversion logged). The third argument is not used. *measured,
    // when asked for, tells whether the result is a measurement: a fluorescence read none of whose conversions 31
    // to 40 was in range answers 0 for nothing, and a temperature read whose second conversion was out of range
    // answers its stand-in 100.
    //
    // A conversion counts only when its transfer completed and an earlier transfer of the same sequence did too
    // (that one started it, on this sequence's input): a failed transfer leaves the word of the one before, and the
    // first transfer of a sequence brings the conversion that the sequence before left running. A conversion that
    // does not count is no measurement, as one out of range is: the temperature read answers 100, the fluorescence
    // read leaves it out of the average (and logs "0" for a failed transfer).
    int readADC(unsigned char input, int sequence, int unused, OversamplingRatio ratio, int tag,
                bool *measured = nullptr);
    // The light-source test: sequence 1 as the temperature read, else `count` conversions averaged from the
    // 31st on, out-of-range ones counted as -1 (over) or 0 (under). *measured, when asked for, is false when no
    // averaged conversion was in range: the result is then made of those stand-ins alone.
    int readADCtest(unsigned char input, int sequence, int unused, OversamplingRatio ratio, int count,
                    bool *measured = nullptr);
    // One 32-bit transfer on an opened device: received word, command word.
    int readBytes(SpiDevice &device, char *rx, char *tx);
    static void pabort(const char *text);

    // The thermistor readers; a read whose transfers failed (no conversion of the sensor's input) answers
    // ThermistorConversions::FailedReading, as a shorted sensor's code 0 does.
    double currentTemperatureSC30();
    double currentTemperatureSC30F();
    double currentTemperatureKS103J2();
    double currentTemperatureNCU18XH103();
    double currentTemperatureNCU18XH103_new();
    double currentTemperatureNTCALVG03();

    static quint32 commandWord(unsigned char input, OversamplingRatio ratio);
    // Classifies an output word; an in-range code is written to *code.
    static Range classify(quint32 word, int *code);
    // The fluorescence value of the in-range codes of conversions 31 to 40; 0 when there is none, which is no
    // reading (readADC() tells it apart).
    static int fluorescenceAverage(const QVector<int> &codes);

    QString rawFileName() const { return m_rawFile.fileName(); }
    // The raw fluorescence log from now on: a new file named by the time now (one per run).
    void newRawFile();

Q_SIGNALS:
    void sendLidSig2(int32_t value);

private:
    // The frame every sequence runs in: lock, select low, device opened and set up; the body's conversions;
    // device closed, select high, unlock.
    template <typename Body>
    int sequence(unsigned char input, OversamplingRatio ratio, Body body);
    // One conversion: the settling sleep, the transfer, the classification and its error line; NotConverted when
    // the transfer failed. *selected is set once a transfer completes: from then on the converter works on this
    // sequence's input, and the next completed transfer brings a conversion of it.
    Range convert(SpiDevice &device, quint32 command, quint32 *rx, qint64 settleMs, int *code, bool *selected);
    int temperatureRead(SpiDevice &device, quint32 command, quint32 *rx, bool test, bool *measured,
                        bool *converted = nullptr);
    int fluorescenceRead(SpiDevice &device, quint32 command, quint32 *rx, unsigned char input, int tag,
                         bool *measured);
    int testRead(SpiDevice &device, quint32 command, quint32 *rx, int count, bool *measured);
    double traced(const char *name, unsigned char input, double (*formula)(int));
    // The temperature read's code, through the formula; FailedReading when no conversion of the input came.
    double temperature(unsigned char input, double (*formula)(int));

    quint8 m_mode = 0;
    int m_length = 4;
    quint32 m_speed = 1000000;
    ClockMutex m_lock;
    GpioController m_gpio;
    QFile m_rawFile;
};
