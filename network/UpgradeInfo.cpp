/*
 * Stores a record of texts in an INI file and hands its fields out by selector.
 * setUpdatePackageInfo merges a new record into the entries already there, has IniFile replace the
 * file, and makes the QSettings object reread it. The getters go through read(), which builds its
 * keys with the same keyOf() as the writer. recordKeys() ties list positions to key names, so its
 * order must match the lists callers pass. The object is created on first use; the mutex covers
 * that creation and not the later reads and writes.
 */
#include "UpgradeInfo.h"

#include "core/IniFile.h"
#include "network/Logging.h"
#include "platform/Paths.h"
#include "platform/Syncer.h"

#include <QDebug>
#include <QMutex>
#include <QSettings>

QMutex UpgradeInfo::s_instanceLock;
UpgradeInfo *UpgradeInfo::m_pInstance = nullptr;

namespace {
QString groupOf(int type) { return type == 0 ? QStringLiteral("OtaInfo") : QString(); }

// Selector 0 turns "version" into "OtaInfo/version", where QSettings takes the slash as the group
// separator; selector 1 leaves it "version".
QString keyOf(int type, const QString &key)
{
    const QString group = groupOf(type);
    return group.isEmpty() ? key : group + QLatin1Char('/') + key;
}
} // namespace

UpgradeInfo *UpgradeInfo::GetInstance()
{
    QMutexLocker l(&s_instanceLock);
    if (!m_pInstance)
        m_pInstance = new UpgradeInfo;
    return m_pInstance;
}

UpgradeInfo::UpgradeInfo()
    : m_settings(new QSettings(Paths::app(QStringLiteral("config/upgradeInfo.ini")), QSettings::IniFormat))
{
}

UpgradeInfo::~UpgradeInfo() { delete m_settings; }

// Nothing is left to do here: the constructor already opened the settings.
void UpgradeInfo::initConfig() {}

const QStringList &UpgradeInfo::recordKeys()
{
    static const QStringList keys = {QStringLiteral("version"),     QStringLiteral("md5"),
                                     QStringLiteral("project"),     QStringLiteral("property"),
                                     QStringLiteral("file_path"),   QStringLiteral("file_size"),
                                     QStringLiteral("upload_time"), QStringLiteral("create_user_id")};
    return keys;
}

void UpgradeInfo::setUpdatePackageInfo(int type, const QStringList &info)
{
    const QStringList &keys = recordKeys();
    // The loop below pairs info and keys by index, so the counts have to match.
    if (info.size() != keys.size()) {
        qCDebug(lcNetwork).noquote() << Q_FUNC_INFO << QStringLiteral("error: set %1 is invalid!!").arg(groupOf(type));
        return;
    }
    // Written anew and renamed over the old file once it reads back whole (core/IniFile.h): a full medium keeps the
    // old record instead of an emptied one.
    QMap<QString, QVariant> values;
    // The replacement holds just what is in this map, so the present entries go in first. Writing
    // selector 0 thus keeps the keys outside the group.
    for (const QString &k : m_settings->allKeys())
        values.insert(k, m_settings->value(k));
    for (int i = 0; i < keys.size(); ++i)
        values.insert(keyOf(type, keys.at(i)), info.at(i));
    // The file changes behind the QSettings object, which would go on giving its cached values
    // without the sync.
    if (IniFile::replace(Paths::app(QStringLiteral("config/upgradeInfo.ini")), values))
        m_settings->sync(); // reads the new file
    else
        qCWarning(lcNetwork) << "upgrade information not saved";
    Syncer::sync();
}

// The getter passes its own Q_FUNC_INFO as signature, so the debug line names the getter and not
// this helper.
QString UpgradeInfo::read(int type, const char *key, const char *signature)
{
    const QVariant v = m_settings->value(keyOf(type, QLatin1String(key)));
    // A hand-edited value with an unquoted comma comes back from the INI reader as a list.
    const QString text = v.userType() == QMetaType::QStringList ? v.toStringList().join(QLatin1String(", ")) : v.toString();
    if (text.isEmpty())
        qCDebug(lcNetwork).noquote() << signature << QStringLiteral("error: get %1 is invalid!!").arg(groupOf(type));
    return text;
}

QString UpgradeInfo::getUpdatePackageVerInfo(int type) { return read(type, "version", Q_FUNC_INFO); }
QString UpgradeInfo::getUpdatePackageMd5Info(int type) { return read(type, "md5", Q_FUNC_INFO); }
QString UpgradeInfo::getUpdatePackageProjectInfo(int type) { return read(type, "project", Q_FUNC_INFO); }
QString UpgradeInfo::getUpdatePackagePropertyInfo(int type) { return read(type, "property", Q_FUNC_INFO); }
QString UpgradeInfo::getUpdatePackageFilePathInfo(int type) { return read(type, "file_path", Q_FUNC_INFO); }
QString UpgradeInfo::getUpdatePackageUploadTimeInfo(int type) { return read(type, "upload_time", Q_FUNC_INFO); }
QString UpgradeInfo::getUpdatePackageCreateUserIdInfo(int type) { return read(type, "create_user_id", Q_FUNC_INFO); }

unsigned long UpgradeInfo::getUpdatePackageFileSizeInfo(int type)
{
    bool ok = false;
    // "4294967295" is the largest text accepted; "4294967296" fails the conversion and gives 0,
    // just as a missing value does.
    const uint size = read(type, "file_size", Q_FUNC_INFO).toUInt(&ok, 10);
    return ok ? size : 0;
}
