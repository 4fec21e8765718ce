#include "SafeOutputs.h"

#include "GpioController.h"
#include "LEDController.h"

#include "instrument/Logging.h"
#include "platform/Paths.h"
#include "platform/Sysfs.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QString>
#include <QStringList>
#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char PeltierDir[] = "/sys/class/pwm/pwmchip5/pwm0/";
const char LidDir[] = "/sys/class/pwm/pwmchip6/pwm0/";

const char BlankingDir[] = "/sys/class/pwm/pwmchip1/";

// The files of the signal path, in the order they are written: the H-bridge lines first, then each heater's enable
// before its duty, so that every heater stops at its first write; then the LED blanking's enable, which darkens
// every LED without the driver.
const char *const OutputFiles[] = {
    "/sys/class/gpio/gpio41/value",         "/sys/class/gpio/gpio40/value",
    "/sys/class/pwm/pwmchip5/pwm0/enable",  "/sys/class/pwm/pwmchip5/pwm0/duty_cycle",
    "/sys/class/pwm/pwmchip6/pwm0/enable",  "/sys/class/pwm/pwmchip6/pwm0/duty_cycle",
    "/sys/class/pwm/pwmchip1/pwm0/enable",
};
constexpr int OutputFileCount = int(sizeof OutputFiles / sizeof OutputFiles[0]);
constexpr int HeaterFileCount = 6;  // the first ones

std::atomic<int> g_fds[OutputFileCount] = {-1, -1, -1, -1, -1, -1, -1};
// The simulated tree's files are plain files: a shorter text must cut what the longer one left behind.
std::atomic<bool> g_cut{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal path needs lock-free values");

QByteArray text(const QString &boardPath)
{
    QByteArray t;
    return Sysfs::read(boardPath, &t) ? t.trimmed() : QByteArray();
}

// A channel drives its heater while it is enabled with a duty above 0.
bool driving(const char *dir)
{
    const QString d = QLatin1String(dir);
    return text(d + QStringLiteral("enable")) == "1" && text(d + QStringLiteral("duty_cycle")).toLongLong() > 0;
}

void heaterOff(const char *dir)
{
    // A duty of 0 is below every period, so the kernel takes it whatever the period is.
    Sysfs::write(QLatin1String(dir) + QStringLiteral("duty_cycle"), "0");
}

} // namespace

namespace SafeOutputs {

void atStart(GpioController &gpio, LEDController &leds)
{
    QStringList on;
    for (int line : {41, 40})
        if (text(QStringLiteral("/sys/class/gpio/gpio%1/value").arg(line)) == "1")
            on << QStringLiteral("gpio%1").arg(line);
    if (driving(PeltierDir))
        on << QStringLiteral("pwmchip5");
    if (driving(LidDir))
        on << QStringLiteral("pwmchip6");
    // The line that may be high goes low first, as the run engine does it.
    for (unsigned char line : {41, 40}) {
        if (!Sysfs::exists(QStringLiteral("/sys/class/gpio/gpio%1").arg(int(line))))
            gpio.StartGpio(line);
        gpio.ProcGpio(line, 0);
    }
    gpio.StopProcPWM();
    heaterOff(PeltierDir);
    gpio.StopLidPWM();
    heaterOff(LidDir);
    // The blanking gates every LED, whatever the driver was left holding or whether it answers at all; its channel
    // is exported here when missing, so that the signal path finds its file too.
    if (!Sysfs::exists(QLatin1String(BlankingDir) + QStringLiteral("pwm0")))
        Sysfs::write(QLatin1String(BlankingDir) + QStringLiteral("export"), "0");
    leds.stopBlankPWM();
    // Without its latch and programming lines the driver has not been given a frame since the board started.
    if (Sysfs::exists(QStringLiteral("/sys/class/gpio/gpio20")) && Sysfs::exists(QStringLiteral("/sys/class/gpio/gpio25")))
        leds.disableLEDs(true);
    // Once they are off: a line costs time, and the first one opens the debug log.
    if (!on.isEmpty())
        qCDebug(lcInstrument).noquote() << "outputs left on by a run that did not end, turned off:" << on.join(u' ');

    if (!prepareForSignal())
        qCDebug(lcInstrument) << "SafeOutputs" << __LINE__ << "ERR:" << "no heater output can be turned off on a fatal signal";
}

bool prepareForSignal()
{
    bool any = false;
    for (int i = 0; i < OutputFileCount; ++i) {
        const QByteArray path = QFile::encodeName(Paths::sys(QLatin1String(OutputFiles[i])));
        const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        any = any || (fd >= 0 && i < HeaterFileCount);
        const int old = g_fds[i].exchange(fd);
        if (old >= 0)
            ::close(old);
    }
    g_cut = Sysfs::isSimulated();
    return any;
}

void outputsOffFromSignal()
{
    const bool cut = g_cut.load();
    for (const std::atomic<int> &f : g_fds) {
        const int fd = f.load();
        if (fd < 0)
            continue;
        // At the start of the file, whatever a write before left as its offset; the kernel's attribute takes the
        // text whole.
        if (::pwrite(fd, "0", 1, 0) == 1 && cut)
            (void)::ftruncate(fd, 1);
    }
}

} // namespace SafeOutputs
