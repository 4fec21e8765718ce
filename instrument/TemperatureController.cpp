#include "TemperatureController.h"

#include "ThermistorConversions.h"
#include "instrument/Logging.h"
#include "platform/Paths.h"
#include "platform/SpiDevice.h"
#include "platform/Sysfs.h"

#include <QDebug>
#include <QTextStream>
#include <cerrno>
#include <cstdio>

namespace {
const QString AdcDevice = QStringLiteral("/dev/spidev1.0");
constexpr unsigned char SelectLine = 118;
constexpr int FluorescenceConversions = 40;
constexpr int FirstAveraged = 31;   // conversions before this one only settle the input
constexpr int OutOfRangeTemperature = 100;

void perrorWith(int error, const char *text)
{
    errno = error;
    std::perror(text);
}

void reportRange(TemperatureController::Range range)
{
    if (range == TemperatureController::OverRange)
        perrorWith(errno, "readADC - overvoltage occured");
    else if (range == TemperatureController::UnderRange)
        perrorWith(errno, "readADC - undervoltage occured");
}
} // namespace

TemperatureController::TemperatureController(QObject *parent)
    : QObject(parent)
{
    newRawFile();
}

void TemperatureController::newRawFile()
{
    m_rawFile.setFileName(Paths::app(QStringLiteral("%1/RawData_%2.txt")
                                         .arg(QStringLiteral("Rawdata"),
                                              Clock::instance()->now().toString(QStringLiteral("yyyyMMddhhmmss")))));
}

quint32 TemperatureController::commandWord(unsigned char input, OversamplingRatio ratio)
{
    return 0xB0000000u | (quint32(input & 1) << 27) | (quint32(input & 6) << 23) | ((quint32(ratio) & 0xF) << 20);
}

TemperatureController::Range TemperatureController::classify(quint32 word, int *code)
{
    if ((word & 0x30000000u) == 0x30000000u)
        return OverRange;
    if ((word >> 24) < 16)
        return UnderRange;
    quint32 raw = (word >> 5) & 0xFFFFFFu;
    if (raw & 0x800000u)
        raw |= 0xFF000000u;
    *code = qint32(raw);
    return InRange;
}

int TemperatureController::fluorescenceAverage(const QVector<int> &codes)
{
    const int n = int(codes.size());
    if (n == 0)
        return 0;
    qint64 sum = 0;
    int largest = codes.first(), smallest = codes.first();
    for (int c : codes) {
        sum += c;
        largest = qMax(largest, c);
        smallest = qMin(smallest, c);
    }
    // Two codes leave the trimmed mean without a divisor; their mean on the scale of one code (code / 4) is the
    // nearest value to report.
    if (n == 2)
        return int(sum / 8);
    return int((sum - largest - smallest) / (4 * (n - 2)));
}

void TemperatureController::pabort(const char *text) { std::perror(text); }

int TemperatureController::readBytes(SpiDevice &device, char *rx, char *tx)
{
    // 32-bit words: the driver clocks the native word's bit 31 first.
    const int error = device.transfer(tx, rx, quint32(m_length), m_speed, 32);
    if (error)
        perrorWith(error, "SPI read bytes failed");
    return error;
}

template <typename Body>
int TemperatureController::sequence(unsigned char input, OversamplingRatio ratio, Body body)
{
    ClockMutexLocker locker(&m_lock);
    if (!Sysfs::exists(QStringLiteral("/sys/class/gpio/gpio%1").arg(int(SelectLine)))) {
        qCDebug(lcInstrument, "creatr gpio118");
        m_gpio.StartGpio(SelectLine);
    }
    m_gpio.ProcGpio(SelectLine, 0);
    const quint32 command = commandWord(input, ratio);

    SpiDevice device;
    if (const int error = device.open(AdcDevice))
        perrorWith(error, "can't open devicespi1");
    if (const int error = device.setMode(m_mode))
        perrorWith(error, "can't set spi mode");
    if (const int error = device.readMode(&m_mode))
        perrorWith(error, "can't get spi mode");
    if (const int error = device.setMaxSpeed(m_speed))
        perrorWith(error, "can't set max speed hz");
    if (const int error = device.readMaxSpeed(&m_speed))
        perrorWith(error, "can't get max speed hz");

    // A failed transfer leaves the word of the one before; only a new sequence starts from zero.
    quint32 rx = 0;
    const int result = body(device, command, &rx);

    device.close();
    m_gpio.ProcGpio(SelectLine, 1);
    return result;
}

