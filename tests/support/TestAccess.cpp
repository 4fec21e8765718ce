/*
 * Ends or replaces state that the program's classes keep private, so that a test can restart one
 * part or put its own function in a seam. Each reset<T>() specialization covers one part: it
 * deletes an instance, empties a table or puts a starting value back. resetSingletons() runs them
 * in a fixed order, from the screens down to the settings and the log. The setters and getters
 * after it work directly on the fields the program uses, in many cases under the owning class's
 * lock. Of the replaceable hooks, resetSingletons() itself puts back just the one for the sample
 * count slices; the others stay until they are set again.
 */
#include "TestAccess.h"

#include "core/Common.h"
#include "core/DebugLog.h"
#include "core/FileOpt.h"
#include "core/RepeatedFailure.h"
#include "core/SystemConfig.h"
#include "datastore/DbConnection.h"
#include "datastore/HandedNumbers.h"
#include "datastore/LogInfoAccess.h"
#include "datastore/LogOpt.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/SystemBackup.h"
#include "inputpanel/frmInput2019.h"
#include "instrument/Beep.h"
#include "instrument/MachineControl.h"
#include "instrument/serialPortProc/SerialPortProc.h"
#include "network/NetWorkProc.h"
#include "platform/Clock.h"
#include "network/UpgradeInfo.h"
#include "platform/NetworkInterfaces.h"
#include "platform/Syncer.h"
#include "platform/TouchCalibrationBackend.h"
#include "results/PrintFactory.h"
#include "settings/MaintenanceWidget.h"
#include "shell/MainMenuWidget.h"
#include "shell/SettingWidget.h"
#include "shell/ShutdownWidget.h"
#include "shell/SystemInitWidget.h"
#include "shell/WifiConnect.h"
#include "ui/DialogWidgetFactory.h"
#include "ui/FunWidgetFactory.h"
#include "ui/PlaceholderScreens.h"
#include "ui/widgets/Tumbler.h"
#include "upgrade/Kv93OtaInfo.h"

#include <QApplication>

// Deletes the instance under its lock (in a member, where the private destructors are reachable).
#define DELETE_LOCKED(Class)                                                                                           \
    do {                                                                                                               \
        QMutexLocker l(&Class::s_instanceLock);                                                                        \
        delete Class::m_pInstance;                                                                                     \
        Class::m_pInstance = nullptr;                                                                                  \
    } while (false)

namespace {
// Deletes the one instance of a screen; its destructor forgets it as well.
template <class Screen>
void deleteScreen(Screen *&instance)
{
    // Deleting a null pointer does nothing, so a screen that was never made, or has already been
    // closed and forgotten, can be reset as well.
    delete instance;
    instance = nullptr;
}

// Deletes the instance of a link that may have ended with its thread already.
template <class Link>
void deleteLink(QMutex &lock, Link *&instance)
{
    // The lock covers just the copying of the pointer, and the delete runs after its release, so a
    // destructor that takes the same lock does not block on itself. The shared pointer is not
    // cleared here: this relies on the link's destructor to do that, or a second reset would
    // delete the same object twice.
    Link *link = nullptr;
    {
        QMutexLocker locker(&lock);
        link = instance;
    }
    delete link;
}
} // namespace

template <> void TestAccess::reset<MainManu>() { deleteScreen(MainManu::m_pInstance); }
template <> void TestAccess::reset<SettingWidget>() { deleteScreen(SettingWidget::m_pInstance); }
template <> void TestAccess::reset<ShutdownWidget>() { deleteScreen(ShutdownWidget::m_pInstance); }
template <> void TestAccess::reset<SystemInitWidget>() { deleteScreen(SystemInitWidget::m_pInstance); }
template <> void TestAccess::reset<MaintenanceWidget>() { deleteScreen(MaintenanceWidget::m_pInstance); }

template <> void TestAccess::reset<PlaceholderScreen>()
{
    // The pointers are copied out and the registry emptied before the first delete. A destructor
    // that looks itself up there then finds nothing, and cannot change a container that is being
    // walked.
    const QList<PlaceholderScreen *> objects = PlaceholderScreen::instances().values();
    PlaceholderScreen::instances().clear();
    qDeleteAll(objects);
}

