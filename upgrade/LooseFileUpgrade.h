#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QThread;

// The older upgrade flow, without a screen: loose files from the USB stick's folder (the two controller images, the
// compressed system archive, the application, the root file system, the timing file and the device tree), each
// offered by a question and installed by fixed steps with least waits, then a reboot.
//
// Every file is taken only when it carries the maker's signature in the upgrade package's format (see
// upgrade/UpgradePackage.h). It is copied into the staging folder first and its signature checked there, and only
// the staged copy, with the signature cut off, is used: the stick cannot change a file between the check and the
// install. A file whose copy would not leave the app dir's reserve free is not copied (UpgradePackage::fitsAppDir).
// The flow's end removes the staging folder, and so does every start (upgrade/InstallRecovery.h): after a cut the
// flow begins again from the stick, and no staged copy keeps the app dir's room. Mounts, unmounts, copies and unpacks onto the partitions, the device script and the reboot go through the
// command seam as argument lists; a command that a step starts in the background is polled until it ends, and its
// step's wait is the least time given to it.
//
// Threads. The flow lives in the thread that makes it (the GUI thread) and never waits there: the staging of the
// stick's files and the steps of an accepted item run on a worker thread of their own, one piece of work at a time,
// whose waits are the program's clock's. Between them the flow stands still until the user's answer comes in
// through answer(). The dialogue (question, notice, itemAccepted, controllerImageReady, finished) is emitted in the
// flow's own thread: a notice counts as read, and a controller image as taken, once its emit returns. What the
// steps have to show (progressStarted) is emitted in the thread that runs them.
//
// Unpacks are fenced: the system archive and the root file system are counted from their headers against the free
// space of the partitions they unpack onto before anything is copied or unpacked (the root partition holds the app
// dir and keeps its reserve), and an unpack that fails ends its item with a notice and without the reboot; a system
// archive that did not unpack whole leaves nothing of it on the boot partition, so that no kernel image cut short
// is moved into place, and a root file system that did not unpack whole has what it made of the paths that were not
// there before removed again, by the names tar itself lists of the archive before the unpack (what it replaced stays
// as the unpack left it). The listing is read up to a bound that the count's names set; what a longer one names past
// it stays, and the debug log says so.
class LooseFileUpgrade : public QObject
{
    Q_OBJECT
public:
    // The steps of the flow: nothing under way; the stick's files being staged; a question waiting for its answer;
    // an accepted item being installed.
    enum class State { Idle, Staging, Asking, Installing };

    explicit LooseFileUpgrade(QObject *parent = nullptr);
    // Waits for a piece of work that still runs.
    ~LooseFileUpgrade() override;

    State state() const { return m_state; }
    bool isRunning() const { return m_state != State::Idle; }

    // Starts the flow on the stick's folder: its signed candidates staged on the worker thread, then each offered by
    // a question, in the flow's order. False while a flow is under way.
    bool start();
    // The user's answer to the question asked last: "是" (true) installs its item, "否" goes on to the next one.
    void answer(bool yes);

    // One step of the flow, under its caption (0 to 4 and 8 to 11; 5 and 6 hand the staged image of the main or the
    // second controller over; 7 and others do nothing). Works and waits in the calling thread.
    void barWithShow(int step);

    // The staging folder in the app dir ("update/staged") and a staged file's path in it.
    static QString stagingFolder();
    static QString staged(const QString &name);
    // The stick's file copied into the staging folder and its signature checked there: the staged payload
    // (signature and trailer cut off), or empty when the file is unsigned or cannot be staged.
    static QString stageSigned(const QString &stickFile);

Q_SIGNALS:
    // A question for the user, to be answered through answer().
    void question(const QString &text);
    void notice(const QString &text);
    // The user said "是": the navigation is to be locked and the bar shown.
    void itemAccepted();
    // A step of the given seconds under a caption has begun.
    void progressStarted(int seconds, const QString &caption);
    // The staged image of a controller (1 the main one, 2 the second) is to be read and sent; it stays in place
    // until the emit returns.
    void controllerImageReady(int mcu, const QString &image);
    // Everything offered has been installed or declined, and the staging folder is gone.
    void finished();

private:
    // One entry of what the flow still has to say: a notice, or the question of an item (an index into the items).
    struct Entry
    {
        QString notice;
        int item = -1;
    };

    void stageStick();
    void install(int item);
    // Whether the staged system archive, what it unpacks to on the boot partition and the root file system inside
    // it fit their partitions, the root partition (which holds the app dir) keeping the app dir's reserve. An archive
    // whose headers cannot be weighed fits nowhere.
    bool systemArchiveFits();
    // Whether the root file system archive's tree fits the root partition, keeping the app dir's reserve of bytes and
    // of inodes; when it does, what its members' names take (nameBytes).
    static bool rootFileSystemFits(const QString &archive, quint64 *nameBytes);
    void runOnWorker(const std::function<void()> &work);
    void workDone();
    void next();
    void finish();

    State m_state = State::Idle;
    QThread *m_worker = nullptr;
    // Filled by the staging, used up by next().
    QList<Entry> m_plan;
    int m_asked = -1;
    // next() is running: a call from inside it (an answer given while the question's emit runs) only asks it to
    // go on, so the questions never nest.
    bool m_inNext = false;
    bool m_nextAgain = false;
    // Set by a step whose unpack did not fit or failed: the item's notice; the item then ends without a reboot.
    QString m_failure;
    // What the names of the root file system inside the system archive take, as its count found them.
    quint64 m_rootNameBytes = 0;
};
