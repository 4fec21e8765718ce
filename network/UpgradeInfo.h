#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

class QSettings;

// The record of the server's newest package, "config/upgradeInfo.ini" of the app dir. Selector 0 addresses the
// group "OtaInfo", any other value the keys outside any group. Used on the HTTP client's thread only.
class UpgradeInfo
{
public:
    static UpgradeInfo *GetInstance();

    void initConfig();

    // The record's keys in the order of the list that setUpdatePackageInfo takes.
    static const QStringList &recordKeys();

    // Exactly eight texts: version, md5, project, property, file_path, file_size, upload_time, create_user_id.
    // Any other count writes nothing.
    void setUpdatePackageInfo(int type, const QStringList &info);

    // A missing or empty value reads as "" and leaves a debug line.
    QString getUpdatePackageVerInfo(int type);
    QString getUpdatePackageMd5Info(int type);
    QString getUpdatePackageProjectInfo(int type);
    QString getUpdatePackagePropertyInfo(int type);
    QString getUpdatePackageFilePathInfo(int type);
    // Decimal, unsigned 32-bit; 0 when the text is empty or not such a number.
    unsigned long getUpdatePackageFileSizeInfo(int type);
    QString getUpdatePackageUploadTimeInfo(int type);
    QString getUpdatePackageCreateUserIdInfo(int type);

private:
    UpgradeInfo();
    ~UpgradeInfo();
    UpgradeInfo(const UpgradeInfo &) = delete;
    UpgradeInfo &operator=(const UpgradeInfo &) = delete;

    QString read(int type, const char *key, const char *signature);

    QSettings *m_settings = nullptr;
    friend class TestAccess;
    static QMutex s_instanceLock;
    static UpgradeInfo *m_pInstance;
};
