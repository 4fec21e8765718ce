/*
 * Checks the settings store key by key: what a getter answers for an absent or odd stored value,
 * what a setter writes or refuses, how many syncs that costs and which log lines appear. Three
 * tables hold rows of lambdas, and a data-driven test runs one row at a time against a newly
 * written settings file. Every test goes through start(), which writes that file, obtains the
 * store and only then zeroes the sync count and the captured messages. Results are read back
 * through a separate QSettings object too, so a value held only in memory does not pass. The
 * remaining tests cover answers that depend on another setting or file, such as the block gains,
 * the NTP host and the rootfs flag.
 */
#include "TestEnv.h"
#include "TestAccess.h"

#include "core/SystemConfig.h"
#include "platform/Syncer.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

#include <functional>
#include <limits>
#include <type_traits>

namespace {
// Filled by captureMessages() while it is the installed handler, emptied by start(), and compared
// as one joined text by messagesMatch(). It outlives a row, so a test that skipped start() would
// see the lines of the row before.
QStringList g_messages;
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &msg) { g_messages << msg; }

// Marks an absent key both in the tables and in what fileValue() returns, so the two can be
// compared directly. The tables that use it are function-local statics, built on first call and so
// after this constant.
const QString Missing = QStringLiteral("<missing>");

// Uses the store's own number format, so a real from a getter can be compared with the text in the
// file: 0.35 gives "0.35" on both sides.
QString num(double v) { return SystemConfig::realText(v); }
// Limited to integral types so that a float argument would go to the double overload instead of
// losing its fraction here. The cast makes an 8-bit result print as a number, 255 as "255", and
// not as a character.
template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
QString num(T v) { return QString::number(qint64(v)); }

// Every key of the settings file as a fresh parser reads it.
QMap<QString, QString> fileKeys()
{
    // A new object for every call, separate from the one the store works with, so the result shows
    // what was written and not what the store remembers.
    QSettings s(SystemConfig::settingsPath(), QSettings::IniFormat);
    QMap<QString, QString> keys;
    // allKeys() gives full paths such as "DateConfig/timezone", the same form the tables use for
    // their keys.
    for (const QString &k : s.allKeys())
        keys.insert(k, s.value(k).toString());
    return keys;
}

// Tells an absent key from an empty one: the first gives Missing, the second an empty string. The
// server address rows rely on this when they expect an empty port to be stored.
QString fileValue(const QString &key) { return fileKeys().value(key, Missing); }

// Expected log lines: a line number is written as %LINE%, everything else stands literally.
bool messagesMatch(const QString &expected)
{
    // The literal pieces are escaped one by one and then joined with a digit pattern, so the dots
    // in "ntp.example.org" match only dots while the line number may be any run of digits.
    // Escaping the whole text after the join would turn the digit pattern into literal text.
    QStringList parts = expected.split(QStringLiteral("%LINE%"));
    for (QString &p : parts)
        p = QRegularExpression::escape(p);
    const QString pattern = parts.join(QStringLiteral("\\d+"));
    // Anchored at both ends, so the captured lines must match completely and in order. An extra
    // message fails the test, and an empty expectation is met only when nothing was logged.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(g_messages.join(QLatin1Char('\n'))).hasMatch();
}

using Getter = std::function<QString(SystemConfig *)>;
using Action = std::function<void(SystemConfig *)>;

// One absent key and its default. The getter returns text whatever the setting's real type is,
// which lets a single test body compare integers, reals and strings.
struct MissingCase
{
    const char *name;
    const char *key;
    Getter get;
    QString value;       // what the getter answers; "<now>" for the clock's time in seconds
    QString stored;      // what the file holds afterwards; Missing when the default is not stored
};

