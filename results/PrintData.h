#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The whole content of one printed report, gathered before anything is drawn. A plain value, made fresh for
// each report and never shared between threads.
struct PrintData_t
{
    QString title;
    QStringList printInfo;              // headings of the result table: 4 Chinese, then their 4 English subtitles
    QStringList clinicalInfo;           // filled, not drawn
    QStringList testItemInfo;           // filled, not drawn
    QList<QStringList> dataList;        // per result row: panel name, Ct text, result word, sample id
    QList<QList<quint16>> CurveData;    // per result row, in the order of dataList: the 40 analysed values
    QStringList resultInfo;             // only element 1 is drawn
    QStringList explanationResultsInfo;
    QStringList hospitalInfo;
    QStringList adressInfo;

    ~PrintData_t() = default;
};
