#pragma once

#include <QStringList>

// Which network interfaces are connected: the names of the active network configurations ("wlan0", "eth0", ...).
// The board reads the kernel's interface flags; tests put a fake in place.
class NetworkConfigState
{
public:
    virtual ~NetworkConfigState() = default;

    // Refreshes whatever the answers are built from; asked once, before the first question.
    virtual void updateConfigurations() {}
    // The names of the interfaces that are connected now.
    virtual QStringList activeConfigurations() const = 0;
};

// From the interface list of the system: an interface counts as active while it is up and has its link (carrier,
// or association for Wi-Fi), as the framework's network-configuration manager used to decide.
class InterfaceConfigState : public NetworkConfigState
{
public:
    QStringList activeConfigurations() const override;
};
