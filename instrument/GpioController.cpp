/*
 * Turns requests for pins and PWM channels into writes of the kernel's sysfs files. Each write
 * stands alone: a failure does not keep the next write from being made, and repeated failure lines
 * are held back by RepeatedFailure. ProcGpio() tells its caller about a failure, while the PWM
 * methods return nothing. A GPIO line must be exported by StartGpio() before ProcGpio() finds its
 * files; of the PWM channels only the fan's is exported here.
 */
#include "GpioController.h"

#include "core/RepeatedFailure.h"
#include "core/SystemConfig.h"
#include "instrument/Logging.h"
#include "platform/Sysfs.h"

#include <QByteArray>
#include <QDebug>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace {
// A write that keeps failing is reported the first time and then once a minute, with the count in between.
void unable(const QString &key, const QString &line)
{
    qint64 heldBack = 0;
    if (!RepeatedFailure::due(key, &heldBack))
        return;
    if (heldBack > 0)
        qCDebug(lcInstrument).noquote() << line << RepeatedFailure::heldBackNote(heldBack);
    else
        qCDebug(lcInstrument).noquote() << line;
}
// The line serves as its own key, so failures of different pins are held back separately.
void unable(const QString &line) { unable(line, line); }

QString gpioFile(unsigned char pin, const char *file)
{
    return QStringLiteral("/sys/class/gpio/gpio%1/%2").arg(int(pin)).arg(QLatin1String(file));
}

// Period, duty, enable: each file on its own, in this order, whatever became of the one before. A channel that is
// not there fails all three on every call: its lines are written the first time, then once a minute the first of
// them with the count of failed calls in between.
template <typename N>
void writePwm(const char *chip, N period, N duty)
{
    const QString dir = QStringLiteral("/sys/class/pwm/") + QLatin1String(chip) + QStringLiteral("/pwm0/");
    const QString unableTo = QStringLiteral("Unable to write ") + dir;
    QStringList failed;
    // The period goes first because the kernel refuses a duty longer than the period, and a
    // freshly exported channel has a period of 0.
    if (Sysfs::write(dir + QStringLiteral("period"), QByteArray::number(period)) != 0)
        failed << unableTo + QStringLiteral("period ") + QString::number(period);
    if (Sysfs::write(dir + QStringLiteral("duty_cycle"), QByteArray::number(duty)) != 0)
        failed << unableTo + QStringLiteral("duty_cycle ") + QString::number(duty);
    if (Sysfs::write(dir + QStringLiteral("enable"), "1") != 0)
        failed << unableTo + QStringLiteral("enable");
    if (failed.isEmpty())
        return;
    qint64 heldBack = 0;
    // The key names the channel and not the values, so a control loop that changes the duty on
    // every pass does not get a fresh line each time.
    if (!RepeatedFailure::due(unableTo, &heldBack))
        return;
    if (heldBack > 0) {
        qCDebug(lcInstrument).noquote() << failed.first() << RepeatedFailure::heldBackNote(heldBack);
        return;
    }
    for (const QString &line : std::as_const(failed))
        qCDebug(lcInstrument).noquote() << line;
}
} // namespace

void GpioController::StartGpio(unsigned char pin)
{
    if (Sysfs::write(QStringLiteral("/sys/class/gpio/export"), QByteArray::number(int(pin))) != 0)
        unable(QStringLiteral("Unable to export a pin %1").arg(int(pin)));
}

bool GpioController::ProcGpio(unsigned char pin, unsigned char value)
{
    // The direction must come first, since an input line does not take a value. In the sysfs
    // interface "out" also sets the line low, so a line reaches 1 only with the second write.
    const bool direction = Sysfs::write(gpioFile(pin, "direction"), "out") == 0;
    if (!direction)
        unable(QStringLiteral("Unable to direction a pin %1").arg(int(pin)));
    const bool set = Sysfs::write(gpioFile(pin, "value"), QByteArray::number(int(value))) == 0;
    if (!set)
        unable(QStringLiteral("Unable to value a pin %1").arg(int(pin)));
    return direction && set;
}

void GpioController::Controlchannel(unsigned char channel)
{
    qCDebug(lcInstrument) << "Controlchannel" << int(channel);
    static const unsigned char lines[] = {27, 26, 30, 31};
    for (unsigned char line : lines) {
        if (!Sysfs::exists(QStringLiteral("/sys/class/gpio/gpio%1").arg(int(line)))) {
            std::printf("creatr gpio%d\n", int(line));
            std::fflush(stdout);
            StartGpio(line);
        }
    }
    const unsigned char v = static_cast<unsigned char>(channel - 1);
    const int b3 = (v >> 3) & 1, b2 = (v >> 2) & 1, b1 = (v >> 1) & 1, b0 = v & 1;
    // The lines change one after another, so other channels are selected in passing; a reading may
    // start only after the last write.
    ProcGpio(27, b3);
    ProcGpio(26, b2);
    ProcGpio(30, b1);
    ProcGpio(31, b0);
    qCDebug(lcInstrument) << "Controlchannel end " << b3 << b2 << b1 << b0;
}

void GpioController::procPWM(unsigned int period, unsigned int duty) { writePwm("pwmchip5", period, duty); }

void GpioController::procLidPWM(int period, int duty) { writePwm("pwmchip6", period, duty); }

void GpioController::procFunPWM(unsigned int period, unsigned int duty) { writePwm("pwmchip7", period, duty); }

void GpioController::StopProcPWM()
{
    qCDebug(lcInstrument) << "StopProcPWM";
    // Only the enable file changes. The next procPWM() writes "1" there again, so a stop lasts
    // only when no control pass follows it.
    if (Sysfs::write(QStringLiteral("/sys/class/pwm/pwmchip5/pwm0/enable"), "0") != 0)
        unable(QStringLiteral("Unable stop to write /sys/class/pwm/pwmchip5/pwm0/enable"));
}

void GpioController::StopLidPWM()
{
    qCDebug(lcInstrument) << "StopLidPWM";
    if (Sysfs::write(QStringLiteral("/sys/class/pwm/pwmchip6/pwm0/enable"), "0") != 0)
        unable(QStringLiteral("Unable stop to write /sys/class/pwm/pwmchip6/pwm0/enable"));
}

void GpioController::StopProcFunPWM()
{
    qCDebug(lcInstrument) << "StopProcFunPWM";
    // Exporting fails harmlessly when the channel is exported already; nothing here is reported.
    const QString dir = QStringLiteral("/sys/class/pwm/pwmchip7/");
    Sysfs::write(dir + QStringLiteral("export"), "0");
    Sysfs::write(dir + QStringLiteral("pwm0/period"), "40000");
    // The channel stays enabled at a fixed duty: the whole period of 40000, or 30600 (76.5 %) for
    // fan version 0.
    Sysfs::write(dir + QStringLiteral("pwm0/duty_cycle"), SystemConfig::GetInstance()->getFunVer() != 0 ? "40000" : "30600");
    Sysfs::write(dir + QStringLiteral("pwm0/enable"), "1");
}

void GpioController::exportFunPWM()
{
    // The kernel refuses a second export, which would otherwise be reported as a failure on every
    // call.
    if (Sysfs::exists(QStringLiteral("/sys/class/pwm/pwmchip7/pwm0")))
        return;
    if (Sysfs::write(QStringLiteral("/sys/class/pwm/pwmchip7/export"), "0") != 0)
        unable(QStringLiteral("Unable to write /sys/class/pwm/pwmchip7/export"));
}
