#include "WifiConnect.h"

#include "platform/NetworkConfigState.h"
#include "shell/Logging.h"

#include "core/Common.h"
#include "core/SystemConfig.h"
#include "platform/CommandRunner.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTimer>

bool WifiConnect::init_wlan_mask = true;

namespace {
const QString kWlan0 = QStringLiteral("wlan0");
const QString kEth0 = QStringLiteral("eth0");
const QString kNoRoute = QStringLiteral("0.0.0.0");

// A dotted IPv4 value, four parts of 0 to 255. The mask comes from the settings file and the gateway from the
// routing table; either goes into an ifconfig or route argument, where anything else could be taken as an option.
bool isIPv4(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i)
        if (m.captured(i).toInt() > 255)
            return false;
    return true;
}
} // namespace

WifiConnect::WifiConnect(QObject *parent) : QObject(parent), m_timer(new QTimer)
{
    m_ntp.setClockHold(m_clockHold.get());
    m_ntpRequest = [this](const QString &server) { return m_ntp.start_ntp(server); };
    // The timer has no parent, so moving the worker to its thread leaves the timer here; each timeout then
    // reaches the worker as a queued call, and a long SNTP request does not stop the ticks from being counted.
    connect(m_timer, &QTimer::timeout, this, &WifiConnect::wifiTimerHandle);
    m_timer->start(1000);
    m_ntpOnOff = true;
}

WifiConnect::~WifiConnect()
{
    // The timer belongs to the thread that made the worker, which may not be the one ending it.
    m_timer->deleteLater();
}

void WifiConnect::wifiTimerHandle()
{
    if (!m_netState) {
        m_ownNetState = std::make_unique<InterfaceConfigState>();
        m_netState = m_ownNetState.get();
    }
    if (!m_netStateUpdated) {
        m_netState->updateConfigurations();
        m_netStateUpdated = true;
    }

    const QStringList active = m_netState->activeConfigurations();
    // Both states every second, changed or not: the Wi-Fi one also drives the time keeper.
    emit sendWifiStaru(active.contains(kWlan0));
    emit sendEthernetStaru(active.contains(kEth0));
}

void WifiConnect::NtpUpdateTime(bool wifiConnected)
{
    if (!m_autoupdateRead) {
        m_autoupdate = SystemConfig::GetInstance()->get_time_update_type();
        m_autoupdateRead = true;
    }

    if (init_wlan_mask) {
        if (!wifiConnected)
            return;
        const QString gateway = Common::get_wlan0_route();
        qCDebug(lcShell) << __FUNCTION__ << __LINE__ << "ERR:" << "route" << gateway;
        if (gateway != kNoRoute) {
            init_wlan_mask = false;
            fixWlanRoute(gateway);
        }
        // Time is asked for only from the next tick on, once the route is in place.
        return;
    }

    if (!wifiConnected)
        return;

    if (m_getNetTime) {
        m_getNetTime = false;
        m_autoupdate = SystemConfig::GetInstance()->get_time_update_type();
        m_retryNum = 0;
        m_count = 61;
        qCDebug(lcShell) << __FUNCTION__ << __LINE__ << "INFO:";
        return;
    }

    if (m_autoupdate == 0 || m_retryNum > 5 || !m_ntpOnOff)
        return;

    if (m_count <= 60) {
        ++m_count;
        return;
    }

    m_count = 0;
    const QString server = SystemConfig::GetInstance()->get_ntp_server();
    qCDebug(lcShell) << __FUNCTION__ << __LINE__ << "INFO:" << server;
    const int turnedAway = m_clockHold->turnedAway();
    if (m_ntpRequest(server)) {
        m_retryNum = 6;
    } else if (m_clockHold->turnedAway() != turnedAway) {
        // The answer came after a run had begun and set nothing: the attempt is made again once the run is over,
        // as if the pause had reached this thread before it.
        m_count = 61;
    } else {
        ++m_retryNum;
    }
}

void WifiConnect::fixWlanRoute(const QString &gateway)
{
    const QString mask = SystemConfig::GetInstance()->get_wlan0_genmask();
    if (!isIPv4(mask)) {
        if (!mask.isEmpty())
            qCDebug(lcShell) << __FUNCTION__ << __LINE__ << "ERR:" << "netmask is not an IPv4 value" << mask;
        return;
    }
    CommandRunner *runner = CommandRunner::instance();
    runner->run(QStringLiteral("ifconfig"), {kWlan0, QStringLiteral("netmask"), mask});
    if (isIPv4(gateway))
        runner->run(QStringLiteral("route"), {QStringLiteral("add"), QStringLiteral("default"), QStringLiteral("gw"), gateway});
    else
        qCDebug(lcShell) << __FUNCTION__ << __LINE__ << "ERR:" << "gateway is not an IPv4 value" << gateway;
}

void WifiConnect::NtpUpdateTimeOnOff(bool on) { m_ntpOnOff = on; }

void WifiConnect::ntp_get_net_time(bool request)
{
    m_getNetTime = request;
    qCDebug(lcShell) << __FUNCTION__ << __LINE__ << "ERR:" << "get_net_time" << (m_getNetTime ? "true" : "false")
             << (request ? "true" : "false");
}
