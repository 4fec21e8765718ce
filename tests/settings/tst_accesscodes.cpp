#include "TestAccess.h"
#include "TestEnv.h"

#include "core/SystemConfig.h"

#include <QPasswordDigestor>
#include <QProcess>
#include <QSettings>
#include <QtTest>

namespace {
// Codes made up for the tests; the instrument's own codes appear nowhere.
const QString Code = QStringLiteral("Tm7q2Wx");
const QString DealerCode = QStringLiteral("48213");

QStringList g_debug;
void captureDebug(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtDebugMsg)
        g_debug << msg;
}

// The stored value as the settings file holds it.
QString storedValue(const QString &key)
{
    return QSettings(SystemConfig::settingsPath(), QSettings::IniFormat).value(key).toString();
}

// Puts a value into the settings file by hand, as provisioning does, and starts the store afresh on it.
void storeRaw(const QString &key, const QString &value)
{
    TestAccess::reset<SystemConfig>();
    {
        QSettings file(SystemConfig::settingsPath(), QSettings::IniFormat);
        file.setValue(key, value);
        file.sync();
    }
    SystemConfig::GetInstance();
}

bool accepts(const QString &key, const QString &text)
{
    SystemConfig *config = SystemConfig::GetInstance();
    return key == QLatin1String("AccessCode/Dealer") ? config->isDealerCode(text) : config->isMaintenanceCode(text);
}

// The same derivation done by Qt's own PBKDF2, as a check independent of the store's.
QString independentValue(const QString &code, int iterations, const QByteArray &salt)
{
    const QByteArray hash =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, code.toUtf8(), salt, iterations, 32);
    return QStringLiteral("pbkdf2-sha256:%1:%2:%3")
        .arg(iterations)
        .arg(QLatin1String(salt.toHex()), QLatin1String(hash.toHex()));
}
} // namespace

