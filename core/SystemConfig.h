#pragma once

#include <QObject>
#include <QMutex>
#include <QRecursiveMutex>
#include <QString>

#include <functional>

class QSettings;

// The instrument's settings: one INI file with a backup copy beside it. Every setter writes through to storage
// before it returns; every getter answers with a usable value, storing the key's default where the key's read
// pattern says so. One recursive lock serialises every operation (getters call setters).
//
// Setters never report to the caller: a value outside a key's accepted range is simply not stored. 8-bit getters
// answer the low 8 bits of the stored number. Indexed keys take the index first.
//
// The keys that others follow announce a stored change through a signal, emitted in the writing thread after the
// value is on storage (queued to receivers in other threads). Only a write that changes the stored text counts,
// a repair that stores a missing key's default included.
class SystemConfig : public QObject
{
    Q_OBJECT
public:
    static SystemConfig *GetInstance();

    void restoringBackup();
    void checkConfigFile();
    void initConfig();

    // ---- user settings ----
    // DateConfig/DateFormat: 0..5, bounded, default 0.
    int getDateFormat();
    void setDateFormat(int format);
    // DateConfig/timezone: 0..23 (0 is UTC+11, 3 is UTC+8, 23 is UTC±12), bounded, default 3.
    int get_timezone();
    void set_timezone(int index);
    // DateConfig/timesettype: 0 manual, 1 network time; bounded, default 0.
    int get_time_update_type();
    void set_time_update_type(int type);
    // SystemConfig/SystemLanguage: a LanguageType 0..5, bounded, default 0.
    int getSystemLanguage();
    void setSystemLanguage(int language);
    // SystemConfig/SoundOnOff: 0 off, 1 on; bounded, default 1.
    int getSoundOnOff();
    void setSoundOnOff(int on);
    // ReportConfig/ItemLanguage: 0 abbreviation, 1 full name; bounded, default 0.
    int getItemLanguage();
    void setItemLanguage(int itemLanguage);
    // BackLight/lightValue: default 6.
    int getBacklight();
    void setBacklight(int level);
    // PrintConfig/Title: default "inspection report", which reads back as the translated report title.
    QString getPrintTitle();
    void setPrintTitle(QString title);
    // PrintConfig/Device: a PrintType, default 0.
    int getPrintDevice();
    void setPrintDevice(int device);
    // PrintConfig/Mode: a PrintWay, default 0.
    int getPrintMode();
    void setPrintMode(int mode);

    // ---- identity and versions ----
    // ISNConfig/ISN: the serial number; its default "1234567890" marks a lost or never set up store.
    QString getISN();
    void setISN(QString isn);
    // SystemConfig/instrument_name: falls back to (and stores) the serial number.
    QString get_instrument_name();
    void set_instrument_name(QString name);
    // SOFVer/RELEASE: default "1.0", not stored.
    QString getSoftAppVer();
    void setSoftAppVer(QString version);
    // SOFVer/ALLver: default "1.0.0.0", not stored.
    QString getSoftVer();
    void setSoftVer(QString version);

    // ---- communication ----
    // ServerConfig/IpAddress and ServerConfig/Port, stored as given (the HTTP client checks them).
    void setServerAddress(QString ip, QString port);
    QString getServerAddress();   // "ip:port", an empty part replaced by its default; stores nothing
    bool ServerConfig();          // both parts stored and non-empty
    // StaticIp/IpAddress: default "192.168.9.1", not stored; an empty text is stored as the default.
    QString getIpAddress();
    void setIpAddress(QString ip);
    // NetConfig/Method: 0 eth0, 1 wlan0; default 1.
    unsigned char getNetworkMethod();
    void setNetworkMethod(unsigned char method);
    // Net_connect_set/wlan0_genmask: dotted netmask, no default.
    QString get_wlan0_genmask();
    void set_wlan0_genmask(QString mask);
    // ntp_server/server_code: the SNTP host; the default depends on the time zone and is stored.
    QString get_ntp_server();
    void set_ntp_server(QString server);
    // COMConfig/COM: N of "/dev/ttymxcN"; default 1.
    unsigned char getCom();
    void setCom(unsigned char com);
    // DbConfig/Key: the application database key; default "pfbtmqe", not stored. Never logged. Setting it also
    // writes it into the backup file at once, so a restore of the settings never brings back an older key.
    QString getDbKey();
    void setDbKey(QString key);
    // The database key held by the backup file; empty when it holds none.
    QString getBackupDbKey();

