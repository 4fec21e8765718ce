/*
 * Names the interfaces that are both up and running, asked of the system afresh on each call;
 * loopback is not filtered out.
 */
#include "NetworkConfigState.h"

#include <QNetworkInterface>

QStringList InterfaceConfigState::activeConfigurations() const
{
    QStringList names;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const QNetworkInterface::InterfaceFlags flags = iface.flags();
        if ((flags & QNetworkInterface::IsUp) && (flags & QNetworkInterface::IsRunning))
            names << iface.name();
    }
    return names;
}
