#pragma once

// A network state the test sets: the names it reports as active, and how often it was asked to refresh. The
// Wi-Fi worker reads it from its own thread, hence the lock.

#include "platform/NetworkConfigState.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

class FakeNetState : public NetworkConfigState
{
public:
    void updateConfigurations() override { ++updates; }
    QStringList activeConfigurations() const override
    {
        QMutexLocker l(&lock);
        return active;
    }
    void set(const QStringList &names)
    {
        QMutexLocker l(&lock);
        active = names;
    }
    int updates = 0;

private:
    mutable QMutex lock;
    QStringList active;
};
