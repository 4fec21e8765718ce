/*
 * Checks the data a report is built from, starting with rows in a test database. Rows are inserted
 * with store(), a ReportContent is given the sample id, date and time of one run, and its getters
 * or fill() turn the matching rows into table cells, curves and a curve maximum in PrintData_t.
 * Separate tests cover the narrowing of curve values, damaged database values, the fixed text
 * blocks and the configured title. The SampleInfoFixture must exist before anything is stored or
 * filled.
 */
#include "ReportPageSupport.h"
#include "TestAccess.h"

#include "../datastore/SampleInfoFixture.h"

#include "core/Common.h"
#include "core/SystemConfig.h"
#include "results/ReportFonts.h"

#include <QtTest>
#include <limits>

namespace {

// Used both as the defaults of StoredRow and by identity(), so a row belongs to the report's run
// unless a test changes its date or time.
const QDate RunDate(2024, 3, 5);
const QTime RunTime(10, 0, 0);

// One stored row. Rows of "another run" differ from the report's run in date or time.
struct StoredRow
{
    QString key;
    QString sampleId = QStringLiteral("S1");
    int isDone = 1;
    int result = 1;
    // The default 41 appears as "0" in the report, as the "Ct texts" rows show.
    double ct = 41;
    double last = 100; // the analysed curve rises linearly to this value at cycle 40
    QDate date = RunDate;
    QTime time = RunTime;
};

// Returns void because QVERIFY leaves the function with a plain return.
void store(const StoredRow &row)
{
    SampleInfoModel m;
    m.m_key = row.key;
    m.m_sampleId = row.sampleId;
    // rows() expects the name of this same panel type in the first cell, so the two numbers must
    // change together.
    m.m_panelType = 3;
    m.m_isDone = qint8(row.isDone);
    m.m_result = qint8(row.result);
    m.m_ctValue = row.ct;
    m.m_date = row.date;
    m.m_time = row.time;
    // The product is formed in floating point before the division, so the last point is exactly
    // row.last: 100 gives 2.5, 5 and so on up to 100.
    for (int c = 0; c < SampleInfoModel::CurvePoints; ++c)
        m.m_proData[c] = row.last * (c + 1) / SampleInfoModel::CurvePoints;
    QVERIFY(SampleInfoAccess().insertModel(&m));
}

// Values are bound to the placeholders in list order. A statement that cannot be prepared also
// ends in false, because exec() then fails.
bool exec(const QString &sql, const QVariantList &values)
{
    // Declared before the query, so the query is destroyed while the lock is still held.
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery q(DbConnection::forThisThread());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}

// Sets only the three values that select a run; no rows are read until a getter or fill() is
// called.
ReportContent identity(const QString &sampleId)
{
    ReportContent content;
    content.m_sampleId = sampleId;
    content.m_date = RunDate;
    content.m_time = RunTime;
    return content;
}

StoredRow row(const QString &key, double ct = 41, int result = 1, double last = 100)
{
    StoredRow r;
    r.key = key;
    r.ct = ct;
    r.result = result;
    r.last = last;
    return r;
}

} // namespace

// Must stand at global scope, outside the unnamed namespace, because it specialises a Qt template;
// it lets addColumn() and QFETCH carry the row lists.
Q_DECLARE_METATYPE(QList<StoredRow>)

