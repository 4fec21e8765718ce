#include "PrintFactory.h"

#include <QDebug>
#include <algorithm>
#include <atomic>

namespace {
std::atomic<bool> g_holdJobs{false};
}

PrintFactory::PrintFactory(QObject *parent) : QObject(parent) {}

PrintFactory::~PrintFactory() = default;

void PrintFactory::setHoldJobsForTests(bool hold) { g_holdJobs = hold; }

int PrintFactory::heldJobCountForTests() const
{
    QMutexLocker locker(&m_lock);
    return m_held.size();
}

int PrintFactory::printerTypeForTests() const
{
    QMutexLocker locker(&m_lock);
    return m_printerType;
}

void PrintFactory::startPrint(int way, int kind, QVariant job)
{
    {
        QMutexLocker locker(&m_lock);
        qDebug() << "PrintFactory: no printer yet, job" << way << kind << job.toString() << "printer type"
                 << m_printerType;
        if (g_holdJobs) {
            m_held.append({way, job});
            return;
        }
    }
    emit sendPrinterEvent(way, job);
}

void PrintFactory::setPrinterType(int type)
{
    QMutexLocker locker(&m_lock);
    m_printerType = type;
}

void PrintFactory::finishHeldJob(int way)
{
    QVariant job;
    {
        QMutexLocker locker(&m_lock);
        const auto it = std::find_if(m_held.begin(), m_held.end(), [way](const Job &j) { return j.way == way; });
        if (it == m_held.end())
            return;
        job = it->job;
        m_held.erase(it);
    }
    emit sendPrinterEvent(way, job);
}
