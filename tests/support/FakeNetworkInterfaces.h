#pragma once

#include "platform/NetworkInterfaces.h"

// A list the test writes.
class FakeNetworkInterfaces : public NetworkInterfaces
{
public:
    QList<Interface> all() const override { return interfaces; }
    QList<Interface> interfaces;
};