class TestReportContent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, so the fonts are in place when corruptRows() draws a page.
    void initTestCase() { substituteReportFonts(); }

    // The rows of one sample of one run, greatest Key first, with their Ct texts, result words and last curve
    // values (after the 16-bit cut), and the preview maximum they give.
    void rows_data()
    {
        QTest::addColumn<QList<StoredRow>>("stored");
        QTest::addColumn<QString>("sampleId");
        QTest::addColumn<QStringList>("cts");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QList<int>>("lastValues");
        QTest::addColumn<int>("yMax");

        const QString pos = QStringLiteral("阳性"), neg = QStringLiteral("阴性");
        // Inserted in ascending Key order but expected in descending order: key ...009 with 41, 1
        // and 120 comes first. The greatest value, 350, stays below the smallest maximum, 400.
        QTest::newRow("FAM and HEX of one run")
            << QList<StoredRow>{row("20240305001", 12.5, 0, 350), row("20240305009", 41, 1, 120)} << "S1"
            << QStringList{"0", "12.5"} << QStringList{neg, pos} << QList<int>{120, 350} << 400;

        // Each of these four rows misses the report by one property: a day later, a second later,
        // not done, or a sample id in lower case. Only the unchanged first row may appear.
        StoredRow otherDate = row("20240305002"), otherTime = row("20240305003"), notDone = row("20240305004"),
                  otherCase = row("20240305005");
        otherDate.date = RunDate.addDays(1);
        otherTime.time = RunTime.addSecs(1);
        notDone.isDone = 0;
        otherCase.sampleId = "s1";
        QTest::newRow("other run, not a result, other case")
            << QList<StoredRow>{row("20240305001", 20, 0, 200), otherDate, otherTime, notDone, otherCase} << "S1"
            << QStringList{"20"} << QStringList{pos} << QList<int>{200} << 400;

        StoredRow empty1 = row("20240305001"), empty2 = row("20240305002"), named = row("20240305003"),
                  emptyElsewhere = row("20240305004");
        // An empty id is matched like any other and is not a wildcard: the row with id "S1" stays
        // out, and so does the empty one from a minute later.
        empty1.sampleId = empty2.sampleId = emptyElsewhere.sampleId = "";
        emptyElsewhere.time = RunTime.addSecs(60);
        empty2.ct = 30;
        QTest::newRow("empty sample id")
            << QList<StoredRow>{empty1, empty2, named, emptyElsewhere} << "" << QStringList{"30", "0"}
            << QStringList{neg, neg} << QList<int>{100, 100} << 400;

        QTest::newRow("Ct texts")
            << QList<StoredRow>{row("20240305001", 12.5), row("20240305002", 0), row("20240305003", 41)} << "S1"
            << QStringList{"0", "0", "12.5"} << QStringList{neg, neg, neg} << QList<int>{100, 100, 100} << 400;

        // Results 0 to 4 in ascending Key order. Only 1 gives the negative word, which therefore
        // stands fourth in the descending list.
        QTest::newRow("result words")
            << QList<StoredRow>{row("20240305001", 41, 0), row("20240305002", 41, 1), row("20240305003", 41, 2),
                                row("20240305004", 41, 3), row("20240305005", 41, 4)}
            << "S1" << QStringList{"0", "0", "0", "0", "0"} << QStringList{pos, pos, pos, neg, pos}
            << QList<int>{100, 100, 100, 100, 100} << 400;

        // Only the low 16 bits remain: 70000 - 65536 = 4464, and -1 becomes 65535. The maximum is
        // taken from the value before the cut, hence 70100 and not 65600.
        QTest::newRow("16-bit cut") << QList<StoredRow>{row("20240305001", 41, 1, 70000), row("20240305002", 41, 1, -1)}
                                    << "S1" << QStringList{"0", "0"} << QStringList{neg, neg}
                                    << QList<int>{65535, 4464} << 70100;

        // The maximum is the next hundred strictly above the greatest value, and at least 400: 401
        // gives 500, while 500 in the next row gives 600.
        QTest::newRow("maximum 401") << QList<StoredRow>{row("20240305001", 41, 1, 401)} << "S1" << QStringList{"0"}
                                     << QStringList{neg} << QList<int>{401} << 500;
        QTest::newRow("maximum 500") << QList<StoredRow>{row("20240305001", 41, 1, 500), row("20240305002")} << "S1"
                                     << QStringList{"0", "0"} << QStringList{neg, neg} << QList<int>{100, 500} << 600;
        // With no matching row both lists are empty and the maximum still takes its lower limit of
        // 400.
        QTest::newRow("no rows") << QList<StoredRow>{row("20240305001")} << "S2" << QStringList{} << QStringList{}
                                 << QList<int>{} << 400;
    }
    void rows()
    {
        QFETCH(QList<StoredRow>, stored);
        QFETCH(QString, sampleId);
        QFETCH(QStringList, cts);
        QFETCH(QStringList, words);
        QFETCH(QList<int>, lastValues);
        QFETCH(int, yMax);

        SampleInfoFixture db;
        for (const StoredRow &r : stored)
            store(r);

        ReportContent content = identity(sampleId);
        PrintData_t data;
        content.m_yMax = 12345; // a previous report's value must not survive
        content.getPrintData(data);
        content.getCurveData(data);

        // The sizes come first: a failed QCOMPARE leaves the test, so at(i) below cannot run past
        // the end.
        QCOMPARE(data.dataList.size(), cts.size());
        QCOMPARE(data.CurveData.size(), cts.size());
        for (int i = 0; i < cts.size(); ++i) {
            const QStringList &r = data.dataList.at(i);
            QCOMPARE(r.size(), 4);
            QCOMPARE(r.at(0), Common::getPanelNameStr(PanelType(3)));
            QCOMPARE(r.at(1), cts.at(i));
            QCOMPARE(r.at(2), words.at(i));
            QCOMPARE(r.at(3), sampleId);
            QCOMPARE(data.CurveData.at(i).size(), 40);
            QCOMPARE(int(data.CurveData.at(i).last()), lastValues.at(i));
        }
        QCOMPARE(content.m_yMax, yMax);
    }

    // The values cut to 16 bits one by one, as the page gets them.
    void curveValueCut_data()
    {
        // The expected numbers match a limit to the int range followed by keeping the low 16 bits.
        // That is why 1e12 gives 65535 (the low bits of the largest int) and -1e12 gives 0,
        // whereas -1 wraps to 65535. Values that are not finite give 0.
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("value");
        QTest::newRow("70000") << 70000.0 << 4464;
        QTest::newRow("-1") << -1.0 << 65535;
        QTest::newRow("65535") << 65535.0 << 65535;
        QTest::newRow("1e12 saturates") << 1e12 << 65535;
        QTest::newRow("-1e12 saturates") << -1e12 << 0;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << 0;
    }
    void curveValueCut()
    {
        QFETCH(double, stored);
        QFETCH(int, value);
        QCOMPARE(int(ReportContent::curveValue(stored)), value);
    }

    // Values no analysis stores, written straight into the file: the content and the page are still made, a
    // non-finite or unreadable value reads as 0 and a huge one saturates.
    void corruptRows_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("ct");
        QTest::addColumn<int>("yMax");
        const int big = std::numeric_limits<int>::max();
        // Only point 40 is overwritten; the other points still rise to 97.5, so the maximum stays
        // at 400.
        QTest::newRow("text nan") << "prodata40" << QVariant("nan") << 0 << "0" << 400;
        QTest::newRow("text inf") << "prodata40" << QVariant("inf") << 0 << "0" << 400;
        QTest::newRow("real inf") << "prodata40" << QVariant(std::numeric_limits<double>::infinity()) << 0 << "0"
                                  << 400;
        // The maximum saturates as well: the next hundred above 1e12 does not fit an int, so the
        // largest int is expected.
        QTest::newRow("1e12") << "prodata40" << QVariant(1e12) << 65535 << "0" << big;
        QTest::newRow("-1e12") << "prodata40" << QVariant(-1e12) << 0 << "0" << 400;
        // Damage to the Ct leaves the curve alone, so its last value is still 100.
        QTest::newRow("text Ct") << "ctvalue" << QVariant("abc") << 100 << "0" << 400;
        QTest::newRow("real inf Ct") << "ctvalue" << QVariant(std::numeric_limits<double>::infinity()) << 100 << "0"
                                     << 400;
    }
    void corruptRows()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(int, last);
        QFETCH(QString, ct);
        QFETCH(int, yMax);

        SampleInfoFixture db;
        store(row("20240305001", 12.5, 0, 100));
        // A column name cannot be bound as a parameter, so it is put into the text and only the
        // value is bound. No WHERE is needed, as the table holds a single row.
        QVERIFY(exec(QStringLiteral("UPDATE SampleInfoTable SET %1 = ?").arg(column), {value}));

        ReportContent content = identity("S1");
        PrintData_t data;
        content.fill(data);
        QCOMPARE(data.dataList.size(), 1);
        // The ct column of the test data counts only when the Ct itself was damaged; otherwise the
        // stored 12.5 must come through.
        QCOMPARE(data.dataList.at(0).at(1), column == "ctvalue" ? ct : QStringLiteral("12.5"));
        QCOMPARE(int(data.CurveData.at(0).last()), last);
        QCOMPARE(content.m_yMax, yMax);

        // Draws the page from the damaged curve to show that such values do not stop the drawing;
        // only the page size is compared.
        const QImage page = drawReportPage(1, data.CurveData);
        QCOMPARE(page.size(), QSize(1200, 1800));
    }

    // The fixed blocks, character for character, and the headings.
    void fixedBlocks_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("printInfo") << "printInfo"
                                   << QStringList{"样本名",    "检测项",    "Ct值",     "结果判断",
                                                  "sample ID", "Test item", "Ct Value", "Result"};
        QTest::newRow("clinicalInfo") << "clinicalInfo" << QStringList{"临床表现:", "呕吐拉稀", "Clinical symptom"};
        QTest::newRow("testItemInfo") << "testItemInfo"
                                      << QStringList{"检测项目:", "样本类型:", "Test item", "Sample type",
                                                     "貓细小病毒", "粪便拭纸",  "扩增曲线:", "Curve"};
        QTest::newRow("resultInfo")
            << "resultInfo"
            << QStringList{"结果:", "结果判定说明:\n当Ct<35时，结果判定为阳性;\n当Ct>=35或无Ct值时，结果判定为阴性;",
                           "Results", "Ct值：11.92\n阳性"};
        QTest::newRow("explanationResultsInfo")
            << "explanationResultsInfo"
            << QStringList{"结果说明:\n1.阳性结果：样本中检测到相关病原体核酸;\n2.阴性结果：样本中无相关病原体核酸或超"
                           "出了检测方法的下限;\n3.检测结果不直接做为临床确诊或排除病例的依据，仅供医生参考辅助诊断。"};
        QTest::newRow("hospitalInfo") << "hospitalInfo"
                                      << QStringList{"医院：",   "报告时间：", "Hospital",   "Report Date",
                                                     "检验员：", "主治医生：", "Inspector",  "Doctor",
                                                     "XX宠物医院", "2020.01.01", "XXX", "XXX"};
        QTest::newRow("adressInfo")
            << "adressInfo"
            << QStringList{"声明：",
                           "该检测报告仅对本次样本负责，结果仅供临床参考。如对检测结果有疑问，请于收到报告后7个工作日"
                           "与本院联系。",
                           "Notice：",
                           "This report is only responsible for the sample and for clinical reference only. If you "
                           "have any doubt in the results, \n please contact with us within 7 working days after "
                           "the report received.",
                           "医院地址：", "联系电话：", "Address", "Telephone", "XX市XX区XX路XX号", "000-00000000"};
    }
    void fixedBlocks()
    {
        QFETCH(QString, member);
        QFETCH(QStringList, expected);
        // fill() also reads sample rows, so it needs a database even though the blocks compared
        // here do not depend on any row.
        SampleInfoFixture db;
        ReportContent content;
        PrintData_t data;
        content.fill(data);
        const QHash<QString, QStringList> members{{"printInfo", data.printInfo},
                                                  {"clinicalInfo", data.clinicalInfo},
                                                  {"testItemInfo", data.testItemInfo},
                                                  {"resultInfo", data.resultInfo},
                                                  {"explanationResultsInfo", data.explanationResultsInfo},
                                                  {"hospitalInfo", data.hospitalInfo},
                                                  {"adressInfo", data.adressInfo}};
        // An unknown member name yields an empty list, which matches no row here, so a misspelt
        // name fails.
        QCOMPARE(members.value(member), expected);
    }

    void title_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("title");
        // The stored English default is shown in its translated form, while any other title, as in
        // the next row, is used as it stands.
        QTest::newRow("stored default") << "inspection report" << "檢驗報告單";
        QTest::newRow("own title") << "Happy Paws Clinic" << "Happy Paws Clinic";
    }
    void title()
    {
        QFETCH(QString, stored);
        QFETCH(QString, title);
        SampleInfoFixture db;
        // The configuration is a shared singleton, so it is reset before the title is set. The
        // reset at the end keeps the title from later tests, but a failed comparison returns
        // before reaching it, so this one is needed too.
        TestAccess::reset<SystemConfig>();
        SystemConfig::GetInstance()->setPrintTitle(stored);
        PrintData_t data;
        ReportContent().getPrintInfo(data);
        QCOMPARE(data.title, title);
        TestAccess::reset<SystemConfig>();
    }
};

VETPCR_TEST_MAIN(TestReportContent)
#include "tst_reportcontent.moc"