    // ---- access codes of the password gate ----
    // AccessCode/Maintenance and AccessCode/Dealer hold only the hashed form of AccessCode.h. The getters answer
    // the stored value or, when the key is missing, the instrument's default code in that form, without storing
    // it; a key left with an empty value answers that empty value, which matches no code.
    // The setters take the code itself and store it under a fresh salt (nothing when no salt can be had).
    QString getMaintenanceCode();
    void setMaintenanceCode(QString code);
    QString getDealerCode();
    void setDealerCode(QString code);
    // Whether the text is the code. A stored value that does not parse, an empty one included, refuses every
    // text, with a debug line naming the key (never the value).
    bool isMaintenanceCode(const QString &text);
    bool isDealerCode(const QString &text);

    // Copies the settings file over its backup, as start-up does, unless the file is missing or has lost its
    // serial number (no key, or the marker): such a file is the one a later start would need the backup to
    // repair. A serial number the user emptied is a setting like any other. True when the backup was written.
    bool refreshBackup();

    // ---- instrument constants ----
    // Temp/testTemp: 0..100 °C, default 35.
    double getTestTemp();
    void setTestTemp(double temp);
    // Temp/testTempCal: -70..70 °C, default 0.
    double getTestTempCal();
    void setTestTempCal(double offset);
    // MachinePID/Funp, FunI, FunD: lid heater PID gains, 0..100; defaults 0.35, 100, 1.08.
    double getFunP();
    void setFunP(double p);
    double getFunI();
    void setFunI(double i);
    double getFunD();
    void setFunD(double d);
    // MachinePID/HeatColdP, I, D: block PID gains, 0..100; defaults 0.4, 70, 0.16. With sensor version 2 the keys
    // carry the suffix "_v3" and the defaults are 0.24, 10, 0.65.
    double getHeatColdP();
    void setHeatColdP(double p);
    double getHeatColdI();
    void setHeatColdI(double i);
    double getHeatColdD();
    void setHeatColdD(double d);
    // SensorVer/Ver, LidSensorVer/Ver, FunVer/Ver: hardware versions, default 0.
    int getSensorVer();
    void setSensorVer(int version);
    int getLidSensorVer();
    void setLidSensorVer(int version);
    int getFunVer();
    void setFunVer(int version);
    // RunConfig/Mode: thermal cycles of a run, default 40.
    int getRunMode();
    void setRunMode(int cycles);

    // ---- optical constants ----
    // FamHexConfig/Led<i>Modulus: crosstalk of curve i (0..15), 0..0.1, default 0.02.
    double getFamHexCrosstalk(unsigned char index);
    void setFamHexCrosstalk(unsigned char index, double value);
    // FamHexCorrection/Led<i>Modulus: gain correction of curve i (0..15), MinGainFactor..MaxGainFactor, default 1.
    // The factor multiplies every reading of its curve: one of 0 would erase the curve, and every run would call
    // its target negative whatever the sample holds. A stored factor out of that range (a file written before the
    // range held, or by hand) reads as 1, so that no reader applies it.
    static constexpr double MinGainFactor = 0.01;
    static constexpr double MaxGainFactor = 5;
    double getFamHexCorrectiontalk(unsigned char index);
    void setFamHexCorrectiontalk(unsigned char index, double value);
    // TestModel/ModelStatu: 0 amplification, 1 debug (no gain correction); default 0.
    unsigned char getTestModel();
    void setTestModel(unsigned char mode);
    // PDConfig/PD<i>Gain: photodiode gain, 0..40, default 2.
    unsigned char getPdGain(unsigned char index);
    void setPdGain(unsigned char index, unsigned char gain);
    // LEDSetConfig/Led<i>Level: LED current of LED i (1..16), 0..120, default 80.
    unsigned char getSetLedLevel(unsigned char index);
    void setSetLedLevel(unsigned char index, unsigned char level);
    // LEDConfig/Led<i>Level: 0..10, default 10.
    unsigned char getLedLevel(unsigned char index);
    void setLedLevel(unsigned char index, unsigned char level);
    // TEMPSetConfig/Temp<i>Level: 0..10, default 9.
    unsigned char getSetTempLevel(unsigned char index);
    void setSetTempLevel(unsigned char index, unsigned char level);

