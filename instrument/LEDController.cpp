#include "LEDController.h"

#include "instrument/Logging.h"
#include "platform/Sysfs.h"
#include "platform/SpiDevice.h"

#include <QByteArray>
#include <QDebug>
#include <QString>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

quint8 LEDController::mode = 0;
quint32 LEDController::speed = 1000000;

namespace {
const char *const LedDevice = "/dev/spidev2.0";
const char *const PotDevice = "/dev/spidev3.0";
constexpr unsigned char LatchLine = 20;
constexpr unsigned char ProgramLine = 25;

void perrorWith(int error, const char *text)
{
    errno = error;
    std::perror(text);
}

// Fields of `bits` bits from LED 15 down to LED 0, each most significant bit first.
template <int Bits, int Bytes>
void packFrame(unsigned char (&frame)[Bytes], const int (&fields)[16])
{
    std::memset(frame, 0, Bytes);
    int bit = 0;
    for (int led = 15; led >= 0; --led) {
        for (int b = Bits - 1; b >= 0; --b, ++bit)
            if ((fields[led] >> b) & 1)
                frame[bit / 8] |= static_cast<unsigned char>(0x80 >> (bit % 8));
    }
}
} // namespace

LEDController::LEDController() = default;

bool LEDController::lit(int led, bool test) const
{
    return test ? ((m_active >> led) & 1) != 0 : m_active == quint32(led);
}

quint8 LEDController::potentiometerCode(double milliamps) const
{
    // Currents the potentiometer cannot reach saturate: the formula has no finite value at 0 mA, and below
    // about 7.75 mA (code above 255) or above about 244 mA (negative resistance) the low 8 bits would pick an
    // arbitrary current.
    if (milliamps == 0.0 || !std::isfinite(milliamps))
        return 255;
    const double r = 1.24 / (milliamps / 1000.0) * 31.5 - m_fixedResistance;
    const double code = std::trunc(r * 256 / m_potResistance);
    if (std::isnan(code) || code > 255)
        return 255;
    if (code < 0)
        return 0;
    return static_cast<quint8>(code);
}

void LEDController::pabort(const char *text) { std::perror(text); }

int LEDController::readLEDBytes(SpiDevice &device, char *rx, char *tx, unsigned int length, unsigned int speedHz)
{
    // 8-bit words, the device's own word size; no delay, no chip-select change.
    const int error = device.transfer(tx, rx, length, speedHz, 8);
    if (error)
        perrorWith(error, "SPI read bytes failed");
    return error;
}

int LEDController::send(const char *name, const unsigned char *bytes, unsigned int length)
{
    SpiDevice device;
    int error = device.open(QLatin1String(name));
    if (error) {
        perrorWith(error, "can't open device");
        return -1;
    }
    quint8 m = mode;
    if ((error = device.setMode(m)))
        perrorWith(error, "can't set spi mode");
    if ((error = device.readMode(&m)))
        perrorWith(error, "can't get spi mode");
    quint32 hz = speed;
    if ((error = device.setMaxSpeed(hz)))
        perrorWith(error, "can't set max speed hz");
    if ((error = device.readMaxSpeed(&hz)))
        perrorWith(error, "can't get max speed hz");
    QByteArray tx(reinterpret_cast<const char *>(bytes), int(length));
    const int transferred = readLEDBytes(device, nullptr, tx.data(), length, m_spiSpeed);
    const int closed = device.close();
    return transferred || closed ? -1 : 0;
}

int LEDController::sendDotCorrection(bool test)
{
    int fields[16];
    for (int led = 0; led < 16; ++led)
        fields[led] = lit(led, test) ? (m_dotCorrection[led] & 0x3F) : 0;
    unsigned char frame[12];
    packFrame<6>(frame, fields);
    bool lines = m_gpio.ProcGpio(ProgramLine, 1);
    const int result = send(LedDevice, frame, sizeof frame);
    // The latch follows even a failed transfer.
    lines = m_gpio.ProcGpio(LatchLine, 1) && lines;
    lines = m_gpio.ProcGpio(LatchLine, 0) && lines;
    lines = m_gpio.ProcGpio(ProgramLine, 0) && lines;
    return frameTaken(lines ? result : -1);
}

int LEDController::sendGrayscale(bool test, bool latch)
{
    int fields[16];
    for (int led = 0; led < 16; ++led)
        fields[led] = lit(led, test) ? 4095 : 0;
    unsigned char frame[24];
    packFrame<12>(frame, fields);
    const int result = send(LedDevice, frame, sizeof frame);
    bool lines = true;
    if (latch) {
        lines = m_gpio.ProcGpio(LatchLine, 1);
        lines = m_gpio.ProcGpio(LatchLine, 0) && lines;
    }
    return frameTaken(lines ? result : -1);
}

