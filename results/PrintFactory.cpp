/*
 * Chooses a printer back-end and runs print jobs on it, answering each finished job with a signal.
 * setPrinterType stores the back-end; startPrint passes a job straight to runJob or, while jobs
 * are held, queues it for finishHeldJob. One mutex guards the chosen back-end and the held jobs,
 * another the provider.
 */
#include "PrintFactory.h"

#include "InlayPrint.h"
#include "UsbPrint.h"
#include "results/Logging.h"

#include <QDebug>
#include <algorithm>
#include <atomic>

namespace {
QMutex g_providerLock;
PrintFactory::Provider g_provider;
} // namespace

std::atomic<bool> PrintFactory::s_holdJobs{false};

PrintFactory::PrintFactory(QObject *parent) : QObject(parent) { setPrinterType(PRINT_TYPE_PRINTER); }

PrintFactory::~PrintFactory() = default;

IPrint *PrintFactory::defaultBackend(int type)
{
    if (type == PRINT_TYPE_PRINTER || type == PRINT_TYPE_PCL)
        return UsbPrint::GetInstance(type);
    return InlayPrint::GetInstance();
}

void PrintFactory::setBackendProvider(Provider provider)
{
    QMutexLocker l(&g_providerLock);
    g_provider = std::move(provider);
}

IPrint *PrintFactory::printer() const
{
    QMutexLocker locker(&m_lock);
    return m_printer;
}

void PrintFactory::setPrinterType(int type)
{
    // The provider is copied and then called with neither lock held, so making a back-end cannot
    // block printer() or setBackendProvider.
    Provider provider;
    {
        QMutexLocker l(&g_providerLock);
        provider = g_provider;
    }
    IPrint *chosen = provider ? provider(type) : defaultBackend(type);
    if (type == PRINT_TYPE_PRINTER)
        qCDebug(lcResults, "type = External");
    else if (type == PRINT_TYPE_PCL)
        qCDebug(lcResults, "type = PCLPrinter");
    else
        qCDebug(lcResults, "type = Internal");
    QMutexLocker locker(&m_lock);
    m_printerType = type;
    m_printer = chosen;
}

void PrintFactory::startPrint(int way, int type, QVariant data)
{
    if (s_holdJobs) {
        QMutexLocker locker(&m_lock);
        m_held.append({way, type, data});
        return;
    }
    runJob(way, type, data);
}

void PrintFactory::runJob(int way, int type, const QVariant &data)
{
    IPrint *backend = printer();
    // Without a back-end the job counts as finished with 0, so the signal still goes out.
    const int result = backend ? backend->startPrint(PrintDataType(type), data) : 0;
    qCDebug(lcResults) << "print job of way" << way << "ended with" << result;
    emit sendPrinterEvent(way, result);
}

void PrintFactory::finishHeldJob(int way)
{
    // The job leaves the list under the lock but runs after its release: runJob calls printer(),
    // which takes the same non-recursive mutex and would deadlock.
    Job job;
    {
        QMutexLocker locker(&m_lock);
        const auto it = std::find_if(m_held.begin(), m_held.end(), [way](const Job &j) { return j.way == way; });
        if (it == m_held.end())
            return;
        job = *it;
        m_held.erase(it);
    }
    runJob(job.way, job.type, job.data);
}
