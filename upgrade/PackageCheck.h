#pragma once

#include <QString>

// What an unpacked upgrade package holds and what of it may be installed. No widgets: the package installer's
// studyOtafiles() and checkfirmware() (upgrade/PackageInstaller.h) call these with their fixed folders, and keep
// the results in their own members.
namespace PackageCheck {

// Installation names in the package folder.
constexpr char AppFile[] = "Ambrel";
constexpr char UbootFile[] = "u-boot-emmc.imx";
constexpr char DtbFile[] = "imx6ul-14x14-evk-emmc-c-7-1024x600.dtb";
constexpr char RootfsFile[] = "rootfs-emmc.tar.bz2";
constexpr char KernelFile[] = "zImage-emmc";
constexpr char RecordFile[] = "info_kv93.ini";
constexpr char TimingFile[] = "time1.bin";

// "/app/update/old/info_kv93.ini": the installed record.
QString installedRecord();

// The versions that the component files carried in their names ("_v" and the version); empty when none.
struct NameVersions
{
    QString uboot;
    QString kernel;  // kernel and device tree
    QString rootfs;
    QString app;
};

// Recognition: every readable file of the folder, in name order, is given its installation name by the first rule
// that its name matches ("app", "boot", "dtb", "opt", "system", "info"; case-sensitive); the versioned ones only
// when their name splits at "_v" into exactly two pieces, the second being the version. A move is a rename inside
// the folder that replaces an existing file; a file already at its name stays. moveFailed is true when a move
// failed: the recognition stopped there and the files after it are untouched.
struct Recognition
{
    bool moveFailed = false;
    NameVersions versions;
};
Recognition studyOtafiles(const QString &packageFolder);
// The name under which recognition leaves a file of the package folder named name: its installation name, or the
// name itself when no rule moves it (no rule matches, or a versioned rule's name does not hold one version).
QString installNameOf(const QString &name);

// The check's outcome: which components may be installed, and how many had every test but the digest pass and
// then failed it.
struct Acceptance
{
    bool any = false;
    bool uboot = false;
    bool kernel = false;
    bool rootfs = false;
    bool app = false;
    bool timing = false;
};
struct CheckResult
{
    int failures = 0;
    Acceptance accepted;
};

// The check of a recognised package folder against the installed record: a component is accepted when its files
// are there, its record version is newer than the installed one, its name version equals the record version (not
// for the timing file) and its digests equal the record's. A component that fails one of the first three tests is
// left out without a failure; a wrong digest counts one failure. Reads the package's record
// ("info_kv93.ini" of the folder) and the installed record through Kv93OtaInfo, whose target it changes.
CheckResult checkfirmware(const QString &packageFolder, const QString &installedRecordFile,
                          const NameVersions &names);

// True when the package's version is newer than the installed one by the dotted-version rule (parts weighted by
// powers of 100, summed in 64 bits); false when either is empty or its number leaves the 64-bit range.
bool chickVerUpgrade(const QString &package, const QString &installed);

// The file's SHA-1 as 40 lowercase hexadecimal digits, read in blocks; empty when the file cannot be read.
QString getFileSha1(const QString &path);

} // namespace PackageCheck
