#pragma once

// Where cleared rows could still hide: every file under a folder, read as it lies (debug logs, raw data, texts)
// and, when it opens as a database under the key, through its sample table (the database, its backups, every
// copy of it).

#include "datastore/cipher/CipherDb.h"

#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

namespace ClearedDataProbe {

// Whether the file, opened as an encrypted database under the key, holds a sample row with that sample id.
inline bool databaseHolds(const QString &path, const QString &sampleId, const QByteArray &key)
{
    sqlite3 *db = nullptr;
    bool found = false;
    if (CipherDb::open(path, &db, SQLITE_OPEN_READONLY, key) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM SampleInfoTable WHERE SampleId = ?", -1, &st, nullptr)
            == SQLITE_OK) {
            const QByteArray id = sampleId.toUtf8();
            sqlite3_bind_text(st, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            found = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) > 0;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return found;
}

// The files under folder (hidden ones and sub-folders included) that hold any of the sample ids.
inline QStringList filesHolding(const QString &folder, const QStringList &sampleIds, const QString &key)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        for (const QString &id : sampleIds) {
            if (bytes.contains(id.toUtf8()) || databaseHolds(path, id, key.toUtf8())) {
                out << path.mid(folder.size() + 1) + QStringLiteral(" holds ") + id;
                break;
            }
        }
    }
    return out;
}

} // namespace ClearedDataProbe
