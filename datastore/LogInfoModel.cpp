/*
 * Resets, copies and compares an operation-log record by value, since a QObject has no copying of
 * its own.
 */
#include "LogInfoModel.h"

LogInfoModel::LogInfoModel(QObject *parent) : QObject(parent) { initModel(); }

void LogInfoModel::initModel()
{
    m_key.clear();
    m_id = -1;
    m_outline.clear();
    m_daily.clear();
    // Default-constructed date and time are invalid, so a reset record never equals one stamped at
    // midnight.
    m_date = QDate();
    m_time = QTime();
}

LogInfoModel &LogInfoModel::operator=(const LogInfoModel &other)
{
    if (this != &other) {
        m_key = other.m_key;
        m_id = other.m_id;
        m_outline = other.m_outline;
        m_daily = other.m_daily;
        m_date = other.m_date;
        m_time = other.m_time;
    }
    return *this;
}

bool LogInfoModel::operator==(const LogInfoModel &other) const
{
    return m_key == other.m_key && m_outline == other.m_outline && m_daily == other.m_daily
           && m_date == other.m_date && m_time == other.m_time;
}
