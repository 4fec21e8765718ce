#pragma once

#include "network/HttpFun.h"
#include "platform/CheckedFile.h"
#include "platform/FileOps.h"
#include "platform/FileSystemStats.h"
#include "platform/TarUnpacker.h"

#include <QList>
#include <QString>
#include <functional>
#include <sys/types.h>

class NetWorkProc;
class NetworkConfigState;
class NetworkInterfaces;
class PrintFactory;
class QThread;
class TouchCalibrationBackend;
class WifiConnect;

// The tests' way to the inner state of the program's classes: each class that keeps state a test must set, read
// or end names TestAccess its friend, and only the tests define it. The program has no such member of its own.
//
// The shared test main (VETPCR_TEST_MAIN) calls resetSingletons() before each test function and after the last, and
// puts the replaceable seams below back to the program's own; a TestEnv calls it when made and destroyed (each data
// row). A test starts on fresh singletons without asking. A test calls reset<T>() itself only where it means a restart
// of that one part in the middle of a case, as a restart of the program would do.
class TestAccess
{
public:
    // Ends every singleton and process-wide state of the program (screens, factories' tables, links, settings,
    // database connection, logs). The next use makes each anew from the files.
    static void resetSingletons();

    // Ends one singleton (or one piece of process-wide state) so that its next use starts afresh.
    template <class T>
    static void reset();

    // What stands in for statvfs; an empty function brings statvfs back.
    static void setFileSystemQuery(FileSystemStats::Query query);
    // What starts in place of tar (to script a failing unpack); an empty function brings tar back.
    static void setTarStarter(TarUnpacker::Starter starter);
    // Called on the reading thread once a checked source is open and its size taken; an empty function removes it.
    static void setCheckedFileHook(CheckedFile::Hook hook);
    // Called before each file operation of FileOps with the path it is about to change (false fails it); before
    // every flush of Syncer. Set while no other thread uses them; an empty function removes each.
    static void setFileOpsHook(FileOps::Hook hook);
    static void setSyncHook(std::function<void()> hook);
    // Whether Syncer really flushes (a test turns it off; the count still goes up), and its count back to 0.
    static void setRealSync(bool real);
    static void resetSyncCount();
    // What stands in for the machine's network interfaces and for the touch panel's calibration backend (not
    // owned; nullptr brings the program's own back).
    static void setNetworkInterfaces(NetworkInterfaces *interfaces);
    static void setTouchCalibrationBackend(TouchCalibrationBackend *backend);
    // What stands in for the built-in server and time server when the settings hold none; empty texts bring the
    // built-in ones back.
    static void setFallbackServers(const QString &serverIp, const QString &serverPort, const QString &ntpServer);

    // What reads the record of the numbers handed out in place of pread (a test fails a read with it); an empty
    // function brings pread back.
    static void setHandedNumbersReader(std::function<ssize_t(int fd, void *buffer, size_t bytes, off_t offset)> reader);

    // The row counters of the two tables, as if counted.
    static void setSampleRowCount(int count);
    static void setLogRowCount(int count);
    // Whether the sample table's row count and run count are both kept for the file open now.
    static bool sampleCountsKept();
    // Counting ahead: about how many index entries a slice covers, and what runs at the start of each slice, on the
    // counting thread with the database lock held (reset: the program's slices, nothing run).
    static void setSampleCountSlices(int rows, std::function<void()> atEachSlice);
    // How many threads wait for the database lock now.
    static int threadsWaitingForDatabase();

    // The PC link: its own UDP port, the PC's UDP port and the PC's database TCP port (set before the link is made;
    // 0 for its own lets the system choose); datagrams taken so far; the largest file read; how often the socket was
    // rebuilt and on which thread the last rebuild ran (all read from any thread).
    static void setPcLinkPorts(quint16 own, quint16 pc, quint16 database);
    static int datagramCount(const NetWorkProc &link);
    static qint64 largestFileRead(const NetWorkProc &link);
    static int rebuildCount(const NetWorkProc &link);
    static QThread *lastRebuildThread(const NetWorkProc &link);
    // The copies of the database the link has taken, and whether a connected transfer waits for the lock's rest
    // after the last copy (the link's own thread).
    static int databaseCopies(const NetWorkProc &link);
    static bool waitsForACopy(const NetWorkProc &link);

