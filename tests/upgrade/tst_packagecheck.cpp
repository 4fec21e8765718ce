/*
 * Builds small package folders in a test environment, runs them through recognition, component
 * check, version rule and digest, and compares the results with expected tables. Each test file's
 * content names the file itself, so a listing taken afterwards shows where a moved file came from.
 * The table-driven tests call PackageCheck directly, while the last two go through the installer
 * of the device screen, which carries name versions from studyOtafiles() to checkfirmware(). In
 * both routes the package files have to be in place before a record is written or a check is run,
 * because digests are computed from the files on disk.
 */
#include "PackageBuilder.h"
#include "TestAccess.h"
#include "TestEnv.h"

#include "platform/FileOps.h"
#include "upgrade/DeviceInfoWidget.h"
#include "upgrade/Kv93OtaInfo.h"
#include "upgrade/PackageCheck.h"
#include "upgrade/PackageInstaller.h"
#include "upgrade/UpgradePackage.h"

#include <QDirIterator>
#include <QSettings>
#include <QtTest>

namespace {

// The name a device tree ends up with after recognition; a packaged "board_dtb" is expected to be
// moved to it.
const QString Dtb = QStringLiteral("imx6ul-14x14-evk-emmc-c-7-1024x600.dtb");

// Different names give different contents and so different digests, which lets a row produce a
// wrong digest simply by naming another file.
QByteArray contentOf(const QString &name) { return "content of " + name.toUtf8(); }

// The folder as "name" for a file still at its first name, "name<-first name" for a moved one, "name/" for a
// folder; sorted.
QStringList listing(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The extra 1 drops the separator, so the folder must be passed without a trailing slash.
        const QString name = path.mid(folder.size() + 1);
        if (QFileInfo(path).isDir()) {
            out << name + QLatin1Char('/');
            continue;
        }
        const QByteArray content = TestEnv::readFile(path);
        // What follows the fixed prefix is the name the file was created under. This works only
        // for files written through contentOf().
        const QString origin = QString::fromUtf8(content.mid(int(qstrlen("content of "))));
        out << (origin == name ? name : name + QStringLiteral("<-") + origin);
    }
    // The iterator promises no order. The sort is by character code, so capitals come before small
    // letters and the expected lists have to be written that way: "Ambrel", "Ostlin_en.qm", then
    // "imx6ul...", "info_kv93.ini".
    out.sort();
    return out;
}

// "KEY=value" lines into a record; in a value "sha1(name)" is the digest of the package file of that name, and
// "SHA1(name)" the same in capitals.
void writeRecord(const QString &file, const QStringList &lines, const QString &packageFolder)
{
    // A key such as VERSION/APPFS_VERSION lands in the [VERSION] section, since QSettings takes
    // the part before the slash as the group.
    QSettings record(file, QSettings::IniFormat);
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        QString value = line.mid(eq + 1);
        const bool upper = value.startsWith(QLatin1String("SHA1("));
        if (upper || value.startsWith(QLatin1String("sha1("))) {
            // Five characters of "sha1(" and the closing bracket make six: "sha1(Ambrel)" has 12
            // characters, so mid(5, 6) yields "Ambrel".
            const QString name = value.mid(5, value.size() - 6);
            // The digest is taken now, from the file on disk, so the named file must already
            // exist; for one that does not, an empty value would be recorded.
            value = PackageCheck::getFileSha1(packageFolder + QLatin1Char('/') + name);
            if (upper)
                value = value.toUpper();
        }
        record.setValue(line.left(eq), value);
    }
    record.sync();
}

// The words come in a fixed order, boot loader first and timing last, and the expected texts in
// check_data() must keep that order.
QString acceptedText(const PackageCheck::Acceptance &a)
{
    QStringList out;
    if (a.uboot)
        out << QStringLiteral("uboot");
    if (a.kernel)
        out << QStringLiteral("kernel");
    if (a.rootfs)
        out << QStringLiteral("rootfs");
    if (a.app)
        out << QStringLiteral("app");
    if (a.timing)
        out << QStringLiteral("timing");
    // The summary flag has to be true exactly when at least one component flag is. If app is set
    // but any is not, the text becomes "app (any flag wrong)" and the caller's comparison fails.
    if (a.any != !out.isEmpty())
        out << QStringLiteral("(any flag wrong)");
    return out.join(QLatin1Char(' '));
}

} // namespace

