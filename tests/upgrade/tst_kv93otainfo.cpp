/*
 * Drives the version record through its getters and setters and checks what lands in the INI file
 * behind it. The tests share one Kv93OtaInfo from GetInstance, so each points it at a path inside
 * its own TestEnv before the first access. From there values go two ways: through the object's own
 * methods, and through stored() or a raw byte read, which look at the file without those methods.
 * Getters can write as well as read, so the order of a getter call and the check of the file
 * matters.
 */
#include "FileSizeLimit.h"
#include "TestEnv.h"

#include "platform/Syncer.h"
#include "upgrade/Kv93OtaInfo.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>

namespace {
// Goes round Kv93OtaInfo, so a getter that returned its default without writing it back is caught.
// A missing key gives an empty string here, not a default. Keys are written as group/key.
QString stored(const QString &file, const QString &key)
{
    return QSettings(file, QSettings::IniFormat).value(key).toString();
}
} // namespace

// The version record: defaults written back where a key is missing, setters on storage at once, and the file
// that the last retarget named.
class TestKv93OtaInfo : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup()
    {
        // Destroyed here rather than left to the next init(): assigning a new unique_ptr value
        // builds the new TestEnv before the old one is destroyed, so the two would overlap.
        env.reset();
    }

    // A missing digest reads as "000" and is added to the record; the other keys stay as they were.
    void missingDigestIsAdded()
    {
        const QString record = env->app(QStringLiteral("update/new/re8_rore_vid/info_kv93.ini"));
        const QString kernel = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
        // Three cases in one file: LINUX_SHA1SUM has a value, APPFS_SHA1SUM is there but empty,
        // ROOTFS_SHA1SUM is absent.
        env->writeFile(QStringLiteral("update/new/re8_rore_vid/info_kv93.ini"),
                       "[CHECKSUM]\nLINUX_SHA1SUM=" + kernel.toLatin1() + "\nAPPFS_SHA1SUM=\n");
        Kv93OtaInfo *info = Kv93OtaInfo::GetInstance();
        info->setIniFilePath(record);
        QCOMPARE(info->getRootfsSha1Sum(), QStringLiteral("000"));
        QCOMPARE(info->getAppSha1Sum(), QStringLiteral("000")); // present but empty reads as missing
        QCOMPARE(info->getLinuxSha1Sum(), kernel);
        // These checks have to follow the getter calls, since it is the reading that puts "000"
        // into the file.
        QCOMPARE(stored(record, QStringLiteral("CHECKSUM/ROOTFS_SHA1SUM")), QStringLiteral("000"));
        QCOMPARE(stored(record, QStringLiteral("CHECKSUM/APPFS_SHA1SUM")), QStringLiteral("000"));
        QCOMPARE(stored(record, QStringLiteral("CHECKSUM/LINUX_SHA1SUM")), kernel);
    }

    // Every getter of a file that does not exist yet: its default, written back under its group and key.
    void missingFileReadsDefaults()
    {
        const QString record = env->app(QStringLiteral("update/old/info_kv93.ini"));
        Kv93OtaInfo *info = Kv93OtaInfo::GetInstance();
        info->setIniFilePath(record);
        QVERIFY(!QFile::exists(record)); // nothing is made before the first access

        // Each row ties a getter to the exact group, key and default it must use. A new getter
        // needs a row here, or the key count at the end does not cover it.
        const struct { QString (Kv93OtaInfo::*get)(); const char *key; const char *value; } rows[] = {
            {&Kv93OtaInfo::getFirmwareName, "INFO/FIRMWARE_NAME", "RE8_RORE_VID"},
            {&Kv93OtaInfo::getUbootVer, "VERSION/UBOOT_VERSION", "1.0.0"},
            {&Kv93OtaInfo::getLinuxVer, "VERSION/LINUX_VERSION", "1.0.0"},
            {&Kv93OtaInfo::getRootfsVer, "VERSION/ROOTFS_VERSION", "1.0.0"},
            {&Kv93OtaInfo::getAppVer, "VERSION/APPFS_VERSION", "1.0.0"},
            {&Kv93OtaInfo::getOtaVer, "VERSION/OTA_VERSION", "1.0.0"},
            {&Kv93OtaInfo::getLastOtaVer, "VERSION/LAST_OTA_VERSION", "1.0.0"},
            {&Kv93OtaInfo::getLastOtaAllVer, "VERSION/LAST_OTA_ALL_VERSION", "1.0.0"},
            {&Kv93OtaInfo::getTimingfsVer, "VERSION/TIMINGFS_VERSION", "1.0.0"},
            {&Kv93OtaInfo::getUbootSha1Sum, "CHECKSUM/UBOOT_SHA1SUM", "000"},
            {&Kv93OtaInfo::getLinuxSha1Sum, "CHECKSUM/LINUX_SHA1SUM", "000"},
            {&Kv93OtaInfo::getRootfsSha1Sum, "CHECKSUM/ROOTFS_SHA1SUM", "000"},
            {&Kv93OtaInfo::getAppSha1Sum, "CHECKSUM/APPFS_SHA1SUM", "000"},
            {&Kv93OtaInfo::getTimingfsSha1Sum, "CHECKSUM/TIMINGFS_SHA1SUM", "000"},
            {&Kv93OtaInfo::getDtbSha1Sum, "CHECKSUM/DTB_SHA1SUM", "000"},
            {&Kv93OtaInfo::getBuildDate, "BUILD/DATE", "1970-1-1 00:00:00"},
        };
        for (const auto &r : rows) {
            // The getter runs first because it creates the key that the next line looks up.
            QCOMPARE((info->*r.get)(), QLatin1String(r.value));
            QCOMPARE(stored(record, QLatin1String(r.key)), QLatin1String(r.value));
        }
        // With 16 rows the file must hold exactly 16 keys. A getter that also wrote a stray key
        // would pass its own row but raise this count.
        QCOMPARE(QSettings(record, QSettings::IniFormat).allKeys().size(), int(std::size(rows)));
    }

    // A setter on a medium with no room for the new record leaves the record as it was, byte for byte: an emptied
    // record would read as the oldest versions and let any older package in.
    void fullMediumKeepsTheRecord()
    {
        // 50 bytes in all, which is also the limit set below: the old record just fits, while one
        // with a ROOTFS_VERSION line added does not.
        const QByteArray before = "[VERSION]\nAPPFS_VERSION=1.0.9\nLINUX_VERSION=1.0.9\n";
        env->writeFile(QStringLiteral("update/Backup/info_kv93.ini"), before);
        const QString record = env->app(QStringLiteral("update/Backup/info_kv93.ini"));
        Kv93OtaInfo *info = Kv93OtaInfo::GetInstance();
        info->setIniFilePath(record);
        {
            // The limit lasts only for this block, so the same setter can succeed further down.
            FileSizeLimit full(rlim_t(before.size()));
            info->setRootfsVer(QStringLiteral("1.0.10"));
        }
        QCOMPARE(TestEnv::readFile(record), before);
        // Hidden files are listed too, so a temporary file left behind by the failed write would
        // show up.
        QCOMPARE(QDir(QFileInfo(record).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("info_kv93.ini")});
        QCOMPARE(info->getAppVer(), QStringLiteral("1.0.9"));
        // The same call again, now with room. It shows that the failure did not leave the object
        // stuck, and that the keys already in the record survive a successful write.
        info->setRootfsVer(QStringLiteral("1.0.10"));
        QCOMPARE(stored(record, QStringLiteral("VERSION/ROOTFS_VERSION")), QStringLiteral("1.0.10"));
        QCOMPARE(stored(record, QStringLiteral("VERSION/APPFS_VERSION")), QStringLiteral("1.0.9"));
    }

    // Each setter reaches the file and storage before it returns, and each getter reads its own key.
    void settersWriteThrough()
    {
        const QString record = env->app(QStringLiteral("update/Backup/info_kv93.ini"));
        Kv93OtaInfo *info = Kv93OtaInfo::GetInstance();
        info->setIniFilePath(record);
        const struct {
            void (Kv93OtaInfo::*set)(const QString &);
            QString (Kv93OtaInfo::*get)();
            const char *key;
        } rows[] = {
            {&Kv93OtaInfo::setFirmwareName, &Kv93OtaInfo::getFirmwareName, "INFO/FIRMWARE_NAME"},
            {&Kv93OtaInfo::setUbootVer, &Kv93OtaInfo::getUbootVer, "VERSION/UBOOT_VERSION"},
            {&Kv93OtaInfo::setLinuxVer, &Kv93OtaInfo::getLinuxVer, "VERSION/LINUX_VERSION"},
            {&Kv93OtaInfo::setRootfsVer, &Kv93OtaInfo::getRootfsVer, "VERSION/ROOTFS_VERSION"},
            {&Kv93OtaInfo::setAppVer, &Kv93OtaInfo::getAppVer, "VERSION/APPFS_VERSION"},
            {&Kv93OtaInfo::setOtaVer, &Kv93OtaInfo::getOtaVer, "VERSION/OTA_VERSION"},
            {&Kv93OtaInfo::setLastOtaVer, &Kv93OtaInfo::getLastOtaVer, "VERSION/LAST_OTA_VERSION"},
            {&Kv93OtaInfo::setLastOtaAllVer, &Kv93OtaInfo::getLastOtaAllVer, "VERSION/LAST_OTA_ALL_VERSION"},
            {&Kv93OtaInfo::setTimingfsVer, &Kv93OtaInfo::getTimingfsVer, "VERSION/TIMINGFS_VERSION"},
            {&Kv93OtaInfo::setUbootSha1Sum, &Kv93OtaInfo::getUbootSha1Sum, "CHECKSUM/UBOOT_SHA1SUM"},
            {&Kv93OtaInfo::setLinuxSha1Sum, &Kv93OtaInfo::getLinuxSha1Sum, "CHECKSUM/LINUX_SHA1SUM"},
            {&Kv93OtaInfo::setRootfsSha1Sum, &Kv93OtaInfo::getRootfsSha1Sum, "CHECKSUM/ROOTFS_SHA1SUM"},
            {&Kv93OtaInfo::setAppSha1Sum, &Kv93OtaInfo::getAppSha1Sum, "CHECKSUM/APPFS_SHA1SUM"},
            {&Kv93OtaInfo::setTimingfsSha1Sum, &Kv93OtaInfo::getTimingfsSha1Sum, "CHECKSUM/TIMINGFS_SHA1SUM"},
            {&Kv93OtaInfo::setDtbSha1Sum, &Kv93OtaInfo::getDtbSha1Sum, "CHECKSUM/DTB_SHA1SUM"},
            {&Kv93OtaInfo::setBuildDate, &Kv93OtaInfo::getBuildDate, "BUILD/DATE"},
        };
        int n = 0;
        for (const auto &r : rows) {
            // Values run from v1 to v16, different for each row, so a mix-up between two keys
            // cannot go unnoticed.
            const QString value = QStringLiteral("v%1").arg(++n);
            const int syncs = Syncer::count();
            (info->*r.set)(value);
            // Compared as greater, not as one more, because a setter may flush more than once.
            QVERIFY(Syncer::count() > syncs);
            QCOMPARE(stored(record, QLatin1String(r.key)), value);
        }
        // Numbering restarts so that each row expects the value it was given. Reading waits until
        // all setters have run: row 1 must still give v1 after row 16 was set, which fails if a
        // later setter touched an earlier key.
        n = 0;
        for (const auto &r : rows)
            QCOMPARE((info->*r.get)(), QStringLiteral("v%1").arg(++n));
    }

    // After a retarget the getters read the new file and the setters write it; the old one is left alone.
    void retargetReadsTheNewFile()
    {
        const QString first = env->app(QStringLiteral("a/info_kv93.ini"));
        const QString second = env->app(QStringLiteral("b/info_kv93.ini"));
        // The two versions differ only in the last digit, and both files hold the same key, so a
        // value kept from the first file would be seen after the retarget.
        env->writeFile(QStringLiteral("a/info_kv93.ini"), "[VERSION]\nAPPFS_VERSION=1.1.2.6\n");
        env->writeFile(QStringLiteral("b/info_kv93.ini"), "[VERSION]\nAPPFS_VERSION=1.1.2.7\n");
        Kv93OtaInfo *info = Kv93OtaInfo::GetInstance();
        info->setIniFilePath(first);
        // Read before the retarget on purpose: this gives any remembered value the chance to
        // exist.
        QCOMPARE(info->getAppVer(), QStringLiteral("1.1.2.6"));
        info->setIniFilePath(second);
        QCOMPARE(info->getAppVer(), QStringLiteral("1.1.2.7"));
        info->setLinuxVer(QStringLiteral("2.0"));
        QCOMPARE(stored(second, QStringLiteral("VERSION/LINUX_VERSION")), QStringLiteral("2.0"));
        // Compared as bytes, so neither the read of a key that was present nor the setter after
        // the retarget may have rewritten this file.
        QCOMPARE(env->readFile(first), QByteArray("[VERSION]\nAPPFS_VERSION=1.1.2.6\n"));
    }
};

// The .moc include has to stay below the class: Q_OBJECT is used in a .cpp here, and without the
// include the meta-object code would be missing at link time.
VETPCR_TEST_MAIN(TestKv93OtaInfo)
#include "tst_kv93otainfo.moc"