TemperatureController::Range TemperatureController::convert(SpiDevice &device, quint32 command, quint32 *rx,
                                                            qint64 settleMs, int *code, bool *selected)
{
    // Timed by sleeping before each transfer, never by polling the end-of-conversion flag.
    Clock::instance()->sleepMs(settleMs);
    // A failed transfer reaches nothing: the word it leaves is the one before it.
    if (readBytes(device, reinterpret_cast<char *>(rx), reinterpret_cast<char *>(&command)) != 0)
        return NotConverted;
    *selected = true;
    const Range range = classify(*rx, code);
    reportRange(range);
    return range;
}

int TemperatureController::temperatureRead(SpiDevice &device, quint32 command, quint32 *rx, bool test,
                                           bool *measured, bool *converted)
{
    int result = 0;
    bool selected = false;
    Range counted = NotConverted;
    for (int i = 0; i < 2; ++i) {
        int code = 0;
        // A completed transfer brings the conversion the last completed one started: of this input only when that
        // one was of this sequence (the first brings what the sequence before left running).
        const bool ofInput = selected;
        const Range range = convert(device, command, rx, 6, &code, &selected);
        if (!test && (range == OverRange || range == UnderRange))
            qCDebug(lcInstrument, range == OverRange ? "readADC - overvoltage occured " : "readADC - undervoltage occured ");
        counted = ofInput ? range : NotConverted;
        *measured = counted == InRange;
        if (counted == InRange)
            result = code;
        else if (test)
            result = counted == OverRange ? -1 : 0;
        else
            result = OutOfRangeTemperature;
    }
    if (counted == NotConverted)
        qCDebug(lcInstrument) << "readADC: a transfer of the temperature read failed: no conversion of its input";
    if (converted)
        *converted = counted != NotConverted;
    return result;
}

int TemperatureController::fluorescenceRead(SpiDevice &device, quint32 command, quint32 *rx, unsigned char input,
                                            int tag, bool *measured)
{
    // A log that cannot be opened loses its line; the reading stands.
    const bool logged = m_rawFile.open(QIODevice::WriteOnly | QIODevice::Append);
    QString line;
    QTextStream log(&line);
    const qint64 started = Clock::instance()->monotonicMs();
    QVector<int> codes;
    int over = 0, under = 0, failed = 0;  // among the averaged conversions
    bool selected = false;
    for (int i = 1; i <= FluorescenceConversions; ++i) {
        int code = 0;
        const bool ofInput = selected;
        const Range range = convert(device, command, rx, 5, &code, &selected);
        const bool averaged = i >= FirstAveraged;
        // The log keeps what each completed transfer brought, and "0" for a failed one.
        if (range == OverRange) {
            over += averaged;
            log << "-1" << '\t';
        } else if (range == UnderRange || range == NotConverted) {
            under += averaged && range == UnderRange;
            failed += averaged && range == NotConverted;
            log << "0" << '\t';
        } else {
            qCDebug(lcInstrument) << "read conversion is " << tag << code;
            // Only a conversion of this input is averaged: one that no transfer of this read started is another's.
            if (averaged && ofInput)
                codes << code;
            log << code << '\t';
        }
    }
    qCDebug(lcInstrument) << "PCR run time is " << (Clock::instance()->monotonicMs() - started) / 1000 << "s";
    log << QString(28, QLatin1Char('=')) << int(input) << tag << '\n';
    log.flush();
    if (logged) {
        m_rawFile.write(line.toUtf8());
        m_rawFile.close();
    }
    // An input over or under range all through the averaged conversions (a saturated or dark photodiode, a converter
    // that does not answer), or transfers that failed there, leave nothing to average: the 0 that stands for it is no
    // reading.
    *measured = !codes.isEmpty();
    if (codes.isEmpty())
        qCDebug(lcInstrument) << "readADC: no conversion in range among the last ten of input" << int(input) << "tag"
                              << tag << "- over range:" << over << "under range:" << under
                              << "failed transfers:" << failed;
    return fluorescenceAverage(codes);
}

