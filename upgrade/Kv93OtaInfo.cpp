/*
 * Keeps a version record in an INI file and hands out its names, versions, checksums and build
 * date as plain text. The getters go through read(), which stores a default for a value that is
 * missing or empty, so asking for a value can itself write to the medium. The setters go through
 * write(), which builds the whole record anew from the settings object, replaces the file and has
 * the object read it again. Both depend on the path and the settings object that setIniFilePath()
 * sets together.
 */
#include "Kv93OtaInfo.h"

#include "core/IniFile.h"
#include "platform/Paths.h"
#include "upgrade/Logging.h"
#include "platform/Syncer.h"

#include <QSettings>
#include <QStringList>

Kv93OtaInfo *Kv93OtaInfo::m_pInstance = nullptr;

namespace {
// The part before the slash is the INI section, the rest the key inside it. InstallRecovery spells
// the same VERSION/ keys for the five components it records, so a key renamed on one side only
// would no longer match the other.
const char FirmwareName[] = "INFO/FIRMWARE_NAME";
const char UbootVersion[] = "VERSION/UBOOT_VERSION";
const char LinuxVersion[] = "VERSION/LINUX_VERSION";
const char RootfsVersion[] = "VERSION/ROOTFS_VERSION";
const char AppfsVersion[] = "VERSION/APPFS_VERSION";
const char OtaVersion[] = "VERSION/OTA_VERSION";
const char LastOtaVersion[] = "VERSION/LAST_OTA_VERSION";
const char LastOtaAllVersion[] = "VERSION/LAST_OTA_ALL_VERSION";
const char TimingfsVersion[] = "VERSION/TIMINGFS_VERSION";
const char UbootSha1[] = "CHECKSUM/UBOOT_SHA1SUM";
const char LinuxSha1[] = "CHECKSUM/LINUX_SHA1SUM";
const char RootfsSha1[] = "CHECKSUM/ROOTFS_SHA1SUM";
const char AppfsSha1[] = "CHECKSUM/APPFS_SHA1SUM";
const char TimingfsSha1[] = "CHECKSUM/TIMINGFS_SHA1SUM";
const char DtbSha1[] = "CHECKSUM/DTB_SHA1SUM";
const char BuildDate[] = "BUILD/DATE";

const char DefaultFirmwareName[] = "RE8_RORE_VID";
const char DefaultVersion[] = "1.0.0";
// Three characters can never equal a SHA-1 digest in hex, which has 40, so a default checksum
// matches no real file.
const char DefaultSha1[] = "000";
const char DefaultBuildDate[] = "1970-1-1 00:00:00";
} // namespace

Kv93OtaInfo *Kv93OtaInfo::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new Kv93OtaInfo;
    return m_pInstance;
}

Kv93OtaInfo::Kv93OtaInfo() { setIniFilePath(Paths::app(QStringLiteral("config/info_kv93.ini"))); }

Kv93OtaInfo::~Kv93OtaInfo() = default;

