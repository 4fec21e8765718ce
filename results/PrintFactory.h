#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QVariant>

// The print worker: runs in its own thread and prints each job on the configured printer. Until the printers
// come, this keeps the interface the main window drives; a job is logged and reported finished at once, as a
// printer that is done would report it.
class PrintFactory : public QObject
{
    Q_OBJECT
public:
    explicit PrintFactory(QObject *parent = nullptr);
    ~PrintFactory() override;

    // Tests choose the order in which jobs end: while holding, jobs wait until finishHeldJob reports them.
    static void setHoldJobsForTests(bool hold);
    int heldJobCountForTests() const;
    int printerTypeForTests() const;

public Q_SLOTS:
    // Prints the job (the report picture's path) of the route; data kind 0 is a picture. Reports the end
    // through sendPrinterEvent with the route.
    void startPrint(int way, int kind, QVariant job);
    // 0 built-in thermal printer, 1 USB printer, 2 PCL printer: the printer for later jobs.
    void setPrinterType(int type);
    // Reports the oldest held job of the route as finished (tests).
    void finishHeldJob(int way);

Q_SIGNALS:
    // A job ended; the first argument is its route, the second the job.
    void sendPrinterEvent(int way, QVariant value);

private:
    struct Job
    {
        int way;
        QVariant job;
    };

    mutable QMutex m_lock;
    QList<Job> m_held;
    int m_printerType = 0;
};
