#pragma once

#include "PrintData.h"

#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <QTime>

// Fills a report's content: the fixed, translated texts and the rows of one sample of one run. Widget-free, so
// that the report dialog only calls it and the content can be checked without a screen.
class ReportContent
{
    // The report dialog's texts: they keep their translations whichever class fills them.
    Q_DECLARE_TR_FUNCTIONS(SampleReportDlg)

public:
    static constexpr int DefaultYMax = 400;

    // The report's identity, copied from the row the report was opened with.
    QString m_sampleId;
    QDate m_date;
    QTime m_time;
    // The preview's signal maximum, set by getCurveData.
    int m_yMax = DefaultYMax;

    void getPrintInfo(PrintData_t &data);
    void getClinicalInfo(PrintData_t &data);
    void getTestItemInfo(PrintData_t &data);
    void getResultInfo(PrintData_t &data);
    void getExplanationResultsInfo(PrintData_t &data);
    void getHospitalInfo(PrintData_t &data);
    void getAdressInfo(PrintData_t &data);
    void getPrintData(PrintData_t &data);
    void getCurveData(PrintData_t &data);

    // All nine, in their order: the whole of what the report dialog gathers.
    void fill(PrintData_t &data);

    // A stored curve value as the report reads it: non-finite or unreadable as 0, beyond the int range
    // saturated, then cut to its low 16 bits.
    static quint16 curveValue(double stored);
};
