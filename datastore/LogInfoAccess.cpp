#include "LogInfoAccess.h"

#include "DbConnection.h"
#include "datastore/Logging.h"

#include <QDebug>
#include <QSqlQuery>

namespace {
const QString Table = QString::fromLatin1(LogInfoAccess::LogInfoTable);
const QString DateFormat = QStringLiteral("yyyyMMdd");
const QString TimeFormat = QStringLiteral("hhmmss");

// Runs a statement with its values bound in order; true when it ran.
bool run(QSqlQuery &query, const QString &statement, const QVariantList &values = {})
{
    if (!query.prepare(statement))
        return false;
    for (const QVariant &v : values)
        query.addBindValue(v);
    return query.exec();
}

// The day's keys of its own form (the date text and four digits), as a condition that the key's index answers by a
// range, with its values (dayKeyValues): no key of another form is ever taken for one of the day's.
const QString DayKeys =
    QStringLiteral("Key >= ? AND Key <= ? AND length(Key) = ? AND substr(Key, ?) GLOB '[0-9][0-9][0-9][0-9]'");

QVariantList dayKeyValues(const QString &dateText)
{
    return {QString(dateText + QStringLiteral("0001")), QString(dateText + QString::number(LogInfoAccess::LastCounter)),
            int(dateText.size()) + 4, int(dateText.size()) + 1};
}

QString keyOf(const QString &dateText, int counter)
{
    return dateText + QStringLiteral("%1").arg(counter, 4, 10, QLatin1Char('0'));
}
} // namespace

int LogInfoAccess::m_count = -1;
quint64 LogInfoAccess::s_countGeneration = 0;

LogInfoAccess::LogInfoAccess(QObject *parent) : IDBAccess(parent)
{
    DbConnection::Locker locker(&DbConnection::lock());
    ensureRowCount();
}

LogInfoAccess::~LogInfoAccess() { clearModelList(); }

void LogInfoAccess::ensureRowCount()
{
    DbConnection::Locker locker(&DbConnection::lock());
    // A new generation means the database was reopened (perhaps from a backup): the old count means nothing.
    const quint64 generation = DbConnection::generation();
    if (m_count >= 0 && s_countGeneration == generation)
        return;
    QSqlQuery query(DbConnection::forThisThread());
    if (run(query, QStringLiteral("SELECT COUNT(*) FROM %1").arg(Table)) && query.next())
        m_count = query.value(0).toInt();
    else
        m_count = 0;
    s_countGeneration = generation;
}

void LogInfoAccess::resetRowCount()
{
    DbConnection::Locker locker(&DbConnection::lock());
    m_count = -1;
}

int LogInfoAccess::rowCount()
{
    DbConnection::Locker locker(&DbConnection::lock());
    ensureRowCount();
    return m_count;
}

IDBAccess::ColumnShape LogInfoAccess::columnShape(int column)
{
    switch (column) {
    case 0:
        return {ColumnShape::Text, KeyBytes};
    case 1: // ID
        return {ColumnShape::Number, 0};
    case 4:
        return {ColumnShape::Text, DateBytes};
    case 5:
        return {ColumnShape::Text, TimeBytes};
    default: // Outline, Daily
        return {ColumnShape::Text, TextBytes};
    }
}

bool LogInfoAccess::isOwnForm(const QString &key, const QString &dateText, const QString &timeText)
{
    const auto digits = [](const QString &text, int size) {
        if (text.size() != size)
            return false;
        for (const QChar c : text)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        return true;
    };
    if (!digits(key, KeyBytes) || !digits(timeText, TimeBytes) || dateText.size() != DateBytes
        || !key.startsWith(dateText))
        return false;
    const int counter = key.mid(DateBytes).toInt();
    return counter >= 1 && counter <= LastCounter && QDate::fromString(dateText, DateFormat).isValid()
           && QTime::fromString(timeText, TimeFormat).isValid();
}

