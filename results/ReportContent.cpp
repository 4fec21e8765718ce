/*
 * Gathers the texts and curves of one sample's report into a PrintData_t. fill sets the fixed
 * texts and then reads the database twice, once for the result table and once for the curves. Both
 * reads use the same query and order, so entry i of dataList and of CurveData describe the same
 * row while the table stays unchanged. m_date, m_time and m_sampleId select the rows and must be
 * set beforehand. getCurveData also sets m_yMax from the last values of the curves.
 */
#include "ReportContent.h"

#include "core/Common.h"
#include "core/SaturatingCast.h"
#include "core/SystemConfig.h"
#include "datastore/DbConnection.h"
#include "datastore/SampleInfoModel.h"
#include "results/Logging.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Column positions of the sample table.
constexpr int PanelTypeColumn = 1;
constexpr int ResultColumn = 8;
constexpr int CtColumn = 51;
// First of the curve columns: point i is read from column 52 + i, so 40 points take 52 to 91. The
// query selects "*", so these positions depend on the table's column order.
constexpr int ProDataColumn = 52;

// The placeholders are filled by position, so readRows must bind date, time and sample id in this
// order.
const char RowsQuery[] = "SELECT * FROM SampleInfoTable WHERE date = ? AND time = ? AND isDone != 0 "
                         "AND SampleId = ? ORDER BY Key DESC";

struct ReportRow
{
    int panelType = 0;
    int result = 0;
    double ct = 0;
    QList<quint16> curve;
    int lastValue = 0; // the last cycle's value as an integer, before the 16-bit cut
};

// Keeps NaN and infinities out of the integer conversions and the printed Ct.
double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

