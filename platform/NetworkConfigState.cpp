/*
 * Filters the installed interface list afresh on each call, so the inherited
 * updateConfigurations() has nothing to refresh.
 */
#include "NetworkConfigState.h"

#include "NetworkInterfaces.h"

QStringList InterfaceConfigState::activeConfigurations() const
{
    QStringList names;
    const QList<NetworkInterfaces::Interface> interfaces = NetworkInterfaces::instance()->all();
    for (const NetworkInterfaces::Interface &iface : interfaces) {
        if (iface.up && iface.running)
            names << iface.name;
    }
    return names;
}
