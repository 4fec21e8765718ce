#pragma once

#include "network/NtpFunc.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class NetworkConfigState;
class QTimer;

// The network-status and time keeper, a worker on its own thread. Once a second it reports whether Wi-Fi (wlan0)
// and Ethernet (eth0) are connected, and while Wi-Fi is up and automatic time is chosen it keeps the system clock
// in step with the SNTP server: one attempt at once, then one about every 62 s, until one succeeds or six have
// failed. Before the first attempt it fixes the Wi-Fi netmask and default route once.
class WifiConnect : public QObject
{
    Q_OBJECT
public:
    explicit WifiConnect(QObject *parent = nullptr);
    ~WifiConnect() override;

    // The 1 s status timer. It stays on the thread that made the worker, so each tick reaches the worker as a
    // queued call.
    QTimer *statusTimer() const { return m_timer; }

    // What keeps the clock still while a run is under way: the main window holds it from any thread the moment a
    // run begins, where the pause of the sync (a queued call) reaches this thread only after an exchange under way.
    std::shared_ptr<ClockHold> clockHold() const { return m_clockHold; }

    // Whether the wlan0 netmask and default route are still to be fixed; done once per process.
    static bool init_wlan_mask;

public Q_SLOTS:
    // The status tick.
    void wifiTimerHandle();
    // One time-keeper step with the Wi-Fi state of the tick.
    void NtpUpdateTime(bool wifiConnected);
    // Pauses (false) or resumes (true) the time sync.
    void NtpUpdateTimeOnOff(bool on);
    // true asks for a new sync cycle at the next Wi-Fi-up tick; false withdraws a pending request.
    void ntp_get_net_time(bool request);

Q_SIGNALS:
    void sendWifiStaru(bool connected);
    void sendEthernetStaru(bool connected);

private:
    friend class TestAccess;
    void fixWlanRoute(const QString &gateway);

    QTimer *m_timer;
    bool m_ntpOnOff = true;
    std::shared_ptr<ClockHold> m_clockHold = std::make_shared<ClockHold>();
    NtpFunc m_ntp;
    // What an SNTP request does in place of the real client (none: the client; called on the worker's thread).
    std::function<bool(const QString &)> m_ntpRequest;
    bool m_getNetTime = false;

    // Where the network state comes from: made on the first tick, on the worker's thread, unless given before
    // (not owned).
    std::unique_ptr<NetworkConfigState> m_ownNetState;
    NetworkConfigState *m_netState = nullptr;
    bool m_netStateUpdated = false;

    // What the time keeper carries from one step to the next.
    bool m_autoupdateRead = false;
    int m_autoupdate = 0;     // time update type: 0 manual, anything else automatic
    int m_count = 61;         // eligible ticks since the last attempt; above 60 the next one attempts
    int m_retryNum = 0;       // failed attempts of this cycle; above 5 the cycle has ended
};
