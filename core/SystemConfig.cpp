#include "SystemConfig.h"

#include "AccessCode.h"
#include "IniFile.h"

#include "core/Logging.h"
#include "platform/Clock.h"
#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QDir>
#include <QSettings>

QMutex SystemConfig::s_instanceLock;
SystemConfig *SystemConfig::m_pInstance = nullptr;
const char *const SystemConfig::SerialMarker = "1234567890";

namespace {
// The settings files hold the database key among other things: only their owner may read them.
const QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Whether the settings file lost its serial number: no key (a damaged file loses it with the rest of its group,
// and a new one has none) or the marker that a read of such a file stored. The test of a damaged file at start and
// at every check. An empty serial is the user's own choice and the file holding it is sound.
bool serialLost(const QSettings &settings)
{
    const QVariant isn = settings.value(QStringLiteral("ISNConfig/ISN"));
    return !isn.isValid() || isn.toString() == QLatin1String(SystemConfig::SerialMarker);
}

void syncTimes(int n)
{
    for (int i = 0; i < n; ++i)
        Syncer::sync();
}

// Copies one settings file over the other. QSettings keeps a process-wide cache of parsed files that it reuses
// while a file's size and time stamp look unchanged; a restored copy of the same size written within the same
// time stamp would then be ignored, so the copy is given a time stamp that differs from the file it replaced.
bool copySettingsFile(const QString &src, const QString &dst)
{
    const QFileInfo before(dst);
    const QDateTime oldTime = before.exists() ? before.lastModified() : QDateTime();
    if (!FileOps::copyReplacing(src, dst, OwnerOnly))
        return false;
    if (oldTime.isValid() && QFileInfo(dst).lastModified() == oldTime) {
        QFile f(dst);
        if (f.open(QIODevice::ReadWrite))
            f.setFileTime(oldTime.addSecs(-1), QFileDevice::FileModificationTime);
    }
    return true;
}
} // namespace

SystemConfig *SystemConfig::GetInstance()
{
    QMutexLocker l(&s_instanceLock);
    if (!m_pInstance)
        m_pInstance = new SystemConfig;
    return m_pInstance;
}

QString SystemConfig::settingsPath() { return Paths::app(QStringLiteral("config/SystemConfig.ini")); }
QString SystemConfig::backupPath() { return Paths::app(QStringLiteral("config/SystemConfig_backup.ini")); }

SystemConfig::SystemConfig()
{
    QMutexLocker l(&m_lock);
    // A settings write cut short by a power cut leaves the settings class's lock file behind; an empty one makes
    // every later write wait half a minute before it counts as stale. Only this process writes these files, so a
    // lock found before it opens them is always a leftover.
    // A save cut short before its rename leaves its temporary copy, "<file>.XXXXXX", with the whole settings (the
    // database key among them) in it; it would stay for good.
    for (const QString &file : {settingsPath(), backupPath()}) {
        FileOps::remove(file + QStringLiteral(".lock"));
        const QFileInfo info(file);
        const QDir folder = info.dir();
        for (const QString &left : folder.entryList({info.fileName() + QStringLiteral(".*")},
                                                    QDir::Files | QDir::Hidden | QDir::System)) {
            if (IniFile::isLeftover(file, left))
                FileOps::remove(folder.filePath(left));
        }
    }
    if (!QFileInfo::exists(settingsPath())) {
        copySettingsFile(backupPath(), settingsPath());
        syncTimes(3);
    }
    openSettings();
    if (m_settings->status() != QSettings::NoError)
        restoringBackup();
    if (serialLost(*m_settings))
        restoringBackup();
    if (!serialLost(*m_settings)) {
        copySettingsFile(settingsPath(), backupPath());
        syncTimes(3);
    }
}

SystemConfig::~SystemConfig()
{
    delete m_settings;
}

void SystemConfig::openSettings()
{
    m_settings = new QSettings(settingsPath(), QSettings::IniFormat);
}

void SystemConfig::restoringBackup()
{
    QMutexLocker l(&m_lock);
    delete m_settings;
    m_settings = nullptr;
    // A first start has no backup yet: nothing is restored then, and nothing is worth a warning.
    if (QFileInfo::exists(backupPath()))
        qCWarning(lcCore) << "SystemConfig: settings file restored from its backup";
    copySettingsFile(backupPath(), settingsPath());
    syncTimes(3);
    openSettings();
}

void SystemConfig::checkConfigFile()
{
    QMutexLocker l(&m_lock);
    flushSettings();
    syncTimes(2);
    if (serialLost(*m_settings))
        restoringBackup();
}



void SystemConfig::initConfig() {}

// ---- encodings ----

QString SystemConfig::realText(double value)
{
    return QString::number(value, 'g', 6);
}

int SystemConfig::parseInt(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

double SystemConfig::parseReal(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// ---- machinery ----

QString SystemConfig::readText(const QString &key)
{
    QMutexLocker l(&m_lock);
    const QVariant v = m_settings->value(key);
    // A hand-edited value with an unquoted comma comes back from the INI reader as a list.
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1String(", "));
    return v.toString();
}

void SystemConfig::flushSettings()
{
    m_settings->sync();
    QFile::setPermissions(settingsPath(), OwnerOnly);
}

namespace {
// Whether the calling thread's last write of a setting reached the file.
thread_local bool t_lastWriteSaved = true;
} // namespace

bool SystemConfig::lastWriteSaved() { return t_lastWriteSaved; }

bool SystemConfig::writeValues(const QList<QPair<QString, QString>> &changes, int syncs)
{
    QMutexLocker l(&m_lock);
    // The whole file is written anew and replaces the old one only once it reads back whole: a full medium leaves
    // the old file as it was instead of an emptied one.
    QMap<QString, QVariant> values;
    for (const QString &key : m_settings->allKeys())
        values.insert(key, m_settings->value(key));
    for (const auto &change : changes)
        values.insert(change.first, change.second);
    const bool saved = IniFile::replace(settingsPath(), values, OwnerOnly);
    if (saved)
        flushSettings(); // the settings object reads the new file
    syncTimes(syncs);
    t_lastWriteSaved = saved;
    if (!saved) {
        QStringList keys;
        for (const auto &change : changes)
            keys << change.first;
        qCWarning(lcCore).noquote() << "SystemConfig:" << keys.join(QLatin1String(", ")) << "not saved";
        emit saveFailed();
    }
    return saved;
}

bool SystemConfig::writeText(const QString &key, const QString &text, int syncs)
{
    return writeValues({{key, text}}, syncs);
}

bool SystemConfig::writeFollowed(const QString &key, const QString &text, int syncs)
{
    QMutexLocker l(&m_lock);
    const bool changed = !m_settings->contains(key) || readText(key) != text;
    // A value that did not reach the file has not changed.
    return writeText(key, text, syncs) && changed;
}

void SystemConfig::writeInt(const QString &key, qint64 value, int syncs)
{
    writeText(key, QString::number(value), syncs);
}

void SystemConfig::writeReal(const QString &key, double value, int syncs)
{
    writeText(key, realText(value), syncs);
}

int SystemConfig::readBoundedInt(const QString &key, int low, int high, int def, IntSetter setter)
{
    QMutexLocker l(&m_lock);
    const QString text = readText(key);
    const int v = parseInt(text);
    if (text.isEmpty() || v < low || v > high) {
        (this->*setter)(def);
        return def;
    }
    return v;
}

int SystemConfig::readInt(const QString &key, int def, IntSetter setter)
{
    return int(readInt(key, qint64(def), [this, setter, def] { (this->*setter)(def); }));
}

qint64 SystemConfig::readInt(const QString &key, qint64 def, const StoreDefault &store)
{
    QMutexLocker l(&m_lock);
    const QString text = readText(key);
    if (text.isEmpty()) {
        store();
        return def;
    }
    return parseInt(text);
}

double SystemConfig::readReal(const QString &key, double def, RealSetter setter)
{
    return readReal(key, def, [this, setter, def] { (this->*setter)(def); });
}

double SystemConfig::readReal(const QString &key, double def, const StoreDefault &store)
{
    QMutexLocker l(&m_lock);
    const QString text = readText(key);
    if (text.isEmpty()) {
        store();
        return def;
    }
    return parseReal(text);
}

QString SystemConfig::readTextStored(const QString &key, const QString &def, TextSetter setter)
{
    QMutexLocker l(&m_lock);
    const QString text = readText(key);
    if (text.isEmpty()) {
        (this->*setter)(def);
        return def;
    }
    return text;
}

QString SystemConfig::readTextUnstored(const QString &key, const QString &def)
{
    const QString text = readText(key);
    return text.isEmpty() ? def : text;
}

namespace {
// Written so that a NaN, which compares false with everything, is refused like any other value outside the range.
bool inRange(double v, double low, double high)
{
    return v >= low && v <= high;
}

QString indexedKey(const char *pattern, unsigned char index)
{
    return QString::fromLatin1(pattern).arg(int(index));
}

const char *const PrintTitleDefault = "inspection report";
const char *const ServerIpDefault = "192.0.2.10";
const char *const ServerPortDefault = "80";
const char *const StaticIpDefault = "192.168.9.1";
const char *const NtpHostUtc8 = "asia.pool.ntp.org";
const char *const NtpHostOther = "pool.ntp.org";
const char *const DbKeyDefault = "pfbtmqe";
const char *const MaintenanceCodeKey = "AccessCode/Maintenance";
const char *const DealerCodeKey = "AccessCode/Dealer";
// The instrument's default codes, hashed.
const char *const MaintenanceCodeDefault = "pbkdf2-sha256:10000:2e17e4d0976bf6ba4968f707169f315f:"
                                           "2f7014e88a412faa00b5b299636ff264bc36c82b6b8da9f44454013ed1961f03";
const char *const DealerCodeDefault = "pbkdf2-sha256:10000:7f476617755493fa756c9e27a6c99738:"
                                      "2a91a612f722dc3b0c97f93c5c456fc40a9bc7f6494226188b446bff47f5bd6a";
const int NtpSyncs = 6;
const int RootfsSyncs = 15;
} // namespace

SystemConfig::Fallbacks SystemConfig::s_fallbacks;

QString SystemConfig::fallbackOr(QString Fallbacks::*member, const QString &builtIn)
{
    QMutexLocker l(&s_fallbacks.lock);
    const QString text = s_fallbacks.*member;
    return text.isEmpty() ? builtIn : text;
}

// ---- user settings ----

int SystemConfig::getDateFormat()
{
    return readBoundedInt(QStringLiteral("DateConfig/DateFormat"), 0, 5, 0, &SystemConfig::setDateFormat);
}

void SystemConfig::setDateFormat(int format)
{
    if (format < 0 || format > 5) {
        qCDebug(lcCore) << "void SystemConfig::setDateFormat(int)" << "error: DateFormat is invalid!!";
        return;
    }
    if (writeFollowed(QStringLiteral("DateConfig/DateFormat"), QString::number(format)))
        emit dateFormatChanged(format);
}

int SystemConfig::get_timezone()
{
    return readBoundedInt(QStringLiteral("DateConfig/timezone"), 0, 23, 3, &SystemConfig::set_timezone);
}

void SystemConfig::set_timezone(int index)
{
    if (index < 0 || index > 23)
        return;
    writeInt(QStringLiteral("DateConfig/timezone"), index);
}

int SystemConfig::get_time_update_type()
{
    return readBoundedInt(QStringLiteral("DateConfig/timesettype"), 0, 1, 0, &SystemConfig::set_time_update_type);
}

void SystemConfig::set_time_update_type(int type)
{
    if (type < 0 || type > 1)
        return;
    writeInt(QStringLiteral("DateConfig/timesettype"), type);
}

int SystemConfig::getSystemLanguage()
{
    return readBoundedInt(QStringLiteral("SystemConfig/SystemLanguage"), 0, 5, 0, &SystemConfig::setSystemLanguage);
}

void SystemConfig::setSystemLanguage(int language)
{
    if (language < 0 || language > 5) {
        qCDebug(lcCore) << "void SystemConfig::setSystemLanguage(int)" << "error: SystemLanguage is invalid!!";
        return;
    }
    if (writeFollowed(QStringLiteral("SystemConfig/SystemLanguage"), QString::number(language)))
        emit languageChanged(language);
}

int SystemConfig::getSoundOnOff()
{
    return readBoundedInt(QStringLiteral("SystemConfig/SoundOnOff"), 0, 1, 1, &SystemConfig::setSoundOnOff);
}

void SystemConfig::setSoundOnOff(int on)
{
    if (on < 0 || on > 1) {
        qCDebug(lcCore) << "void SystemConfig::setSoundOnOff(int)" << "error: SoundOnOff is invalid!!";
        return;
    }
    writeInt(QStringLiteral("SystemConfig/SoundOnOff"), on);
}

int SystemConfig::getItemLanguage()
{
    return readBoundedInt(QStringLiteral("ReportConfig/ItemLanguage"), 0, 1, 0, &SystemConfig::setItemLanguage);
}

void SystemConfig::setItemLanguage(int itemLanguage)
{
    if (itemLanguage < 0 || itemLanguage > 1) {
        qCDebug(lcCore) << "void SystemConfig::setItemLanguage(int)" << "error: ItemLanguage is invalid!!";
        return;
    }
    writeInt(QStringLiteral("ReportConfig/ItemLanguage"), itemLanguage);
}

int SystemConfig::getBacklight()
{
    return readInt(QStringLiteral("BackLight/lightValue"), 6, &SystemConfig::setBacklight);
}

void SystemConfig::setBacklight(int level)
{
    writeInt(QStringLiteral("BackLight/lightValue"), level);
}

QString SystemConfig::getPrintTitle()
{
    const QString title = readTextStored(QStringLiteral("PrintConfig/Title"), QLatin1String(PrintTitleDefault),
                                         &SystemConfig::setPrintTitle);
    // The stored default stands for the report title in whatever language the user has chosen.
    if (title == QLatin1String(PrintTitleDefault))
        return QCoreApplication::translate("QObject", "檢驗報告單");
    return title;
}

void SystemConfig::setPrintTitle(QString title)
{
    writeText(QStringLiteral("PrintConfig/Title"), title);
}

int SystemConfig::getPrintDevice()
{
    return readInt(QStringLiteral("PrintConfig/Device"), 0, &SystemConfig::setPrintDevice);
}

void SystemConfig::setPrintDevice(int device)
{
    writeText(QStringLiteral("PrintConfig/Device"), QString::number(device));
}

int SystemConfig::getPrintMode()
{
    return readInt(QStringLiteral("PrintConfig/Mode"), 0, &SystemConfig::setPrintMode);
}

void SystemConfig::setPrintMode(int mode)
{
    writeText(QStringLiteral("PrintConfig/Mode"), QString::number(mode));
}

// ---- identity and versions ----

QString SystemConfig::getISN()
{
    QMutexLocker l(&m_lock);
    const QString key = QStringLiteral("ISNConfig/ISN");
    // The marker is stored only where the key is missing: stored over an emptied serial, it would make the next
    // check take the file for a damaged one and restore the backup over every later setting.
    if (!m_settings->contains(key)) {
        setISN(QLatin1String(SerialMarker));
        return QLatin1String(SerialMarker);
    }
    const QString isn = readText(key);
    return isn.isEmpty() ? QLatin1String(SerialMarker) : isn;
}

void SystemConfig::setISN(QString isn)
{
    writeText(QStringLiteral("ISNConfig/ISN"), isn);
}

QString SystemConfig::get_instrument_name()
{
    QMutexLocker l(&m_lock);
    const QString name = readText(QStringLiteral("SystemConfig/instrument_name"));
    if (!name.isEmpty())
        return name;
    const QString isn = getISN();
    set_instrument_name(isn);
    return isn;
}

void SystemConfig::set_instrument_name(QString name)
{
    writeText(QStringLiteral("SystemConfig/instrument_name"), name, 3);
}

QString SystemConfig::getSoftAppVer()
{
    return readTextUnstored(QStringLiteral("SOFVer/RELEASE"), QStringLiteral("1.0"));
}

void SystemConfig::setSoftAppVer(QString version)
{
    writeText(QStringLiteral("SOFVer/RELEASE"), version);
}

QString SystemConfig::getSoftVer()
{
    return readTextUnstored(QStringLiteral("SOFVer/ALLver"), QStringLiteral("1.0.0.0"));
}

void SystemConfig::setSoftVer(QString version)
{
    writeText(QStringLiteral("SOFVer/ALLver"), version);
}

// ---- communication ----

void SystemConfig::setServerAddress(QString ip, QString port)
{
    writeValues({{QStringLiteral("ServerConfig/IpAddress"), ip}, {QStringLiteral("ServerConfig/Port"), port}}, 2);
}

QString SystemConfig::getServerAddress()
{
    QMutexLocker l(&m_lock);
    const QString ip = readTextUnstored(QStringLiteral("ServerConfig/IpAddress"),
                                        fallbackOr(&Fallbacks::serverIp, QLatin1String(ServerIpDefault)));
    const QString port = readTextUnstored(QStringLiteral("ServerConfig/Port"),
                                          fallbackOr(&Fallbacks::serverPort, QLatin1String(ServerPortDefault)));
    return ip + QLatin1Char(':') + port;
}

bool SystemConfig::ServerConfig()
{
    QMutexLocker l(&m_lock);
    return !readText(QStringLiteral("ServerConfig/IpAddress")).isEmpty()
        && !readText(QStringLiteral("ServerConfig/Port")).isEmpty();
}

QString SystemConfig::getIpAddress()
{
    return readTextUnstored(QStringLiteral("StaticIp/IpAddress"), QLatin1String(StaticIpDefault));
}

void SystemConfig::setIpAddress(QString ip)
{
    writeText(QStringLiteral("StaticIp/IpAddress"), ip.isEmpty() ? QLatin1String(StaticIpDefault) : ip);
}

unsigned char SystemConfig::getNetworkMethod()
{
    return quint8(readInt(QStringLiteral("NetConfig/Method"), qint64(1), [this] { setNetworkMethod(1); }));
}

void SystemConfig::setNetworkMethod(unsigned char method)
{
    writeText(QStringLiteral("NetConfig/Method"), QString::number(method));
}

QString SystemConfig::get_wlan0_genmask()
{
    return readText(QStringLiteral("Net_connect_set/wlan0_genmask"));
}

void SystemConfig::set_wlan0_genmask(QString mask)
{
    writeText(QStringLiteral("Net_connect_set/wlan0_genmask"), mask, 3);
}

QString SystemConfig::get_ntp_server()
{
    QMutexLocker l(&m_lock);
    const QString server = readText(QStringLiteral("ntp_server/server_code"));
    if (!server.isEmpty())
        return server;
    const QString host = fallbackOr(&Fallbacks::ntpServer,
                                    QLatin1String(get_timezone() == 3 ? NtpHostUtc8 : NtpHostOther));
    set_ntp_server(host);
    return host;
}

void SystemConfig::set_ntp_server(QString server)
{
    QMutexLocker l(&m_lock);
    qCDebug(lcCore) << "set_ntp_server" << __LINE__ << server;
    writeText(QStringLiteral("ntp_server/server_code"), server, NtpSyncs);
}

unsigned char SystemConfig::getCom()
{
    return quint8(readInt(QStringLiteral("COMConfig/COM"), qint64(1), [this] { setCom(1); }));
}

void SystemConfig::setCom(unsigned char com)
{
    writeInt(QStringLiteral("COMConfig/COM"), com);
}

// The default is answered, not stored, so the key is never written out in the clear while it is the default.
QString SystemConfig::getDbKey()
{
    return readTextUnstored(QStringLiteral("DbConfig/Key"), QLatin1String(DbKeyDefault));
}

void SystemConfig::setDbKey(QString key)
{
    QMutexLocker l(&m_lock);
    // The backup first: the settings writer flushes its file before renaming it into place, and the syncs of the
    // write below then also cover that rename.
    // A new backup file is made readable by its owner alone before the key goes into it. A backup that cannot take
    // the key is kept as it was, and the settings file does not take it either: a restore could then bring back an
    // older key than the database's.
    QMap<QString, QVariant> backup = IniFile::read(backupPath());
    backup.insert(QStringLiteral("DbConfig/Key"), key);
    if (!IniFile::replace(backupPath(), backup, OwnerOnly)) {
        qCWarning(lcCore) << "SystemConfig: database key not saved, its backup could not take it";
        t_lastWriteSaved = false;
        emit saveFailed();
        return;
    }
    writeText(QStringLiteral("DbConfig/Key"), key);
}

QString SystemConfig::getBackupDbKey()
{
    QMutexLocker l(&m_lock);
    if (!QFileInfo(backupPath()).isFile())
        return QString();
    const QSettings backup(backupPath(), QSettings::IniFormat);
    return backup.value(QStringLiteral("DbConfig/Key")).toString();
}

// ---- access codes ----

// Like the database key, a default is answered and not stored, so a store that was never provisioned keeps no
// access-code value at all.
QString SystemConfig::getMaintenanceCode()
{
    QMutexLocker l(&m_lock);
    return m_settings->contains(QLatin1String(MaintenanceCodeKey)) ? readText(QLatin1String(MaintenanceCodeKey)) : QLatin1String(MaintenanceCodeDefault);
}

void SystemConfig::setMaintenanceCode(QString code)
{
    writeAccessCode(QLatin1String(MaintenanceCodeKey), code);
}

QString SystemConfig::getDealerCode()
{
    QMutexLocker l(&m_lock);
    return m_settings->contains(QLatin1String(DealerCodeKey)) ? readText(QLatin1String(DealerCodeKey)) : QLatin1String(DealerCodeDefault);
}

void SystemConfig::setDealerCode(QString code)
{
    writeAccessCode(QLatin1String(DealerCodeKey), code);
}

bool SystemConfig::isMaintenanceCode(const QString &text)
{
    return matchesAccessCode(QLatin1String(MaintenanceCodeKey), QLatin1String(MaintenanceCodeDefault), text);
}

bool SystemConfig::isDealerCode(const QString &text)
{
    return matchesAccessCode(QLatin1String(DealerCodeKey), QLatin1String(DealerCodeDefault), text);
}

void SystemConfig::writeAccessCode(const QString &key, const QString &code)
{
    const QString value = AccessCode::hash(code);
    if (value.isEmpty()) {
        qCDebug(lcCore) << "SystemConfig: no random salt for" << key << "- nothing stored";
        return;
    }
    writeText(key, value);
}

bool SystemConfig::matchesAccessCode(const QString &key, const QString &def, const QString &text)
{
    // The hashing runs outside the lock: it takes a while, and other threads read settings meanwhile.
    // The default answers only where the key is missing: an emptied or unreadable value is a damaged one, and a
    // damaged value refuses every code.
    QString stored;
    {
        QMutexLocker l(&m_lock);
        stored = m_settings->contains(key) ? readText(key) : def;
    }
    const AccessCode::Result result = AccessCode::check(stored, text);
    if (result == AccessCode::Result::Unusable)
        qCDebug(lcCore) << "SystemConfig:" << key << "holds no usable access code; every entry is refused";
    return result == AccessCode::Result::Match;
}

bool SystemConfig::refreshBackup()
{
    QMutexLocker l(&m_lock);
    if (!QFileInfo::exists(settingsPath()))
        return false;
    flushSettings();
    // A backup made from a file that lost its serial could no longer restore it; an emptied serial is a setting
    // like any other.
    if (serialLost(*m_settings)) {
        qCDebug(lcCore) << "SystemConfig: serial number not set, settings backup kept";
        return false;
    }
    const bool copied = copySettingsFile(settingsPath(), backupPath());
    Syncer::sync();
    return copied;
}

// ---- instrument constants ----

double SystemConfig::getTestTemp()
{
    return readReal(QStringLiteral("Temp/testTemp"), 35, &SystemConfig::setTestTemp);
}

void SystemConfig::setTestTemp(double temp)
{
    if (!inRange(temp, 0, 100))
        return;
    writeReal(QStringLiteral("Temp/testTemp"), temp);
}

double SystemConfig::getTestTempCal()
{
    return readReal(QStringLiteral("Temp/testTempCal"), 0, &SystemConfig::setTestTempCal);
}

void SystemConfig::setTestTempCal(double offset)
{
    if (!inRange(offset, -70, 70))
        return;
    writeReal(QStringLiteral("Temp/testTempCal"), offset);
}

double SystemConfig::getFunP()
{
    return readReal(QStringLiteral("MachinePID/Funp"), 0.35, &SystemConfig::setFunP);
}

void SystemConfig::setFunP(double p)
{
    if (!inRange(p, 0, 100))
        return;
    writeReal(QStringLiteral("MachinePID/Funp"), p);
}

double SystemConfig::getFunI()
{
    return readReal(QStringLiteral("MachinePID/FunI"), 100, &SystemConfig::setFunI);
}

void SystemConfig::setFunI(double i)
{
    if (!inRange(i, 0, 100))
        return;
    writeReal(QStringLiteral("MachinePID/FunI"), i);
}

double SystemConfig::getFunD()
{
    return readReal(QStringLiteral("MachinePID/FunD"), 1.08, &SystemConfig::setFunD);
}

void SystemConfig::setFunD(double d)
{
    if (!inRange(d, 0, 100))
        return;
    writeReal(QStringLiteral("MachinePID/FunD"), d);
}

// The third sensor version needs its own block gains; both sets stay stored, so switching the version back and
// forth never loses tuned values.
static QString heatColdKey(const char *name, bool v3)
{
    return QStringLiteral("MachinePID/") + QLatin1String(name) + (v3 ? QLatin1String("_v3") : QLatin1String());
}

double SystemConfig::getHeatColdP()
{
    QMutexLocker l(&m_lock);
    const bool v3 = getSensorVer() == 2;
    return readReal(heatColdKey("HeatColdP", v3), v3 ? 0.24 : 0.4, &SystemConfig::setHeatColdP);
}

void SystemConfig::setHeatColdP(double p)
{
    QMutexLocker l(&m_lock);
    if (!inRange(p, 0, 100))
        return;
    writeReal(heatColdKey("HeatColdP", getSensorVer() == 2), p);
}

double SystemConfig::getHeatColdI()
{
    QMutexLocker l(&m_lock);
    const bool v3 = getSensorVer() == 2;
    return readReal(heatColdKey("HeatColdI", v3), v3 ? 10 : 70, &SystemConfig::setHeatColdI);
}

void SystemConfig::setHeatColdI(double i)
{
    QMutexLocker l(&m_lock);
    if (!inRange(i, 0, 100))
        return;
    writeReal(heatColdKey("HeatColdI", getSensorVer() == 2), i);
}

double SystemConfig::getHeatColdD()
{
    QMutexLocker l(&m_lock);
    const bool v3 = getSensorVer() == 2;
    return readReal(heatColdKey("HeatColdD", v3), v3 ? 0.65 : 0.16, &SystemConfig::setHeatColdD);
}

void SystemConfig::setHeatColdD(double d)
{
    QMutexLocker l(&m_lock);
    if (!inRange(d, 0, 100))
        return;
    writeReal(heatColdKey("HeatColdD", getSensorVer() == 2), d);
}

int SystemConfig::getSensorVer()
{
    return readInt(QStringLiteral("SensorVer/Ver"), 0, &SystemConfig::setSensorVer);
}

void SystemConfig::setSensorVer(int version)
{
    writeInt(QStringLiteral("SensorVer/Ver"), version);
}

int SystemConfig::getLidSensorVer()
{
    return readInt(QStringLiteral("LidSensorVer/Ver"), 0, &SystemConfig::setLidSensorVer);
}

void SystemConfig::setLidSensorVer(int version)
{
    writeInt(QStringLiteral("LidSensorVer/Ver"), version);
}

int SystemConfig::getFunVer()
{
    return readInt(QStringLiteral("FunVer/Ver"), 0, &SystemConfig::setFunVer);
}

void SystemConfig::setFunVer(int version)
{
    writeInt(QStringLiteral("FunVer/Ver"), version);
}

int SystemConfig::getRunMode()
{
    QMutexLocker l(&m_lock);
    const QString text = readText(QStringLiteral("RunConfig/Mode"));
    qCDebug(lcCore) << "tmpVal is" << text;
    if (!text.isEmpty()) {
        qCDebug(lcCore) << "tmpVal not is empty";
        return parseInt(text);
    }
    setRunMode(40);
    qCDebug(lcCore) << "tmpVal is empty";
    return 40;
}

void SystemConfig::setRunMode(int cycles)
{
    QMutexLocker l(&m_lock);
    qCDebug(lcCore) << "setRunMode" << __LINE__ << "ERR_INFO:" << cycles;
    writeInt(QStringLiteral("RunConfig/Mode"), cycles);
}

// ---- optical constants ----

double SystemConfig::getFamHexCrosstalk(unsigned char index)
{
    return readReal(indexedKey("FamHexConfig/Led%1Modulus", index), 0.02,
                    [this, index] { setFamHexCrosstalk(index, 0.02); });
}

void SystemConfig::setFamHexCrosstalk(unsigned char index, double value)
{
    if (!inRange(value, 0, 0.1))
        return;
    writeReal(indexedKey("FamHexConfig/Led%1Modulus", index), value);
}

double SystemConfig::getFamHexCorrectiontalk(unsigned char index)
{
    const double stored = readReal(indexedKey("FamHexCorrection/Led%1Modulus", index), 1,
                                   [this, index] { setFamHexCorrectiontalk(index, 1); });
    // A factor the store refuses (a 0 a file took before it refused one, or one written by hand) would erase the
    // curve, or more: it never applies, and the curve is taken as it was read.
    if (!inRange(stored, MinGainFactor, MaxGainFactor)) {
        qCWarning(lcCore).noquote()
            << QStringLiteral("the gain factor of curve %1 stored, %2, is out of range; 1 applies")
                   .arg(index)
                   .arg(stored);
        return 1;
    }
    return stored;
}

void SystemConfig::setFamHexCorrectiontalk(unsigned char index, double value)
{
    if (!inRange(value, MinGainFactor, MaxGainFactor))
        return;
    writeReal(indexedKey("FamHexCorrection/Led%1Modulus", index), value);
}

unsigned char SystemConfig::getTestModel()
{
    return quint8(readInt(QStringLiteral("TestModel/ModelStatu"), qint64(0), [this] { setTestModel(0); }));
}

void SystemConfig::setTestModel(unsigned char mode)
{
    QMutexLocker l(&m_lock);
    qCDebug(lcCore) << "setTestModel" << __LINE__ << "ERR_INFO:" << int(mode);
    writeInt(QStringLiteral("TestModel/ModelStatu"), mode);
}

unsigned char SystemConfig::getPdGain(unsigned char index)
{
    return quint8(readInt(indexedKey("PDConfig/PD%1Gain", index), qint64(2), [this, index] { setPdGain(index, 2); }));
}

void SystemConfig::setPdGain(unsigned char index, unsigned char gain)
{
    if (gain > 40)
        return;
    writeInt(indexedKey("PDConfig/PD%1Gain", index), gain);
}

unsigned char SystemConfig::getSetLedLevel(unsigned char index)
{
    return quint8(readInt(indexedKey("LEDSetConfig/Led%1Level", index), qint64(80),
                          [this, index] { setSetLedLevel(index, 80); }));
}

void SystemConfig::setSetLedLevel(unsigned char index, unsigned char level)
{
    if (level > 120)
        return;
    writeInt(indexedKey("LEDSetConfig/Led%1Level", index), level);
}

unsigned char SystemConfig::getLedLevel(unsigned char index)
{
    return quint8(readInt(indexedKey("LEDConfig/Led%1Level", index), qint64(10),
                          [this, index] { setLedLevel(index, 10); }));
}

void SystemConfig::setLedLevel(unsigned char index, unsigned char level)
{
    if (level > 10)
        return;
    writeInt(indexedKey("LEDConfig/Led%1Level", index), level);
}

unsigned char SystemConfig::getSetTempLevel(unsigned char index)
{
    return quint8(readInt(indexedKey("TEMPSetConfig/Temp%1Level", index), qint64(9),
                          [this, index] { setSetTempLevel(index, 9); }));
}

void SystemConfig::setSetTempLevel(unsigned char index, unsigned char level)
{
    if (level > 10)
        return;
    writeInt(indexedKey("TEMPSetConfig/Temp%1Level", index), level);
}

// ---- state flags and modes ----

int SystemConfig::getShutdownFlag()
{
    return readInt(QStringLiteral("ShutdownFlag/flagValue"), 0, &SystemConfig::setShutdownFlag);
}

void SystemConfig::setShutdownFlag(int flag)
{
    writeInt(QStringLiteral("ShutdownFlag/flagValue"), flag);
}

unsigned char SystemConfig::getProjectMode()
{
    return quint8(readInt(QStringLiteral("ProjectCOnfig/Mode"), qint64(1), [this] { setProjectMode(1); }));
}

void SystemConfig::setProjectMode(unsigned char mode)
{
    writeInt(QStringLiteral("ProjectCOnfig/Mode"), mode);
}

unsigned int SystemConfig::getDatetimeStart()
{
    QMutexLocker l(&m_lock);
    const unsigned int now = unsigned(Clock::instance()->now().toSecsSinceEpoch());
    // Parsed as a signed 32-bit number like every integer key, so times past 2038 read as 0.
    return unsigned(readInt(QStringLiteral("DateTime/TimeStart"), qint64(now), [this, now] { setDatetimeStart(now); }));
}

void SystemConfig::setDatetimeStart(unsigned int seconds)
{
    writeInt(QStringLiteral("DateTime/TimeStart"), qint64(seconds));
}

QString SystemConfig::rootfsFlagPath()
{
    return Paths::resolve(QStringLiteral("/app/update/root_update_flg_file"));
}

// The flag lives in its own file as well as in the key, so a restore of the settings file from its backup
// cannot lose a pending update.
unsigned char SystemConfig::get_system_rootfs_update()
{
    QMutexLocker l(&m_lock);
    const QString text = readText(QStringLiteral("system_status/rootfs_update_flg"));
    const int stored = text.isEmpty() ? 0 : quint8(parseInt(text));
    qCDebug(lcCore) << "get_system_rootfs_update" << __LINE__ << "ERR:" << stored;
    const int result = QFileInfo::exists(rootfsFlagPath()) ? 1 : stored;
    qCDebug(lcCore) << "get_system_rootfs_update" << __LINE__ << "ERR:" << result;
    return quint8(result);
}

void SystemConfig::set_system_rootfs_update(unsigned char flag)
{
    QMutexLocker l(&m_lock);
    if (flag != 0) {
        // Setting only marks the file; the key keeps its value.
        // The file's being there is the flag: an empty one from a full medium still marks the update.
        QFile f(rootfsFlagPath());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write("1\n");
        else
            qCWarning(lcCore) << "set_system_rootfs_update: flag file cannot be made" << rootfsFlagPath();
        f.close();
        syncTimes(RootfsSyncs);
        return;
    }
    QFile::remove(rootfsFlagPath());
    qCDebug(lcCore) << "set_system_rootfs_update" << __LINE__ << "ERR:" << QStringLiteral("0");
    writeText(QStringLiteral("system_status/rootfs_update_flg"), QStringLiteral("0"), RootfsSyncs);
}
