#include "SystemConfig.h"

#include "platform/FileOps.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>

SystemConfig *SystemConfig::m_pInstance = nullptr;
const char *const SystemConfig::SerialMarker = "1234567890";

namespace {
QMutex g_instanceLock;

// The settings files hold the database key among other things: only their owner may read them.
const QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void syncTimes(int n)
{
    for (int i = 0; i < n; ++i)
        Syncer::sync();
}

// Copies one settings file over the other. QSettings keeps a process-wide cache of parsed files that it reuses
// while a file's size and time stamp look unchanged; a restored copy of the same size written within the same
// time stamp would then be ignored, so the copy is given a time stamp that differs from the file it replaced.
void copySettingsFile(const QString &src, const QString &dst)
{
    const QFileInfo before(dst);
    const QDateTime oldTime = before.exists() ? before.lastModified() : QDateTime();
    if (!FileOps::copyReplacing(src, dst, OwnerOnly))
        return;
    if (oldTime.isValid() && QFileInfo(dst).lastModified() == oldTime) {
        QFile f(dst);
        if (f.open(QIODevice::ReadWrite))
            f.setFileTime(oldTime.addSecs(-1), QFileDevice::FileModificationTime);
    }
}
} // namespace

SystemConfig *SystemConfig::GetInstance()
{
    QMutexLocker l(&g_instanceLock);
    if (!m_pInstance)
        m_pInstance = new SystemConfig;
    return m_pInstance;
}

void SystemConfig::resetInstanceForTests()
{
    QMutexLocker l(&g_instanceLock);
    delete m_pInstance;
    m_pInstance = nullptr;
}

QString SystemConfig::settingsPath() { return Paths::app(QStringLiteral("config/SystemConfig.ini")); }
QString SystemConfig::backupPath() { return Paths::app(QStringLiteral("config/SystemConfig_backup.ini")); }

SystemConfig::SystemConfig()
{
    QMutexLocker l(&m_lock);
    if (!QFileInfo::exists(settingsPath())) {
        copySettingsFile(backupPath(), settingsPath());
        syncTimes(3);
    }
    openSettings();
    if (m_settings->status() != QSettings::NoError)
        restoringBackup();
    if (getISN() == QLatin1String(SerialMarker))
        restoringBackup();
    if (getISN() != QLatin1String(SerialMarker)) {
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
    copySettingsFile(backupPath(), settingsPath());
    syncTimes(3);
    openSettings();
}

void SystemConfig::checkConfigFile()
{
    QMutexLocker l(&m_lock);
    flushSettings();
    syncTimes(2);
    if (getISN() == QLatin1String(SerialMarker))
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

void SystemConfig::writeText(const QString &key, const QString &text, int syncs)
{
    QMutexLocker l(&m_lock);
    m_settings->setValue(key, text);
    flushSettings();
    syncTimes(syncs);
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
    QMutexLocker l(&m_lock);
    const QString text = readText(key);
    if (text.isEmpty()) {
        (this->*setter)(def);
        return def;
    }
    return parseInt(text);
}

double SystemConfig::readReal(const QString &key, double def, RealSetter setter)
{
    QMutexLocker l(&m_lock);
    const QString text = readText(key);
    if (text.isEmpty()) {
        (this->*setter)(def);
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

// ---- keys ----

QString SystemConfig::getISN()
{
    return readTextStored(QStringLiteral("ISNConfig/ISN"), QLatin1String(SerialMarker), &SystemConfig::setISN);
}

void SystemConfig::setISN(QString isn)
{
    writeText(QStringLiteral("ISNConfig/ISN"), isn);
}

int SystemConfig::getDateFormat()
{
    return readBoundedInt(QStringLiteral("DateConfig/DateFormat"), 0, 5, 0, &SystemConfig::setDateFormat);
}

void SystemConfig::setDateFormat(int format)
{
    if (format < 0 || format > 5) {
        qDebug() << "void SystemConfig::setDateFormat(int)" << "error: DateFormat is invalid!!";
        return;
    }
    writeInt(QStringLiteral("DateConfig/DateFormat"), format);
}

double SystemConfig::getTestTemp()
{
    return readReal(QStringLiteral("Temp/testTemp"), 35, &SystemConfig::setTestTemp);
}

void SystemConfig::setTestTemp(double temp)
{
    if (temp < 0 || temp > 100)
        return;
    writeReal(QStringLiteral("Temp/testTemp"), temp);
}