void Kv93OtaInfo::setIniFilePath(const QString &path)
{
    // Path and settings object change together: read() looks in the object while write() replaces
    // the file at the path, and a mismatch would copy one record over another.
    m_path = path;
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// Nothing to fill in ahead: read() stores each default when its key is first asked for.
void Kv93OtaInfo::initConfig() {}

QString Kv93OtaInfo::read(const char *key, const char *defaultValue)
{
    // For example, an unquoted 1.2,beta arrives as two items and is returned as "1.2, beta"; the
    // file keeps its own spelling until something rewrites it.
    const QVariant v = m_settings->value(QLatin1String(key));
    // A hand-edited value with an unquoted comma comes back from the INI reader as a list; it is a value all the
    // same and must not be overwritten with the default.
    const QString text =
        v.userType() == QMetaType::QStringList ? v.toStringList().join(QLatin1String(", ")) : v.toString();
    // A stored empty text counts as missing: after setOtaVer("") the next getOtaVer() returns
    // 1.0.0 and stores that.
    if (!text.isEmpty())
        return text;
    const QString fallback = QLatin1String(defaultValue);
    // The default is returned even if this write fails; the key then stays missing and the next
    // read tries again.
    write(key, fallback);
    return fallback;
}

void Kv93OtaInfo::write(const char *key, const QString &value)
{
    // The whole record written anew and renamed over the old one once it reads back whole: a full medium leaves the
    // old record, never an emptied one (an empty record lets any older package in).
    QMap<QString, QVariant> values;
    // Values are copied as the settings object holds them, lists included, so changing one key
    // leaves the others as they were.
    for (const QString &k : m_settings->allKeys())
        values.insert(k, m_settings->value(k));
    // Inserted after the copy so that the new value wins over the old one under the same key.
    values.insert(QLatin1String(key), value);
    if (IniFile::replace(m_path, values))
        m_settings->sync(); // reads the new record
    else
        qCWarning(lcUpgrade) << "version record not written:" << m_path << key;
    Syncer::sync();
}

// Setters return nothing, so a caller learns of a failed write only by reading the value back; the
// log has the warning.
QString Kv93OtaInfo::getFirmwareName() { return read(FirmwareName, DefaultFirmwareName); }
void Kv93OtaInfo::setFirmwareName(const QString &value) { write(FirmwareName, value); }

QString Kv93OtaInfo::getUbootVer() { return read(UbootVersion, DefaultVersion); }
void Kv93OtaInfo::setUbootVer(const QString &value) { write(UbootVersion, value); }
QString Kv93OtaInfo::getLinuxVer() { return read(LinuxVersion, DefaultVersion); }
void Kv93OtaInfo::setLinuxVer(const QString &value) { write(LinuxVersion, value); }
QString Kv93OtaInfo::getRootfsVer() { return read(RootfsVersion, DefaultVersion); }
void Kv93OtaInfo::setRootfsVer(const QString &value) { write(RootfsVersion, value); }
QString Kv93OtaInfo::getAppVer() { return read(AppfsVersion, DefaultVersion); }
void Kv93OtaInfo::setAppVer(const QString &value) { write(AppfsVersion, value); }
QString Kv93OtaInfo::getOtaVer() { return read(OtaVersion, DefaultVersion); }
void Kv93OtaInfo::setOtaVer(const QString &value) { write(OtaVersion, value); }
QString Kv93OtaInfo::getLastOtaVer() { return read(LastOtaVersion, DefaultVersion); }
void Kv93OtaInfo::setLastOtaVer(const QString &value) { write(LastOtaVersion, value); }
QString Kv93OtaInfo::getLastOtaAllVer() { return read(LastOtaAllVersion, DefaultVersion); }
void Kv93OtaInfo::setLastOtaAllVer(const QString &value) { write(LastOtaAllVersion, value); }
QString Kv93OtaInfo::getTimingfsVer() { return read(TimingfsVersion, DefaultVersion); }
void Kv93OtaInfo::setTimingfsVer(const QString &value) { write(TimingfsVersion, value); }

QString Kv93OtaInfo::getUbootSha1Sum() { return read(UbootSha1, DefaultSha1); }
void Kv93OtaInfo::setUbootSha1Sum(const QString &value) { write(UbootSha1, value); }
QString Kv93OtaInfo::getLinuxSha1Sum() { return read(LinuxSha1, DefaultSha1); }
void Kv93OtaInfo::setLinuxSha1Sum(const QString &value) { write(LinuxSha1, value); }
QString Kv93OtaInfo::getRootfsSha1Sum() { return read(RootfsSha1, DefaultSha1); }
void Kv93OtaInfo::setRootfsSha1Sum(const QString &value) { write(RootfsSha1, value); }
QString Kv93OtaInfo::getAppSha1Sum() { return read(AppfsSha1, DefaultSha1); }
void Kv93OtaInfo::setAppSha1Sum(const QString &value) { write(AppfsSha1, value); }
QString Kv93OtaInfo::getTimingfsSha1Sum() { return read(TimingfsSha1, DefaultSha1); }
void Kv93OtaInfo::setTimingfsSha1Sum(const QString &value) { write(TimingfsSha1, value); }
QString Kv93OtaInfo::getDtbSha1Sum() { return read(DtbSha1, DefaultSha1); }
void Kv93OtaInfo::setDtbSha1Sum(const QString &value) { write(DtbSha1, value); }

QString Kv93OtaInfo::getBuildDate() { return read(BuildDate, DefaultBuildDate); }
void Kv93OtaInfo::setBuildDate(const QString &value) { write(BuildDate, value); }
