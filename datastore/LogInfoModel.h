#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QTime>

// One row of the operation log: an event that a user caused or saw.
class LogInfoModel : public QObject
{
    Q_OBJECT
public:
    explicit LogInfoModel(QObject *parent = nullptr);

    void initModel();

    // Copies the six values; the parent stays.
    LogInfoModel &operator=(const LogInfoModel &other);
    // Same key, texts, date and time; the log id is not compared.
    bool operator==(const LogInfoModel &other) const;

    QString m_key;     // "yyyyMMdd" and a four-digit daily counter
    int m_id = -1;     // the event's log id
    QString m_outline; // summary
    QString m_daily;   // detail
    QDate m_date;
    QTime m_time;
};
