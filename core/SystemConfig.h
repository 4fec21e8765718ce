#pragma once

#include <QRecursiveMutex>
#include <QString>

class QSettings;

// The instrument's settings: one INI file with a backup copy beside it. Every setter writes through to storage
// before it returns; every getter answers with a usable value, storing the key's default where the key's read
// pattern says so. One recursive lock serialises every operation (getters call setters).
class SystemConfig
{
public:
    static SystemConfig *GetInstance();

    void restoringBackup();
    void checkConfigFile();
    void initConfig();

    // ISNConfig/ISN: the serial number; its default "1234567890" marks a lost or never set up store.
    QString getISN();
    void setISN(QString isn);
    // DateConfig/DateFormat: 0..5, bounded.
    int getDateFormat();
    void setDateFormat(int format);
    // Temp/testTemp: 0..100 °C, real.
    double getTestTemp();
    void setTestTemp(double temp);

    static QString settingsPath();
    static QString backupPath();
    static const char *const SerialMarker; // "1234567890"

    // Ends the instance so that the next GetInstance() starts afresh from the files (tests only).
    static void resetInstanceForTests();

    // Shared encodings of the store.
    static QString realText(double value);   // six significant digits, "." whatever the locale
    static int parseInt(const QString &text);
    static double parseReal(const QString &text);

private:
    SystemConfig();
    ~SystemConfig();
    SystemConfig(const SystemConfig &) = delete;
    SystemConfig &operator=(const SystemConfig &) = delete;

    void openSettings();
    QString readText(const QString &key);
    // Writes one value, flushes the settings object and syncs the file system `syncs` times.
    void writeText(const QString &key, const QString &text, int syncs = 2);
    void writeInt(const QString &key, qint64 value, int syncs = 2);
    void writeReal(const QString &key, double value, int syncs = 2);
    void flushSettings();

    // Read patterns; the setter given stores the default when the pattern asks for it.
    using IntSetter = void (SystemConfig::*)(int);
    using RealSetter = void (SystemConfig::*)(double);
    using TextSetter = void (SystemConfig::*)(QString);
    int readBoundedInt(const QString &key, int low, int high, int def, IntSetter setter);
    int readInt(const QString &key, int def, IntSetter setter);
    double readReal(const QString &key, double def, RealSetter setter);
    QString readTextStored(const QString &key, const QString &def, TextSetter setter);
    QString readTextUnstored(const QString &key, const QString &def);

    static SystemConfig *m_pInstance;
    QRecursiveMutex m_lock;
    QSettings *m_settings = nullptr;
};
