/*
 * Answers look-ups that mostly keep no state: setting numbers become texts, a curve becomes a Ct
 * value, and network queries become address strings. The setting texts come from constant tables
 * indexed by enum number, so the order of the entries must follow the enums in Common.h. Interface
 * queries go through NetworkInterfaces, while the gateway is cut out of the output of "ip route".
 * These queries ask afresh at each call; only the wlan0 hardware address is kept, read once by the
 * constructor when GetInstance first runs.
 */
#include "Common.h"

#include "SystemConfig.h"

#include "core/Logging.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/NetworkInterfaces.h"
#include "platform/Paths.h"
#include "platform/UsbStick.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <cmath>
#include <iterator>

QMutex Common::s_instanceLock;
std::atomic<Common *> Common::m_pInstance{nullptr};

namespace {
const char *const DateFormats[] = {"yyyy-MM-dd", "yyyy/MM/dd", "MM-dd-yyyy",
                                   "MM/dd/yyyy", "dd-MM-yyyy", "dd/MM/yyyy"};

// QT_TRANSLATE_NOOP only marks the texts for the translation tools; translatedEntry does the
// translating, and its context must stay "Common" to find them.
const char *const LanguageNames[] = {
    QT_TRANSLATE_NOOP("Common", "繁體中文"), QT_TRANSLATE_NOOP("Common", "English"),
    QT_TRANSLATE_NOOP("Common", "Español"),  QT_TRANSLATE_NOOP("Common", "简体中文"),
    QT_TRANSLATE_NOOP("Common", "Português"), QT_TRANSLATE_NOOP("Common", "日本語"),
};

const char *const PrintTypeNames[] = {
    QT_TRANSLATE_NOOP("Common", "記錄儀"),
    QT_TRANSLATE_NOOP("Common", "印表機"),
    QT_TRANSLATE_NOOP("Common", "PCL列印機"),
};

const char *const PrintModeNames[] = {
    QT_TRANSLATE_NOOP("Common", "手動列印"),
    QT_TRANSLATE_NOOP("Common", "即時列印"),
};

// N is deduced from the table passed in, so the range check follows when entries are added.
template <std::size_t N>
QString translatedEntry(const char *const (&table)[N], int index)
{
    if (index < 0 || index >= static_cast<int>(N))
        return QString();
    return QCoreApplication::translate("Common", table[index]);
}

// The serial number as one folder name: it is taken literally, except for what would lead the path out of the
// mount point or make it unusable as a name.
QString exportFolderName(const QString &isn)
{
    QString name = isn;
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    // Checked after the replacement, on the whole name: ".." becomes "__", while a name such as
    // "a..b" stays as it is.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.fill(QLatin1Char('_'));
    return name;
}

// The wlan0 default gateway in the output of "ip route": the first line that mentions both "default" and
// "wlan0", cut at single blanks; its third field is the gateway of "default via <gateway> dev wlan0 ...".
QString wlan0RouteFrom(const QByteArray &ipRouteOutput)
{
    const QString none = QStringLiteral("0.0.0.0");
    const QStringList lines = QString::fromUtf8(ipRouteOutput).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.contains(QLatin1String("default")) || !line.contains(QLatin1String("wlan0")))
            continue;
        const QStringList parts = line.split(QLatin1Char(' '), Qt::KeepEmptyParts);
        // A matching line with too few fields ends the search; later lines are not tried.
        if (parts.size() < 5)
            return none;
        qCDebug(lcCore).noquote() << "Route:" << parts.at(2);
        return parts.at(2);
    }
    return none;
}

void logInterface(const NetworkInterfaces::Interface &iface)
{
    qCDebug(lcCore).noquote() << "Name: " << iface.name;
    qCDebug(lcCore).noquote() << "HardwareAddress: " << iface.hardwareAddress;
}

QString firstIPv4Of(const QString &interfaceName)
{
    NetworkInterfaces::Interface iface;
    if (!NetworkInterfaces::instance()->find(interfaceName, &iface))
        return QString();
    logInterface(iface);
    // An interface can exist without an IPv4 address, and first() must not be called on an empty
    // list.
    if (iface.ipv4.isEmpty())
        return QString();
    qCDebug(lcCore).noquote() << "IP Address: " << iface.ipv4.first();
    return iface.ipv4.first();
}
} // namespace