// The rows of the report's sample and run, greatest Key first. The statement lives only inside the lock: a
// database reopen closes every thread's connection.
std::vector<ReportRow> readRows(const ReportContent &content)
{
    std::vector<ReportRow> rows;
    // Declared before the query so that it is destroyed after it, which holds the lock until the
    // statement is gone.
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery query(DbConnection::forThisThread());
    query.setForwardOnly(true);
    // A failed prepare or query gives an empty list, and the report then has no result rows or
    // curves.
    if (!query.prepare(QString::fromLatin1(RowsQuery))) {
        qCDebug(lcResults) << "report rows: prepare failed";
        return rows;
    }
    query.addBindValue(SampleInfoModel::dateToColumn(content.m_date));
    query.addBindValue(SampleInfoModel::timeToColumn(content.m_time));
    query.addBindValue(SampleInfoModel::textToColumn(content.m_sampleId));
    if (!query.exec()) {
        qCDebug(lcResults) << "report rows: query failed";
        return rows;
    }
    while (query.next()) {
        ReportRow row;
        row.panelType = query.value(PanelTypeColumn).toInt();
        row.result = query.value(ResultColumn).toInt();
        row.ct = finiteOrZero(SampleInfoModel::numberFromColumn(query.value(CtColumn)));
        row.curve.reserve(SampleInfoModel::CurvePoints);
        for (int i = 0; i < SampleInfoModel::CurvePoints; ++i) {
            const double stored = SampleInfoModel::numberFromColumn(query.value(ProDataColumn + i));
            row.curve << ReportContent::curveValue(stored);
            // Only the last point is kept uncut, as the value from which getCurveData works out
            // m_yMax.
            if (i == SampleInfoModel::CurvePoints - 1)
                row.lastValue = truncatedToInt(finiteOrZero(stored));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

// Keeps the low 16 bits, so values out of range wrap instead of stopping at a limit: 70000 becomes
// 4464 and -1 becomes 65535.
quint16 ReportContent::curveValue(double stored) { return quint16(truncatedToInt(finiteOrZero(stored)) & 0xFFFF); }

void ReportContent::getPrintInfo(PrintData_t &data)
{
    data.title = SystemConfig::GetInstance()->getPrintTitle();
    data.printInfo.clear();
    // Heading i has its English subtitle at i + 4, so a new column needs an entry in both halves.
    data.printInfo << tr("样本名") << tr("检测项") << tr("Ct值") << tr("结果判断") << tr("sample ID")
                   << tr("Test item") << tr("Ct Value") << tr("Result");
}

void ReportContent::getClinicalInfo(PrintData_t &data)
{
    data.clinicalInfo << tr("临床表现:") << tr("呕吐拉稀") << tr("Clinical symptom");
}

void ReportContent::getTestItemInfo(PrintData_t &data)
{
    data.testItemInfo.clear();
    data.testItemInfo << tr("检测项目:") << tr("样本类型:") << tr("Test item") << tr("Sample type")
                      << tr("貓细小病毒") << tr("粪便拭纸") << tr("扩增曲线:") << tr("Curve");
}

void ReportContent::getResultInfo(PrintData_t &data)
{
    data.resultInfo.clear();
    data.resultInfo << tr("结果:")
                    << tr("结果判定说明:\n当Ct<35时，结果判定为阳性;\n当Ct>=35或无Ct值时，结果判定为阴性;")
                    << tr("Results") << tr("Ct值：11.92\n阳性");
}

void ReportContent::getExplanationResultsInfo(PrintData_t &data)
{
    data.explanationResultsInfo.clear();
    data.explanationResultsInfo
        << tr("结果说明:\n1.阳性结果：样本中检测到相关病原体核酸;\n2.阴性结果：样本中无相关病原体核酸或超出了检测方法的"
              "下限;\n3.检测结果不直接做为临床确诊或排除病例的依据，仅供医生参考辅助诊断。");
}

void ReportContent::getHospitalInfo(PrintData_t &data)
{
    data.hospitalInfo.clear();
    // Labels take positions 0 to 7 and the values 8 to 11; an entry is known by its position
    // alone, so inserting one shifts those behind it.
    data.hospitalInfo << tr("医院：") << tr("报告时间：") << tr("Hospital") << tr("Report Date") << tr("检验员：")
                      << tr("主治医生：") << tr("Inspector") << tr("Doctor") << tr("XX宠物医院") << tr("2020.01.01")
                      << tr("XXX") << tr("XXX");
}

void ReportContent::getAdressInfo(PrintData_t &data)
{
    data.adressInfo.clear();
    data.adressInfo << tr("声明：")
                    << tr("该检测报告仅对本次样本负责，结果仅供临床参考。如对检测结果有疑问，请于收到报告后7个工作日与"
                          "本院联系。")
                    << tr("Notice：")
                    << tr("This report is only responsible for the sample and for clinical reference only. If you "
                          "have any doubt in the results, \n please contact with us within 7 working days after the "
                          "report received.")
                    << tr("医院地址：") << tr("联系电话：") << tr("Address") << tr("Telephone")
                    << tr("XX市XX区XX路XX号") << tr("000-00000000");
}

void ReportContent::getPrintData(PrintData_t &data)
{
    data.dataList.clear();
    for (const ReportRow &row : readRows(*this)) {
        const QString panel = QStringLiteral("%1").arg(Common::getPanelNameStr(PanelType(row.panelType)));
        // A Ct of exactly 41 is printed as "0"; others get up to six significant digits, so
        // 23.456789 becomes "23.4568".
        const QString ct = row.ct == 41.0 ? tr("0") : tr("%1").arg(row.ct, 0, 'g', 6);
        // The word follows the stored result, not the Ct printed beside it.
        const QString word = row.result == 1 ? tr("阴性") : tr("阳性");
        data.dataList << QStringList{panel, ct, word, m_sampleId};
    }
    qCDebug(lcResults) << "data.dataList.size() is " << QString::number(data.dataList.size());
}

void ReportContent::getCurveData(PrintData_t &data)
{
    data.CurveData.clear();
    qCDebug(lcResults) << "report rows:" << RowsQuery;
    // Starting from DefaultYMax makes that the smallest possible m_yMax, also when there are no
    // rows.
    int largest = DefaultYMax;
    for (const ReportRow &row : readRows(*this)) {
        data.CurveData << row.curve;
        if (row.lastValue >= largest)
            largest = row.lastValue;
    }
    // A corrupt row can hold a value near the int limit: the rounding up must not overflow.
    const qint64 rounded = (qint64(largest) / 100) * 100 + 100;
    // Above DefaultYMax the limit is the next hundred strictly greater than the value: 12345 gives
    // 12400, and 12300 gives 12400 too. For 2147483647 the sum is 2147483700, which qMin cuts back
    // to 2147483647.
    m_yMax = largest > DefaultYMax ? int(qMin<qint64>(rounded, std::numeric_limits<int>::max())) : DefaultYMax;
    qCDebug(lcResults) << "data.CurveData.append(list) is " << QString::number(largest);
}

void ReportContent::fill(PrintData_t &data)
{
    getPrintInfo(data);
    getClinicalInfo(data);
    getTestItemInfo(data);
    getResultInfo(data);
    getExplanationResultsInfo(data);
    getHospitalInfo(data);
    getAdressInfo(data);
    getPrintData(data);
    getCurveData(data);
}
