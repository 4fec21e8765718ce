#pragma once

#include <QMutex>
#include <QObject>
#include <QThread>
#include <QVariant>

// The PC link: answers the PC program over UDP and uploads the database over TCP on its request. Until that
// subsystem comes, this keeps the interface the main window connects; it opens no socket and sends no event.
class NetWorkProc : public QObject
{
    Q_OBJECT
public:
    // The one PC link, made on the first call without a parent (the main window moves it to its thread).
    static NetWorkProc *GetInstance();
    // Deletes the instance if it still exists (tests only; a link moved to a thread ends with that thread).
    static void resetInstanceForTests();

    ~NetWorkProc() override;

    // How often the socket was rebuilt, and on which thread the last rebuild ran (read from any thread).
    int rebuildCountForTests() const;
    QThread *lastRebuildThreadForTests() const;

public Q_SLOTS:
    // Resets the receive state and binds the UDP socket again to the device's current address, in the link's
    // own thread.
    void rebuildUdpSocket();

Q_SIGNALS:
    void sendnetEvent(int event, QVariant value);

private:
    NetWorkProc() = default;

    mutable QMutex m_lock;
    int m_rebuilds = 0;
    QThread *m_lastRebuildThread = nullptr;

    static QMutex s_instanceLock;
    static NetWorkProc *m_pInstance;
};
