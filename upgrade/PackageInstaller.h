#pragma once

#include <QObject>
#include <QString>

class Kv93OtaInfo;
class QThread;

// The installation of the upgrade package in the app dir's "update.tar", without a screen: prepares the working
// area and sets the database aside, verifies and unpacks the package, recognises and checks its components,
// installs the accepted ones and reboots; when nothing is accepted it reports why, puts everything back and stays.
// A package whose unpack (its root file system's tree included) would not leave the app dir's reserve free is
// refused before any step; an unpack that fails ends the installation as failed: what it unpacked is removed, what
// was already replaced stays recorded, and nothing reboots.
//
// run() works in the calling thread and waits on the program's clock (plain sleeps on the board), so it belongs
// off the GUI thread; start() runs it on a worker thread of its own. What it has to show is reported by signals,
// emitted in the thread that runs it. A notice must have been read before it goes on: whoever shows it connects so
// that the emit returns once the notice is closed.
class PackageInstaller : public QObject
{
    Q_OBJECT
public:
    explicit PackageInstaller(QObject *parent = nullptr);
    ~PackageInstaller() override;

    // The whole installation; 0 when it ran to its end.
    int run();
    // run() on a worker thread; finished() tells its end. False while an earlier one still runs.
    bool start();
    bool isRunning() const;

    // One step of the installation, under its caption (0 check and unpack, 2 kernel image, 9 device tree, 3 root
    // file system, 4 application, 8 finish and reboot; the others do nothing). True when the step installed its
    // component's own files; a failure inside a step is only logged.
    bool barWithShow1(int step);
    // The working area: database set aside, working folders, copies of the installed record and of the settings
    // file. True when the working copies cannot be made (nothing of the package may then be looked at).
    bool otaUpdateInit();
    // Removes the package and the working folder, makes the working record the installed one, puts the database
    // back and asks for it to be reopened. The install journal goes last, and only once the database is back and the
    // record holds the versions installed: otherwise it stays, and the next start completes what is missing.
    void updateRecoverFiles();
    // The unpacked package in "update/new/re8_rore_vid" of the app dir (see upgrade/PackageCheck.h). Recognition
    // gives the component files their installation names and keeps the versions of their names; it starts from no
    // versions, so nothing of an earlier package carries over. True when a file could not be moved.
    bool studyOtafiles();
    // Sets the accepted flags (all cleared first) against the installed record; returns the count of components
    // whose digest did not match.
    int checkfirmware();

    // Puts the program at source in place of the one in the mounted root partition's "app" folder: copied beside
    // it under a temporary name and flushed (stageProgram), then renamed over it.
    static bool replaceProgram(const QString &source, const QString &rootMount, int initialWaitMs);

Q_SIGNALS:
    // A step of the given seconds under a caption has begun; it has ended with a text.
    void progressStarted(int seconds, const QString &caption);
    void progressStopped(const QString &text);
    // The package check is closing: the bar halfway to its end, then at its end.
    void barHalfway();
    void barFull();
    void barShown();
    void notice(const QString &text);
    // The database is back in place.
    void databaseReopenAsked();
    void finished(int result);

private:
    static bool stageProgram(const QString &source, const QString &rootMount, int initialWaitMs);
    bool prepareAndUnpack();
    bool installKernelImage();
    bool installDeviceTree();
    bool installRootFileSystem();
    bool installApplication();
    bool installTimingFile();
    void finishAndReboot();
    bool checkAndUnpack(const QString &package);
    int recogniseAndCheck(bool *moveFailed);
    static void recordVersion(void (Kv93OtaInfo::*setter)(const QString &), const QString &version);
    // The notice of a failed installation: the room when it was refused for room or an unpack ran out of it,
    // else the failed check. After a failed unpack it first removes what was unpacked.
    QString failureText();
    // Ends without installing anything more and without a reboot: the text on the bar and as a notice, then the
    // recovery.
    void endWithout(const QString &text);

    // Why the installation failed: the package refused (signature, members, working area), refused for room, or
    // an unpack (the package's or its root file system's) that did not end well.
    enum class Failure { None, Refused, NoRoom, Unpack };
    Failure m_failure = Failure::None;

    QThread *m_worker = nullptr;
    // Whether this installation set the database aside (only then is anything put back) and whether the package
    // passed its signature check (only then may anything of it run).
    bool m_databaseAside = false;
    bool m_packageVerified = false;
    // The kernel image and its spare are copied under temporary names, waiting for the device tree's step.
    bool m_kernelStaged = false;
    // The package check fills these in.
    bool m_anyAccepted = false;
    bool m_ubootAccepted = false;
    bool m_linuxAccepted = false;
    bool m_rootfsAccepted = false;
    bool m_appAccepted = false;
    bool m_timingAccepted = false;
    QString m_ubootVer;
    QString m_linuxVer;
    QString m_rootfsVer;
    QString m_appVer;
};