template <> void TestAccess::reset<frmInput2019>()
{
    // The exchange takes the panel out of the shared pointer in one step, so code that loads it
    // from here on gets null and not an object being destroyed. With no panel, the function
    // returns before it touches qApp.
    frmInput2019 *panel = frmInput2019::self.exchange(nullptr);
    if (!panel)
        return;
    // The filter and the connections go before the delete, so that the application delivers no
    // event or signal to a panel whose destructor is already running.
    qApp->removeEventFilter(panel);
    QObject::disconnect(qApp, nullptr, panel, nullptr);
    delete panel;
}

template <> void TestAccess::reset<FunWidgetFactory>() { FunWidgetFactory::table().clear(); }
template <> void TestAccess::reset<DialogWidgetFactory>() { DialogWidgetFactory::table().clear(); }
template <> void TestAccess::reset<Tumbler>() { Tumbler::s_oldIndex = -1; }

template <> void TestAccess::reset<NetWorkProc>() { deleteLink(NetWorkProc::s_instanceLock, NetWorkProc::m_pInstance); }
template <> void TestAccess::reset<SerialPortProc>()
{
    deleteLink(SerialPortProc::s_instanceLock, SerialPortProc::m_pInstance);
}

// Unlike deleteLink, DELETE_LOCKED holds the lock during the delete, so a thread that needs the
// lock to get the instance waits until the old one is gone and the pointer is null. The
// destructors of classes reset this way must therefore not take a plain s_instanceLock themselves:
// they would wait for their own thread.
template <> void TestAccess::reset<UpgradeInfo>() { DELETE_LOCKED(UpgradeInfo); }
template <> void TestAccess::reset<Kv93OtaInfo>()
{
    // No lock is taken here, so no other thread may be using or fetching the instance during the
    // reset. The same holds for Beep below.
    delete Kv93OtaInfo::m_pInstance;
    Kv93OtaInfo::m_pInstance = nullptr;
}
template <> void TestAccess::reset<Beep>()
{
    delete Beep::m_pInstance;
    Beep::m_pInstance = nullptr;
}
template <> void TestAccess::reset<LogOpt>() { DELETE_LOCKED(LogOpt); }
template <> void TestAccess::reset<SystemBackup>() { DELETE_LOCKED(SystemBackup); }
template <> void TestAccess::reset<SystemConfig>() { DELETE_LOCKED(SystemConfig); }
template <> void TestAccess::reset<FileOpt>() { DELETE_LOCKED(FileOpt); }

template <> void TestAccess::reset<Common>()
{
    // The exchange finishes before the delete starts, so even a reader that loads the atomic
    // pointer without the lock sees null before the object goes away. DebugLog below follows the
    // same pattern.
    QMutexLocker l(&Common::s_instanceLock);
    delete Common::m_pInstance.exchange(nullptr);
}

template <> void TestAccess::reset<DebugLog>()
{
    QMutexLocker l(&DebugLog::s_createLock);
    delete DebugLog::s_instance.exchange(nullptr);
}

template <> void TestAccess::reset<DbConnection>()
{
    // This closes the calling thread's connection alone; one opened by another thread has to end
    // with that thread.
    DbConnection::closeThisThread();
    DbConnection::setDatabaseFile(QString(), QString());
}

template <> void TestAccess::reset<HandedNumbers>() { HandedNumbers::forget(); }

// A default-made value is assigned over the existing one, so references already taken to the
// supervision stay valid and see the starting values.
template <> void TestAccess::reset<MachineControl>() { MachineControl::supervision() = MachineControl::Supervision(); }
template <> void TestAccess::reset<WifiConnect>() { WifiConnect::init_wlan_mask = true; }

template <> void TestAccess::reset<RepeatedFailure>()
{
    // One lock spans both clears, so a thread holding it never finds one container emptied and the
    // other still full.
    QMutexLocker l(&RepeatedFailure::s_lock);
    RepeatedFailure::s_entries.clear();
    RepeatedFailure::s_traffic.clear();
}

