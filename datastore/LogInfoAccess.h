#pragma once

#include "IDBAccess.h"
#include "LogInfoModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The operation-log table. Keys are the entry's date "yyyyMMdd" followed by a four-digit daily counter; the table
// keeps at most 50,000 rows, the row stored first going first, one row for each new one. Every operation holds the
// process-wide database lock from start to end, counter included, and runs on the calling thread's connection. An
// object lives for one use; the records of its last read belong to it.
class LogInfoAccess : public IDBAccess
{
    Q_OBJECT
public:
    static constexpr const char *LogInfoTable = "LogInfoTable";
    static constexpr const char *FieldList =
        "Key TEXT PRIMARY KEY NOT NULL,ID INT,Outline TEXT,Daily TEXT,Date TEXT,Time TEXT";
    static constexpr int MaxRows = 50000;
    // The widest value of each column the program writes, and so the most a row from outside may hold
    // (columnShape()): the key is the date and a four-digit number; the texts are a line of the log's template (the
    // shipped ones hold at most 51 bytes) with at most two report titles of 50 characters (150 bytes each in UTF-8)
    // filled in, some 350 bytes.
    static constexpr int KeyBytes = 12;
    static constexpr int TextBytes = 512;
    static constexpr int DateBytes = 8; // "yyyyMMdd"
    static constexpr int TimeBytes = 6; // "hhmmss"
    // The last daily counter; the next one after it is the first the day has free.
    static constexpr int LastCounter = 9999;
    // The shape of the column at index (in FieldList order).
    static ColumnShape columnShape(int column);
    // Whether a row is of the form the instrument writes (what an import takes): the key its Date followed by a
    // counter 0001 to LastCounter, the Date a day as "yyyyMMdd", the Time a time of day as "hhmmss".
    static bool isOwnForm(const QString &key, const QString &dateText, const QString &timeText);
    // What makes the table in a database that has none.
    static const QStringList &schema();

    explicit LogInfoAccess(QObject *parent = nullptr);
    ~LogInfoAccess() override;

    void createTable() override;

    // Stores the record as a new row under a new key, which it writes into the record; false, with nothing stored
    // or deleted, when every counter of its day is held (the key left empty) or the insert fails.
    bool addModel(LogInfoModel *model);
    // Rewrites every column but the key of the row with the record's key.
    bool setModel(LogInfoModel *model);
    // An empty key deletes every row.
    bool delModel(QString key);
    // Deletes the row stored first, that row alone whatever its key: 1 done, 0 failed, -1 no row.
    int delFirstModel();
    bool exist(QString key);
    bool isEmpty();
    // The largest key of the day's own form (the date text and four digits), found among the keys: empty when none.
    QString getMaxKey(QString dateText);
    // The key for the day's next row, one no row holds: past the largest counter, or past LastCounter the first
    // counter free; empty when every counter of the day is held.
    QString getKeyValue(QString dateText);
    // Reads every row into m_logModelList, newest first; returns their number.
    int getModel();
    // Reads the row with the key; 0 (the list untouched) when the key is empty or absent.
    int findKeyModel(QString key);
    // Runs a read of whole rows into m_logModelList, in the reverse of the statement's order.
    int _getModel(QString &statement, const QVariantList &values = {});
    void clearModelList();
    // An empty key clears the list; else drops the record with that key.
    void removeModelList(QString key);

    // The row counter. It is counted at first use and again after the table is created anew or the database
    // reopened (a new connection generation); resetRowCount() makes the next operation count it again.
    static void resetRowCount();
    static int rowCount();

    QList<LogInfoModel *> m_logModelList;

private:
    static void ensureRowCount();
    friend class TestAccess;
    static int m_count;
    static quint64 s_countGeneration;
};
