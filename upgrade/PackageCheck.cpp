/*
 * Recognises the files of an upgrade folder by text in their names, renames them to fixed install
 * names, and decides which components may be installed. studyOtafiles comes first: it does the
 * renaming and keeps the versions cut from the names, since checkfirmware finds files only under
 * their install names and compares those versions with the package's record. A component is
 * accepted when its record version is newer than the installed one and its SHA-1 digest matches;
 * those with a versioned name must also agree with the record. Both records are read through one
 * shared Kv93OtaInfo object, which is pointed at one file after the other.
 */
#include "PackageCheck.h"

#include "Kv93OtaInfo.h"

#include "core/FileDigest.h"
#include "core/VersionNumber.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "upgrade/Logging.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStringList>


namespace PackageCheck {

namespace {

// The rules of recognition, in the order in which a name is tried.
struct Rule
{
    const char *contains;
    const char *installName;
    // Points to the NameVersions field that receives the version, so one loop can fill a different
    // field for each rule.
    QString NameVersions::*version;  // null: the name carries no version
};

// The order decides when a name holds several of these texts: "boot_app_v2" is taken as the
// application, because "app" is tried before "boot". The match is case-sensitive, so "App_v2"
// matches nothing.
const Rule Rules[] = {
    {"app", AppFile, &NameVersions::app},
    {"boot", UbootFile, &NameVersions::uboot},
    {"dtb", DtbFile, nullptr},
    {"opt", RootfsFile, &NameVersions::rootfs},
    {"system", KernelFile, &NameVersions::kernel},
    {"info", RecordFile, nullptr},
};

// The rule that recognises a file by its name: the first whose text the name holds; null when none does.
const Rule *ruleFor(const QString &name)
{
    for (const Rule &rule : Rules)
        if (name.contains(QLatin1String(rule.contains), Qt::CaseSensitive))
            return &rule;
    return nullptr;
}

// A versioned name's parts around its "_v": two exactly when it holds a single version.
QStringList versionPieces(const QString &name) { return name.split(QStringLiteral("_v"), Qt::KeepEmptyParts); }

// A rename inside the folder, replacing what is at the target. A file already at its name is in place, where
// "mv a a" would fail.
bool moveTo(const QString &folder, const QString &name, const QString &installName)
{
    if (name == installName)
        return true;
    const QString from = folder + QLatin1Char('/') + name;
    const QString to = folder + QLatin1Char('/') + installName;
    const bool ok = FileOps::rename(from, to);
    if (!ok)
        qCDebug(lcUpgrade).noquote() << "move failed:" << from << "->" << to;
    return ok;
}

// The component versions that one record states; checkfirmware fills one for the package and one
// for the installed state.
struct Versions
{
    QString uboot, kernel, rootfs, app, timing;
};

bool present(const QString &folder, const char *name)
{
    return QFileInfo(folder + QLatin1Char('/') + QLatin1String(name)).isFile();
}

// A file that cannot be read has an empty digest, which matches no record.
bool digestMatches(const QString &folder, const char *name, const char *logName, const QString &expected)
{
    // The digests are compared as text, so the record must write its hex digits in the same letter
    // case as getFileSha1 returns them.
    const QString digest = getFileSha1(folder + QLatin1Char('/') + QLatin1String(name));
    qCDebug(lcUpgrade).noquote() << logName << digest;
    return digest == expected;
}

} // namespace

QString installedRecord() { return Paths::app(QStringLiteral("update/old/info_kv93.ini")); }

Recognition studyOtafiles(const QString &packageFolder)
{
    Recognition result;
    // The list is taken once, before any rename, so a file moved to its install name is not
    // visited again under it. It is sorted by name as text: with "app_v1" and "app_v2" present,
    // the second is handled last, and both its version and its file replace those of the first.
    const QStringList files = QDir(packageFolder).entryList({QStringLiteral("*")}, QDir::Files | QDir::Readable,
                                                            QDir::Name);
    qCDebug(lcUpgrade) << "package files:" << files;
    for (const QString &name : files) {
        const Rule *rule = ruleFor(name);
        if (!rule)
            continue;
        if (rule->version) {
            const QStringList pieces = versionPieces(name);
            // "app_v1.2" splits into "app" and "1.2". A name without "_v", or with two of them,
            // gives one or three pieces and is neither renamed nor given a version.
            if (pieces.size() != 2) {
                qCDebug(lcUpgrade).noquote() << "no single version in" << name << "- left as it is";
                continue;
            }
            // Everything after "_v" becomes the version, a file extension included, and has to
            // equal the record's text exactly later on.
            result.versions.*rule->version = pieces.at(1);
        }
        if (!moveTo(packageFolder, name, QLatin1String(rule->installName))) {
            // Stops at the first failed rename. Files handled before it keep their new names;
            // nothing is moved back.
            result.moveFailed = true;
            return result;
        }
    }
    return result;
}

// Answers which name studyOtafiles would give a file, by the same rules but without touching the
// disk. A name it would leave alone comes back unchanged.
QString installNameOf(const QString &name)
{
    const Rule *rule = ruleFor(name);
    if (!rule || (rule->version && versionPieces(name).size() != 2))
        return name;
    return QLatin1String(rule->installName);
}

CheckResult checkfirmware(const QString &packageFolder, const QString &installedRecordFile, const NameVersions &names)
{
    // The object is shared, so every package value must be copied out before the path is switched
    // to the installed record below. It still points at the installed record when this function
    // returns.
    Kv93OtaInfo *record = Kv93OtaInfo::GetInstance();
    record->setIniFilePath(packageFolder + QLatin1Char('/') + QLatin1String(RecordFile));
    const QString ubootSha1 = record->getUbootSha1Sum();
    const QString linuxSha1 = record->getLinuxSha1Sum();
    const QString dtbSha1 = record->getDtbSha1Sum();
    const QString rootfsSha1 = record->getRootfsSha1Sum();
    const QString appSha1 = record->getAppSha1Sum();
    const QString timingSha1 = record->getTimingfsSha1Sum();
    Versions pkg;
    pkg.uboot = record->getUbootVer();
    pkg.kernel = record->getLinuxVer();
    pkg.rootfs = record->getRootfsVer();
    pkg.app = record->getAppVer();
    pkg.timing = record->getTimingfsVer();
    qCDebug(lcUpgrade) << "new  " << ubootSha1 << linuxSha1 << dtbSha1 << rootfsSha1 << appSha1 << timingSha1 << pkg.uboot
             << pkg.kernel << pkg.rootfs << pkg.app << pkg.timing;

    record->setIniFilePath(installedRecordFile);
    Versions old;
    old.uboot = record->getUbootVer();
    old.kernel = record->getLinuxVer();
    old.rootfs = record->getRootfsVer();
    old.app = record->getAppVer();
    old.timing = record->getTimingfsVer();
    qCDebug(lcUpgrade) << "old  " << record->getUbootSha1Sum() << record->getLinuxSha1Sum() << record->getRootfsSha1Sum()
             << record->getAppSha1Sum() << record->getTimingfsSha1Sum() << old.uboot << old.kernel << old.rootfs
             << old.app << old.timing;

    CheckResult result;
    // One component: the first three tests leave it out quietly; then the digests decide.
    const auto decide = [&result](const char *logName, bool digestsMatch, bool *accepted) {
        // Only a wrong digest counts as a failure; a component that is absent, not newer or named
        // differently never gets here.
        if (digestsMatch) {
            *accepted = true;
            result.accepted.any = true;
        } else {
            qCDebug(lcUpgrade).noquote() << QStringLiteral("%1 sha1 错误").arg(QLatin1String(logName));
            ++result.failures;
        }
    };

    // The tests run from left to right, so the file is hashed only once its versions have passed.
    if (present(packageFolder, UbootFile) && chickVerUpgrade(pkg.uboot, old.uboot) && names.uboot == pkg.uboot)
        decide("uboot", digestMatches(packageFolder, UbootFile, "uboot", ubootSha1), &result.accepted.uboot);
    if (present(packageFolder, KernelFile) && present(packageFolder, DtbFile) && chickVerUpgrade(pkg.kernel, old.kernel)
        && names.kernel == pkg.kernel) {
        // Kernel and device tree are accepted together or not at all, under the kernel's version.
        // Both digests are taken before they are combined, so both reach the log even if the first
        // is wrong, and a mismatch in either or both counts as one failure.
        const bool kernel = digestMatches(packageFolder, KernelFile, "linux", linuxSha1);
        const bool dtb = digestMatches(packageFolder, DtbFile, "linux", dtbSha1);
        decide("linux", kernel && dtb, &result.accepted.kernel);
    }
    if (present(packageFolder, RootfsFile) && chickVerUpgrade(pkg.rootfs, old.rootfs) && names.rootfs == pkg.rootfs)
        decide("rootfs", digestMatches(packageFolder, RootfsFile, "rootfs", rootfsSha1), &result.accepted.rootfs);
    if (present(packageFolder, AppFile) && chickVerUpgrade(pkg.app, old.app) && names.app == pkg.app)
        decide("app", digestMatches(packageFolder, AppFile, "app", appSha1), &result.accepted.app);
    // The timing file carries no version in its name.
    if (present(packageFolder, TimingFile) && chickVerUpgrade(pkg.timing, old.timing))
        decide("config", digestMatches(packageFolder, TimingFile, "config", timingSha1), &result.accepted.timing);
    return result;
}

bool chickVerUpgrade(const QString &package, const QString &installed)
{
    // A version missing from either record means no upgrade, so a component the installed record
    // does not list is left out.
    if (package.isEmpty() || installed.isEmpty())
        return false;
    // These numbers serve only the log line; the decision comes from isNewer.
    const std::optional<qint64> a = VersionNumber::of(package);
    const std::optional<qint64> b = VersionNumber::of(installed);
    qCDebug(lcUpgrade) << "chickVerUpgrade" << (a ? QString::number(*a) : QStringLiteral("out of range"))
             << (b ? QString::number(*b) : QStringLiteral("out of range"));
    return VersionNumber::isNewer(package, installed);
}

QString getFileSha1(const QString &path) { return FileDigest::sha1Hex(path); }

} // namespace PackageCheck