// The list is built once and is constant, so an index handed out by the _data function still names
// the same case when the test body runs.
const QList<MissingCase> &missingCases()
{
    // The expected values assume the file written by start(), whose only key is the serial A1;
    // that is why the instrument name answers A1. In most rows the answer and the stored text
    // agree. The print title differs: the file gains the English text while the getter answers the
    // Chinese one. Rows with Missing in the last column pin defaults that are answered but never
    // written, such as the version texts, the static address and the rootfs flag.
    static const QList<MissingCase> cases = {
        {"timezone", "DateConfig/timezone", [](SystemConfig *c) { return num(c->get_timezone()); }, "3", "3"},
        {"time source", "DateConfig/timesettype", [](SystemConfig *c) { return num(c->get_time_update_type()); }, "0", "0"},
        {"language", "SystemConfig/SystemLanguage", [](SystemConfig *c) { return num(c->getSystemLanguage()); }, "0", "0"},
        {"key sound", "SystemConfig/SoundOnOff", [](SystemConfig *c) { return num(c->getSoundOnOff()); }, "1", "1"},
        {"item language", "ReportConfig/ItemLanguage", [](SystemConfig *c) { return num(c->getItemLanguage()); }, "0", "0"},
        {"backlight", "BackLight/lightValue", [](SystemConfig *c) { return num(c->getBacklight()); }, "6", "6"},
        {"print title", "PrintConfig/Title", [](SystemConfig *c) { return c->getPrintTitle(); },
         QStringLiteral("檢驗報告單"), "inspection report"},
        {"printer", "PrintConfig/Device", [](SystemConfig *c) { return num(c->getPrintDevice()); }, "0", "0"},
        {"print mode", "PrintConfig/Mode", [](SystemConfig *c) { return num(c->getPrintMode()); }, "0", "0"},
        {"instrument name is the serial", "SystemConfig/instrument_name",
         [](SystemConfig *c) { return c->get_instrument_name(); }, "A1", "A1"},
        {"release", "SOFVer/RELEASE", [](SystemConfig *c) { return c->getSoftAppVer(); }, "1.0", Missing},
        {"full version", "SOFVer/ALLver", [](SystemConfig *c) { return c->getSoftVer(); }, "1.0.0.0", Missing},
        {"static ip", "StaticIp/IpAddress", [](SystemConfig *c) { return c->getIpAddress(); }, "192.168.9.1", Missing},
        {"network method", "NetConfig/Method", [](SystemConfig *c) { return num(c->getNetworkMethod()); }, "1", "1"},
        {"wlan0 netmask", "Net_connect_set/wlan0_genmask", [](SystemConfig *c) { return c->get_wlan0_genmask(); }, "", Missing},
        {"com", "COMConfig/COM", [](SystemConfig *c) { return num(c->getCom()); }, "1", "1"},
        {"database key", "DbConfig/Key", [](SystemConfig *c) { return c->getDbKey(); }, "pfbtmqe", Missing},
        {"test temp cal", "Temp/testTempCal", [](SystemConfig *c) { return num(c->getTestTempCal()); }, "0", "0"},
        {"lid P", "MachinePID/Funp", [](SystemConfig *c) { return num(c->getFunP()); }, "0.35", "0.35"},
        {"lid I", "MachinePID/FunI", [](SystemConfig *c) { return num(c->getFunI()); }, "100", "100"},
        {"lid D", "MachinePID/FunD", [](SystemConfig *c) { return num(c->getFunD()); }, "1.08", "1.08"},
        {"sensor version", "SensorVer/Ver", [](SystemConfig *c) { return num(c->getSensorVer()); }, "0", "0"},
        {"lid sensor version", "LidSensorVer/Ver", [](SystemConfig *c) { return num(c->getLidSensorVer()); }, "0", "0"},
        {"fan version", "FunVer/Ver", [](SystemConfig *c) { return num(c->getFunVer()); }, "0", "0"},
        {"crosstalk 7", "FamHexConfig/Led7Modulus", [](SystemConfig *c) { return num(c->getFamHexCrosstalk(7)); }, "0.02", "0.02"},
        {"correction 15", "FamHexCorrection/Led15Modulus",
         [](SystemConfig *c) { return num(c->getFamHexCorrectiontalk(15)); }, "1", "1"},
        {"test model", "TestModel/ModelStatu", [](SystemConfig *c) { return num(c->getTestModel()); }, "0", "0"},
        {"pd gain 3", "PDConfig/PD3Gain", [](SystemConfig *c) { return num(c->getPdGain(3)); }, "2", "2"},
        {"led current 16", "LEDSetConfig/Led16Level", [](SystemConfig *c) { return num(c->getSetLedLevel(16)); }, "80", "80"},
        {"led level 1", "LEDConfig/Led1Level", [](SystemConfig *c) { return num(c->getLedLevel(1)); }, "10", "10"},
        {"temp level 2", "TEMPSetConfig/Temp2Level", [](SystemConfig *c) { return num(c->getSetTempLevel(2)); }, "9", "9"},
        {"shutdown flag", "ShutdownFlag/flagValue", [](SystemConfig *c) { return num(c->getShutdownFlag()); }, "0", "0"},
        {"project mode", "ProjectCOnfig/Mode", [](SystemConfig *c) { return num(c->getProjectMode()); }, "1", "1"},
        {"start time", "DateTime/TimeStart", [](SystemConfig *c) { return num(qint64(c->getDatetimeStart())); },
         "<now>", "<now>"},
        {"rootfs flag", "system_status/rootfs_update_flg",
         [](SystemConfig *c) { return num(c->get_system_rootfs_update()); }, "0", Missing},
    };
    return cases;
}