Common *Common::GetInstance()
{
    // The acquire load pairs with the release store below, so a thread that sees the pointer
    // without taking the lock also sees the finished object.
    if (Common *p = m_pInstance.load(std::memory_order_acquire))
        return p;
    QMutexLocker l(&s_instanceLock);
    // Looked at again under the lock: another thread may have created the instance while this one
    // waited.
    Common *p = m_pInstance.load(std::memory_order_acquire);
    if (!p) {
        p = new Common;
        m_pInstance.store(p, std::memory_order_release);
    }
    return p;
}

// The bool argument picks the static overload that queries the interface; the one without
// arguments would return the very member being initialised.
Common::Common() : m_wlan0Mac(getWlan0Mac(true)) {}

QString Common::getDateFormatStr(DateFormat format)
{
    const int i = static_cast<int>(format);
    if (i < 0 || i >= static_cast<int>(std::size(DateFormats)))
        return QLatin1String(DateFormats[DATE_FORMAT_YMD_DASH]);
    return QLatin1String(DateFormats[i]);
}

QString Common::getLanguageTypeStr(LanguageType language)
{
    return translatedEntry(LanguageNames, static_cast<int>(language));
}

QString Common::getPrintTypeStr(PrintType type)
{
    return translatedEntry(PrintTypeNames, static_cast<int>(type));
}

QString Common::getPrintModeStr(PrintWay way)
{
    return translatedEntry(PrintModeNames, static_cast<int>(way));
}

QString Common::getSoftwareVer() { return QStringLiteral("V1.1.2.6"); }

double Common::getCtVaule(const double *curve, double ct, int threshold)
{
    const double level = threshold + curve[0];
    double result = threshold == 40 ? ct : 0.0;
    // Starts at 1 because each step needs the point before it. With curve[0] = 10 and threshold 40
    // the level is 50; if curve[4] = 45 and curve[5] = 55 is the first point above it, the result
    // is 5 + 5/10 = 5.5, between cycles 5 and 6.
    for (int i = 1; i < 40; ++i) {
        if (curve[i] > level) {
            const double crossing = i + (level - curve[i - 1]) / (curve[i] - curve[i - 1]);
            // Rounds to two decimals: 5.456 becomes floor(546.1) / 100 = 5.46.
            result = std::floor(crossing * 100 + 0.5) / 100;
            break;
        }
    }
    qCDebug(lcCore) << "threshold2 is" << level << " Thct is " << result << "ct is " << ct;
    return result;
}

// The tolerance is absolute, not scaled to the values. A NaN on either side fails both tests and
// gives 0.
int Common::comparDoubleNum(float a, float b)
{
    const float d = a - b;
    if (d > 0.00001f)
        return 1;
    if (d < -0.00001f)
        return -1;
    return 0;
}

QString Common::getExportDir()
{
    // The serial number is read at each call, so a changed one takes effect with the next export
    // path.
    const QString name = exportFolderName(SystemConfig::GetInstance()->getISN());
    return UsbStick::mountDir() + QLatin1Char('/') + name;
}

void Common::delayMsecTimeIM(int msec)
{
    // A negative length would make the clock wait without end; it means no wait, as zero does.
    Clock::instance()->waitProcessingEvents(qMax(msec, 0));
}

QString Common::getWlan0Mac() const { return m_wlan0Mac; }

// The parameter is unnamed because it only tells this overload from the member getter.
QString Common::getWlan0Mac(bool)
{
    NetworkInterfaces::Interface iface;
    if (!NetworkInterfaces::instance()->find(QStringLiteral("wlan0"), &iface))
        return QString();
    logInterface(iface);
    return iface.hardwareAddress;
}

QString Common::getIP() { return firstIPv4Of(QStringLiteral("wlan0")); }

QString Common::getEth0IP() { return firstIPv4Of(QStringLiteral("eth0")); }

QString Common::get_wlan0_route()
{
    // The exit code is not looked at: without a default route through wlan0 the output just lacks the line.
    const CommandRunner::Result r = CommandRunner::instance()->run(QStringLiteral("ip"), {QStringLiteral("route")});
    return wlan0RouteFrom(r.output);
}
