/*
 * Pins what Common answers for panel and item numbers: names, short names, channel parts, pet type
 * and item names. A slot ending in _data fills the table for the slot of the same name, which runs
 * once per row. The tables hold plain integers that are cast just before the call, so gaps,
 * negative numbers and INT_MAX can be asked like real panels. Names also depend on the installed
 * translator, and item names on the language set in SystemConfig, so those tests set that state
 * first.
 */
#include "TestEnv.h"

#include "core/Common.h"
#include "core/SystemConfig.h"

#include <QDir>
#include <QTranslator>
#include <QtTest>
#include <climits>

namespace {
// Translates the sources of the context "Common" into the source in brackets.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string means "no translation here", so Qt goes on to the source text and strings
        // of other contexts stay without brackets.
        if (qstrcmp(context, "Common") != 0)
            return QString();
        return QLatin1Char('[') + QString::fromUtf8(source) + QLatin1Char(']');
    }
    // A QTranslator that has loaded no file counts as empty, and installTranslator would then
    // return false.
    bool isEmpty() const override { return false; }
};

PanelType panel(int v) { return static_cast<PanelType>(v); }
} // namespace

class TestPanelCatalogue : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        QDir().mkpath(env->app(QStringLiteral("config")));
    }
    void cleanup()
    {
        env.reset();
    }

    void names_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortName");

        // Stands for "short name equals name". An empty string cannot play that part, because it
        // is itself an expected result, as for panel 69.
        const QString same = QStringLiteral("<same>");
        QTest::newRow("first value") << 0 << QStringLiteral("貓冠狀病毒") << same;
        // The newline belongs to the name itself, so code that shows a full name must cope with
        // two lines too.
        QTest::newRow("dual panel in two lines") << 13 << QStringLiteral("貓卡里西病毒\n貓皰疹病毒") << same;
        QTest::newRow("short name in two lines") << 10 << QStringLiteral("貓免疫不全病毒")
                                                 << QStringLiteral("貓免疫不全\n病毒");
        QTest::newRow("slash name, two-line short") << 90 << QStringLiteral("萊姆病/艾利希體")
                                                    << QStringLiteral("萊姆病\n艾利希體");
        // The short name is a text of its own and cannot be derived from the name by adding a line
        // break: here even the script differs.
        QTest::newRow("simplified display, traditional short")
            << 67 << QStringLiteral("猪繁殖与呼吸综合征(通用型)") << QStringLiteral("豬繁殖與呼吸\n綜合徵(通用型)");
        // The last character differs, 項 against 项. Making the two texts equal would fail this row.
        QTest::newRow("short differs by one simplified character")
            << 100 << QStringLiteral("犬消化道四項") << QStringLiteral("犬消化道四项");
        QTest::newRow("short differs in wording")
            << 118 << QStringLiteral("鸚鵡啄羽症病毒") << QStringLiteral("鸚鵡\n喙羽病病毒");
        QTest::newRow("short spells the second name differently")
            << 122 << QStringLiteral("貓抓熱/血液微漿菌") << QStringLiteral("貓抓熱\n血液黴漿菌");
        QTest::newRow("short in simplified") << 149 << QStringLiteral("豬Delta冠狀病毒")
                                             << QStringLiteral("豬Delta\n冠状病毒");
        QTest::newRow("roman numeral") << 132 << QStringLiteral("鴿腺病毒Ⅱ型") << same;
        // Without a short name the result is empty and does not fall back to the full name, so a
        // caller that wants some text must handle that itself.
        QTest::newRow("FAM part without short name") << 69 << QStringLiteral("貓抓熱") << QString();
        QTest::newRow("HEX part without short name") << 73 << QStringLiteral("毛滴蟲") << QString();
        QTest::newRow("kit without short name") << 233 << QStringLiteral("貓貧血六項") << QString();
        QTest::newRow("last of the low range") << 239 << QStringLiteral("貓抓熱") << same;
        QTest::newRow("first of the high range") << 701 << QStringLiteral("貓血液黴漿菌不分型") << same;
        QTest::newRow("last of the high range") << 704 << QStringLiteral("兔梅毒") << same;
        // Numbers inside the ranges that have no panel. Both lookups must give an empty string for
        // them, and the row name carries the number so that a failure can be placed.
        for (int gap : {61, 62, 63, 78, 81, 82, 120, 154, 198, 210, 222, 225, 232, 240, 700})
            QTest::addRow("gap %d", gap) << gap << QString() << QString();
        QTest::newRow("PANEL_NONE") << 705 << QString() << QString();
        QTest::newRow("above") << 706 << QString() << QString();
        // Numbers outside the ranges must give empty strings too, so a lookup that indexes an
        // array needs a check at both ends.
        QTest::newRow("negative") << -1 << QString() << QString();
        QTest::newRow("largest int") << INT_MAX << QString() << QString();
    }
    void names()
    {
        QFETCH(int, value);
        QFETCH(QString, name);
        QFETCH(QString, shortName);
        // Replaces the marker before anything is compared.
        if (shortName == QLatin1String("<same>"))
            shortName = name;
        QCOMPARE(Common::getPanelNameStr(panel(value)), name);
        QCOMPARE(Common::getPanelNameStrShort(panel(value)), shortName);
        // The function is static but is called through the instance as well; both spellings have
        // to keep compiling and agree.
        QCOMPARE(Common::GetInstance()->getPanelNameStr(panel(value)), name);
    }

    // Names are looked up in the current language at each call, in the context "Common".
    void namesTranslatedAtEachCall()
    {
        // Language 1 selects names instead of abbreviations; with 0 the item check below would not
        // find the Chinese name.
        SystemConfig::GetInstance()->setItemLanguage(1);
        MarkingTranslator translator;
        // The translator lives on the stack. If a check returns early, its destructor takes it out
        // of the application.
        QVERIFY(QCoreApplication::installTranslator(&translator));
        // One pair of brackets around both lines shows that the name is translated as a whole,
        // newline included, so a translation file needs the complete text as its source.
        QCOMPARE(Common::getPanelNameStr(panel(13)), QStringLiteral("[貓卡里西病毒\n貓皰疹病毒]"));
        QCOMPARE(Common::getPanelNameStrShort(panel(10)), QStringLiteral("[貓免疫不全\n病毒]"));
        QCOMPARE(Common::getPanelNameStrShort(panel(0)), QStringLiteral("[貓冠狀病毒]"));
        // A missing short name must not go through the translator, which would turn it into a pair
        // of brackets.
        QCOMPARE(Common::getPanelNameStrShort(panel(233)), QString());
        QCOMPARE(Common::getItemNameStr(ITEM_AMY), QStringLiteral("[澱粉酶]"));
        QCoreApplication::removeTranslator(&translator);
        // The plain text is back as soon as the translator is gone, so a name must not be cached
        // between calls.
        QCOMPARE(Common::getPanelNameStr(panel(13)), QStringLiteral("貓卡里西病毒\n貓皰疹病毒"));
    }

    void channels_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("dual");
        QTest::addColumn<int>("fam");
        QTest::addColumn<int>("hex");
        QTest::addColumn<bool>("isFam");
        QTest::addColumn<bool>("isHex");

        // The columns give the panel, whether it is dual, and its FAM and HEX parts: 13 splits
        // into 41 and 42. A panel that is not dual yields 705, PANEL_NONE, for both.
        QTest::newRow("first dual") << 13 << true << 41 << 42 << false << false;
        QTest::newRow("middle dual") << 105 << true << 106 << 107 << false << false;
        QTest::newRow("last real dual") << 237 << true << 238 << 239 << false << false;
        QTest::newRow("FAM part") << 41 << false << 705 << 705 << true << false;
        QTest::newRow("HEX part") << 42 << false << 705 << 705 << false << true;
        QTest::newRow("last HEX part") << 239 << false << 705 << 705 << false << true;
        // The closing row of the table takes part in the search, so PANEL_NONE answers true to all
        // three questions. Callers that mean a real panel have to rule it out themselves.
        QTest::newRow("PANEL_NONE is its own dual and both parts") << 705 << true << 705 << 705 << true << true;
        QTest::newRow("single panel") << 0 << false << 705 << 705 << false << false;
        QTest::newRow("kit that is not dual") << 89 << false << 705 << 705 << false << false;
        QTest::newRow("gap") << 61 << false << 705 << 705 << false << false;
        QTest::newRow("negative") << -1 << false << 705 << 705 << false << false;
    }
    void channels()
    {
        QFETCH(int, value);
        QFETCH(bool, dual);
        QFETCH(int, fam);
        QFETCH(int, hex);
        QFETCH(bool, isFam);
        QFETCH(bool, isHex);
        // No row expects 1 or 2 as a part, so an output left untouched shows up as a failure.
        PanelType f = panel(1), h = panel(2); // overwritten whatever the outcome
        QCOMPARE(Common::isTwoChannelPanel(panel(value), f, h), dual);
        QCOMPARE(int(f), fam);
        QCOMPARE(int(h), hex);
        // The overload without outputs must give the same answer.
        QCOMPARE(Common::isTwoChannelPanel(panel(value)), dual);
        QCOMPARE(Common::isFamChannelPanel(panel(value)), isFam);
        QCOMPARE(Common::isHexChannelPanel(panel(value)), isHex);
    }

    // Every row is read, the closing PANEL_NONE row included, and each part is found in its own column only.
    void channelTableRows()
    {
        // 29 real rows and the closing one; adding a dual panel means changing this number, the
        // index 29 and the loop bound below.
        QCOMPARE(int(std::size(PanelTypeChannel)), 30);
        QCOMPARE(PanelTypeChannel[29][0], PANEL_NONE);
        QCOMPARE(PanelTypeChannel[29][1], PANEL_NONE);
        QCOMPARE(PanelTypeChannel[29][2], PANEL_NONE);
        // Stops before the closing row, whose PANEL_NONE counts as both FAM and HEX part and would
        // fail the checks on separate columns.
        for (int row = 0; row < 29; ++row) {
            const auto &r = PanelTypeChannel[row];
            PanelType f, h;
            QVERIFY2(Common::isTwoChannelPanel(r[0], f, h), qPrintable(QString::number(row)));
            // Comparing with the parts of the same row also catches a panel that is listed twice
            // with different parts.
            QCOMPARE(f, r[1]);
            QCOMPARE(h, r[2]);
            QVERIFY(Common::isFamChannelPanel(r[1]) && !Common::isHexChannelPanel(r[1]));
            QVERIFY(Common::isHexChannelPanel(r[2]) && !Common::isFamChannelPanel(r[2]));
            // A part is not itself a dual panel, so splitting ends after one step.
            QVERIFY(!Common::isTwoChannelPanel(r[1]) && !Common::isTwoChannelPanel(r[2]));
        }
    }

    void petType_data()
    {
        QTest::addColumn<int>("pet");
        QTest::addColumn<QList<int>>("values");
        // The ends of every range, and values without a name that still belong to a page.
        QTest::newRow("cat") << int(PET_CAT)
                             << QList<int>{0, 14, 32, 36, 56, 57, 61, 62, 63, 68, 71, 78, 79, 115, 116, 122, 169,
                                           173, 176, 197, 223, 701};
        // Ranges of different animals touch, so a bound that is off by one shows: 14 is cat and 15
        // is dog, 31 is dog and 32 is cat.
        QTest::newRow("dog") << int(PET_DOG)
                             << QList<int>{15, 31, 37, 40, 55, 75, 80, 104, 105, 161, 167, 171, 177, 182, 189, 224,
                                           702};
        QTest::newRow("large animal") << int(PET_LARGE_ANIMAL) << QList<int>{60, 64, 67, 74, 141, 153};
        QTest::newRow("exotic") << int(PET_EXOTIC)
                                << QList<int>{117, 119, 125, 134, 137, 140, 155, 168, 170, 190, 196, 703, 704};
        // Having a name and having a pet type are independent: 233 has a name but belongs to no
        // animal, while 61 has no name and counts as cat.
        QTest::newRow("none") << int(PET_NONE)
                              << QList<int>{INT_MIN, -1, 41, 54, 58, 59, 69, 70, 72, 73, 76, 77, 81, 89, 103, 106,
                                            114, 120, 121, 123, 124, 135, 136, 154, 156, 160, 172, 198, 222, 225,
                                            233, 239, 240, 700, 705, 706, INT_MAX};
    }
    void petType()
    {
        QFETCH(int, pet);
        QFETCH(QList<int>, values);
        // Many values share one row, so the message names the value that failed; the row name
        // alone would not tell.
        for (int v : values)
            QVERIFY2(Common::getPetType(panel(v)) == pet, qPrintable(QStringLiteral("value %1").arg(v)));
    }

    void itemNames_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("text");
        // Language 0 gives the abbreviation and language 1 the name.
        QTest::newRow("abbreviation, first") << 0 << 0 << QStringLiteral("ALB");
        QTest::newRow("abbreviation, last") << 0 << 4 << QStringLiteral("AST");
        QTest::newRow("name, first") << 1 << 0 << QStringLiteral("白蛋白");
        QTest::newRow("name, simplified") << 1 << 4 << QStringLiteral("谷草转氨酶");
        QTest::newRow("name, middle") << 1 << 1 << QStringLiteral("鹼性磷酸酶");
        // Valid items run from 0 to 4; -1 and 5 are the nearest values outside and give an empty
        // string.
        QTest::newRow("item below range") << 0 << -1 << QString();
        QTest::newRow("item above range") << 1 << 5 << QString();
    }
    void itemNames()
    {
        QFETCH(int, language);
        QFETCH(int, item);
        QFETCH(QString, text);
        // getItemNameStr takes no language but follows this setting, so it has to be set before
        // the call.
        SystemConfig::GetInstance()->setItemLanguage(language);
        QCOMPARE(Common::getItemNameStr(static_cast<ItemName>(item)), text);
    }
};

VETPCR_TEST_MAIN(TestPanelCatalogue)
#include "tst_panelcatalogue.moc"