// One key already present with an unusual value. Comparing stored with after shows whether the
// read left the file alone or repaired it.
struct StoredCase
{
    const char *name;
    const char *key;
    const char *stored;
    Getter get;
    QString value;
    QString after;       // the file's value after the read
};

const QList<StoredCase> &storedCases()
{
    // The 8-bit rows keep only the low byte: 265 - 256 = 9, 300 - 256 = 44, and -1 becomes 255,
    // while the file keeps the full number. Time source 2, time zone 24 and key sound 7 lie
    // outside their ranges, so the default is answered and also written back. Text that is no
    // number reads 0 and stays as it was. 3000000000 is above 2147483647, the largest signed
    // 32-bit value, and reads 0 with the file unchanged.
    static const QList<StoredCase> cases = {
        {"8-bit project mode", "ProjectCOnfig/Mode", "265", [](SystemConfig *c) { return num(c->getProjectMode()); }, "9", "265"},
        {"8-bit test model", "TestModel/ModelStatu", "257", [](SystemConfig *c) { return num(c->getTestModel()); }, "1", "257"},
        {"8-bit indexed led", "LEDSetConfig/Led16Level", "300", [](SystemConfig *c) { return num(c->getSetLedLevel(16)); }, "44", "300"},
        {"8-bit negative", "NetConfig/Method", "-1", [](SystemConfig *c) { return num(c->getNetworkMethod()); }, "255", "-1"},
        {"8-bit rootfs key", "system_status/rootfs_update_flg", "258",
         [](SystemConfig *c) { return num(c->get_system_rootfs_update()); }, "2", "258"},
        {"time source 2 repaired", "DateConfig/timesettype", "2", [](SystemConfig *c) { return num(c->get_time_update_type()); }, "0", "0"},
        {"timezone 23 kept", "DateConfig/timezone", "23", [](SystemConfig *c) { return num(c->get_timezone()); }, "23", "23"},
        {"timezone 24 repaired", "DateConfig/timezone", "24", [](SystemConfig *c) { return num(c->get_timezone()); }, "3", "3"},
        {"key sound 7 repaired", "SystemConfig/SoundOnOff", "7", [](SystemConfig *c) { return num(c->getSoundOnOff()); }, "1", "1"},
        {"integer not range tested", "PDConfig/PD1Gain", "99", [](SystemConfig *c) { return num(c->getPdGain(1)); }, "99", "99"},
        {"unparsable integer", "BackLight/lightValue", "abc", [](SystemConfig *c) { return num(c->getBacklight()); }, "0", "abc"},
        {"unparsable real", "MachinePID/FunI", "x", [](SystemConfig *c) { return num(c->getFunI()); }, "0", "x"},
        {"start time past 2038", "DateTime/TimeStart", "3000000000",
         [](SystemConfig *c) { return num(qint64(c->getDatetimeStart())); }, "0", "3000000000"},
        {"own title", "PrintConfig/Title", "Clinic A", [](SystemConfig *c) { return c->getPrintTitle(); }, "Clinic A", "Clinic A"},
        {"stored database key", "DbConfig/Key", "abcdefg", [](SystemConfig *c) { return c->getDbKey(); }, "abcdefg", "abcdefg"},
    };
    return cases;
}

// One setter call with all its visible effects. When after is Missing the value must be refused,
// and the test then compares the whole file instead of looking up the key.
struct SetterCase
{
    const char *name;
    Action set;
    const char *key;
    QString after;       // Missing for a refused value (file left byte for byte)
    // Counted from the end of start(). In this table a refused value costs 0 and a plain save 2,
    // while the netmask and the instrument name cost 3 and the NTP server 6.
    int syncs;
    QString messages;    // expected log lines, "\n" between them
};