// What an unpacked package holds and what of it may be installed: the recognition's moves and versions, the check
// of each component against the installed record, the version rule and the digest.
class TestPackageCheck : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

    QString folder() const { return UpgradePackage::packageFolder(); }
    // The path is relative to the test environment and must denote the same place as folder(),
    // since files are written through one and examined through the other.
    void put(const QString &name) { env->writeFile(QStringLiteral("update/new/re8_rore_vid/") + name, contentOf(name)); }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // the files of another.
    void init()
    {
        env = std::make_unique<TestEnv>();
        QDir().mkpath(folder());
    }
    void cleanup()
    {
        // Clearing the hook here rather than in the test that sets it also covers a test that
        // returns early on a failed check.
        TestAccess::setFileOpsHook({});
        env.reset();
    }

    void recognition_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("versions"); // boot loader|kernel|root file system|application
        QTest::addColumn<bool>("moveFailed");

        QTest::newRow("root file system with its version")
            << QStringList{"rootfs_opt_v1.0.3"} << QStringList{"rootfs-emmc.tar.bz2<-rootfs_opt_v1.0.3"}
            << "||1.0.3|" << false;
        // The name splits at "_v" into "rootfs_opt", "1.0" and "2". Such a file is neither moved
        // nor gives a version, though it begins like a root file system.
        QTest::newRow("three pieces at _v: skipped")
            << QStringList{"rootfs_opt_v1.0_v2"} << QStringList{"rootfs_opt_v1.0_v2"} << "|||" << false;
        // The name contains both "app" and "boot"; the application rule has to win, otherwise the
        // file would end as the boot loader.
        QTest::newRow("app before boot") << QStringList{"app_boot_v2.0"} << QStringList{"Ambrel<-app_boot_v2.0"}
                                         << "|||2.0" << false;
        QTest::newRow("record and device tree already at their names")
            << QStringList{"info_kv93.ini", Dtb} << QStringList{Dtb, "info_kv93.ini"} << "|||" << false;
        QTest::newRow("rules are case-sensitive")
            << QStringList{"APP_v2.0", "Kernel_SYSTEM_v1.0"} << QStringList{"APP_v2.0", "Kernel_SYSTEM_v1.0"}
            << "|||" << false;
        // Names without "_v", such as "board_dtb" and "info", are still moved but add no version.
        // The translation, scripts and timing file stay as they are.
        QTest::newRow("whole package")
            << QStringList{"Ostlin_en.qm", "app_v1.1", "board_dtb", "info", "kernel_system_v3.0", "rootfs_opt_v4.0",
                           "sysUpdate", "time1.bin", "u-boot_v1.2", "update.sh"}
            << QStringList{"Ambrel<-app_v1.1", "Ostlin_en.qm", Dtb + "<-board_dtb", "info_kv93.ini<-info",
                           "rootfs-emmc.tar.bz2<-rootfs_opt_v4.0", "sysUpdate", "time1.bin",
                           "u-boot-emmc.imx<-u-boot_v1.2", "update.sh", "zImage-emmc<-kernel_system_v3.0"}
            << "1.2|3.0|4.0|1.1" << false;
        // The file left at "Ambrel" must hold the content of "app_v2.0", which shows that the old
        // one was overwritten and not kept.
        QTest::newRow("an existing target is replaced")
            << QStringList{"Ambrel", "app_v2.0"} << QStringList{"Ambrel<-app_v2.0"} << "|||2.0" << false;
        // A name ending in "_v" is still moved; its version is just empty, so the joined text
        // looks the same as for no version at all.
        QTest::newRow("empty version piece")
            << QStringList{"app_v"} << QStringList{"Ambrel<-app_v"} << "|||" << false;
        // A folder that is not empty cannot be replaced by a file. The version 1.0 is nevertheless
        // reported, so it is noted before the move is tried, and "system_v2.0" is left alone
        // because work stops at the failure.
        QTest::newRow("target is a folder with files: stops there")
            << QStringList{"Ambrel/keep", "app_v1.0", "system_v2.0"}
            << QStringList{"Ambrel/", "Ambrel/keep", "app_v1.0", "system_v2.0"} << "|||1.0" << true;
    }
    void recognition()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, after);
        QFETCH(QString, versions);
        QFETCH(bool, moveFailed);
        for (const QString &name : files)
            put(name);
        const PackageCheck::Recognition found = PackageCheck::studyOtafiles(folder());
        QCOMPARE(found.moveFailed, moveFailed);
        const PackageCheck::NameVersions &v = found.versions;
        // Joining all four versions lets one comparison also catch a version filed under the wrong
        // component.
        QCOMPARE(QStringList({v.uboot, v.kernel, v.rootfs, v.app}).join(QLatin1Char('|')), versions);
        QCOMPARE(listing(folder()), after);
    }

    // A move that the file system refuses ends the recognition at once; the files after it keep their names.
    void refusedMoveStops()
    {
        for (const QString &name : {QStringLiteral("app_v1.0"), QStringLiteral("info"), QStringLiteral("system_v2.0")})
            put(name);
        // Returning false refuses the step. The path tested is the target of the move of "info",
        // so the earlier move of "app_v1.0" goes through.
        TestAccess::setFileOpsHook([](FileOps::Step, const QString &path) { return !path.endsWith(QLatin1String("info_kv93.ini")); });
        const PackageCheck::Recognition found = PackageCheck::studyOtafiles(folder());
        QVERIFY(found.moveFailed);
        // The move already made is not rolled back: the folder stays half renamed.
        QCOMPARE(listing(folder()), QStringList({"Ambrel<-app_v1.0", "info", "system_v2.0"}));
        QCOMPARE(found.versions.kernel, QString());
    }

    void check_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("record");     // empty: the package has none
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("names");          // boot loader|kernel|root file system|application
        // Counts digest mismatches. A component left out because of its versions or an absent
        // companion file adds nothing, so 0 does not mean that anything was accepted.
        QTest::addColumn<int>("failures");
        QTest::addColumn<QString>("accepted");

        const QStringList all{"u-boot-emmc.imx", "zImage-emmc", Dtb, "rootfs-emmc.tar.bz2", "Ambrel", "time1.bin"};
        // The device tree has a digest but no version of its own; it is checked along with the
        // kernel.
        const QStringList allNewer{
            "VERSION/UBOOT_VERSION=1.0.1",   "VERSION/LINUX_VERSION=1.0.1",   "VERSION/ROOTFS_VERSION=1.0.1",
            "VERSION/APPFS_VERSION=1.0.1",   "VERSION/TIMINGFS_VERSION=1.0.1",
            "CHECKSUM/UBOOT_SHA1SUM=sha1(u-boot-emmc.imx)", "CHECKSUM/LINUX_SHA1SUM=sha1(zImage-emmc)",
            "CHECKSUM/DTB_SHA1SUM=sha1(" + Dtb + ")",       "CHECKSUM/ROOTFS_SHA1SUM=sha1(rootfs-emmc.tar.bz2)",
            "CHECKSUM/APPFS_SHA1SUM=sha1(Ambrel)",          "CHECKSUM/TIMINGFS_SHA1SUM=sha1(time1.bin)"};
        // Four fields only: the timing file has no version taken from a name.
        const QString allNames = QStringLiteral("1.0.1|1.0.1|1.0.1|1.0.1");
        const QStringList app{"VERSION/APPFS_VERSION=1.0.1", "CHECKSUM/APPFS_SHA1SUM=sha1(Ambrel)"};

        // No installed record is written for this row, and 1.0.1 is still accepted for all
        // components.
        QTest::newRow("every component newer") << all << allNewer << QStringList() << allNames << 0
                                               << "uboot kernel rootfs app timing";
        // The kernel's own version and digest are right, yet it is not accepted alone. The absent
        // device tree is not counted as a failure.
        QTest::newRow("kernel without its device tree")
            << QStringList{"zImage-emmc"}
            << QStringList{"VERSION/LINUX_VERSION=1.0.1", "CHECKSUM/LINUX_SHA1SUM=sha1(zImage-emmc)"}
            << QStringList() << "|1.0.1||" << 0 << "";
        // The record gives the kernel's digest for the device tree, so that one file fails and
        // takes the kernel, whose own digest matches, down with it.
        QTest::newRow("device tree digest wrong")
            << QStringList{"zImage-emmc", Dtb}
            << QStringList{"VERSION/LINUX_VERSION=1.0.1", "CHECKSUM/LINUX_SHA1SUM=sha1(zImage-emmc)",
                           "CHECKSUM/DTB_SHA1SUM=sha1(zImage-emmc)"}
            << QStringList() << "|1.0.1||" << 1 << "";
        // The name and record agree on 1.2 and the digest is right, so the version rule alone
        // turns this one down.
        QTest::newRow("record 1.2 against installed 1.0.0")
            << QStringList{"Ambrel"} << QStringList{"VERSION/APPFS_VERSION=1.2", "CHECKSUM/APPFS_SHA1SUM=sha1(Ambrel)"}
            << QStringList{"VERSION/APPFS_VERSION=1.0.0"} << "|||1.2" << 0 << "";
        QTest::newRow("equal versions") << all << allNewer
                                        << QStringList{"VERSION/UBOOT_VERSION=1.0.1", "VERSION/LINUX_VERSION=1.0.1",
                                                       "VERSION/ROOTFS_VERSION=1.0.1", "VERSION/APPFS_VERSION=1.0.1",
                                                       "VERSION/TIMINGFS_VERSION=1.0.1"}
                                        << allNames << 0 << "";
        // Name and record versions are compared as text: 1.0.1 and 1.0.01 have equal numbers but
        // do not match.
        QTest::newRow("name 1.0.1, record 1.0.01")
            << QStringList{"Ambrel"}
            << QStringList{"VERSION/APPFS_VERSION=1.0.01", "CHECKSUM/APPFS_SHA1SUM=sha1(Ambrel)"} << QStringList()
            << "|||1.0.1" << 0 << "";
        QTest::newRow("no name version") << QStringList{"Ambrel"} << app << QStringList() << "|||" << 0 << "";
        // The two digests are swapped, and both mismatches are counted: the check does not stop at
        // the first.
        QTest::newRow("two wrong digests")
            << QStringList{"Ambrel", "rootfs-emmc.tar.bz2"}
            << QStringList{"VERSION/APPFS_VERSION=1.0.1", "CHECKSUM/APPFS_SHA1SUM=sha1(rootfs-emmc.tar.bz2)",
                           "VERSION/ROOTFS_VERSION=1.0.1", "CHECKSUM/ROOTFS_SHA1SUM=sha1(Ambrel)"}
            << QStringList() << "||1.0.1|1.0.1" << 2 << "";
        // Components are judged separately, so the timing file's mismatch leaves the application
        // accepted.
        QTest::newRow("one accepted, one wrong digest")
            << QStringList{"Ambrel", "time1.bin"}
            << (app + QStringList{"VERSION/TIMINGFS_VERSION=1.0.1", "CHECKSUM/TIMINGFS_SHA1SUM=sha1(Ambrel)"})
            << QStringList() << "|||1.0.1" << 1 << "app";
        // The digest comparison is case-sensitive; the right digest in capitals counts as a
        // failure.
        QTest::newRow("upper-case digest in the record")
            << QStringList{"Ambrel"} << QStringList{"VERSION/APPFS_VERSION=1.0.1", "CHECKSUM/APPFS_SHA1SUM=SHA1(Ambrel)"}
            << QStringList() << "|||1.0.1" << 1 << "";
        QTest::newRow("no record") << all << QStringList() << QStringList() << allNames << 0 << "";
        QTest::newRow("timing file needs no name version")
            << QStringList{"time1.bin"}
            << QStringList{"VERSION/TIMINGFS_VERSION=1.0.1", "CHECKSUM/TIMINGFS_SHA1SUM=sha1(time1.bin)"}
            << QStringList() << "|||" << 0 << "timing";
    }
    void check()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, record);
        QFETCH(QStringList, installed);
        QFETCH(QString, names);
        QFETCH(int, failures);
        QFETCH(QString, accepted);
        for (const QString &name : files)
            put(name);
        // Runs after the files are put in place because writeRecord() computes their digests.
        if (!record.isEmpty())
            writeRecord(folder() + QStringLiteral("/info_kv93.ini"), record, folder());
        if (!installed.isEmpty())
            writeRecord(PackageCheck::installedRecord(), installed, folder());
        // Empty fields are kept by split(), so "|||1.2" gives three empty texts and "1.2", and the
        // indexes 0 to 3 exist for each row.
        const QStringList n = names.split(QLatin1Char('|'));
        // The name versions are handed in directly, without a recognition first, which is why the
        // rows use the final file names.
        const PackageCheck::CheckResult result =
            PackageCheck::checkfirmware(folder(), PackageCheck::installedRecord(), {n.at(0), n.at(1), n.at(2), n.at(3)});
        QCOMPARE(result.failures, failures);
        QCOMPARE(acceptedText(result.accepted), accepted);
    }

    void versions_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("newer");
        QTest::newRow("1.1.2.7 over 1.1.2.6") << "1.1.2.7" << "1.1.2.6" << true;
        QTest::newRow("1.1.2.6 over 1.1.2.7") << "1.1.2.6" << "1.1.2.7" << false;
        // A different number of pieces is enough for a refusal here, although 2 is greater than 0
        // in the second place.
        QTest::newRow("1.2 over 1.0.0") << "1.2" << "1.0.0" << false;
        // Neither of this pair is newer than the other, unlike in a plain piece-by-piece
        // comparison. The results fit a weight of 100 per place: 1*100 + 100 and 2*100 + 0 are
        // both 200.
        QTest::newRow("1.100 over 2.0") << "1.100" << "2.0" << false;
        QTest::newRow("2.0 over 1.100") << "2.0" << "1.100" << false;
        QTest::newRow("empty package version") << "" << "1.0.0" << false;
        QTest::newRow("empty installed version") << "1.0.0" << "" << false;
        // With that weighting the first piece alone is 40 * 100^4 = 4,000,000,000, above the
        // signed 32-bit maximum of 2,147,483,647, against 3,999,999,999 for the installed one.
        QTest::newRow("past the 32-bit range") << "40.0.0.0.0" << "39.99.99.99.99" << true;
        // Eleven pieces would weigh 100^10, or 10^20, more than 64 bits can hold; the expected
        // answer is a refusal.
        QTest::newRow("past the 64-bit range") << "1.0.0.0.0.0.0.0.0.0.0" << "1.0.0" << false;
        // A leading letter is not stripped before comparing, so this version is not taken as
        // newer.
        QTest::newRow("the texts as they stand") << "V1.0.1" << "1.0.0" << false;
    }
    void versions()
    {
        QFETCH(QString, package);
        QFETCH(QString, installed);
        QFETCH(bool, newer);
        QCOMPARE(PackageCheck::chickVerUpgrade(package, installed), newer);
        // Asked a second time on purpose: the answer must not depend on anything left over from
        // the first call.
        QCOMPARE(PackageCheck::chickVerUpgrade(package, installed), newer);
    }

    void digest()
    {
        put(QStringLiteral("Ambrel"));
        const QString path = folder() + QStringLiteral("/Ambrel");
        const QString sha1 = PackageCheck::getFileSha1(path);
        QCOMPARE(sha1, PackageBuilder::sha1(contentOf(QStringLiteral("Ambrel"))));
        // Lower case matters because the component check compares the digest with the record
        // case-sensitively.
        QCOMPARE(sha1, sha1.toLower());
        QCOMPARE(sha1.size(), 40);
        // A file that cannot be read, or a folder, gives an empty text and not the digest of empty
        // data.
        QCOMPARE(PackageCheck::getFileSha1(folder() + QStringLiteral("/missing")), QString());
        QCOMPARE(PackageCheck::getFileSha1(folder()), QString());
    }

    // The screen lives for the whole run: a package that carries no versioned name must not pass the name test
    // with the version of an earlier package.
    void twoChecksInARow()
    {
        DeviceInfoWidget *screen = DeviceInfoWidget::GetInstance();
        // Four characters can never equal a 40-character digest, so a component that reaches the
        // digest test always adds one failure. That makes the count show how far the check got.
        const QStringList record{"VERSION/APPFS_VERSION=2.0.1", "CHECKSUM/APPFS_SHA1SUM=0000"};
        put(QStringLiteral("app_v2.0.1"));
        writeRecord(folder() + QStringLiteral("/info_kv93.ini"), record, folder());
        // Recognition has to run first: it supplies the name version 2.0.1 that checkfirmware()
        // compares with the record. False means that no move failed.
        QVERIFY(!screen->installer()->studyOtafiles());
        QCOMPARE(screen->installer()->checkfirmware(), 1); // every test passed but the digest

        // Emptying the folder leaves the second round with just "Ambrel", while the same screen
        // and installer go on being used.
        QVERIFY(QDir(folder()).removeRecursively());
        QDir().mkpath(folder());
        put(QStringLiteral("Ambrel"));
        writeRecord(folder() + QStringLiteral("/info_kv93.ini"), record, folder());
        QVERIFY(!screen->installer()->studyOtafiles());
        // Had 2.0.1 survived from the first round, it would match the record again and the result
        // would be 1.
        QCOMPARE(screen->installer()->checkfirmware(), 0); // no name version: left out before its digest
        delete screen;
    }

    // The whole way of a signed package: unpacked, recognised and checked, with a real bzip2 root-file-system
    // archive among the components.
    void signedPackageEndToEnd()
    {
        PackageBuilder maker;
        // The key is installed before the package is signed and unpacked further down.
        QVERIFY(maker.installKey());
        maker.add(QStringLiteral("rootfs/etc/hostname"), "board\n");
        const QByteArray rootfs = maker.bzip2Archive(QStringLiteral("rootfs"));
        // "BZh" is the signature at the start of bzip2 data, so this confirms that a real archive
        // was made.
        QVERIFY(rootfs.startsWith("BZh"));
        maker.add(QStringLiteral("re8_rore_vid/rootfs_opt_v1.0.3"), rootfs);
        maker.add(QStringLiteral("re8_rore_vid/app_v1.0.2"), "application");
        maker.add(QStringLiteral("re8_rore_vid/Ostlin_en.qm"), "translation");
        // The record travels under another name and has to be recognised and moved to
        // info_kv93.ini before the check can find it.
        maker.add(QStringLiteral("re8_rore_vid/package_info"),
                  "[VERSION]\nROOTFS_VERSION=1.0.3\nAPPFS_VERSION=1.0.2\n[CHECKSUM]\nROOTFS_SHA1SUM="
                      + PackageBuilder::sha1(rootfs).toLatin1() + "\nAPPFS_SHA1SUM="
                      + PackageBuilder::sha1("application").toLatin1() + "\n");
        // The installed root file system equals the packaged 1.0.3, while the application goes
        // from 1.0.1 to 1.0.2, so just the latter counts as newer.
        env->writeFile(QStringLiteral("update/old/info_kv93.ini"),
                       "[VERSION]\nROOTFS_VERSION=1.0.3\nAPPFS_VERSION=1.0.1\n");
        // Removes the folder made by init(), so what is checked later can only have come from
        // unpacking.
        QVERIFY(QDir(folder()).removeRecursively());
        QVERIFY(PackageBuilder::put(maker.sign(maker.archive())));

        QString why;
        QVERIFY2(UpgradePackage::unpack(UpgradePackage::packageFile(), UpgradePackage::unpackFolder(), &why),
                 qPrintable(why));
        DeviceInfoWidget *screen = DeviceInfoWidget::GetInstance();
        QVERIFY(!screen->installer()->studyOtafiles());
        QCOMPARE(screen->installer()->checkfirmware(), 0);
        // The installer returned just a failure count, and 0 would also result if nothing were
        // accepted. This direct call, with the versions from the two file names, shows which
        // components passed.
        const PackageCheck::CheckResult result = PackageCheck::checkfirmware(
            folder(), PackageCheck::installedRecord(), {QString(), QString(), QStringLiteral("1.0.3"), QStringLiteral("1.0.2")});
        QCOMPARE(acceptedText(result.accepted), QStringLiteral("app")); // the root file system is not newer
        // The archive must come through signing, unpacking and renaming byte for byte.
        QCOMPARE(TestEnv::readFile(folder() + QStringLiteral("/rootfs-emmc.tar.bz2")), rootfs);
        delete screen;
    }
};

// A Q_OBJECT class defined in a .cpp file needs its generated moc code included after the class,
// hence the include that follows.
VETPCR_TEST_MAIN(TestPackageCheck)
#include "tst_packagecheck.moc"
