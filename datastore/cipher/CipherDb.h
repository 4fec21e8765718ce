#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

// Encrypted SQLite databases in the wxSQLite3 AES-256 page format, on the system's stock libsqlite3.
//
// A VFS shim ("vetpcr-cipher") sits between SQLite and the operating system's VFS and encrypts every page of the
// database file and every page image of its rollback journal on the way out, decrypting them on the way in.
// Temporary files (temp databases, statement journals, sorter spills) never reach the disk: the shim keeps them
// in memory. WAL and memory-mapped I/O are refused, so no page is ever written or served unencrypted.
//
// Keys are the passphrase bytes (the password as UTF-8); an empty key means an ordinary, unencrypted SQLite file.
// A key only ever travels through these calls: never in SQL text, never in a log line. `PRAGMA key`/`rekey` on a
// connection of the shim fails with an error instead of silently doing nothing.
//
// Wrong keys: the key's fit is not checked when opening. The first statement that reads the file fails with
// SQLITE_NOTADB ("file is not a database"), exactly as for a file that is no database at all. A hot rollback
// journal left by a crash is only rolled back under the key it was written with; under any other key the
// statement fails with SQLITE_NOTADB and the database and journal stay untouched.
//
// Re-keying (rekey) rewrites every page in one write transaction. Any other connection that was open on the same
// file at that moment is refused from then on: its statements fail with SQLITE_NOTADB and it never writes a page
// again; it has to be closed and opened anew with the new key. In this process the shim keeps a generation per
// file that a committed re-key advances, and a connection of an older generation takes no lock and writes
// nothing. A connection in another process finds, at the start of its next transaction, that page 1 no longer
// decrypts under its key, and gets SQLITE_NOTADB the same way.
//
// Page size: new files get 1024-byte pages. An encrypted database keeps its page size for good: a VACUUM that
// would change it fails with SQLITE_IOERR and is rolled back.
class CipherDb
{
public:
    // The shim's name in SQLite's VFS list.
    static const char *vfsName();

    // Registers the shim over the process's default VFS. Safe to call from any thread, any number of times;
    // open() calls it. Returns an SQLite result code.
    static int registerVfs();

    // Opens `path` like sqlite3_open_v2(path, db, flags, vfsName()) and keys the connection with `key`.
    // As with sqlite3_open_v2, *db is set even when opening fails (release it with sqlite3_close). A file that
    // does not exist or is empty gets the page size 1024 before its first page is written. Opening does not
    // read the file, so a wrong key is only reported by the first statement (SQLITE_NOTADB).
    // A non-empty key on a target the shim cannot serve (":memory:", a URI naming another VFS) is refused with
    // SQLITE_CANTOPEN rather than giving an unencrypted database; so is a shared-cache open of a file another
    // connection holds under another key. Other database files cannot be attached to a connection of the shim
    // (ATTACH and VACUUM INTO fail with SQLITE_CANTOPEN): they would hold the rows unencrypted.
    static int open(const QString &path, sqlite3 **db, int flags, const QByteArray &key);

    // Re-encrypts the main database of `db` (opened by open()) from its current key to `newKey`, in one write
    // transaction: key to other key, key to plain (empty newKey) or plain to key. Every page is read under the
    // old key and written under the new one; the rollback journal keeps the old-key pages, so a failure or a
    // crash part-way leaves the database under its old key. Needs memory for one plaintext image of the
    // database while it runs (never written to disk). Must be called outside any transaction of `db`; `db`
    // itself goes on under the new key.
    // Returns SQLITE_OK, SQLITE_MISUSE (not a connection of the shim, or a transaction is open),
    // SQLITE_NOTADB (the current key does not fit the file), SQLITE_BUSY (another connection holds a lock), or
    // another SQLite error code.
    static int rekey(sqlite3 *db, const QByteArray &newKey);

    // How many calls this thread made on database files of the shim that the operating system refused: a read,
    // write, flush, size query or lock that failed with an I/O error (other than a read that found the file
    // shorter), or an open of a file (not of a name that holds none: missing, a folder). *lastErrno (when given)
    // gets the errno of the last of them.
    // A statement that failed while this count rose met the medium, not the file's content: SQLite reports a read
    // that failed with EIO as SQLITE_CORRUPT once a statement runs, so its result code alone cannot tell.
    static quint64 osFailuresOnThisThread(int *lastErrno = nullptr);

    // Whether the main database of `db` is served by the shim, and whether it is keyed (not plain).
    static bool isCipherConnection(sqlite3 *db);
    static bool isKeyed(sqlite3 *db);
};