// Limits are pinned from both sides where possible: gain 40 is stored and 41 refused, LED current
// 120 stored and 121 refused, correction 0.01 stored and 0.0099 refused. Moving a limit in the
// store means changing both rows of its pair.
const QList<SetterCase> &setterCases()
{
    // NaN compares false with every bound, so a check that only asks "below the minimum or above
    // the maximum" would let it through. The lambda captures it by value because the static list
    // outlives this local.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Some rows check more than a plain write. An empty static IP is replaced by the default
    // address before it is stored. Reading an absent run mode goes through its setter, so a getter
    // call costs two syncs, stores 40 and logs three lines. The database key row expects no
    // messages, so any log line from setting or reading it fails. A QCOMPARE inside a lambda
    // returns from the lambda alone: the failure is recorded, but setters() carries on with its
    // own checks.
    static const QList<SetterCase> cases = {
        {"test temp below range", [](SystemConfig *c) { c->setTestTemp(-1); }, "Temp/testTemp", Missing, 0, ""},
        {"test temp above range", [](SystemConfig *c) { c->setTestTemp(100.01); }, "Temp/testTemp", Missing, 0, ""},
        {"test temp NaN", [nan](SystemConfig *c) { c->setTestTemp(nan); }, "Temp/testTemp", Missing, 0, ""},
        {"test temp cal low edge", [](SystemConfig *c) { c->setTestTempCal(-70); }, "Temp/testTempCal", "-70", 2, ""},
        {"lid P above range", [](SystemConfig *c) { c->setFunP(100.5); }, "MachinePID/Funp", Missing, 0, ""},
        {"block D below range", [](SystemConfig *c) { c->setHeatColdD(-0.1); }, "MachinePID/HeatColdD", Missing, 0, ""},
        {"crosstalk edge", [](SystemConfig *c) { c->setFamHexCrosstalk(0, 0.1); }, "FamHexConfig/Led0Modulus", "0.1", 2, ""},
        {"crosstalk above", [](SystemConfig *c) { c->setFamHexCrosstalk(0, 0.11); }, "FamHexConfig/Led0Modulus", Missing, 0, ""},
        {"correction above", [](SystemConfig *c) { c->setFamHexCorrectiontalk(8, 5.01); }, "FamHexCorrection/Led8Modulus", Missing, 0, ""},
        {"correction low edge", [](SystemConfig *c) { c->setFamHexCorrectiontalk(8, 0.01); }, "FamHexCorrection/Led8Modulus", "0.01", 2, ""},
        {"correction below", [](SystemConfig *c) { c->setFamHexCorrectiontalk(8, 0.0099); }, "FamHexCorrection/Led8Modulus", Missing, 0, ""},
        {"correction 0", [](SystemConfig *c) { c->setFamHexCorrectiontalk(8, 0); }, "FamHexCorrection/Led8Modulus", Missing, 0, ""},
        {"pd gain 40", [](SystemConfig *c) { c->setPdGain(1, 40); }, "PDConfig/PD1Gain", "40", 2, ""},
        {"pd gain 41", [](SystemConfig *c) { c->setPdGain(1, 41); }, "PDConfig/PD1Gain", Missing, 0, ""},
        {"led current 120", [](SystemConfig *c) { c->setSetLedLevel(16, 120); }, "LEDSetConfig/Led16Level", "120", 2, ""},
        {"led current 121", [](SystemConfig *c) { c->setSetLedLevel(16, 121); }, "LEDSetConfig/Led16Level", Missing, 0, ""},
        {"led level 11", [](SystemConfig *c) { c->setLedLevel(2, 11); }, "LEDConfig/Led2Level", Missing, 0, ""},
        {"temp level 11", [](SystemConfig *c) { c->setSetTempLevel(1, 11); }, "TEMPSetConfig/Temp1Level", Missing, 0, ""},
        {"time source 2", [](SystemConfig *c) { c->set_time_update_type(2); }, "DateConfig/timesettype", Missing, 0, ""},
        {"timezone 24", [](SystemConfig *c) { c->set_timezone(24); }, "DateConfig/timezone", Missing, 0, ""},
        {"language 6", [](SystemConfig *c) { c->setSystemLanguage(6); }, "SystemConfig/SystemLanguage", Missing, 0,
         "void SystemConfig::setSystemLanguage(int) error: SystemLanguage is invalid!!"},
        {"key sound 2", [](SystemConfig *c) { c->setSoundOnOff(2); }, "SystemConfig/SoundOnOff", Missing, 0,
         "void SystemConfig::setSoundOnOff(int) error: SoundOnOff is invalid!!"},
        {"item language -1", [](SystemConfig *c) { c->setItemLanguage(-1); }, "ReportConfig/ItemLanguage", Missing, 0,
         "void SystemConfig::setItemLanguage(int) error: ItemLanguage is invalid!!"},
        {"language 5", [](SystemConfig *c) { c->setSystemLanguage(5); }, "SystemConfig/SystemLanguage", "5", 2, ""},
        {"netmask syncs three times", [](SystemConfig *c) { c->set_wlan0_genmask("255.255.255.0"); },
         "Net_connect_set/wlan0_genmask", "255.255.255.0", 3, ""},
        {"name syncs three times", [](SystemConfig *c) { c->set_instrument_name("Bench 3"); },
         "SystemConfig/instrument_name", "Bench 3", 3, ""},
        {"ntp server traced, six syncs", [](SystemConfig *c) { c->set_ntp_server("ntp.example.org"); },
         "ntp_server/server_code", "ntp.example.org", 6, "set_ntp_server %LINE% \"ntp.example.org\""},
        {"empty static ip", [](SystemConfig *c) { c->setIpAddress(""); }, "StaticIp/IpAddress", "192.168.9.1", 2, ""},
        {"project mode bits", [](SystemConfig *c) { c->setProjectMode(0x0b); }, "ProjectCOnfig/Mode", "11", 2, ""},
        {"start time unsigned", [](SystemConfig *c) { c->setDatetimeStart(3000000000u); }, "DateTime/TimeStart", "3000000000", 2, ""},
        {"test model traced", [](SystemConfig *c) { c->setTestModel(1); }, "TestModel/ModelStatu", "1", 2,
         "setTestModel %LINE% ERR_INFO: 1"},
        {"run mode traced", [](SystemConfig *c) { c->setRunMode(45); }, "RunConfig/Mode", "45", 2,
         "setRunMode %LINE% ERR_INFO: 45"},
        {"run mode read traced", [](SystemConfig *c) { QCOMPARE(c->getRunMode(), 40); }, "RunConfig/Mode", "40", 2,
         "tmpVal is \"\"\nsetRunMode %LINE% ERR_INFO: 40\ntmpVal is empty"},
        {"database key never logged", [](SystemConfig *c) { c->setDbKey("k3yk3y7"); QCOMPARE(c->getDbKey(), QString("k3yk3y7")); },
         "DbConfig/Key", "k3yk3y7", 2, ""},
    };
    return cases;
}
} // namespace

