#pragma once

#include "IDBAccess.h"
#include "SampleInfoModel.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

// Access to the sample table "SampleInfoTable". Every operation runs whole under the process-wide database lock,
// on the calling thread's connection, so the GUI thread and the HTTP worker never interleave, and the class-wide
// row counter moves with the rows. Values only ever reach a statement as bound parameters.
//
// A finished row is one whose isDone is not 0. Reads, counts, look-ups and the row cap see finished rows only,
// except the deletes, the header update, the read of the last three runs, and whatever asks whether a key is
// taken (exist(), the daily keys and the day's limit): a key is taken whatever row holds it.
//
// An object is used on one thread. The records of a read belong to the object's result list until its next read,
// clearModelList() or its end; a caller that keeps one copies it.
class SampleInfoAccess : public IDBAccess
{
    Q_OBJECT
public:
    static constexpr QLatin1StringView SampleInfoTable{"SampleInfoTable"};
    static const QString &fieldList(); // the 92 column definitions the table is created from
    // What makes the table in a database that has none: the table from fieldList(), then its plain indexes.
    static const QStringList &schema();

    static constexpr int ModelMax = 50000; // finished rows kept; the oldest goes when a new one would exceed it
    // Numbers of a date's keys; a row of the date goes only when all are held, and only one that is no result.
    static constexpr int DayMax = 999;
    // Rows that are no results the table can come to hold besides its results: no run stores one; they come only
    // by a download, which stores none once the table holds ModelMax rows of any kind, and by an import, which
    // takes no more than this many. So the table holds at most ModelMax results and OtherRowsMax other rows.
    static constexpr int OtherRowsMax = ModelMax;

    // The widest value of each column that the instrument's own paths write (a run, a download of what it
    // uploaded), and so the most a row from outside may hold (columnShape()):
    static constexpr int KeyBytes = 11;       // "yyyyMMdd" and the day's number in three digits
    static constexpr int SampleIdBytes = 60;  // the sample editor's 20 characters, at most 3 bytes each in UTF-8
    static constexpr int CurveIndexBytes = 2; // SBTId, PIEId: the curve index, 0 to 15
    static constexpr int DateBytes = 8;       // "yyyyMMdd", or empty
    static constexpr int TimeBytes = 6;       // "hhmmss", or empty
    static constexpr int NumberTextBytes = 4; // a curve value or Ct that is no number: "nan", "inf", "-inf"
    // PatientId and NoteInfo: no screen fills them and a download leaves them empty, so they hold nothing. isDone is
    // a channel: 1 or 2 from a run, and the lab server sends back the channels it was sent (0 for a row without a
    // result).
    // The shape of the column at index (in fieldList() order).
    static ColumnShape columnShape(int column);
    // Whether a row from outside (a download) has the shape of a row the instrument writes itself; the reason
    // when not.
    static bool hasOwnShape(const SampleInfoModel &model, QString *why);
    // Whether a key is one the instrument hands out still or will: its own form (the date "yyyyMMdd" and three
    // digits) with a date of today or later. A row from outside under such a key would take a number of a day
    // the instrument numbers.
    static bool isNumberedKey(const QString &key, const QDate &today);

    explicit SampleInfoAccess(QObject *parent = nullptr);
    ~SampleInfoAccess() override;

    void createTable() override;