class TestAccessCodes : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        SystemConfig::GetInstance()->setISN(QStringLiteral("A123456789"));
        g_debug.clear();
    }
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        env.reset();
    }

    // A store that was never provisioned answers the default values and keeps no access-code key.
    void freshStoreAnswersDefaults()
    {
        SystemConfig *config = SystemConfig::GetInstance();
        QCOMPARE(config->getMaintenanceCode(),
                 QStringLiteral("pbkdf2-sha256:10000:2e17e4d0976bf6ba4968f707169f315f:"
                                "2f7014e88a412faa00b5b299636ff264bc36c82b6b8da9f44454013ed1961f03"));
        QCOMPARE(config->getDealerCode(),
                 QStringLiteral("pbkdf2-sha256:10000:7f476617755493fa756c9e27a6c99738:"
                                "2a91a612f722dc3b0c97f93c5c456fc40a9bc7f6494226188b446bff47f5bd6a"));
        QVERIFY(!config->isMaintenanceCode(Code));
        QVERIFY(!config->isDealerCode(DealerCode));
        QVERIFY(!TestEnv::readFile(SystemConfig::settingsPath()).contains("AccessCode"));
    }

    // Each setting draws a new salt; every value made from the code is accepted, and the code itself is stored
    // nowhere. The derivation is PBKDF2-HMAC-SHA256 of the UTF-8 bytes, as Qt's own implementation computes it.
    void provisionedValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("code");
        QTest::newRow("maintenance") << "AccessCode/Maintenance" << Code;
        QTest::newRow("dealer") << "AccessCode/Dealer" << DealerCode;
        QTest::newRow("non-ASCII") << "AccessCode/Maintenance" << QStringLiteral("Ωmé7");
    }
    void provisionedValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, code);
        SystemConfig *config = SystemConfig::GetInstance();
        const bool dealer = key == QLatin1String("AccessCode/Dealer");
        dealer ? config->setDealerCode(code) : config->setMaintenanceCode(code);
        const QString first = storedValue(key);
        dealer ? config->setDealerCode(code) : config->setMaintenanceCode(code);
        const QString second = storedValue(key);
        QCOMPARE(dealer ? config->getDealerCode() : config->getMaintenanceCode(), second);
        QVERIFY(first != second);

        for (const QString &value : {first, second}) {
            const QStringList parts = value.split(QLatin1Char(':'));
            QCOMPARE(parts.size(), 4);
            QCOMPARE(parts.at(1), QStringLiteral("10000"));
            QCOMPARE(value, independentValue(code, 10000, QByteArray::fromHex(parts.at(2).toLatin1())));
            storeRaw(key, value);
            QVERIFY(accepts(key, code));
            QVERIFY(!accepts(key, code.left(code.size() - 1)));
            QVERIFY(!accepts(key, code + QLatin1Char('0')));
        }
        // Case counts.
        QVERIFY(!accepts(QStringLiteral("AccessCode/Maintenance"), Code.toLower()));
        const QByteArray files =
            QByteArray(TestEnv::readFile(SystemConfig::settingsPath()) + TestEnv::readFile(SystemConfig::backupPath()));
        QVERIFY(!files.contains(code.toUtf8()));
    }

    // The count is read from the value, so values made with another count keep working.
    void countComesFromTheValue_data()
    {
        QTest::addColumn<int>("iterations");
        QTest::newRow("1") << 1;
        QTest::newRow("25000") << 25000;
    }
    void countComesFromTheValue()
    {
        QFETCH(int, iterations);
        storeRaw(QStringLiteral("AccessCode/Maintenance"),
                 independentValue(Code, iterations, QByteArray::fromHex("00112233445566778899aabbccddeeff")));
        QVERIFY(accepts(QStringLiteral("AccessCode/Maintenance"), Code));
        QVERIFY(!accepts(QStringLiteral("AccessCode/Maintenance"), DealerCode));
    }

    // A value that does not parse refuses even the right code, with one debug line that names the key and holds
    // no part of the value.
    void malformedValuesRefuse_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("change");   // what to do to the value the setter made
        QTest::addColumn<bool>("accepted");
        const QString m = QStringLiteral("AccessCode/Maintenance");
        QTest::newRow("as made") << m << "" << true;
        QTest::newRow("wrong prefix") << m << "prefix pbkdf2-sha1" << false;
        QTest::newRow("count 0") << m << "count 0" << false;
        QTest::newRow("count 1000001") << m << "count 1000001" << false;
        QTest::newRow("negative count") << m << "count -10000" << false;
        QTest::newRow("count with a blank") << m << "count  10000" << false;
        QTest::newRow("count not a number") << m << "count ten" << false;
        QTest::newRow("bad hex in salt") << m << "salt g" << false;
        QTest::newRow("bad hex in hash") << m << "hash z" << false;
        QTest::newRow("short salt") << m << "salt short" << false;
        QTest::newRow("long hash") << m << "hash long" << false;
        QTest::newRow("missing field") << m << "drop" << false;
        QTest::newRow("extra field") << m << "extra" << false;
        QTest::newRow("dealer, bad hex") << "AccessCode/Dealer" << "hash z" << false;
        // An emptied value is a damaged one: it refuses every code, the default one included.
        QTest::newRow("emptied") << m << "empty" << false;
        QTest::newRow("dealer, emptied") << "AccessCode/Dealer" << "empty" << false;
    }
    void malformedValuesRefuse()
    {
        QFETCH(QString, key);
        QFETCH(QString, change);
        QFETCH(bool, accepted);
        const bool dealer = key == QLatin1String("AccessCode/Dealer");
        const QString code = dealer ? DealerCode : Code;
        SystemConfig *config = SystemConfig::GetInstance();
        dealer ? config->setDealerCode(code) : config->setMaintenanceCode(code);
        QStringList parts = storedValue(key).split(QLatin1Char(':'));
        const QString hashHex = parts.at(3);

        const QString what = change.section(QLatin1Char(' '), 0, 0);
        const QString arg = change.section(QLatin1Char(' '), 1);
        if (what == QLatin1String("prefix"))
            parts[0] = arg;
        else if (what == QLatin1String("count"))
            parts[1] = arg;
        else if (what == QLatin1String("salt"))
            parts[2] = arg == QLatin1String("short") ? parts[2].left(30) : arg + parts[2].mid(1);
        else if (what == QLatin1String("hash"))
            parts[3] = arg == QLatin1String("long") ? QString(parts[3] + QStringLiteral("00"))
                                                    : QString(parts[3].left(5) + arg + parts[3].mid(6));
        else if (what == QLatin1String("drop"))
            parts.removeLast();
        else if (what == QLatin1String("extra"))
            parts << QStringLiteral("00");
        else if (what == QLatin1String("empty"))
            parts.clear();
        storeRaw(key, parts.join(QLatin1Char(':')));
        if (what == QLatin1String("empty")) {
            // Not the default in its place: that would answer the instrument's default code.
            config = SystemConfig::GetInstance();
            QCOMPARE(dealer ? config->getDealerCode() : config->getMaintenanceCode(), QString());
        }

        g_debug.clear();
        qInstallMessageHandler(captureDebug);
        QCOMPARE(accepts(key, code), accepted);
        qInstallMessageHandler(nullptr);
        if (accepted) {
            QVERIFY(g_debug.isEmpty());
            return;
        }
        QCOMPARE(g_debug.size(), 1);
        QVERIFY(g_debug.at(0).contains(key));
        QVERIFY(!g_debug.at(0).contains(hashHex.left(8)));
        QVERIFY(!g_debug.at(0).contains(code));
    }

    // The provisioning tool prints a value that the store accepts for the code typed, and nothing for no code.
    void provisioningTool_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("made");
        QTest::newRow("line") << QByteArray("Tm7q2Wx\n") << true;
        QTest::newRow("CRLF line") << QByteArray("Tm7q2Wx\r\n") << true;
        QTest::newRow("no line break") << QByteArray("Tm7q2Wx") << true;
        QTest::newRow("empty line") << QByteArray("\n") << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }
    void provisioningTool()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, made);
        QProcess tool;
        tool.start(QStringLiteral(ACCESSCODE_TOOL), QStringList());
        QVERIFY(tool.waitForStarted());
        tool.write(input);
        tool.closeWriteChannel();
        QVERIFY(tool.waitForFinished(10000));
        const QByteArray out = tool.readAllStandardOutput();
        QCOMPARE(tool.exitCode(), made ? 0 : 1);
        if (!made) {
            QVERIFY(out.isEmpty());
            return;
        }
        QVERIFY(out.endsWith('\n') && out.count('\n') == 1);
        QVERIFY(!QByteArray(out + tool.readAllStandardError()).contains("Tm7q2Wx"));
        storeRaw(QStringLiteral("AccessCode/Maintenance"), QString::fromLatin1(out.trimmed()));
        QVERIFY(accepts(QStringLiteral("AccessCode/Maintenance"), Code));
        QVERIFY(!accepts(QStringLiteral("AccessCode/Maintenance"), Code + QLatin1Char('\r')));
    }
};

VETPCR_TEST_MAIN(TestAccessCodes)
#include "tst_accesscodes.moc"