int LEDController::frameTaken(int result)
{
    // What the driver shows after a frame it did not take is unknown (the LED lit before may stay lit): the blanking
    // keeps every output dark until it is started again.
    if (result != 0)
        stopBlankPWM();
    return result;
}

int LEDController::sendLEDIntensityFineValues()
{
    qCDebug(lcInstrument) << "sendLEDIntensityFineValues";
    return sendDotCorrection(false);
}

int LEDController::sendLEDIntensityFineValuesTest()
{
    qCDebug(lcInstrument) << "sendLEDIntensityFineValues";
    return sendDotCorrection(true);
}

int LEDController::sendLEDGrayscaleValues(bool latch)
{
    qCDebug(lcInstrument) << "sendLEDGrayscaleValues";
    return sendGrayscale(false, latch);
}

int LEDController::sendLEDGrayscaleValuesTest(bool latch)
{
    qCDebug(lcInstrument) << "sendLEDGrayscaleValues";
    return sendGrayscale(true, latch);
}

bool LEDController::setIntensity(double milliamps)
{
    qCDebug(lcInstrument) << "setIntensity";
    const unsigned char command[2] = {0x00, potentiometerCode(milliamps)};
    // Every send is made whatever the one before it did, as the driver has always been driven.
    const int current = send(PotDevice, command, sizeof command);
    const int dot = sendLEDIntensityFineValues();
    const int gray = sendLEDGrayscaleValues(true);
    return current == 0 && dot == 0 && gray == 0;
}

bool LEDController::activateLED(unsigned int led)
{
    m_active = led;
    const int dot = sendLEDIntensityFineValues();
    const int gray = sendLEDGrayscaleValues(true);
    return dot == 0 && gray == 0;
}

void LEDController::activateLEDtest(unsigned int mask)
{
    m_active = mask;
    sendLEDIntensityFineValuesTest();
    sendLEDGrayscaleValuesTest(true);
}

void LEDController::disableLEDs(bool forget)
{
    qCDebug(lcInstrument) << "disableLEDs";
    const quint32 remembered = m_active;
    m_active = 16;
    sendLEDIntensityFineValues();
    sendLEDGrayscaleValues(true);
    if (!forget)
        m_active = remembered;
}

bool LEDController::ledBlankPWM(unsigned int period, unsigned int duty)
{
    qCDebug(lcInstrument) << "ledBlankPWM";
    // Each file on its own; one that cannot be written is skipped. The export fails once the channel exists, so
    // only the channel's own three writes tell whether the blanking runs: without it every LED stays dark.
    const QString dir = QStringLiteral("/sys/class/pwm/pwmchip1/");
    Sysfs::write(dir + QStringLiteral("export"), "0");
    const int periodError = Sysfs::write(dir + QStringLiteral("pwm0/period"), QByteArray::number(period));
    const int dutyError = Sysfs::write(dir + QStringLiteral("pwm0/duty_cycle"), QByteArray::number(duty));
    const int enableError = Sysfs::write(dir + QStringLiteral("pwm0/enable"), "1");
    return periodError == 0 && dutyError == 0 && enableError == 0;
}

bool LEDController::stopBlankPWM()
{
    qCDebug(lcInstrument) << "stopBlankPWM";
    const QString enable = QStringLiteral("/sys/class/pwm/pwmchip1/pwm0/enable");
    if (Sysfs::write(enable, "0") == 0)
        return true;
    qCDebug(lcInstrument).noquote() << "Unable stop to write" << enable;
    return false;
}

bool LEDController::allDark()
{
    disableLEDs(true);
    return stopBlankPWM();
}

void LEDController::ledcontrollerInit()
{
    qCDebug(lcInstrument) << "ledcontrollerInit";
    for (int &dc : m_dotCorrection)
        dc = 63;
    for (unsigned char line : {LatchLine, ProgramLine}) {
        if (!Sysfs::exists(QStringLiteral("/sys/class/gpio/gpio%1").arg(int(line)))) {
            std::printf("creatr gpio%d\n", int(line));
            std::fflush(stdout);
            m_gpio.StartGpio(line);
        }
    }
    m_active = 16;
    ledBlankPWM(BlankPeriod, BlankDuty);
    setIntensity(20);
    disableLEDs(true);
    m_gpio.ProcGpio(LatchLine, 0);
    m_gpio.ProcGpio(ProgramLine, 0);
}