    // --- writes ---
    // Stores a new result under the next key of its date and writes that key into the record: the key the row is sent
    // under, stored or not. The next number of a date is the first after the last number of the date ever handed out
    // (HandedNumbers) that no row holds, a result or not, downloaded or imported, and it is the row's only once the
    // record keeps it on storage (a write and a flush of it that succeeded: the run's reservation, or the row's own
    // write, tried twice): a row whose number the record could not keep gets no key and is not stored (false,
    // KeyRefusal::NotKept), so nothing sends it. Whatever takes rows away keeps their numbers in the record first
    // (keepNumbersOfEveryRow()). So a number is never a key a row holds, never one a result was sent under before,
    // whatever went since (a refused row, a delete, a clear, an import, a restore, a restart, and then any damage of
    // the record the program can read: HandedNumbers says what lies beyond reach), and a row from outside costs the day
    // its own number alone, wherever that lies. A run's rows take rising numbers. Where every number after the last one
    // handed out is held, a row of the date makes room, and only one that is no result; when none makes room the row is
    // not stored (false, the record's key empty, keyRefusal() says why) and nothing is removed. The number is taken
    // before the row cap makes room, so no number the cap frees is the row's. A row whose day's numbers cannot be read
    // (the table's or the record's) gets no key either. A row refused by the store with its number kept keeps its key.
    // A run stores its rows through one object, all with its one date and time: a row of another date
    // and time than the object's last begins a run, whose start is the row id its first row is stored from. Nothing
    // stored since is removed to make room for a row of the run, so a run never loses a row it stored; the row cap
    // removes the earliest stored finished row stored before that. A cap deletion and the insert commit together,
    // before it returns, or not at all; a statement that fails leaves no transaction open.
    bool addModel(SampleInfoModel *model);
    // Why the last addModel() of this object gave its row no key (and so the row goes nowhere under one): None when
    // it gave one.
    enum class KeyRefusal {
        None,
        DayFull,  // every number of the day is a result's
        DaySpent, // every number of the day no row holds was handed out before
        Unread,   // the day's numbers could not be read
        NotKept,  // its number could not be kept as handed out (HandedNumbers): the row is neither stored nor sent
    };
    KeyRefusal keyRefusal() const { return m_keyRefusal; }
    // Takes the numbers of the next count rows of the date this object stores (a run's rows, before its first is
    // stored) and keeps them as handed out with one write of the record, where each row would cost a write of its
    // own. They are the numbers addModel would give those rows one by one; a number a row has come to hold since is
    // passed over, and rows past the reserved ones are numbered as ever. Where the record does not keep them, each
    // row's own write keeps its number with those reserved after it, and a row whose write fails is refused.
    void reserveNumbers(const QDate &date, int count);
    // Stores a record under its own key (a row downloaded from the server); fails when a row holds the key.
    bool insertModel(SampleInfoModel *model);
    // Updates the header columns (panel to time) of the row with the record's key; curves and Ct stay.
    bool setModel(SampleInfoModel *model);
    // Deletes every row whose sample id equals the text exactly, once the record of the numbers handed out keeps
    // the numbers they hold (as keepNumbersOfEveryRow() does for every row, here by a walk of the rows: the sample id
    // is in no index of its own); false, with every row left, when it could not, or the rows could not be read. The
    // history screen's delete calls it, and its button is hidden as the screens are built: no user reaches it.
    bool delModel(QString sampleId);
    // Before rows go (an import that replaces the database, a clear, a delete): the record of the numbers handed out
    // keeps the largest number of each day the rows hold, of the days it keeps (HandedNumbers::keepHeld(), which
    // writes and flushes them, with today's mark), since those rows may be all that proves the numbers were handed
    // out. Each day's largest number is one seek in the key index (the days from HandedNumbers::earliestDay() to
    // today, and those after it that rows hold), never a walk of every row, since the clear runs on the screen's
    // thread. Kept: the record holds them on storage (or there were none); NotKept: it could not keep one, and no row
    // may go; ReadFailed: the rows could not be read (a read the operating system refused, whatever code SQLite gives
    // it: see DbFailure), which is no proof that they hold no number, and no row may go either; NoDatabase: the file
    // reads and is no database (not one under the key, damaged, or without the sample table, as a start would replace
    // it), whose rows prove no number.
    enum class NumbersKept { Kept, NotKept, ReadFailed, NoDatabase };
    static NumbersKept keepNumbersOfEveryRow();
    // The largest number of the date ("yyyyMMdd") a row holds, a result or not: what keepNumbersOfEveryRow() would
    // keep of the date, one seek in the key index. 0 when none, or when the file is no readable database; -1 when
    // the rows could not be read.
    static int largestNumberHeld(const QString &date);
    // The largest number each day from `from` to `to` ("yyyyMMdd") rows hold, as largestNumberHeld() gives it, one seek
    // in the key index a day (a day without rows has none). False, with none, when the rows could not be read.
    static bool largestNumbersHeld(const QDate &from, const QDate &to, QMap<QString, int> *marks);
    // Deletes the earliest stored finished row: 1 deleted, 0 the delete failed, -1 none.
    int delFirstModel();
    // Deletes the finished row of the date ("yyyyMMdd") with the smallest key: 1, 0 or -1 as above.
    int delDataFirstModel(QString date);