int TemperatureController::testRead(SpiDevice &device, quint32 command, quint32 *rx, int count, bool *measured)
{
    const qint64 started = Clock::instance()->monotonicMs();
    qint64 sum = 0;
    int collected = 0;
    int inRange = 0;
    bool selected = false;
    for (int i = 1; i <= count; ++i) {
        int code = 0;
        const bool ofInput = selected;
        const Range range = convert(device, command, rx, 5, &code, &selected);
        if (range == InRange)
            qCDebug(lcInstrument) << "read conversion is " << code;
        // A conversion that did not come, or is not of this input, counts as the under-range 0: no level.
        const Range counted = ofInput ? range : NotConverted;
        const int value = counted == InRange ? code : counted == OverRange ? -1 : 0;
        if (i >= FirstAveraged) {
            sum += value;
            ++collected;
            inRange += counted == InRange;
        }
    }
    *measured = inRange > 0;
    qCDebug(lcInstrument) << "PCR run is " << (Clock::instance()->monotonicMs() - started) / 1000;
    if (collected == 0) {
        qCDebug(lcInstrument) << "readADCtest: no conversion after the 30th of" << count;
        return 0;
    }
    return int(sum / collected);
}

int TemperatureController::readADC(unsigned char input, int sequenceKind, int, OversamplingRatio ratio, int tag,
                                   bool *measured)
{
    bool measurement = false;
    const int result = sequence(input, ratio, [&](SpiDevice &device, quint32 command, quint32 *rx) {
        if (sequenceKind == 1)
            return temperatureRead(device, command, rx, false, &measurement);
        return fluorescenceRead(device, command, rx, input, tag, &measurement);
    });
    if (measured)
        *measured = measurement;
    return result;
}

int TemperatureController::readADCtest(unsigned char input, int sequenceKind, int, OversamplingRatio ratio, int count,
                                       bool *measured)
{
    bool measurement = false;
    const int result = sequence(input, ratio, [&](SpiDevice &device, quint32 command, quint32 *rx) {
        if (sequenceKind == 1)
            return temperatureRead(device, command, rx, true, &measurement);
        return testRead(device, command, rx, count, &measurement);
    });
    if (measured)
        *measured = measurement;
    return result;
}

double TemperatureController::temperature(unsigned char input, double (*formula)(int))
{
    bool converted = false;
    const int code = sequence(input, OSR_512, [&](SpiDevice &device, quint32 command, quint32 *rx) {
        bool measured = false;
        return temperatureRead(device, command, rx, false, &measured, &converted);
    });
    // No conversion of the sensor is no temperature: the value a failed sensor gives, which every reader of a
    // temperature takes as failed.
    return converted ? formula(code) : ThermistorConversions::FailedReading;
}

double TemperatureController::traced(const char *name, unsigned char input, double (*formula)(int))
{
    qCDebug(lcInstrument, "%s", name);
    const double t = temperature(input, formula);
    qCDebug(lcInstrument) << name << t;
    return t;
}

double TemperatureController::currentTemperatureSC30()
{
    return traced("currentTemperatureSC30", 2, ThermistorConversions::sc30);
}

double TemperatureController::currentTemperatureSC30F()
{
    return traced("currentTemperatureSC30F", 2, ThermistorConversions::sc30f);
}

double TemperatureController::currentTemperatureKS103J2()
{
    qCDebug(lcInstrument, "currentTemperatureKS103J2");
    return temperature(2, ThermistorConversions::ks103j2);
}

double TemperatureController::currentTemperatureNCU18XH103()
{
    return traced("currentTemperatureNCU18XH103", 5, ThermistorConversions::ncu18xh103);
}

double TemperatureController::currentTemperatureNCU18XH103_new()
{
    return traced("currentTemperatureNCU18XH103_new", 4, ThermistorConversions::ncu18xh103New);
}

double TemperatureController::currentTemperatureNTCALVG03()
{
    return traced("currentTemperatureNTCALVG03", 3, ThermistorConversions::ntcalvg03);
}