const QStringList &LogInfoAccess::schema()
{
    static const QStringList statements = {QStringLiteral("CREATE TABLE %1(%2)").arg(Table, QLatin1String(FieldList))};
    return statements;
}

void LogInfoAccess::createTable()
{
    DbConnection::Locker locker(&DbConnection::lock());
    const QString fields = QString::fromLatin1(FieldList);
    if (!isCreate(Table, fields))
        return;
    // Any old rows went with the dropped table.
    m_count = -1;
    {
        QSqlQuery query(DbConnection::forThisThread());
        run(query, schema().at(0));
    }
    ensureRowCount();
}

bool LogInfoAccess::addModel(LogInfoModel *model)
{
    if (!model)
        return false;
    DbConnection::Locker locker(&DbConnection::lock());
    ensureRowCount();
    const QString dateText = model->m_date.toString(DateFormat);
    const QString timeText = model->m_time.toString(TimeFormat);
    // The key before the cap's room: a day with every counter held stores nothing and deletes nothing.
    model->m_key = getKeyValue(dateText);
    if (model->m_key.isEmpty())
        return false;
    if (m_count > MaxRows - 1)
        delFirstModel();

    QSqlQuery query(DbConnection::forThisThread());
    const bool ran = run(query,
                         QStringLiteral("INSERT INTO %1 (Key, ID, Outline, Daily, Date, Time) VALUES (?, ?, ?, ?, ?, ?)")
                             .arg(Table),
                         {model->m_key, model->m_id, model->m_outline, model->m_daily, dateText, timeText});
    if (ran)
        ++m_count;
    return ran;
}

bool LogInfoAccess::setModel(LogInfoModel *model)
{
    if (!model)
        return false;
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery query(DbConnection::forThisThread());
    return run(query,
               QStringLiteral("UPDATE %1 SET ID = ?, Outline = ?, Daily = ?, Date = ?, Time = ? WHERE Key = ?").arg(Table),
               {model->m_id, model->m_outline, model->m_daily, model->m_date.toString(DateFormat),
                model->m_time.toString(TimeFormat), model->m_key});
}

bool LogInfoAccess::delModel(QString key)
{
    DbConnection::Locker locker(&DbConnection::lock());
    ensureRowCount();
    QSqlQuery query(DbConnection::forThisThread());
    if (key.isEmpty()) {
        const bool ran = run(query, QStringLiteral("DELETE FROM %1").arg(Table));
        if (ran)
            m_count = 0;
        return ran;
    }
    const bool ran = run(query, QStringLiteral("DELETE FROM %1 WHERE Key = ?").arg(Table), {key});
    // Only a row that was there lowers the count; deleting an absent key must not let the cap drift.
    if (ran && query.numRowsAffected() > 0)
        m_count -= query.numRowsAffected();
    return ran;
}

int LogInfoAccess::delFirstModel()
{
    DbConnection::Locker locker(&DbConnection::lock());
    ensureRowCount();
    QSqlQuery query(DbConnection::forThisThread());
    // The row stored first, by its row id (row ids grow with every insert, and an import numbers its rows anew in
    // the file's order): whatever its key holds (an empty one included), one row goes and no other. Not the smallest
    // key: rows of a later date than the clock's, from a stick or a clock set back, would make each new line delete
    // the one before it.
    if (!run(query, QStringLiteral("SELECT MIN(rowid) FROM %1").arg(Table)) || !query.next() || query.value(0).isNull())
        return -1;
    const qint64 row = query.value(0).toLongLong();
    query.finish();
    if (!run(query, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Table), {row}) || query.numRowsAffected() != 1)
        return 0;
    --m_count;
    return 1;
}

bool LogInfoAccess::exist(QString key)
{
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery query(DbConnection::forThisThread());
    return run(query, QStringLiteral("SELECT Key FROM %1 WHERE Key = ?").arg(Table), {key}) && query.next();
}