void TestAccess::resetSingletons()
{
    // Screens first, while the settings and links they may still hold exist; then the factories' tables.
    reset<MainManu>();
    reset<SettingWidget>();
    reset<ShutdownWidget>();
    reset<SystemInitWidget>();
    reset<MaintenanceWidget>();
    reset<PlaceholderScreen>();
    reset<frmInput2019>();
    reset<FunWidgetFactory>();
    reset<DialogWidgetFactory>();
    reset<Tumbler>();
    // The links and the files of the upgrades, the buzzer and the engine's supervision.
    reset<NetWorkProc>();
    reset<SerialPortProc>();
    reset<UpgradeInfo>();
    reset<Kv93OtaInfo>();
    reset<Beep>();
    reset<MachineControl>();
    reset<WifiConnect>();
    // The store, then the settings and the log below everything else.
    reset<LogOpt>();
    reset<SystemBackup>();
    // The hook is a test's own function and may refer to that test's local variables, so it has to
    // go before a later count could call it.
    setSampleCountSlices(SampleInfoAccess::SliceRows, nullptr);
    reset<DbConnection>();
    reset<HandedNumbers>();
    reset<SystemConfig>();
    reset<Common>();
    reset<FileOpt>();
    reset<DebugLog>();
    // Comes last, so that failures noted while the steps above ran are forgotten too.
    reset<RepeatedFailure>();
}

void TestAccess::setFileSystemQuery(FileSystemStats::Query query)
{
    // Assigning a std::function while another thread reads it is a data race, hence the lock here
    // and in the next two setters.
    QMutexLocker l(&FileSystemStats::s_queryLock);
    FileSystemStats::s_query = std::move(query);
}

void TestAccess::setTarStarter(TarUnpacker::Starter starter)
{
    QMutexLocker l(&TarUnpacker::s_starterLock);
    TarUnpacker::s_starter = std::move(starter);
}

void TestAccess::setCheckedFileHook(CheckedFile::Hook hook)
{
    QMutexLocker l(&CheckedFile::Source::s_hookLock);
    CheckedFile::Source::s_hook = std::move(hook);
}

void TestAccess::setFileOpsHook(FileOps::Hook hook) { FileOps::HookSlot::set(std::move(hook)); }

void TestAccess::setHandedNumbersReader(std::function<ssize_t(int, void *, size_t, off_t)> reader)
{
    HandedNumbers::setReader(std::move(reader));
}

// Assigned without a lock, so set it while no SNTP exchange is running.
void TestAccess::setNtpBoundHook(std::function<void(quint16)> hook) { NtpFunc::s_boundHook = std::move(hook); }

void TestAccess::setSyncHook(std::function<void()> hook) { Syncer::setHook(std::move(hook)); }

void TestAccess::setRealSync(bool real) { Syncer::setReal(real); }

void TestAccess::resetSyncCount() { Syncer::resetCount(); }

void TestAccess::setNetworkInterfaces(NetworkInterfaces *interfaces) { NetworkInterfaces::setInstance(interfaces); }

void TestAccess::setTouchCalibrationBackend(TouchCalibrationBackend *backend)
{
    TouchCalibrationBackend::setInstance(backend);
}

void TestAccess::setFallbackServers(const QString &serverIp, const QString &serverPort, const QString &ntpServer)
{
    SystemConfig::Fallbacks &f = SystemConfig::s_fallbacks;
    // The three texts change under one lock, so a reader that holds it cannot pair a new address
    // with an old port.
    QMutexLocker l(&f.lock);
    f.serverIp = serverIp;
    f.serverPort = serverPort;
    f.ntpServer = ntpServer;
}

void TestAccess::setSampleRowCount(int count)
{
    // A count is stored with the generation it belongs to. If 5 is set at generation 3 and the
    // generation later becomes 4, sampleCountsKept() returns false although m_count is still 5.
    // The run count is not touched here, so setting the row count alone does not make that
    // function return true.
    DbConnection::Locker locker(&DbConnection::lock());
    SampleInfoAccess::m_count = count;
    SampleInfoAccess::s_countGeneration = DbConnection::generation();
}