    // --- key look-ups ---
    int getDateModelNum(QString date); // the number the date's next row takes (DayMax + 1: none; 0: not read)
    QString getMaxKey(QString date);   // the largest finished key of the date, null when none
    bool exist(QString key);           // a row holds this key, finished or not (an insert of it would fail)
    bool isEmpty();
    int getModelMax() const { return ModelMax; }

    // --- reads into the result list (each clears it first) ---
    // Runs a statement that selects every column of the table. Only for statements the program writes itself,
    // never for text that came from a user, a file or the network.
    int _getModel(QString &statement);
    int getModel(int offset, int count);
    int getqcModel(int offset, int count, int curveIndex);
    int getAllModel();
    int getAllSampleModel();
    int findKeyModel(QString key);
    int getFirstModel();
    int getPast3TestsSampleModel();
    int getPast31DaysSampleModel(QDate day);
    void clearModelList();

    // An executed query over the finished rows of the sample id, newest key first, before its first row.
    QSqlQuery getCtvalue(QString sampleId);

    // --- counts ---
    int getModelNum();
    int getModelTestNum();
    int getFindModelTestNum();
    int getFindModelNum(QDate &from, QDate &to, QString sampleId, QString patientId);
    int getFindQcqaModelNum(QDate &from, QDate &to, QString sampleId, QString patientId);
    int getQcModelNum() const { return 0; }

    // --- stored search condition ---
    // Rows dated from..to (both included) whose SampleId and PatientId contain the texts (LIKE, ASCII case
    // ignored; a '%' or '_' in a text is a wildcard). An empty text matches every row.
    void setsqlQueryStr(QDate &from, QDate &to, QString sampleId, QString patientId);
    // Replaces the condition by a clause the program writes itself, carrying no values. Never user text.
    void setsqlQueryStr(QString clause);
    QString getSqlQueryStr() const { return m_sqlQueryStr.clause; }

    // The row counter (finished rows). It is counted at first use and again after the table is created anew or
    // the database reopened; resetRowCount() makes the next operation count it again (the run count as well).
    static int rowCount();
    static void resetRowCount();

    // Counts the runs and reads the sample ids now, unless they are kept for the open file already, so that the
    // history screen's first visit and the first search by id find them ready (SampleCountAhead does it on a
    // thread of its own just after start-up). Each goes in slices of whole dates, each slice in a hold of the
    // database lock of its own, and whoever waits for the lock goes before the next slice; a write or a reopen
    // between two slices starts that walk again, so what is kept is what the file holds. False when either could
    // not be read (the screens then count as before). Not to be called with the lock held.
    static bool countAhead();
    // About how many index entries a slice of counting ahead covers: a few milliseconds' walk.
    static constexpr int SliceRows = 10000;

    QList<SampleInfoModel *> m_modelLIst;
    bool m_isQuery = false;
    int m_findNum = 0;

private:
    struct Condition
    {
        QString clause;
        QVariantList values;
        QString sampleId; // the text the clause looks for in SampleId (makeCondition's), empty for none
        bool datesOnly = false; // a period with no text to look for (makeCondition's)
    };
    static Condition makeCondition(const QDate &from, const QDate &to, const QString &sampleId,
                                   const QString &patientId);
    // The condition limited to the rows whose sample id can match, found in memory; as it is when that does not
    // narrow it. Called with the database lock held.
    static Condition narrowedById(const Condition &condition);