bool LogInfoAccess::isEmpty()
{
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery query(DbConnection::forThisThread());
    return !(run(query, QStringLiteral("SELECT Key FROM %1 LIMIT 1").arg(Table)) && query.next());
}

QString LogInfoAccess::getMaxKey(QString dateText)
{
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery query(DbConnection::forThisThread());
    // Found among the keys themselves, from the top of the day's range down: a key of the day never rests on a
    // row's Date.
    if (run(query, QStringLiteral("SELECT Key FROM %1 WHERE %2 ORDER BY Key DESC LIMIT 1").arg(Table, DayKeys),
            dayKeyValues(dateText))
        && query.next())
        return query.value(0).toString();
    return QString();
}

QString LogInfoAccess::getKeyValue(QString dateText)
{
    DbConnection::Locker locker(&DbConnection::lock());
    const QString maxKey = getMaxKey(dateText);
    if (maxKey.isEmpty())
        return keyOf(dateText, 1);
    const int last = maxKey.mid(dateText.size()).toInt();
    if (last < LastCounter)
        return keyOf(dateText, last + 1);
    // Past the last counter: the first one the day has free, its keys walked in order (a day of that many lines
    // only).
    QSqlQuery query(DbConnection::forThisThread());
    query.setForwardOnly(true);
    if (!run(query, QStringLiteral("SELECT Key FROM %1 WHERE %2 ORDER BY Key ASC").arg(Table, DayKeys),
             dayKeyValues(dateText)))
        return QString();
    int next = 1;
    while (query.next() && query.value(0).toString().mid(dateText.size()).toInt() == next)
        ++next;
    return next <= LastCounter ? keyOf(dateText, next) : QString();
}

int LogInfoAccess::_getModel(QString &statement, const QVariantList &values)
{
    clearModelList();
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery query(DbConnection::forThisThread());
    query.setForwardOnly(true);
    if (!run(query, statement, values))
        return 0;
    while (query.next()) {
        auto *model = new LogInfoModel;
        model->m_key = query.value(0).toString();
        model->m_id = query.value(1).toInt();
        model->m_outline = query.value(2).toString();
        model->m_daily = query.value(3).toString();
        model->m_date = QDate::fromString(query.value(4).toString(), DateFormat);
        model->m_time = QTime::fromString(query.value(5).toString(), TimeFormat);
        m_logModelList.prepend(model);
    }
    return int(m_logModelList.size());
}

int LogInfoAccess::getModel()
{
    // Storage order is the order of insertion; the list comes out newest first.
    QString statement = QStringLiteral("SELECT Key, ID, Outline, Daily, Date, Time FROM %1 ORDER BY rowid").arg(Table);
    return _getModel(statement);
}

int LogInfoAccess::findKeyModel(QString key)
{
    if (key.isEmpty()) {
        qCDebug(lcDatastore) << "int LogInfoAccess::findKeyModel(QString)" << "options is Empty!!";
        return 0;
    }
    DbConnection::Locker locker(&DbConnection::lock());
    if (!exist(key)) {
        qCDebug(lcDatastore) << "int LogInfoAccess::findKeyModel(QString)" << "not exist!!";
        return 0;
    }
    QString statement = QStringLiteral("SELECT Key, ID, Outline, Daily, Date, Time FROM %1 WHERE Key = ?").arg(Table);
    return _getModel(statement, {key});
}

void LogInfoAccess::clearModelList()
{
    qDeleteAll(m_logModelList);
    m_logModelList.clear();
}

void LogInfoAccess::removeModelList(QString key)
{
    if (key.isEmpty()) {
        clearModelList();
        return;
    }
    for (auto it = m_logModelList.begin(); it != m_logModelList.end();) {
        if ((*it)->m_key == key) {
            delete *it;
            it = m_logModelList.erase(it);
        } else {
            ++it;
        }
    }
}