bool TestAccess::sampleCountsKept()
{
    DbConnection::Locker locker(&DbConnection::lock());
    // Zero is a valid count, that of an empty table; a negative one means that nothing has been
    // counted.
    return SampleInfoAccess::m_count >= 0 && SampleInfoAccess::s_countGeneration == DbConnection::generation()
        && SampleInfoAccess::runsKnown();
}

void TestAccess::setSampleCountSlices(int rows, std::function<void()> atEachSlice)
{
    // The database lock is held while slices are counted, so this call waits for a count in
    // progress to release it and never swaps the hook while it runs.
    DbConnection::Locker locker(&DbConnection::lock());
    SampleInfoAccess::s_sliceRows = rows;
    SampleInfoAccess::s_sliceHook = std::move(atEachSlice);
}

// The database lock is not taken here, since the caller would then queue for the very lock it asks
// about.
int TestAccess::threadsWaitingForDatabase() { return DbConnection::waitingThreads(); }

void TestAccess::setLogRowCount(int count)
{
    DbConnection::Locker locker(&DbConnection::lock());
    LogInfoAccess::m_count = count;
    LogInfoAccess::s_countGeneration = DbConnection::generation();
}

void TestAccess::setPcLinkPorts(quint16 own, quint16 pc, quint16 database)
{
    NetWorkProc::s_ownPort = own;
    NetWorkProc::s_pcPort = pc;
    NetWorkProc::s_databasePort = database;
}

int TestAccess::datagramCount(const NetWorkProc &link) { return link.m_datagrams; }
qint64 TestAccess::largestFileRead(const NetWorkProc &link) { return link.m_largestRead; }

int TestAccess::rebuildCount(const NetWorkProc &link)
{
    // The count and the thread are read by separate calls, each with its own lock, so a rebuild
    // between them can pair an older count with a newer thread.
    QMutexLocker locker(&link.m_lock);
    return link.m_rebuilds;
}

QThread *TestAccess::lastRebuildThread(const NetWorkProc &link)
{
    QMutexLocker locker(&link.m_lock);
    // Nothing here keeps the thread alive, so compare the pointer with another one but do not
    // dereference it.
    return link.m_lastRebuildThread;
}

int TestAccess::databaseCopies(const NetWorkProc &link) { return link.m_copies; }
bool TestAccess::waitsForACopy(const NetWorkProc &link) { return link.m_copyTimer->isActive(); }

void TestAccess::recordHttpRequests(bool on) { HttpFun::s_recordRequests = on; }

QList<HttpFun::Request> TestAccess::received(const HttpFun &http)
{
    // The list is copied under the lock, so commands that arrive later do not change what the
    // caller holds.
    QMutexLocker locker(&http.m_lock);
    return http.m_received;
}

QList<HttpFun::Request> TestAccess::pending(const HttpFun &http)
{
    QMutexLocker locker(&http.m_lock);
    QList<HttpFun::Request> pending;
    // Only the command is carried over; the other two fields are fillers. Compare the cmd values,
    // not whole requests, with those from received().
    for (const HttpFunRes *res : http.m_HttpRequestList)
        pending << HttpFun::Request{res->cmd, QVariant(), nullptr};
    return pending;
}

void TestAccess::setNetworkState(WifiConnect &wifi, NetworkConfigState *state) { wifi.m_netState = state; }

void TestAccess::setNtpRequest(WifiConnect &wifi, std::function<bool(const QString &)> request)
{
    // Assigned without a lock, so set it before the worker can make its first request.
    wifi.m_ntpRequest = std::move(request);
}

void TestAccess::setHoldPrintJobs(bool hold) { PrintFactory::s_holdJobs = hold; }

int TestAccess::heldJobCount(const PrintFactory &factory)
{
    // The number is a snapshot: jobs may be added as soon as the lock is released, so a test that
    // expects a certain count may have to ask repeatedly.
    QMutexLocker locker(&factory.m_lock);
    return factory.m_held.size();
}

int TestAccess::printerType(const PrintFactory &factory)
{
    QMutexLocker locker(&factory.m_lock);
    return factory.m_printerType;
}