// Holds one environment per data row. The store is reached through GetInstance(), so each row
// depends on that call reading the file written for it, and no test may ask for the store before
// start() has written the file.
class TestSystemConfigKeys : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

    // Puts the store into a known state and begins the measuring. The extra text has to open with
    // its own group header, because the serial's group stands directly before it and lines without
    // a header would land in ISNConfig. Pass an empty isn for a file without any serial number.
    SystemConfig *start(const QByteArray &extra = QByteArray(), const QByteArray &isn = "A1")
    {
        QByteArray ini = extra;
        if (!isn.isEmpty())
            ini.prepend("[ISNConfig]\nISN=" + isn + "\n");
        env->writeFile(QStringLiteral("config/SystemConfig.ini"), ini);
        // Has to follow the write above, as the start-up handling works on the file it finds, for
        // instance storing the marker when there is no serial.
        SystemConfig *cfg = SystemConfig::GetInstance();
        // Reset after the store has started, so that syncs and messages of the start-up do not
        // count towards the call under test.
        TestAccess::resetSyncCount();
        g_messages.clear();
        qInstallMessageHandler(captureMessages);
        return cfg;
    }

    // Resolved while the test runs and not in the table, because the table is built once and the
    // environment, with its clock, is new for every row. The start time row passes only if the
    // store takes the same second from the same clock.
    QString now() const { return QString::number(env->clock().now().toSecsSinceEpoch()); }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        // The rootfs flag file goes into this folder. In the row that sets the flag with no file
        // beforehand, nothing else in the test creates it.
        QDir().mkpath(env->app(QStringLiteral("update")));
    }
    // Runs after a failed row too, where QCOMPARE has left the test early with the handler still
    // installed. The handler is removed first, so messages from taking the environment down are
    // not captured.
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        env.reset();
    }

    // A missing key answers its default; the file gains exactly that key when the default is stored, and is left
    // byte for byte otherwise.
    void missingKeyReadsDefault_data()
    {
        // The column carries an index and not the case itself, because the cases hold
        // std::function members, which would need to be registered as a metatype. The same scheme
        // serves the other two tables.
        QTest::addColumn<int>("row");
        for (int i = 0; i < missingCases().size(); ++i)
            QTest::newRow(missingCases()[i].name) << i;
    }
    void missingKeyReadsDefault()
    {
        QFETCH(int, row);
        const MissingCase &c = missingCases()[row];
        SystemConfig *cfg = start();
        // The placeholder is replaced here for both the answer and the stored text, so the two are
        // checked against seconds since the epoch.
        const QString value = c.value == QLatin1String("<now>") ? now() : c.value;
        const QString stored = c.stored == QLatin1String("<now>") ? now() : c.stored;
        // Both snapshots are taken after start(), so anything the start-up wrote is part of the
        // baseline and only the getter's own effect shows up.
        const QByteArray fileBefore = TestEnv::readFile(SystemConfig::settingsPath());
        QMap<QString, QString> keysAfter = fileKeys();

        QCOMPARE(c.get(cfg), value);
        // A default that is not stored must leave no trace at all: the same bytes and not a single
        // sync. Comparing parsed keys would miss a rewrite that merely changed the layout.
        if (stored == Missing) {
            QCOMPARE(TestEnv::readFile(SystemConfig::settingsPath()), fileBefore);
            QCOMPARE(Syncer::count(), 0);
        } else {
            // Adding the one expected key to the earlier map and comparing the whole map also
            // catches a getter that writes or drops some other key. A key already present would be
            // overwritten in the map.
            keysAfter.insert(QLatin1String(c.key), stored);
            QCOMPARE(fileKeys(), keysAfter);
        }
        QCOMPARE(c.get(cfg), value); // and again from the file
    }

    void storedValueRead_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < storedCases().size(); ++i)
            QTest::newRow(storedCases()[i].name) << i;
    }
    void storedValueRead()
    {
        QFETCH(int, row);
        const StoredCase &c = storedCases()[row];
        const QString key = QLatin1String(c.key);
        // The key is split at its first slash into group and name: "PDConfig/PD1Gain" with 99
        // becomes a [PDConfig] group holding PD1Gain=99. All three texts go into one arg() call,
        // so a percent sign in a stored value would not be taken for a place marker.
        const QByteArray ini = QStringLiteral("[%1]\n%2=%3\n").arg(key.section('/', 0, 0), key.section('/', 1), c.stored).toUtf8();
        SystemConfig *cfg = start(ini);
        QCOMPARE(c.get(cfg), c.value);
        // Checked after the getter has run, since the repair of an out-of-range value happens
        // during the read.
        QCOMPARE(fileValue(key), c.after);
    }

    void setters_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < setterCases().size(); ++i)
            QTest::newRow(setterCases()[i].name) << i;
    }
    void setters()
    {
        QFETCH(int, row);
        const SetterCase &c = setterCases()[row];
        SystemConfig *cfg = start();
        // Taken before the setter for the refused rows, which must leave the file byte for byte as
        // it was.
        const QByteArray fileBefore = TestEnv::readFile(SystemConfig::settingsPath());
        c.set(cfg);
        // Capturing ends here so that nothing logged by the checks below is added to what the
        // setter produced. The captured list itself stays for the last comparison.
        qInstallMessageHandler(nullptr);
        if (c.after == Missing)
            QCOMPARE(TestEnv::readFile(SystemConfig::settingsPath()), fileBefore);
        else
            QCOMPARE(fileValue(QLatin1String(c.key)), c.after);
        QCOMPARE(Syncer::count(), c.syncs);
        QVERIFY2(messagesMatch(c.messages), qPrintable(g_messages.join(QLatin1String(" | "))));
    }

    // Sensor version 2 moves the block gains to their own keys and defaults; the other set stays as it was.
    void blockPidFollowsSensorVersion()
    {
        // The file holds 0.5 under the plain key, so an answer of 0.24 shows that version 2
        // ignores that key and falls back to the default of its own set.
        SystemConfig *cfg = start("[SensorVer]\nVer=2\n[MachinePID]\nHeatColdP=0.5\n");
        QCOMPARE(cfg->getHeatColdP(), 0.24);
        QCOMPARE(cfg->getHeatColdI(), 10.0);
        QCOMPARE(cfg->getHeatColdD(), 0.65);
        QCOMPARE(fileValue("MachinePID/HeatColdP_v3"), QStringLiteral("0.24"));
        QCOMPARE(fileValue("MachinePID/HeatColdI_v3"), QStringLiteral("10"));
        QCOMPARE(fileValue("MachinePID/HeatColdD_v3"), QStringLiteral("0.65"));
        QCOMPARE(fileValue("MachinePID/HeatColdP"), QStringLiteral("0.5"));
        // Reading the block gains stores their defaults and must not bring in the lid's gains,
        // which share the MachinePID group.
        QCOMPARE(fileValue("MachinePID/Funp"), Missing);
        cfg->setHeatColdP(3.5);
        QCOMPARE(fileValue("MachinePID/HeatColdP_v3"), QStringLiteral("3.5"));

        // The change of version takes effect on the same store object without a restart. P answers
        // the untouched 0.5 again, and I, absent under the plain key until now, gets the default
        // 70 stored there, not the 10 of the other set.
        cfg->setSensorVer(1);
        QCOMPARE(cfg->getHeatColdP(), 0.5);
        QCOMPARE(cfg->getHeatColdI(), 70.0);
        QCOMPARE(fileValue("MachinePID/HeatColdI"), QStringLiteral("70"));
        // A setter follows the version as the getters do: 0.2 goes to the plain key while the _v3
        // key keeps 0.65.
        cfg->setHeatColdD(0.2);
        QCOMPARE(fileValue("MachinePID/HeatColdD"), QStringLiteral("0.2"));
        QCOMPARE(fileValue("MachinePID/HeatColdD_v3"), QStringLiteral("0.65"));
    }

    void ntpDefaultByTimeZone_data()
    {
        // The stored number is a list position and not an offset. In the UTC rows the offset is 11
        // minus the position: 3 gives +8, 0 gives +11 and 11 gives 0.
        QTest::addColumn<QByteArray>("zone");   // empty: no time zone stored (its default is 3)
        QTest::addColumn<QString>("host");
        QTest::newRow("UTC+8") << QByteArray("3") << "asia.pool.ntp.org";
        QTest::newRow("UTC+11") << QByteArray("0") << "pool.ntp.org";
        QTest::newRow("UTC") << QByteArray("11") << "pool.ntp.org";
        QTest::newRow("New Zealand") << QByteArray("23") << "pool.ntp.org";
        QTest::newRow("zone missing") << QByteArray() << "asia.pool.ntp.org";
    }
    void ntpDefaultByTimeZone()
    {
        const BuiltInServers builtIn;
        QFETCH(QByteArray, zone);
        QFETCH(QString, host);
        SystemConfig *cfg = start(zone.isEmpty() ? QByteArray() : "[DateConfig]\ntimezone=" + zone + "\n");
        QCOMPARE(cfg->get_ntp_server(), host);
        QCOMPARE(fileValue("ntp_server/server_code"), host);
        // With no zone stored, finding the host first reads the time zone, which stores its
        // default 3 in a plain save of 2 syncs. The save of the host adds 6, making 8.
        QCOMPARE(Syncer::count(), zone.isEmpty() ? 6 + 2 : 6);
        // The %LINE% mark survives arg(), because %L is a place marker only when a digit follows
        // it.
        QVERIFY2(messagesMatch(QStringLiteral("set_ntp_server %LINE% \"%1\"").arg(host)), qPrintable(g_messages.join('|')));

        // Stored once: a later read, even under another time zone, answers the stored host and writes nothing.
        cfg->set_timezone(zone == "3" || zone.isEmpty() ? 0 : 3);
        // The zone change just above has synced as well, so the count restarts to show that the
        // read alone writes nothing.
        TestAccess::resetSyncCount();
        QCOMPARE(cfg->get_ntp_server(), host);
        QCOMPARE(Syncer::count(), 0);
    }

    // Setting marks only the flag file; clearing removes it and writes the key. Both flush fifteen times and
    // neither runs a command.
    void rootfsFlag_data()
    {
        // The rows cover the key and the flag file separately, because the setter treats them
        // differently: setting leaves the key as it is, even when absent, and clearing writes 0 to
        // it.
        QTest::addColumn<QByteArray>("key");      // stored key text, empty for none
        QTest::addColumn<bool>("fileBefore");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("keyAfter");
        QTest::addColumn<bool>("fileAfter");
        QTest::addColumn<int>("read");
        QTest::newRow("set on a key holding 0") << QByteArray("0") << false << 1 << "0" << true << 1;
        QTest::newRow("set with any non-zero") << QByteArray() << true << 7 << Missing << true << 1;
        QTest::newRow("clear") << QByteArray("1") << true << 0 << "0" << false << 0;
        QTest::newRow("clear with no file") << QByteArray() << false << 0 << "0" << false << 0;
    }
    void rootfsFlag()
    {
        QFETCH(QByteArray, key);
        QFETCH(bool, fileBefore);
        QFETCH(int, flag);
        QFETCH(QString, keyAfter);
        QFETCH(bool, fileAfter);
        QFETCH(int, read);
        const QString flagFile = env->app(QStringLiteral("update/root_update_flg_file"));
        QCOMPARE(SystemConfig::rootfsFlagPath(), flagFile);
        if (fileBefore)
            env->writeFile(QStringLiteral("update/root_update_flg_file"), "1\n");
        SystemConfig *cfg = start(key.isEmpty() ? QByteArray() : "[system_status]\nrootfs_update_flg=" + key + "\n");

        cfg->set_system_rootfs_update(quint8(flag));
        // Checked directly after the setter, before any getter that might add syncs of its own.
        // The count is the same for setting and clearing, and also when there is no file to
        // remove.
        QCOMPARE(Syncer::count(), 15);
        QCOMPARE(fileValue("system_status/rootfs_update_flg"), keyAfter);
        QCOMPARE(QFile::exists(flagFile), fileAfter);
        // Any non-zero flag leaves the same content: the row that passes 7 also expects "1\n" and
        // reads back 1.
        if (fileAfter)
            QCOMPARE(TestEnv::readFile(flagFile), QByteArray("1\n"));
        QVERIFY(env->commands().calls().isEmpty());
        // Clearing logs one line and setting none, so the expected text is empty for a non-zero
        // flag.
        QVERIFY2(messagesMatch(flag ? QString() : QStringLiteral("set_system_rootfs_update %LINE% ERR: \"0\"")),
                 qPrintable(g_messages.join('|')));

        // The line logged by a clearing setter would otherwise stand before the getter's two lines
        // and break the anchored match.
        g_messages.clear();
        QCOMPARE(int(cfg->get_system_rootfs_update()), read);
        // The getter logs twice: first the number from the key, 0 when the key is absent, then its
        // answer. With the key at 0 and the flag file present the lines end in 0 and 1, which
        // shows that the file outweighs the key.
        const QString storedRead = keyAfter == Missing ? QStringLiteral("0") : keyAfter;
        QVERIFY2(messagesMatch(QStringLiteral("get_system_rootfs_update %LINE% ERR: %1\nget_system_rootfs_update %LINE% ERR: %2")
                                   .arg(storedRead).arg(read)),
                 qPrintable(g_messages.join('|')));
    }

    void serverAddress_data()
    {
        // False means the setter is not called at all, which differs from storing two empty texts.
        // The built-in address and port 80 each stand in for their own empty part, while
        // configured is true only in the row that stores both.
        QTest::addColumn<bool>("write");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("configured");
        QTest::newRow("nothing stored") << false << "" << "" << "192.0.2.10:80" << false;
        QTest::newRow("port empty") << true << "10.1.2.3" << "" << "10.1.2.3:80" << false;
        QTest::newRow("address empty") << true << "" << "8080" << "192.0.2.10:8080" << false;
        QTest::newRow("both") << true << "10.1.2.3" << "8080" << "10.1.2.3:8080" << true;
    }
    void serverAddress()
    {
        const BuiltInServers builtIn;
        QFETCH(bool, write);
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(QString, address);
        QFETCH(bool, configured);
        SystemConfig *cfg = start();
        if (write) {
            cfg->setServerAddress(ip, port);
            QCOMPARE(Syncer::count(), 2);
            // An empty part is stored as an empty value: the comparison would fail with Missing if
            // the setter left the key out.
            QCOMPARE(fileValue("ServerConfig/IpAddress"), ip);
            QCOMPARE(fileValue("ServerConfig/Port"), port);
        }
        // Taken after the setter, so the last comparison shows that neither the address getter nor
        // ServerConfig() writes the built-in values into the file.
        const QByteArray before = TestEnv::readFile(SystemConfig::settingsPath());
        QCOMPARE(cfg->getServerAddress(), address);
        QCOMPARE(cfg->ServerConfig(), configured);
        QCOMPARE(TestEnv::readFile(SystemConfig::settingsPath()), before);
    }

    void instrumentNameAndTitle()
    {
        // With no serial number either, both keys end up holding the marker.
        SystemConfig *cfg = start(QByteArray(), QByteArray());
        QCOMPARE(cfg->get_instrument_name(), QStringLiteral("1234567890"));
        QCOMPARE(fileValue("ISNConfig/ISN"), QStringLiteral("1234567890"));
        QCOMPARE(fileValue("SystemConfig/instrument_name"), QStringLiteral("1234567890"));

        // Storing the default English text explicitly gives the same Chinese answer as an absent
        // key, so the getter goes by the text itself. A title of the user's own, as in the
        // stored-value table, comes back unchanged.
        cfg->setPrintTitle(QStringLiteral("inspection report"));
        QCOMPARE(cfg->getPrintTitle(), QStringLiteral("檢驗報告單"));
    }
};

// The moc include after this line has to stay below the class, since a Q_OBJECT class defined in a
// .cpp file needs its generated code compiled in the same unit.
VETPCR_TEST_MAIN(TestSystemConfigKeys)
#include "tst_systemconfigkeys.moc"