    // ---- state flags and modes ----
    // ShutdownFlag/flagValue: 1 while the application runs, 0 after a clean shutdown; default 0.
    int getShutdownFlag();
    void setShutdownFlag(int flag);
    // ProjectCOnfig/Mode: species pages, a bit set (0x01 pets, 0x02 large animals, 0x08 other); default 1.
    unsigned char getProjectMode();
    void setProjectMode(unsigned char mode);
    // DateTime/TimeStart: seconds since 1970 UTC; default the current time, stored.
    unsigned int getDatetimeStart();
    void setDatetimeStart(unsigned int seconds);
    // system_status/rootfs_update_flg with the flag file "/app/update/root_update_flg_file": a pending
    // root-file-system update. The getter answers 1 while the file exists.
    unsigned char get_system_rootfs_update();
    void set_system_rootfs_update(unsigned char flag);

    // Whether the calling thread's last setter reached the file. A write that did not (a full medium, a folder that
    // cannot be written) leaves the file as it was, logs the keys and emits saveFailed().
    static bool lastWriteSaved();

signals:
    void languageChanged(int language);       // SystemConfig/SystemLanguage
    void dateFormatChanged(int format);       // DateConfig/DateFormat
    // A setter's value did not reach the file (from the thread that called the setter).
    void saveFailed();

public:
    static QString settingsPath();
    static QString backupPath();
    static QString rootfsFlagPath();
    static const char *const SerialMarker; // "1234567890"

    // Shared encodings of the store.
    static QString realText(double value);   // six significant digits, "." whatever the locale
    static int parseInt(const QString &text);
    static double parseReal(const QString &text);

private:
    SystemConfig();
    ~SystemConfig() override;
    SystemConfig(const SystemConfig &) = delete;
    SystemConfig &operator=(const SystemConfig &) = delete;

    void openSettings();
    QString readText(const QString &key);
    // Writes one value, flushes the settings object and syncs the file system `syncs` times; false when it did not
    // reach the file, which then holds what it held.
    bool writeText(const QString &key, const QString &text, int syncs = 2);
    // The same for several values in one write of the file.
    bool writeValues(const QList<QPair<QString, QString>> &changes, int syncs);
    void writeInt(const QString &key, qint64 value, int syncs = 2);
    void writeReal(const QString &key, double value, int syncs = 2);
    void flushSettings();
    // writeText for a followed key: true when the stored text changed.
    bool writeFollowed(const QString &key, const QString &text, int syncs = 2);

    // Read patterns; the setter given (or the store action, for keys whose setter takes more than the value)
    // stores the default when the pattern asks for it.
    using IntSetter = void (SystemConfig::*)(int);
    using RealSetter = void (SystemConfig::*)(double);
    using TextSetter = void (SystemConfig::*)(QString);
    using StoreDefault = std::function<void()>;
    int readBoundedInt(const QString &key, int low, int high, int def, IntSetter setter);
    int readInt(const QString &key, int def, IntSetter setter);
    qint64 readInt(const QString &key, qint64 def, const StoreDefault &store);
    double readReal(const QString &key, double def, RealSetter setter);
    double readReal(const QString &key, double def, const StoreDefault &store);
    QString readTextStored(const QString &key, const QString &def, TextSetter setter);
    QString readTextUnstored(const QString &key, const QString &def);
    void writeAccessCode(const QString &key, const QString &code);
    bool matchesAccessCode(const QString &key, const QString &def, const QString &text);

    friend class TestAccess;
    static QMutex s_instanceLock;
    static SystemConfig *m_pInstance;
    // What stands in for the built-in server address and time server when the settings hold none (empty texts:
    // the built-in ones).
    struct Fallbacks
    {
        QMutex lock;
        QString serverIp, serverPort, ntpServer;
    };
    static Fallbacks s_fallbacks;
    static QString fallbackOr(QString Fallbacks::*member, const QString &builtIn);

    QRecursiveMutex m_lock;
    QSettings *m_settings = nullptr;
};