    // The server link: whether it records the commands it takes (the shared test main turns it on; the program
    // keeps no record); every command taken, 48 included, oldest first; the commands of the records still pending.
    static void recordHttpRequests(bool on);
    static QList<HttpFun::Request> received(const HttpFun &http);
    static QList<HttpFun::Request> pending(const HttpFun &http);

    // The Wi-Fi worker: where its network state comes from (not owned; set before the first tick) and what an SNTP
    // request does in place of the real client (called on the worker's thread).
    static void setNetworkState(WifiConnect &wifi, NetworkConfigState *state);
    static void setNtpRequest(WifiConnect &wifi, std::function<bool(const QString &)> request);
    // Called during each SNTP exchange once its socket is bound, before it is connected, with its local port (an
    // empty function removes it).
    static void setNtpBoundHook(std::function<void(quint16 localPort)> hook);

    // Printing: while held, jobs wait, unprinted, until finishHeldJob runs them (tests choose the order in which
    // jobs end); how many wait; the printer type chosen.
    static void setHoldPrintJobs(bool hold);
    static int heldJobCount(const PrintFactory &factory);
    static int printerType(const PrintFactory &factory);
};

class Beep;
class Common;
class DbConnection;
class DebugLog;
class DialogWidgetFactory;
class FileOpt;
class FunWidgetFactory;
class HandedNumbers;
class Kv93OtaInfo;
class LogOpt;
class MachineControl;
class MainManu;
class MaintenanceWidget;
class PlaceholderScreen;
class RepeatedFailure;
class SerialPortProc;
class SettingWidget;
class ShutdownWidget;
class SystemBackup;
class SystemConfig;
class SystemInitWidget;
class Tumbler;
class UpgradeInfo;
class frmInput2019;

// Screens and panels: deleted (the next request makes a new one).
template <> void TestAccess::reset<MainManu>();
template <> void TestAccess::reset<SettingWidget>();
template <> void TestAccess::reset<ShutdownWidget>();
template <> void TestAccess::reset<SystemInitWidget>();
template <> void TestAccess::reset<MaintenanceWidget>();
template <> void TestAccess::reset<PlaceholderScreen>(); // every stand-in
template <> void TestAccess::reset<frmInput2019>();      // with what it connected to and installed on the application
// The factories' tables: emptied.
template <> void TestAccess::reset<FunWidgetFactory>();
template <> void TestAccess::reset<DialogWidgetFactory>();
// The wheels' shared last index: none.
template <> void TestAccess::reset<Tumbler>();
// Links: deleted if they still exist (a link moved to a thread ends with that thread).
template <> void TestAccess::reset<NetWorkProc>();
template <> void TestAccess::reset<SerialPortProc>();
// Files and devices: the next GetInstance() opens them afresh.
template <> void TestAccess::reset<UpgradeInfo>();
template <> void TestAccess::reset<Kv93OtaInfo>();
template <> void TestAccess::reset<Beep>();
template <> void TestAccess::reset<LogOpt>();
template <> void TestAccess::reset<SystemBackup>();
template <> void TestAccess::reset<SystemConfig>();
template <> void TestAccess::reset<Common>();
template <> void TestAccess::reset<FileOpt>();
// The next message makes a new log, which cleans up again.
template <> void TestAccess::reset<DebugLog>();
// This thread's connection closed; file, key and generation forgotten.
template <> void TestAccess::reset<DbConnection>();
// Nothing of the record of the day's numbers handed out read or remembered, as in a new process.
template <> void TestAccess::reset<HandedNumbers>();
// The process-wide supervision values (heat-sink count, waiting-hold moments, previous deviations).
template <> void TestAccess::reset<MachineControl>();
// The Wi-Fi route fix-up becomes pending again.
template <> void TestAccess::reset<WifiConnect>();
// No failure held back, no traffic line counted.
template <> void TestAccess::reset<RepeatedFailure>();
