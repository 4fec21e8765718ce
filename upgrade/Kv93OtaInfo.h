#pragma once

#include <QString>
#include <memory>

class QSettings;

// The version record of an installed system or of an upgrade package: versions and SHA-1 digests of the boot
// loader, kernel, device tree, root file system, application and timing-sequence file, in an INI file. The one
// object reads whichever file the caller last pointed it at with setIniFilePath(); callers retarget before every
// use. GUI thread only.
//
// A getter that finds its key missing or empty returns the key's default and stores it in that file. A setter's
// value is on storage when it returns.
class Kv93OtaInfo
{
public:
    static Kv93OtaInfo *GetInstance();

    // Nothing is read or created until the first getter or setter.
    void setIniFilePath(const QString &path);
    void initConfig();

    QString getFirmwareName();
    void setFirmwareName(const QString &value);

    QString getUbootVer();
    void setUbootVer(const QString &value);
    QString getLinuxVer();
    void setLinuxVer(const QString &value);
    QString getRootfsVer();
    void setRootfsVer(const QString &value);
    QString getAppVer();
    void setAppVer(const QString &value);
    QString getOtaVer();
    void setOtaVer(const QString &value);
    QString getLastOtaVer();
    void setLastOtaVer(const QString &value);
    QString getLastOtaAllVer();
    void setLastOtaAllVer(const QString &value);
    QString getTimingfsVer();
    void setTimingfsVer(const QString &value);

    QString getUbootSha1Sum();
    void setUbootSha1Sum(const QString &value);
    QString getLinuxSha1Sum();
    void setLinuxSha1Sum(const QString &value);
    QString getRootfsSha1Sum();
    void setRootfsSha1Sum(const QString &value);
    QString getAppSha1Sum();
    void setAppSha1Sum(const QString &value);
    QString getTimingfsSha1Sum();
    void setTimingfsSha1Sum(const QString &value);
    QString getDtbSha1Sum();
    void setDtbSha1Sum(const QString &value);

    QString getBuildDate();
    void setBuildDate(const QString &value);

private:
    Kv93OtaInfo();
    ~Kv93OtaInfo();
    Kv93OtaInfo(const Kv93OtaInfo &) = delete;
    Kv93OtaInfo &operator=(const Kv93OtaInfo &) = delete;

    QString read(const char *key, const char *defaultValue);
    void write(const char *key, const QString &value);

    QString m_path;
    std::unique_ptr<QSettings> m_settings;
    friend class TestAccess;
    static Kv93OtaInfo *m_pInstance;
};
