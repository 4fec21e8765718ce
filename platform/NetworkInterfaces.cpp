/*
 * Serves the interface list from the system or from an installed replacement. find() searches
 * whatever all() returns, so a replacement supplies just the list. The system's form asks Qt again
 * on each call, so two calls may differ.
 */
#include "NetworkInterfaces.h"

#include <QNetworkInterface>
#include <atomic>

namespace {
std::atomic<NetworkInterfaces *> g_installed{nullptr};
} // namespace

bool NetworkInterfaces::find(const QString &name, Interface *out) const
{
    const QList<Interface> list = all();
    for (const Interface &iface : list) {
        if (iface.name == name) {
            // out may be null when only the presence matters; it stays unchanged when no name
            // matches.
            if (out)
                *out = iface;
            return true;
        }
    }
    return false;
}

NetworkInterfaces *NetworkInterfaces::instance()
{
    if (NetworkInterfaces *p = g_installed.load())
        return p;
    static SystemNetworkInterfaces system;
    return &system;
}

void NetworkInterfaces::setInstance(NetworkInterfaces *interfaces) { g_installed.store(interfaces); }

QList<NetworkInterfaces::Interface> SystemNetworkInterfaces::all() const
{
    QList<Interface> result;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        Interface i;
        i.name = iface.name();
        i.hardwareAddress = iface.hardwareAddress();
        i.up = iface.flags().testFlag(QNetworkInterface::IsUp);
        i.running = iface.flags().testFlag(QNetworkInterface::IsRunning);
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            // Other address families are dropped: an interface with IPv6 addresses alone is still
            // listed, with an empty ipv4.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                i.ipv4 << entry.ip().toString();
        }
        result << i;
    }
    return result;
}
