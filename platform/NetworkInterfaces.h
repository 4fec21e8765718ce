#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The machine's network interfaces as the program reads them: name, hardware address, up and running flags and
// IPv4 addresses. The board's list comes from the system (QNetworkInterface); tests install a fake with the
// interfaces they need, so no answer depends on the host's own adapters.
class NetworkInterfaces
{
public:
    struct Interface
    {
        QString name;
        QString hardwareAddress;  // "AA:BB:CC:DD:EE:FF"
        bool up = false;
        bool running = false;
        QStringList ipv4;         // dotted decimal, in the system's order
    };

    virtual ~NetworkInterfaces() = default;
    virtual QList<Interface> all() const = 0;

    // The interface of that name; false when there is none.
    bool find(const QString &name, Interface *out) const;

    // The process-wide list: the system's unless a test installed its own through TestAccess (not owned; nullptr
    // restores it).
    static NetworkInterfaces *instance();

private:
    friend class TestAccess;
    static void setInstance(NetworkInterfaces *interfaces);
};

class SystemNetworkInterfaces : public NetworkInterfaces
{
public:
    QList<Interface> all() const override;
};
