#pragma once

// Crash rounds for the database cipher: a writer process (cipher_crashtool) commits transactions of inserts,
// updates and deletes, and optionally re-keys, until it is killed with SIGKILL at a chosen point; the parent
// then reopens the database and checks it. Shared by the test suite (a few dozen rounds) and the soak
// (scripts/soak-cipher, hundreds of rounds).
//
// Every transaction t is a fixed function of t (see opsOf), so the parent replays the same transactions on an
// in-memory model and compares the whole table with it: the database must equal the model after some
// transaction t >= the last one the writer reported as committed (nothing lost) and contain nothing else (no
// partial transaction).

#include "datastore/cipher/CipherDb.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <csignal>
#include <map>
#include <random>
#include <vector>

namespace CipherCrashRig {

// Key number n of the sequence the writer re-keys through: every third one is plain, so the sequence holds
// key to plain, plain to key and key to key.
inline QByteArray keyOf(int n)
{
    return n % 3 == 1 ? QByteArray() : QByteArray("crash-key-") + QByteArray::number(n);
}

struct Op
{
    enum Kind { Insert, Update, Delete } kind;
    qint64 id;
    QByteArray text;
};

inline std::vector<Op> opsOf(qint64 t)
{
    std::mt19937_64 rng(quint64(t) * 7919u + 17u);
    std::vector<Op> ops;
    const int inserts = 1 + int(rng() % 4);
    for (int j = 0; j < inserts; ++j) {
        // Lengths up to 1.5 KB: some rows spill into overflow pages.
        const int length = 20 + int(rng() % 1500);
        ops.push_back({Op::Insert, t * 10 + j,
                       "row " + QByteArray::number(t) + "/" + QByteArray::number(j) + " "
                           + QByteArray(length, char('a' + (t + j) % 26))});
    }
    if (t > 1) {
        const int updates = int(rng() % 3);
        for (int j = 0; j < updates; ++j) {
            const qint64 source = 1 + qint64(rng() % quint64(t - 1));
            ops.push_back({Op::Update, source * 10 + qint64(rng() % 4), "u" + QByteArray::number(t)});
        }
        if (rng() % 2) {
            const qint64 source = 1 + qint64(rng() % quint64(t - 1));
            ops.push_back({Op::Delete, source * 10 + qint64(rng() % 4), {}});
        }
    }
    return ops;
}

using Model = std::map<qint64, QByteArray>;

inline void apply(Model &model, qint64 t)
{
    for (const Op &op : opsOf(t)) {
        switch (op.kind) {
        case Op::Insert:
            model[op.id] = op.text;
            break;
        case Op::Update: {
            auto it = model.find(op.id);
            if (it != model.end())
                it->second += "|" + op.text;
            break;
        }
        case Op::Delete:
            model.erase(op.id);
            break;
        }
    }
}

inline const char *schemaSql()
{
    return "BEGIN;"
           "CREATE TABLE items(id INTEGER PRIMARY KEY, val TEXT NOT NULL, txn INTEGER NOT NULL);"
           "CREATE INDEX items_txn ON items(txn);"
           "CREATE TABLE progress(k INTEGER PRIMARY KEY, txn INTEGER NOT NULL);"
           "INSERT INTO progress VALUES(1, 0);"
           "COMMIT;";
}

// Runs transaction t on an open connection; SQLITE_OK when it committed.
inline int runTransaction(sqlite3 *db, qint64 t)
{
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const Op &op : opsOf(t)) {
        if (rc != SQLITE_OK)
            break;
        static const char *const sql[] = {"INSERT INTO items(id, val, txn) VALUES(?1, ?2, ?3)",
                                          "UPDATE items SET val = val || '|' || ?2, txn = ?3 WHERE id = ?1",
                                          "DELETE FROM items WHERE id = ?1"};
        sqlite3_stmt *stmt = nullptr;
        rc = sqlite3_prepare_v2(db, sql[op.kind], -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_int64(stmt, 1, op.id);
            if (op.kind != Op::Delete) {
                sqlite3_bind_text(stmt, 2, op.text.constData(), int(op.text.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(stmt, 3, t);
            }
            rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        }
        sqlite3_finalize(stmt);
    }
    if (rc == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        rc = sqlite3_prepare_v2(db, "UPDATE progress SET txn = ?1 WHERE k = 1", -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_int64(stmt, 1, t);
            rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        }
        sqlite3_finalize(stmt);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

inline QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

struct Totals
{
    int rounds = 0;
    int kills = 0;               // rounds that ended in SIGKILL
    int rekeys = 0;              // re-keys the writers reported as committed
    qint64 transactions = 0;     // transactions the writers reported as committed
    qint64 lostTransactions = 0; // reported as committed, missing afterwards: must stay 0
    int integrityFailures = 0;   // integrity_check not "ok", or no key opens the file: must stay 0
    int stateMismatches = 0;     // contents other than the model after a whole transaction: must stay 0
    int hotJournalRefusals = 0;  // opens under the other key refused while a hot journal waited
    int touchedUnderWrongKey = 0;// database or journal changed by a refused open: must stay 0
    QStringList failures;
};

// One database and the writers that crash on it.
class Rig
{
public:
    Rig(const QString &tool, const QString &dbPath, int rekeyEvery)
        : m_tool(tool), m_db(dbPath), m_rekeyEvery(rekeyEvery)
    {
    }

    bool create()
    {
        sqlite3 *db = nullptr;
        int rc = CipherDb::open(m_db, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, keyOf(m_keyIndex));
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, schemaSql(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return rc == SQLITE_OK;
    }

    // One writer run, ended by SIGKILL at the faultAt-th writing operation (self-inflicted: the point is fixed in
    // the writer's progress) or, with killAfterReports > 0, by the parent as soon as it has read that many
    // reports (the point then falls wherever the writer is). Then the database is checked.
    // False when no writer could be started at all.
    bool round(long long faultAt, int killAfterReports, Totals &totals)
    {
        ++totals.rounds;
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(m_tool, {QStringLiteral("writer"), m_db, QString::number(m_keyIndex),
                              QString::number(m_rekeyEvery), QString::number(faultAt),
                              QStringLiteral("kill"), QString::number(200)});
        if (!writer.waitForStarted(30000)) {
            totals.failures << QStringLiteral("writer did not start: %1").arg(writer.errorString());
            return false;
        }
        int reports = 0;
        m_cycleStart = 0;
        QByteArray pending;
        bool killed = false;
        while (writer.state() != QProcess::NotRunning) {
            if (!writer.waitForReadyRead(60000) && writer.state() != QProcess::NotRunning) {
                totals.failures << QStringLiteral("writer hangs");
                writer.kill();
                break;
            }
            pending += writer.readAllStandardOutput();
            reports += consumeReports(pending, totals);
            if (killAfterReports > 0 && reports >= killAfterReports && !killed) {
                ::kill(pid_t(writer.processId()), SIGKILL);
                killed = true;
            }
        }
        writer.waitForFinished(60000);
        pending += writer.readAllStandardOutput();
        consumeReports(pending, totals);
        if (writer.exitStatus() == QProcess::CrashExit)
            ++totals.kills;
        else if (writer.exitCode() != 0)
            totals.failures << QStringLiteral("writer exited with %1").arg(writer.exitCode());
        check(totals);
        return true;
    }

    long long opsPerCycle() const { return m_opsPerCycle; }
    qint64 reported() const { return m_reported; }

private:
    // Reports are "C <transaction> <ops>" after a commit and "K <key number> <ops>" after a re-key, where ops
    // counts the writer's writing operations so far. The longest stretch of operations between two re-keys (or
    // for one transaction, when there are none) bounds where the next fault point is drawn.
    int consumeReports(QByteArray &pending, Totals &totals)
    {
        int count = 0;
        int eol;
        while ((eol = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> f = pending.left(eol).split(' ');
            pending.remove(0, eol + 1);
            if (f.size() < 3)
                continue;
            ++count;
            const long long ops = f[2].toLongLong();
            if (f[0] == "C") {
                m_reported = f[1].toLongLong();
                ++totals.transactions;
            } else if (f[0] == "K") {
                m_keyIndex = f[1].toInt();
                ++totals.rekeys;
            }
            if (f[0] == "K" || !m_rekeyEvery) {
                m_opsPerCycle = std::max(m_opsPerCycle, ops - m_cycleStart);
                m_cycleStart = ops;
            }
        }
        return count;
    }

    // Opens under the key the writer last reported or the next one (a re-key may have committed unreported),
    // trying them in turn in either order, so that hot journals also meet the key they were not written with.
    void check(Totals &totals)
    {
        const QString journal = m_db + QStringLiteral("-journal");
        const bool nextFirst = m_rekeyEvery && totals.rounds % 2 == 0;
        const int first = nextFirst ? m_keyIndex + 1 : m_keyIndex;
        const int second = nextFirst ? m_keyIndex : m_keyIndex + 1;
        for (int candidate : {first, second}) {
            const bool hot = QFileInfo(journal).size() > 0;
            const QByteArray dbBefore = fileHash(m_db), journalBefore = hot ? fileHash(journal) : QByteArray();
            sqlite3 *db = nullptr;
            int rc = CipherDb::open(m_db, &db, SQLITE_OPEN_READWRITE, keyOf(candidate));
            QByteArray integrity;
            if (rc == SQLITE_OK)
                rc = scalar(db, "PRAGMA integrity_check", &integrity);
            if (rc == SQLITE_NOTADB) {
                sqlite3_close(db);
                if (hot)
                    ++totals.hotJournalRefusals;
                if (fileHash(m_db) != dbBefore || (hot && fileHash(journal) != journalBefore)) {
                    ++totals.touchedUnderWrongKey;
                    totals.failures << QStringLiteral("a refused open changed the files");
                }
                continue;
            }
            if (rc != SQLITE_OK || integrity != "ok") {
                ++totals.integrityFailures;
                totals.failures << QStringLiteral("integrity: rc %1 %2").arg(rc).arg(QString::fromUtf8(integrity));
                sqlite3_close(db);
                return;
            }
            m_keyIndex = candidate;
            compare(db, totals);
            sqlite3_close(db);
            return;
        }
        ++totals.integrityFailures;
        totals.failures << QStringLiteral("no key opens the database");
    }

    void compare(sqlite3 *db, Totals &totals)
    {
        QByteArray value;
        scalar(db, "SELECT txn FROM progress", &value);
        const qint64 t = value.toLongLong();
        if (t < m_reported) {
            totals.lostTransactions += m_reported - t;
            totals.failures << QStringLiteral("lost transactions %1..%2").arg(t + 1).arg(m_reported);
        }
        if (t < m_modelAt) {
            m_model.clear();
            m_modelAt = 0;
        }
        while (m_modelAt < t)
            apply(m_model, ++m_modelAt);
        m_reported = t;

        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, val FROM items ORDER BY id", -1, &stmt, nullptr);
        auto it = m_model.begin();
        bool same = true;
        while (same && sqlite3_step(stmt) == SQLITE_ROW) {
            const QByteArray val(static_cast<const char *>(sqlite3_column_blob(stmt, 1)), sqlite3_column_bytes(stmt, 1));
            same = it != m_model.end() && it->first == sqlite3_column_int64(stmt, 0) && it->second == val;
            ++it;
        }
        same = same && it == m_model.end();
        sqlite3_finalize(stmt);
        if (!same) {
            ++totals.stateMismatches;
            totals.failures << QStringLiteral("contents differ from transaction %1").arg(t);
        }
    }

    static int scalar(sqlite3 *db, const char *sql, QByteArray *out)
    {
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                *out = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
                rc = SQLITE_OK;
            } else {
                rc = sqlite3_errcode(db);
            }
        }
        if (rc != SQLITE_OK)
            rc = sqlite3_errcode(db);
        sqlite3_finalize(stmt);
        return rc;
    }

    QString m_tool;
    QString m_db;
    int m_rekeyEvery = 0;
    int m_keyIndex = 0;
    qint64 m_reported = 0;
    Model m_model;
    qint64 m_modelAt = 0;
    long long m_opsPerCycle = 0;
    long long m_cycleStart = 0;
};

} // namespace CipherCrashRig
