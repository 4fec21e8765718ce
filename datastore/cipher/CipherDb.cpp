#include "CipherDb.h"

#include "CipherCodec.h"
#include "CipherVfs.h"

#include <openssl/crypto.h>
#include <sqlite3.h>

#include <new>

namespace {

// Pages of a database, counted as SQLite sees them.
int64_t pageCountOf(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    int64_t pages = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA main.page_count", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        pages = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return pages;
}

int pageSizeOf(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    int size = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA main.page_size", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        size = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return size;
}

unsigned dataVersionOf(sqlite3 *db)
{
    unsigned version = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

std::shared_ptr<CipherCodec> codecFor(const QByteArray &key)
{
    if (key.isEmpty())
        return nullptr;
    CipherCodec::Key derived = CipherCodec::deriveKey(key);
    auto codec = std::make_shared<CipherCodec>(derived);
    OPENSSL_cleanse(derived.data(), derived.size());
    return codec;
}

// Copies the whole of `from` ("main") into `to` ("main") in one backup pass.
int copyAll(sqlite3 *to, sqlite3 *from)
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return sqlite3_errcode(to);
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    return step == SQLITE_DONE ? finish : step;
}

} // namespace

const char *CipherDb::vfsName()
{
    return CipherVfs::name();
}

int CipherDb::registerVfs()
{
    return CipherVfs::ensureRegistered();
}

int CipherDb::open(const QString &path, sqlite3 **db, int flags, const QByteArray &key)
{
    *db = nullptr;
    int rc = registerVfs();
    if (rc != SQLITE_OK)
        return rc;
    std::shared_ptr<CipherCodec> codec;
    try {
        codec = codecFor(key);
    } catch (const std::exception &) {
        return SQLITE_NOMEM;
    }
    {
        CipherVfs::PendingKey pending(codec);
        rc = sqlite3_open_v2(path.toUtf8().constData(), db, flags, vfsName());
    }
    if (rc != SQLITE_OK)
        return rc;

    CipherVfs::MainState *state = CipherVfs::mainStateOf(*db);
    if (!state)
        return codec ? SQLITE_CANTOPEN : SQLITE_OK; // a keyed database must never be served unencrypted
    // With a shared cache the connection shares another's file, and must not get it under another key.
    const bool sameKey = state->current && codec ? state->current->sameKey(*codec) : state->current == codec;
    if (!sameKey)
        return SQLITE_CANTOPEN;

    // Readers of the early page-1 layout may assume 1024-byte pages, and SQLite's own default here is 4096.
    // The page size only takes effect on a database without pages, and reads nothing.
    sqlite3_int64 size = 0;
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(*db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file
        && file->pMethods->xFileSize(file, &size) == SQLITE_OK && size == 0)
        sqlite3_exec(*db, "PRAGMA main.page_size = 1024", nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

int CipherDb::rekey(sqlite3 *db, const QByteArray &newKey)
{
    CipherVfs::MainState *state = CipherVfs::mainStateOf(db);
    if (!state || !sqlite3_get_autocommit(db) || state->mode != CipherVfs::MainState::Mode::Normal)
        return SQLITE_MISUSE;
    if (state->stale())
        return SQLITE_NOTADB;

    std::shared_ptr<CipherCodec> newCodec;
    try {
        newCodec = codecFor(newKey);
    } catch (const std::exception &) {
        return SQLITE_NOMEM;
    }
    if (!state->current && !newCodec)
        return SQLITE_OK;
    if (state->current && newCodec && state->current->sameKey(*newCodec))
        return SQLITE_OK;

    // A plaintext image of the database, in memory only, is the source that rewrites every page of the file in
    // one backup transaction. The file's pages are read (old key) to be journaled, then overwritten (new key).
    sqlite3 *image = nullptr;
    int rc = sqlite3_open_v2(":memory:", &image, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = copyAll(image, db);
    const unsigned versionOfImage = dataVersionOf(db);
    const int pageSize = pageSizeOf(image);
    const int64_t pages = pageCountOf(image);
    if (rc == SQLITE_OK && (pageSize <= 0 || pages < 0))
        rc = SQLITE_ERROR;
    if (rc != SQLITE_OK) {
        sqlite3_close(image);
        return rc;
    }
    if (pages == 0) {
        // No page yet: nothing to rewrite, the first write uses the new key.
        sqlite3_close(image);
        CipherVfs::beginRekey(state, newCodec, pageSize, 0);
        CipherVfs::endRekey(state, true);
        return SQLITE_OK;
    }
    CipherVfs::beginRekey(state, newCodec, pageSize, pages);
    sqlite3_backup *backup = sqlite3_backup_init(db, "main", image, "main");
    if (!backup) {
        rc = sqlite3_errcode(db);
        CipherVfs::endRekey(state, false);
        sqlite3_close(image);
        return rc == SQLITE_OK ? SQLITE_ERROR : rc;
    }
    // The first step only opens the write transaction (exclusive lock). A commit by another connection since the
    // image was taken would be lost by copying the image back: give up instead.
    rc = sqlite3_backup_step(backup, 0);
    if (rc == SQLITE_OK && dataVersionOf(db) != versionOfImage)
        rc = SQLITE_BUSY;
    if (rc == SQLITE_OK)
        rc = sqlite3_backup_step(backup, -1);
    if (rc != SQLITE_DONE) {
        // Rolling back rewrites the journaled pages with the old key.
        CipherVfs::revertRekey(state);
        sqlite3_backup_finish(backup);
        CipherVfs::endRekey(state, false);
        sqlite3_close(image);
        return rc == SQLITE_OK ? SQLITE_ERROR : rc;
    }
    rc = sqlite3_backup_finish(backup);
    CipherVfs::endRekey(state, rc == SQLITE_OK);
    sqlite3_close(image);
    return rc;
}

quint64 CipherDb::osFailuresOnThisThread(int *lastErrno) { return CipherVfs::osFailures(lastErrno); }

bool CipherDb::isCipherConnection(sqlite3 *db)
{
    return CipherVfs::mainStateOf(db) != nullptr;
}

bool CipherDb::isKeyed(sqlite3 *db)
{
    const CipherVfs::MainState *state = CipherVfs::mainStateOf(db);
    return state && state->current;
}
