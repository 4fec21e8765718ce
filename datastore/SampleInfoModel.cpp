/*
 * Sets, copies and compares one sample record and converts its values to and from the forms held
 * in the table's columns. The ToColumn and FromColumn functions for dates and times share one
 * format each and have to change together, because what one writes the other must parse. An unset
 * date or time is written as empty text and parses back as unset, the state initModel leaves.
 */
#include "SampleInfoModel.h"

#include <algorithm>

SampleInfoModel::SampleInfoModel(QObject *parent)
    : QObject(parent)
{
    initModel();
}

void SampleInfoModel::initModel()
{
    m_key = QString();
    m_panelType = PANEL_NONE;
    m_sampleId = QString();
    m_sbtId = QString();
    m_pieId = QString();
    m_patientId = QString();
    m_noteInfo = QString();
    m_isDone = 0;
    m_result = 0;
    // QDate has no year 0, so this call leaves the date null, and dateToColumn then writes it as
    // empty text.
    m_date.setDate(0, 0, 0);
    // Out-of-range parts make the time null; zeros would mean midnight, a valid time that
    // timeToColumn would write as 000000.
    m_time.setHMS(-1, -1, -1);
    std::fill(std::begin(m_data), std::end(m_data), 0.0);
    m_ctValue = 0;
    std::fill(std::begin(m_proData), std::end(m_proData), 0.0);
}

SampleInfoModel &SampleInfoModel::operator=(const SampleInfoModel &other)
{
    if (this == &other)
        return *this;
    m_key = other.m_key;
    m_panelType = other.m_panelType;
    m_sampleId = other.m_sampleId;
    m_sbtId = other.m_sbtId;
    m_pieId = other.m_pieId;
    m_patientId = other.m_patientId;
    m_noteInfo = other.m_noteInfo;
    m_isDone = other.m_isDone;
    m_result = other.m_result;
    m_date = other.m_date;
    m_time = other.m_time;
    std::copy(std::begin(other.m_data), std::end(other.m_data), std::begin(m_data));
    m_ctValue = other.m_ctValue;
    std::copy(std::begin(other.m_proData), std::end(other.m_proData), std::begin(m_proData));
    return *this;
}

bool SampleInfoModel::operator==(const SampleInfoModel &other) const
{
    return m_key == other.m_key && m_panelType == other.m_panelType && m_sampleId == other.m_sampleId
           && m_sbtId == other.m_sbtId && m_pieId == other.m_pieId && m_patientId == other.m_patientId
           && m_noteInfo == other.m_noteInfo && m_isDone == other.m_isDone && m_result == other.m_result
           && m_date == other.m_date && m_time == other.m_time;
}

// For example 1234.5678 becomes 1234.57 and 1234567 becomes 1.23457e+06, so digits after the sixth
// are gone when the value is read back.
QVariant SampleInfoModel::numberToColumn(double value)
{
    // The six-digit text is what goes into the column; the column's integer affinity then keeps a whole
    // number as an integer and anything else as a real.
    return QString::number(value, 'g', 6);
}

double SampleInfoModel::numberFromColumn(const QVariant &value)
{
    if (value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble();
    // Text lands here, such as the nan that numberToColumn makes of a NaN and that no column
    // affinity turns into a number.
    default:
        return 0;
    }
}

QString SampleInfoModel::dateToColumn(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("");
}

QDate SampleInfoModel::dateFromColumn(const QVariant &value)
{
    return QDate::fromString(value.toString(), QStringLiteral("yyyyMMdd"));
}

QString SampleInfoModel::timeToColumn(const QTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("hhmmss")) : QStringLiteral("");
}

QTime SampleInfoModel::timeFromColumn(const QVariant &value)
{
    return QTime::fromString(value.toString(), QStringLiteral("hhmmss"));
}

QString SampleInfoModel::textToColumn(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}
