/*
 * Checks how dotted version texts turn into one 64-bit number and how two of them compare. A table
 * drives the main test: each row's text loses its first character, is converted, and is then
 * compared with the device's own version. The other tests compare fixed texts directly and feed in
 * very long ones. The expected numbers follow one rule: multiply the number so far by 100, then
 * add the next part.
 */
#include "TestEnv.h"

#include "core/Common.h"
#include "core/VersionNumber.h"

#include <QtTest>

// The server's package versions carry a leading letter that the comparison drops, as the package question does.
class TestVersionNumber : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with numbers() by the _data suffix and runs that once per row; column
    // names and types must match its QFETCH lines.
    void numbers_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("number");   // -1: out of range
        QTest::addColumn<bool>("newer");      // than the device's "V1.1.2.6"
        // ((1 * 100 + 1) * 100 + 2) * 100 + 7 = 1010207, one above the device's 1010206.
        QTest::newRow("V1.1.2.7") << "V1.1.2.7" << qint64(1010207) << true;
        QTest::newRow("V1.1.2.6 the device's own") << "V1.1.2.6" << qint64(1010206) << false;
        QTest::newRow("V1.1.10.0") << "V1.1.10.0" << qint64(1011000) << true;
        QTest::newRow("V2.0.0.0") << "V2.0.0.0" << qint64(2000000) << true;
        // Missing parts are not filled with zeros: three parts give 10103, below 1010206, although
        // 1.1.3 reads as later.
        QTest::newRow("V1.1.3 fewer parts weigh less") << "V1.1.3" << qint64(10103) << false;
        // Dropping the "1" leaves ".1.2.7", whose empty first part counts 0.
        QTest::newRow("1.1.2.7 first character dropped") << "1.1.2.7" << qint64(10207) << false;
        // 10101 * 100 + 100 = 1010200, the same number as 1.1.2.0.
        QTest::newRow("V1.1.1.100 carries") << "V1.1.1.100" << qint64(1010200) << false;
        QTest::newRow("V1.1.2.x") << "V1.1.2.x" << qint64(1010200) << false;
        QTest::newRow("empty text") << "" << qint64(0) << false;
        QTest::newRow("one character") << "V" << qint64(0) << false;
        QTest::newRow("V1..2 empty part") << "V1..2" << qint64(10002) << false;
        QTest::newRow("part beyond int counts 0") << "V1.1.2.2147483648" << qint64(1010200) << false;
        // 10103 * 100 - 1 = 1010299.
        QTest::newRow("negative part") << "V1.1.3.-1" << qint64(1010299) << true;
        // Five parts and more: the number leaves the 32-bit range and is formed exactly in 64 bits.
        QTest::newRow("5 parts") << "V2.0.0.0.0" << qint64(200000000) << true;
        QTest::newRow("5 parts beyond 32 bits") << "V300.0.0.0.0" << qint64(30000000000) << true;
        QTest::newRow("8 parts") << "V1.2.3.4.5.6.7.8" << qint64(102030405060708) << true;
        // Two digits per part spell out 9223372036854775807.
        QTest::newRow("10 parts, largest number") << "V9.22.33.72.3.68.54.77.58.7"
                                                  << qint64(std::numeric_limits<qint64>::max()) << true;
        QTest::newRow("10 parts, one above") << "V9.22.33.72.3.68.54.77.58.8" << qint64(-1) << false;
        QTest::newRow("10 parts, leading 10") << "V10.0.0.0.0.0.0.0.0.0" << qint64(-1) << false;
        QTest::newRow("11 parts") << "V1.0.0.0.0.0.0.0.0.0.0" << qint64(-1) << false;
        // Leading zeros keep the running number at 0, so the part count alone never puts a text
        // out of range.
        QTest::newRow("12 parts, zeros in front") << "V0.0.0.0.0.0.0.0.0.0.2.7" << qint64(207) << false;
        QTest::newRow("12 parts, negative in front") << "V-1.0.0.0.0.0.0.0.0.0.0.0" << qint64(-1) << false;
    }
    void numbers()
    {
        QFETCH(QString, version);
        QFETCH(qint64, number);
        QFETCH(bool, newer);
        const std::optional<qint64> got = VersionNumber::of(version.mid(1));
        if (number < 0)
            QVERIFY(!got);
        else
            QCOMPARE(got, std::optional<qint64>(number));
        QCOMPARE(VersionNumber::isNewer(version.mid(1), Common::getSoftwareVer().mid(1)), newer);
    }

    // An out-of-range version is never newer, and nothing is newer than it; equal numbers are not newer.
    void outOfRangeOnEitherSide()
    {
        const QString huge = QStringLiteral("1.0.0.0.0.0.0.0.0.0.0");
        QVERIFY(!VersionNumber::isNewer(huge, QStringLiteral("1.0")));
        QVERIFY(!VersionNumber::isNewer(QStringLiteral("1.0"), huge));
        // Both sides come to 200: 1 * 100 + 100 and 2 * 100 + 0.
        QVERIFY(!VersionNumber::isNewer(QStringLiteral("1.100"), QStringLiteral("2.0")));
        QVERIFY(!VersionNumber::isNewer(QStringLiteral("2.0"), QStringLiteral("1.100")));
    }

    // A hostile text of many parts is read in one pass.
    void manyParts()
    {
        QString text = QStringLiteral("7");
        text += QString(QStringLiteral(".0")).repeated(200000);
        QVERIFY(!VersionNumber::of(text));
        QCOMPARE(VersionNumber::of(QString(QStringLiteral("0.")).repeated(200000) + QStringLiteral("5")),
                 std::optional<qint64>(5));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
VETPCR_TEST_MAIN(TestVersionNumber)
#include "tst_versionnumber.moc"
