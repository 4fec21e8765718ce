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
    if (m_count > MaxRows - 1)
        delFirstModel();
    const QString dateText = model->m_date.toString(DateFormat);
    const QString timeText = model->m_time.toString(TimeFormat);
    model->m_key = getKeyValue(dateText);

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
    QString first;
    {
        QSqlQuery query(DbConnection::forThisThread());
        if (run(query, QStringLiteral("SELECT Key FROM %1 ORDER BY Key ASC LIMIT 1").arg(Table)) && query.next())
            first = query.value(0).toString();
        else
            return -1;
    }
    return delModel(first) ? 1 : 0;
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
    if (run(query, QStringLiteral("SELECT MAX(Key) FROM %1 WHERE Date = ?").arg(Table), {dateText}) && query.next())
        return query.value(0).toString();
    return QString();
}

QString LogInfoAccess::getKeyValue(QString dateText)
{
    const QString maxKey = getMaxKey(dateText);
    int counter = 1;
    if (!maxKey.isEmpty()) {
        const int last = maxKey.mid(8).toInt(); // 0 when it is no number
        counter = last < 9999 ? last + 1 : 1;
    }
    return dateText + QStringLiteral("%1").arg(counter, 4, 10, QLatin1Char('0'));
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
