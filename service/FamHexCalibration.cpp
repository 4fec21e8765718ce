/*
 * Works out gain factors that bring the end values of a run's curves to their common mean, and
 * multiplies stored curves by a given set of factors. The caller passes the rows from runEnds to
 * computeFactors and stores the factors itself; rescaleStoredCurves takes its factors from the
 * caller, indexed by curve. Both database functions hold the lock until they return.
 */
#include "FamHexCalibration.h"

#include "datastore/DbConnection.h"
#include "datastore/SampleInfoAccess.h"
#include "datastore/SampleInfoModel.h"
#include "service/Logging.h"

#include <QDebug>
#include <QSqlQuery>
#include <QStringList>
#include <cmath>

namespace FamHexCalibration {

namespace {

bool isCurve(int index) { return index >= 0 && index < CurveCount; }

// The curve index a result column holds, truncated; -1 for a text that is no number.
int curveIndexOf(const QVariant &column)
{
    bool ok = false;
    const double number = column.toString().trimmed().toDouble(&ok);
    // The upper bound keeps the conversion within int. Truncation goes towards zero: 3.7 gives 3
    // and -0.5 gives 0, while -1 and below count as no index.
    if (!ok || !std::isfinite(number) || number <= -1 || number >= 1e9)
        return -1;
    return int(number);
}

QString updateStatement()
{
    // The placeholders run from prodata1 upwards and end with the key; rescaleStoredCurves must
    // bind its values in exactly this order.
    QStringList sets;
    for (int i = 1; i <= SampleInfoModel::CurvePoints; ++i)
        sets << QStringLiteral("prodata%1 = ?").arg(i);
    return QStringLiteral("UPDATE %1 SET %2 WHERE Key = ? AND isDone != 0")
        .arg(SampleInfoAccess::SampleInfoTable, sets.join(QStringLiteral(", ")));
}

} // namespace

QList<CurveEnd> runEnds(const QDate &date, const QTime &time, bool *ok)
{
    QList<CurveEnd> ends;
    // Declared before the query, so the query is destroyed while the lock is still held.
    DbConnection::Locker locker(&DbConnection::lock());
    QSqlQuery query(DbConnection::forThisThread());
    query.setForwardOnly(true);
    bool done = query.prepare(QStringLiteral("SELECT SBTId, prodata40 FROM %1 WHERE isDone != 0 AND date = ? "
                                             "AND time = ? ORDER BY Key ASC")
                                  .arg(SampleInfoAccess::SampleInfoTable));
    if (done) {
        query.addBindValue(SampleInfoModel::dateToColumn(date));
        query.addBindValue(SampleInfoModel::timeToColumn(time));
        done = query.exec();
    }
    if (!done) {
        qCDebug(lcService) << "FamHexCalibration: the run's rows could not be read";
        if (ok)
            *ok = false;
        return ends;
    }
    while (query.next()) {
        CurveEnd end;
        end.index = curveIndexOf(query.value(0));
        end.value = SampleInfoModel::numberFromColumn(query.value(1));
        qCDebug(lcService) << "prodata40 is" << end.value;
        ends << end;
    }
    if (ok)
        *ok = true;
    return ends;
}

Calculation computeFactors(const QList<CurveEnd> &ends)
{
    Calculation c;
    QList<CurveEnd> taken;
    double sum = 0;
    for (const CurveEnd &end : ends) {
        // Written as a negation so that NaN is dropped too. An end of exactly 100 is also left
        // out, and the division further down never meets a zero.
        if (!(end.value > EndThreshold))
            continue;
        if (!isCurve(end.index)) {
            qCDebug(lcService) << "FamHexCalibration: a row of curve index" << end.index << "is left out";
            continue;
        }
        taken << end;
        sum += end.value;
    }
    c.taken = int(taken.size());
    qCDebug(lcService) << "taken pairs:" << c.taken;
    // Returning here avoids dividing by a count of zero; the mean stays 0 and there are no
    // factors.
    if (taken.isEmpty())
        return c;
    c.mean = sum / c.taken;
    for (const CurveEnd &end : std::as_const(taken)) {
        qCDebug(lcService) << "curve index" << end.index;
        // Ends of 200 and 400 have the mean 300 and get the factors 1.5 and 0.75; each end times
        // its factor is 300.
        c.factors << CurveEnd{end.index, c.mean / end.value};
    }
    return c;
}

bool rescaleStoredCurves(const QVector<double> &factors)
{
    // Held from the read to the last update: no row may come or change in between, from any thread.
    DbConnection::Locker locker(&DbConnection::lock());
    SampleInfoAccess access;
    QString select = QStringLiteral("SELECT * FROM %1 WHERE isDone != 0").arg(SampleInfoAccess::SampleInfoTable);
    access._getModel(select);

    QSqlDatabase db = DbConnection::forThisThread();
    if (!db.transaction()) {
        qCDebug(lcService) << "FamHexCalibration: no transaction for the rescaling";
        return false;
    }
    const QString text = updateStatement();
    bool allDone = true;
    for (const SampleInfoModel *model : std::as_const(access.m_modelLIst)) {
        bool isNumber = false;
        // Stricter than curveIndexOf: a text such as 3.7 is no integer here and leaves its row
        // unchanged. The size check below keeps a shorter factor list from being read past its
        // end.
        const int index = model->m_pieId.trimmed().toInt(&isNumber, 10);
        if (!isNumber || !isCurve(index) || index >= factors.size()) {
            qCDebug(lcService) << "FamHexCalibration: row" << model->m_key << "names no curve; left as it is";
            continue;
        }
        const double g = factors.at(index);
        QSqlQuery query(db);
        bool ret = query.prepare(text);
        if (ret) {
            // Bound by position, so the curve must hold exactly CurvePoints values; one more or
            // fewer would move the key off its placeholder.
            for (double value : model->m_proData)
                query.addBindValue(SampleInfoModel::numberToColumn(value * g));
            query.addBindValue(model->m_key);
            ret = query.exec();
        }
        qCDebug(lcService) << "ret is" << ret;
        if (!ret) {
            allDone = false;
            // The remaining rows are pointless now, as the rollback below also undoes the updates
            // already made.
            break;
        }
    }
    // A commit that fails ends in the rollback as well, so true means that the new values were
    // committed.
    if (allDone && db.commit())
        return true;
    db.rollback();
    qCDebug(lcService) << "FamHexCalibration: the rescaling was rolled back";
    return false;
}

} // namespace FamHexCalibration
