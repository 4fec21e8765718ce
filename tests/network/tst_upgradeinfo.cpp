/*
 * Stores package records through UpgradeInfo in the INI file of a TestEnv and reads them back in
 * two ways, by the getters and by a separate QSettings on the same file. Before each test row init
 * builds a new environment and routes Qt's messages into one list, so that a test can count the
 * error lines a call logs; cleanup undoes both. The count kept by Syncer tells whether a write was
 * flushed.
 */
#include "TestEnv.h"

#include "network/UpgradeInfo.h"
#include "platform/Syncer.h"

#include <QSettings>
#include <QtTest>

namespace {
// A function-local list, since the message handler is a plain function and can carry no state of
// its own.
QStringList &captured()
{
    static QStringList lines;
    return lines;
}
void capture(QtMsgType, const QMessageLogContext &, const QString &msg) { captured() << msg; }
int linesContaining(const QString &text)
{
    int n = 0;
    // as_const keeps the loop from detaching the shared list. A line counts once, however often it
    // holds the text.
    for (const QString &line : std::as_const(captured()))
        n += line.contains(text) ? 1 : 0;
    return n;
}

// In the order of the keys listed in writeAndRead. Only the first entry holds "V1", so replacing
// that text changes the version alone.
const QStringList Eight = {"V1.1.2.7", "0123456789abcdef0123456789abcdef01234567", "JU87_ZX_YT", "2",
                           "/pkg/a.tar", "1000", "2024-03-05 12:00:00", "42"};
} // namespace

// The package record over its INI file.
class TestUpgradeInfo : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

    QString file() const { return env->app(QStringLiteral("config/upgradeInfo.ini")); }
    QString stored(const QString &key) const { return QSettings(file(), QSettings::IniFormat).value(key).toString(); }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        // Emptied after the environment is built and before the handler goes in, so each row
        // starts counting from zero.
        captured().clear();
        qInstallMessageHandler(capture);
    }
    void cleanup()
    {
        // The handler goes before the environment, so nothing logged while that is torn down lands
        // in the list.
        qInstallMessageHandler(nullptr);
        env.reset();
    }

    // Eight values go to their keys in the group, written through and flushed; the getters give them back.
    void writeAndRead()
    {
        UpgradeInfo *info = UpgradeInfo::GetInstance();
        info->setUpdatePackageInfo(0, Eight);
        QCOMPARE(Syncer::count(), 1);
        const QStringList keys = {"version", "md5", "project", "property", "file_path", "file_size", "upload_time",
                                  "create_user_id"};
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(stored(QStringLiteral("OtaInfo/") + keys[i]), Eight[i]);
        QCOMPARE(info->getUpdatePackageVerInfo(0), Eight[0]);
        QCOMPARE(info->getUpdatePackageMd5Info(0), Eight[1]);
        QCOMPARE(info->getUpdatePackageProjectInfo(0), Eight[2]);
        QCOMPARE(info->getUpdatePackagePropertyInfo(0), Eight[3]);
        QCOMPARE(info->getUpdatePackageFilePathInfo(0), Eight[4]);
        QCOMPARE(info->getUpdatePackageFileSizeInfo(0), 1000ul);
        QCOMPARE(info->getUpdatePackageUploadTimeInfo(0), Eight[6]);
        QCOMPARE(info->getUpdatePackageCreateUserIdInfo(0), Eight[7]);
        QCOMPARE(captured().size(), 0);

        // Any other selector: the keys outside any group, apart from the group's.
        info->setUpdatePackageInfo(1, QStringList(Eight).replaceInStrings("V1", "V9"));
        QCOMPARE(stored(QStringLiteral("version")), QStringLiteral("V9.1.2.7"));
        QCOMPARE(info->getUpdatePackageVerInfo(1), QStringLiteral("V9.1.2.7"));
        QCOMPARE(info->getUpdatePackageVerInfo(0), Eight[0]);
    }

    // A list of any other length writes nothing and says so.
    void wrongCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("seven") << 7;
        QTest::newRow("nine") << 9;
        QTest::newRow("none") << 0;
    }
    void wrongCount()
    {
        QFETCH(int, count);
        UpgradeInfo *info = UpgradeInfo::GetInstance();
        info->setUpdatePackageInfo(0, Eight);
        QStringList values = Eight;
        values.replaceInStrings("V1", "V5");
        while (values.size() > count)
            values.removeLast();
        while (values.size() < count)
            values << QStringLiteral("extra");
        // Taken after the good write, so the comparison below sees only a flush made by the
        // refused one.
        const int syncs = Syncer::count();
        captured().clear();
        info->setUpdatePackageInfo(0, values);
        QCOMPARE(linesContaining(QStringLiteral("error: set OtaInfo is invalid!!")), 1);
        QVERIFY(captured().first().contains(QLatin1String("setUpdatePackageInfo")));
        QCOMPARE(Syncer::count(), syncs);
        QCOMPARE(stored(QStringLiteral("OtaInfo/version")), Eight[0]);
        QCOMPARE(info->getUpdatePackageVerInfo(0), Eight[0]);
    }

    // A missing key reads "" with the getter's line; the size reads only a decimal unsigned 32-bit number.
    void sizes_data()
    {
        QTest::addColumn<QString>("text");   // "-" : key missing
        QTest::addColumn<qulonglong>("size");
        QTest::newRow("missing") << "-" << 0ull;
        QTest::newRow("empty") << "" << 0ull;
        QTest::newRow("x") << "x" << 0ull;
        QTest::newRow("-5") << "-5" << 0ull;
        QTest::newRow("12abc") << "12abc" << 0ull;
        QTest::newRow("4294967295") << "4294967295" << 4294967295ull;
        // One above the largest 32-bit value: it reads 0, neither wrapped nor cut to 4294967295.
        QTest::newRow("4294967296") << "4294967296" << 0ull;
        QTest::newRow("1000") << "1000" << 1000ull;
    }
    void sizes()
    {
        QFETCH(QString, text);
        QFETCH(qulonglong, size);
        if (text != QLatin1String("-")) {
            // The end of the block destroys the QSettings, which writes the value out before the
            // getter runs.
            QSettings s(file(), QSettings::IniFormat);
            s.setValue(QStringLiteral("OtaInfo/file_size"), text);
        }
        UpgradeInfo *info = UpgradeInfo::GetInstance();
        QCOMPARE(qulonglong(info->getUpdatePackageFileSizeInfo(0)), size);
        // Only a missing or empty value logs; "x" or "12abc" gives 0 without a line.
        QCOMPARE(linesContaining(QStringLiteral("error: get OtaInfo is invalid!!")), text.isEmpty() || text == "-" ? 1 : 0);
        captured().clear();
        QCOMPARE(info->getUpdatePackageMd5Info(0), QString());
        QCOMPARE(linesContaining(QStringLiteral("error: get OtaInfo is invalid!!")), 1);
        QVERIFY(captured().first().contains(QLatin1String("getUpdatePackageMd5Info")));
    }
};

VETPCR_TEST_MAIN(TestUpgradeInfo)
#include "tst_upgradeinfo.moc"
