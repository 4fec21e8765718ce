#include "InstallRecovery.h"

#include "InstallFiles.h"
#include "LooseFileUpgrade.h"
#include "PackageCheck.h"
#include "Partitions.h"
#include "PolledCommand.h"
#include "UpgradePackage.h"
#include "core/IniFile.h"
#include "core/InstallJournal.h"
#include "core/SystemConfig.h"
#include "datastore/DbManage.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"
#include "upgrade/Logging.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace InstallRecovery {

namespace {

// The version record keys of the components the installer installs.
const QStringList &componentKeys()
{
    static const QStringList keys{QStringLiteral("UBOOT_VERSION"), QStringLiteral("LINUX_VERSION"),
                                  QStringLiteral("ROOTFS_VERSION"), QStringLiteral("APPFS_VERSION"),
                                  QStringLiteral("TIMINGFS_VERSION")};
    return keys;
}

bool isDigest(const QByteArray &digest)
{
    if (digest.size() != 40)
        return false;
    for (const char c : digest)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Whether the journal names nothing but what the installer writes: its own set-aside file and a digest (the file
// whenever the database is aside), a component it installs with exactly that component's files on that
// component's partition, and versions of components it installs. Empty when it does; otherwise what it names
// besides.
QString strayName(const InstallJournal::State &s)
{
    if (!s.database.isEmpty() && s.database != QLatin1String(InstallJournal::SetAsideDatabase))
        return QStringLiteral("database ") + s.database;
    // The installer names its set-aside file whenever it moved the database away, and names none only when the
    // live database stayed where it was. One that names none while a copy stands under the set-aside name is not
    // to be taken at its word (a line emptied), whatever lies under the live name: nothing, or an empty database
    // that a start made there while the copy was aside. Taken at its word, it would leave the newest rows aside
    // for good and the start would restore an older backup; judged as damaged, the copies speak for themselves.
    if (s.database.isEmpty() && QFileInfo::exists(Paths::app(QLatin1String(InstallJournal::SetAsideDatabase))))
        return QStringLiteral("no set-aside database, while a copy stands aside");
    if (!s.digest.isEmpty() && !isDigest(s.digest))
        return QStringLiteral("digest");
    for (auto it = s.versions.cbegin(); it != s.versions.cend(); ++it)
        if (!componentKeys().contains(it.key()))
            return QStringLiteral("version ") + it.key();
    QString partition;
    InstallFiles::Pairs files;
    if (s.component == QLatin1String("LINUX_VERSION")) {
        partition = QStringLiteral("boot");
        files = InstallFiles::kernel(Paths::resolve(QLatin1String(Partitions::BootMount)));
    } else if (s.component == QLatin1String("APPFS_VERSION")) {
        partition = QStringLiteral("root");
        files = InstallFiles::program(Paths::resolve(QLatin1String(Partitions::RootMount)));
    } else if (s.component == QLatin1String("TIMINGFS_VERSION")) {
        files = InstallFiles::timing();
    } else if (!s.component.isEmpty() && !componentKeys().contains(s.component)) {
        return QStringLiteral("component ") + s.component;
    }
    if (s.partition != partition)
        return QStringLiteral("partition ") + s.partition;
    // Announced whole, or (once the component is settled) not at all.
    if (!s.files.isEmpty() && s.files != files)
        return QStringLiteral("files ") + s.files.first().first + QStringLiteral(" -> ") + s.files.first().second;
    return QString();
}

// Runs the body with the journal's partition mounted where the installation mounts it; the app dir needs no mount.
// False when the partition could not be mounted (nothing is then touched).
template<typename Body>
bool onPartition(const QString &partition, Body body)
{
    if (partition.isEmpty()) {
        body(false);
        return true;
    }
    const bool boot = partition == QLatin1String("boot");
    const QString mount = Paths::resolve(QLatin1String(boot ? Partitions::BootMount : Partitions::RootMount));
    const QString device = Paths::resolve(QLatin1String(boot ? Partitions::BootDevice : Partitions::RootDevice));
    if (!PolledCommand::succeeds(QStringLiteral("mkdir"), {QStringLiteral("-p"), mount})
        || !PolledCommand::succeeds(QStringLiteral("mount"), {device, mount + QLatin1Char('/')})) {
        qCDebug(lcUpgrade) << "install journal: cannot mount" << device;
        return false;
    }
    body(true);
    Syncer::sync();
    PolledCommand::succeeds(QStringLiteral("umount"), {mount + QLatin1Char('/')});
    return true;
}

// Staged: every copy was flushed before the journal said so, so the renames still waiting are completed.
bool completeRenames(const InstallJournal::State &s)
{
    bool all = true;
    const bool mounted = onPartition(s.partition, [&](bool onPartition) {
        for (const auto &f : s.files) {
            if (!QFileInfo::exists(f.first))
                continue; // renamed before the cut
            const bool renamed = onPartition ? PolledCommand::succeeds(QStringLiteral("mv"), {f.first, f.second})
                                             : FileOps::rename(f.first, f.second);
            qCDebug(lcUpgrade) << "install journal: completed" << f.first << "->" << f.second << renamed;
            all = all && renamed;
        }
    });
    Syncer::sync();
    return mounted && all;
}

// Copying: the installed files were not touched yet; the temporary copies go.
void dropCopies(const InstallJournal::State &s)
{
    onPartition(s.partition, [&](bool onPartition) {
        for (const auto &f : s.files) {
            if (onPartition)
                PolledCommand::succeeds(QStringLiteral("rm"), {QStringLiteral("-f"), f.first});
            else
                FileOps::remove(f.first);
        }
    });
    Syncer::sync();
}

// The installed record with the versions whose files are in place, replaced in one rename once the new record
// reads back whole (core/IniFile.h): a full medium leaves the old record, never an emptied one.
bool writeRecord(const QMap<QString, QString> &versions)
{
    const QString installed = PackageCheck::installedRecord();
    QDir().mkpath(QFileInfo(installed).absolutePath());
    // What an earlier form of this step left.
    FileOps::remove(installed + QStringLiteral(".settle"));
    QMap<QString, QVariant> values = IniFile::read(installed);
    for (auto it = versions.cbegin(); it != versions.cend(); ++it)
        values.insert(QStringLiteral("VERSION/") + it.key(), it.value());
    const bool replaced = IniFile::replace(installed, values);
    Syncer::sync();
    return replaced;
}

} // namespace

namespace {

// Whether a root file system waits in the unpack folder for the updater: its flag is set, or a journal that reads
// as one gives it its version when settled (the tree was whole, and settling sets a flag that a cut kept from being
// set). A tree that no journal takes, whatever state its journal is in, failed or was left half made.
bool rootFileSystemWaits()
{
    if (SystemConfig::GetInstance()->get_system_rootfs_update() == 1)
        return true;
    const QString rootfs = QStringLiteral("ROOTFS_VERSION");
    InstallJournal::State s;
    return InstallJournal::exists() && InstallJournal::read(&s)
           && (s.versions.contains(rootfs) || (s.step == InstallJournal::Step::Staged && s.component == rootfs));
}

// What an installation unpacked ("update/new": the package folder and the root file system's tree) goes unless a
// root file system waits there for the updater: after a failed unpack, a cut, a failed preparation or the updater's
// own run it only takes the room that settling the journal, the database and the next upgrade need. A failed unpack
// may have filled the medium, so this comes before anything of the start writes. Nothing is followed through a link.
// Removes what stands at path (what names it in the debug log), never through a link, and flushes the removal.
void removeLeftover(const QString &path, const char *what)
{
    if (FileOps::removeTree(path))
        qCDebug(lcUpgrade) << what << "removed";
    else
        qCWarning(lcUpgrade) << what << "cannot be removed" << path;
    Syncer::sync();
}

void removeLeftoverUnpack()
{
    const QString unpack = UpgradePackage::unpackFolder();
    if (!QFileInfo::exists(unpack) && !QFileInfo(unpack).isSymLink())
        return;
    if (rootFileSystemWaits())
        return;
    removeLeftover(unpack, "unpack folder left by an earlier upgrade");
}

// What the older flow staged ("update/staged": the stick's files copied in to be checked and installed) goes at every
// start: no journal takes anything of it, and a flow cut short (a question waiting, an item's steps under way) begins
// again from the stick, so after a cut the copies only take the room that settling, the database and the next
// upgrade need. Beside the unpack's removal, before anything of the start writes; nothing is followed through a link.
void removeStagedCopies()
{
    const QString staged = LooseFileUpgrade::stagingFolder();
    if (QFileInfo::exists(staged) || QFileInfo(staged).isSymLink())
        removeLeftover(staged, "staged copies left by the older upgrade flow");
}

bool settle();

} // namespace

bool settleAtStart()
{
    removeStagedCopies();
    removeLeftoverUnpack();
    const bool journal = settle();
    // Again once settled: a journal set aside as damaged holds no tree for the updater.
    removeLeftoverUnpack();
    return journal;
}

namespace {

bool settle()
{
    if (!InstallJournal::exists())
        return false;
    InstallJournal::State s;
    // Written whole by a rename, and only ever naming the installer's own files: anything else (a file that does
    // not read as a journal, a folder in its place, a name outside what the installer writes) is no journal of an
    // installation. It is set aside, so that it neither moves files nor holds the restore from backups back, and
    // the copies of the database speak for themselves.
    const bool readable = QFileInfo(InstallJournal::path()).isFile() && InstallJournal::read(&s);
    const QString stray = readable ? strayName(s) : QString();
    if (!readable || !stray.isEmpty()) {
        const QString damaged = InstallJournal::setAside();
        qCWarning(lcUpgrade).noquote()
            << QStringLiteral("install journal damaged (%1); set aside as %2")
                   .arg(readable ? QStringLiteral("names ") + stray : QStringLiteral("unreadable"),
                        damaged.isEmpty() ? QStringLiteral("(cannot be moved)") : damaged);
        DbManage::putBackNewerSetAsideCopy();
        return true;
    }
    qCWarning(lcUpgrade).noquote() << "install journal: an installation was cut short at" << InstallJournal::stepName(s.step);

    const bool databaseBack = s.database.isEmpty() || DbManage::putBackAfterCut(s.database, s.digest);

    if (s.step == InstallJournal::Step::Staged) {
        if (completeRenames(s) && !s.component.isEmpty())
            s.versions.insert(s.component, s.componentVersion);
    } else if (s.step == InstallJournal::Step::Copying) {
        dropCopies(s);
    }
    SystemConfig *config = SystemConfig::GetInstance();
    if (s.versions.contains(QStringLiteral("ROOTFS_VERSION")) && config->get_system_rootfs_update() != 1)
        config->set_system_rootfs_update(1);
    // A record that could not be written (a full medium) keeps the old one whole, and the journal stays so that the
    // next start writes it.
    const bool recorded = s.versions.isEmpty() || writeRecord(s.versions);
    if (!recorded)
        qCWarning(lcUpgrade) << "install journal: installed record not written; journal kept";

    FileOps::remove(UpgradePackage::packageFile());
    FileOps::removeTree(Paths::app(QStringLiteral("update/Backup")));
    Syncer::sync();
    if (!databaseBack) {
        qCWarning(lcUpgrade) << "install journal: the set-aside database could not be put back; journal kept";
        return true;
    }
    if (!recorded)
        return true;
    InstallJournal::remove();
    qCDebug(lcUpgrade) << "install journal settled";
    return true;
}

} // namespace

} // namespace InstallRecovery