    // Fills the result list from the statement; *ran (when given) tells whether it ran at all.
    int readModels(const QString &statement, const QVariantList &values, bool *ran = nullptr);
    int countOf(const QString &statement, const QVariantList &values, const char *label);
    int runsOf(const Condition &condition);
    QVariant maxKeyOf(const QString &date);
    // Deletes the row whose row id the statement finds first: 1 deleted, 0 the delete removed nothing, -1 none found.
    int deleteFirstRow(const QString &statement, const QVariantList &values);
    int deleteRow(qint64 rowid); // 1 deleted, 0 the delete failed or found no row
    bool existFinished(const QString &key); // a finished row with this key exists
    bool insertRow(SampleInfoModel *model, const QString &key);
    static void ensureRowCount();
    static void ensureFinishedIndex();

    friend class TestAccess;
    static int m_count;
    static quint64 s_countGeneration;
    // The number of runs with a finished row (what getModelTestNum() gives), counted at first use and kept up to
    // date by the inserts; -1 when it has to be counted again. For the file of s_runsGeneration.
    static int s_runs;
    static quint64 s_runsGeneration;
    static bool runsKnown();
    static int keptRuns();
    // One slice of counting the runs or of reading the ids (see DateSlices in the source); false when a statement
    // failed. The last slice keeps the result.
    static bool countRunsSlice();
    static bool readIdsSlice();
    // Reads the ids not read ahead yet; false when that failed.
    static bool readIds();
    // About how many index entries a slice covers, and what runs at the start of each slice counted ahead, with
    // the lock held (nothing in the program).
    static int s_sliceRows;
    static std::function<void()> s_sliceHook;
    static bool runHasFinishedRow(const SampleInfoModel *model, bool *has);

    Condition m_sqlQueryStr;

    // The run whose rows addModel() stored last through this object (a run stores its rows through one object, all
    // with the run's one date and time): its date and time, the file, and the row id its first row was stored from
    // at the least (the largest row id then, and one), -1 before any. Rows from there on are the run's own and
    // those stored between them; none of them is removed to make room for a row of the run.
    struct RunRows
    {
        QString date, time;
        quint64 generation = 0;
        qint64 from = -1;
    };
    RunRows m_run;
    KeyRefusal m_keyRefusal = KeyRefusal::None;
    // The numbers reserveNumbers() took for the rows to come, lowest first, and whether the record kept them.
    struct Reserved
    {
        QString date;
        QList<int> numbers;
        bool kept = false;
    };
    Reserved m_reserved;
    // The number of the date's next row (addModel's rule), with the database lock and the row's savepoint held: -1
    // when the day's numbers cannot be read, 0 when none is free (*spent: only because numbers no row holds were
    // handed out before). *kept: the record holds it already.
    int nextNumber(const QString &date, bool *kept, bool *spent);
    // Keeps the date's numbers up to this one, and up to the last reserved for the rows to come, as handed out: true
    // once the record holds them on storage. A write that fails is tried once more.
    bool keepNumber(const QString &date, int number);
    // keepNumbersOfEveryRow() for the rows a condition the program writes names (with its bound values); with none,
    // every row, through the key index.
    static NumbersKept keepNumbersOf(const QString &condition, const QVariantList &values);

    // The last page of all finished rows this object read, so that the next or the previous page (the history
    // steps page by page) starts from its key instead of skipping every row before it. Only while nothing was
    // written to the table since (s_writes) and the file is the same.
    struct Page
    {
        int offset = -1;
        int count = 0;
        QString firstKey, lastKey; // newest and oldest key of the page
        quint64 writes = 0;
        quint64 generation = 0;
    };
    Page m_lastPage;
    static quint64 s_writes; // every change of the table's rows by this class, under the database lock
    bool readNeighbourPage(int offset, int count);

public:
    // --- rows from outside the instrument (a download) ---
    // Every row the table holds, finished or not: what a store of rows from outside counts against ModelMax.
    // -1 when they could not be counted.
    static int heldRows();
    // SQLite's own words for the last statement that failed on this thread's connection (a full disk, a refusal),
    // with its code, for the log after a write that answered false; empty when the connection reports no error.
    static QString lastFailureHere();
};
