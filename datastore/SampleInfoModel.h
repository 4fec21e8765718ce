#pragma once

#include "core/Common.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTime>
#include <QVariant>

// One row of "SampleInfoTable": the analysed result of one detection channel of one well of one run. The same
// record also carries a well's set-up before the run.
class SampleInfoModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int CurvePoints = 40;

    explicit SampleInfoModel(QObject *parent = nullptr);
    ~SampleInfoModel() override = default;

    // Back to a fresh record: empty texts, no panel, not a result, null date and time, every number 0.
    void initModel();

    // Copies all fourteen members, curves and Ct included; the QObject side (parent, name) stays.
    SampleInfoModel &operator=(const SampleInfoModel &other);
    // Compares the set-up and header (key, panel, texts, channel, verdict, date, time), not curves or Ct: the
    // sample editor uses it to see whether the user changed a well.
    bool operator==(const SampleInfoModel &other) const;

    // How numbers, dates and times are written into their columns and read back. The file leaves the device,
    // so these forms are what every other reader of it sees.
    static QVariant numberToColumn(double value);   // six significant digits
    static double numberFromColumn(const QVariant &value);
    static QString dateToColumn(const QDate &date); // "yyyyMMdd", empty for a null date
    static QDate dateFromColumn(const QVariant &value);
    static QString timeToColumn(const QTime &time); // "hhmmss", empty for a null time
    static QTime timeFromColumn(const QVariant &value);
    static QString textToColumn(const QString &text); // never a null text, so never NULL in the file

    QString m_key;
    int m_panelType = PANEL_NONE; // a PanelType value
    QString m_sampleId;
    QString m_sbtId;
    QString m_pieId;
    QString m_patientId;
    QString m_noteInfo;
    qint8 m_isDone = 0; // 1 FAM, 2 HEX; 0 not a result
    qint8 m_result = 0;
    QDate m_date;
    QTime m_time;
    double m_data[CurvePoints] = {};
    double m_ctValue = 0;
    double m_proData[CurvePoints] = {};
};
