#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QVariant>
#include <atomic>
#include <functional>

class IPrint;

// The print worker. The main window makes it in the GUI thread, moves it to "m_workThread" and drives it through
// queued signals: setPrinterType chooses the back-end for the jobs behind it, startPrint runs one job on it and
// answers sendPrinterEvent with the job's way and the back-end's result. Jobs run strictly one after another in
// the thread's event queue.
//
// The back-ends are singletons held for the life of the process (not owned). The constructor chooses type 1, so
// the USB printer is made in the GUI thread; the built-in printer is made in the worker thread at its first
// choice. Tests replace the provider that makes them.
class PrintFactory : public QObject
{
    Q_OBJECT
public:
    explicit PrintFactory(QObject *parent = nullptr);
    ~PrintFactory() override;

    // Gives the back-end of a printer type: 1 UsbPrint in mode 1, 2 UsbPrint in mode 2, any other InlayPrint.
    using Provider = std::function<IPrint *(int type)>;
    static IPrint *defaultBackend(int type);
    // Installs another provider (an empty one restores the default). Set it while no factory runs.
    static void setBackendProvider(Provider provider);

    IPrint *printer() const;

public Q_SLOTS:
    void startPrint(int way, int type, QVariant data);
    void setPrinterType(int type);

Q_SIGNALS:
    // A job ended: its way and the back-end's result (an int).
    void sendPrinterEvent(int way, QVariant value = QVariant());

private:
    void runJob(int way, int type, const QVariant &data);

    struct Job
    {
        int way;
        int type;
        QVariant data;
    };

    friend class TestAccess;
private Q_SLOTS:
    // Runs the oldest held job of the way on the chosen back-end and reports it.
    void finishHeldJob(int way);

private:
    // While set, jobs wait, unprinted, until finishHeldJob runs them (tests choose the order in which jobs end).
    static std::atomic<bool> s_holdJobs;

    mutable QMutex m_lock;
    QList<Job> m_held;
    int m_printerType = 1;
    IPrint *m_printer = nullptr;
};
