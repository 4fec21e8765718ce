#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

// Opens the application database "/app/AppDatabase.db" under the database key, after testing it: a file that
// needs recovery is replaced by its newest rotating backup (the one numbered 1) when there is one; a file the key
// cannot read is set aside as "/app/AppDatabase_backup.db" and a new, empty database is created in its place.
// Creates the application's tables and, after each commit, refreshes the rotating backup.
//
// m_db is the process's default Qt connection and belongs to the GUI thread, where the object lives. A reopen
// (openDb() with CreateAllTable()) may run on a worker thread while the GUI thread waits for it, the file work of a
// large database being long; nothing else of the object runs there meanwhile. The table-access classes use one
// connection per thread (DbConnection); openDb() closes all of those before it touches the file and points them at
// it afterwards, so each thread reopens its own at its next use.
//
// The key is read from the settings (DbConfig/Key) and goes only to the driver: never into a log line, SQL text, a
// screen or the database. When it cannot read the database (a key change cut short by a power cut, a damaged
// settings file), the other known keys (DbKeyRing) are tried, and the one that reads it becomes the setting again.
// A file that some known key reads is never replaced by a backup, and a backup is put in place only after its
// content matched its name and passed the same test as the database. No backup is put in place while an install
// journal says the database is set aside for an upgrade: the start-up puts that file back instead.
class DbManage : public QObject
{
    Q_OBJECT
public:
    explicit DbManage(QObject *parent = nullptr);
    ~DbManage() override;

    // 2 opened (or created) at the first attempt; 0 the file was not readable with the key, was set aside and a
    // new database was attempted; -1 an attempt failed (isOpen() tells whether a later one succeeded); -3 the
    // operating system refused reads of the file at every try of its test or its key check (an I/O error): it stays
    // in place as it is, nothing is restored over it or set aside, the connection is open on it where the open
    // could read the file's header (what cannot be read fails as it comes) and the next open tests it again. An
    // open that finds the record of a due backup (replaceLiveDatabase()) makes the backup, and removes the record
    // only once the backup was written.
    int openDb();
    bool isOpen();
    void closeDb();

    // Creates the sample table and the operation-log table where they are missing or their columns differ.
    void CreateAllTable();
    // Commits on m_db (nothing is ever left in a transaction) and stores a fresh database backup as number 1.
    void commitExecToDb();

    // True when the file at path needs recovery: missing, not a database under the key, damaged, or without sample
    // rows, as reads that succeed show it; or when its reads failed at every try. Leaves the connection closed.
    bool isDBCorrupted(QSqlDatabase &db, QString path);
    // Puts the newest sound backup of path from backupDir in place of path: number 1 first, then 2, 3, ...; a
    // backup is sound when its content matches the SHA-1 in its name and it passes the test of isDBCorrupted
    // under a known key (which then becomes the setting). 1 done, 2 backups but none sound, 3 no backup, 5 no
    // backup folder, 0 nothing done because the file passes the test as it is under a known key, -1 a sound
    // backup could not be put in place, or its copy could not be read (the file is then left as it was), -3
    // nothing done because the file could not be read (the operating system refused its reads). Unless a backup
    // took its place, a
    // known key that passes the test or at least decrypts the file becomes the setting, so the file is opened
    // under it rather than set aside.
    int DBCheckRecover(QString path, QString backupDir);
    // 2 an existing file opened and readable with the key; 1 no file or an empty one, a new database opened;
    // 0 a file the key cannot read (the connection is closed again); -1 opening failed, no file; -2 opening
    // failed on an existing file; -3 the operating system refused a read of an existing file: the open's (the
    // connection is not open), or every try of the key check's (the connection stays open on it).
    int openOrCreateDb(QSqlDatabase &db, QString path, QString key);
    // Whether the key fits the open file: its schema reads and decodes under it.
    bool isDbDecrypted(QSqlDatabase &db);
    // Clears the instrument's data for good: under the database lock, once the record of the numbers handed out keeps
    // the numbers the live rows hold (numbersKeptBeforeRowsGo(); nothing goes when it cannot), closes every thread's
    // connection (the default one included), removes "/app/AppDatabase.db" with its journal and every database backup
    // in "/app/dbBackUp" (the files whose names begin with "AppDatabase", hidden copies in progress included), the
    // set-aside copies "/app/AppDatabase_backup*.db" (dated ones included), a restore's or an import's copy in
    // progress, the PC link's snapshot "/app/AppDatabase_pc.db", every raw-data file in "/app/Rawdata" and every file
    // of the debug-log folder, undated ones too (then DebugLog::startAfresh(), so today's starts again with its own
    // line), then syncs. The files go only once their list is on storage ("/app/clear_journal", synced), and that
    // record is removed last: a power cut at any step leaves the clear to be finished by the next start
    // (finishInterruptedClear()). Whoever calls it reopens the database afterwards (command 50), which then finds
    // neither a file nor a backup and creates an empty database. Settings backups are left alone. False when the
    // numbers or the record could not be written, or the live rows could not be read (nothing is then removed), or a
    // file could not be removed. The user reaches it from the maintenance screens' clear (settings/InstrumentSetup)
    // and the service screen's (service/LocalSetWidget), on the screen's thread.
    static bool clearAllData();
    // The start after a clear that a power cut interrupted: when the clear's record is there, removes every file
    // the clear removes, then the record. Run before anything opens or restores a database (openDb() runs it
    // first). A file in the record's place that does not read as one clears nothing. True when a clear was
    // finished.
    static bool finishInterruptedClear();

    // Where an import from the stick keeps the stick's database while it is read ("/app/AppDatabase.db.import"),
    // and where it builds the database of the rows it takes from it ("/app/AppDatabase.db.import-rows").
    static QString importCopyPath();
    static QString importBuildPath();
    // The start, once the live database is open: a copy left by an import that was cut short (with the temporary
    // file of a copy cut short) is removed; the live file is the current database.
    static void removeLeftoverImportCopy();

    // Re-encrypts the open database of db under newKey through the cipher (the key never goes into SQL text).
    // Every per-thread connection is closed first, and it refuses while m_db is another open connection, so that
    // no connection is left on the old key. The new key is noted in the key ring as pending before the re-key,
    // stored in the settings after it has committed, then made the ring's current key; a fresh backup under it
    // follows. False when db is not open, newKey is empty, the ring cannot be written, or the re-key failed (the
    // database then keeps its old key).
    bool changePassword(QSqlDatabase &db, QString newKey);

    // Copies the live database file into base/relative as "AppDatabase.db", then syncs. The copy is made under the
    // database lock, so it is a committed state; it is written through the stick's checked writer
    // (platform/CheckedFile.h: the folders real ones, opened without following a link, a new file renamed into
    // place), so an older copy there is replaced only by a complete new one and a link, FIFO or device at the name
    // is left alone. False when the copy did not complete.
    static bool exportLiveDatabase(const QString &base, const QString &relative = QString());
    // The same copy without the sync, for a caller that syncs once its other files are written too.
    static bool copyLiveDatabase(const QString &base, const QString &relative = QString());
    // Puts the file at candidate (in the app dir, made by the program) in place of the live database: under the
    // database lock the numbers the live rows hold are kept as handed out (numbersKeptBeforeRowsGo()), every thread's
    // connection is closed, a journal left beside the live file is removed (it belongs to the old content), a record
    // that a backup is due is written, the candidate is renamed over the live file, and the storage is synced. The
    // caller reopens the database afterwards: the open that finds the record (that reopen, or the start after a power
    // cut) makes the backup and removes the record. False, with the live file untouched, when the numbers or the record
    // could not be written, the live rows could not be read, or the rename failed. The user reaches it through the data
    // screen's import from a stick (settings/UsbDataTransfer, on the stick's worker thread).
    static bool replaceLiveDatabase(const QString &candidate);

    // The upgrade keeps the live database out of the way while it works, as "/app/AppDatabase_backup.db". Under
    // the database lock every thread's connection is closed (the default one included) and none opens a file
    // again until the database is reopened (openDb()), so a statement meanwhile fails rather than reach either
    // file. An older copy at that name goes to a dated name first, as openDb() keeps it; then the install journal
    // (core/InstallJournal.h) is written, naming the file and its content, and the file moves with its rollback
    // journal. False when there is no live file, the journal cannot be written or the file could not be moved:
    // the live file then stays where it is and nothing may be put back.
    static bool setAsideForUpgrade();
    // Puts back, with its journal, what setAsideForUpgrade() moved; call it only after a set-aside that
    // succeeded, so that an older copy never replaces the live database. The caller reopens the database.
    static bool putBackAfterUpgrade();
    // The start after an installation was cut short, before anything opens the database: the install journal
    // names the set-aside file (a name in the app dir) and the SHA-1 of its content. When the live file is that
    // content, nothing is done; otherwise the set-aside file is put back, and whatever stood under the live name
    // is kept under a dated set-aside name, and a backup is noted as due (the next open makes it). False only when
    // the set-aside file is there and could not be put back, or the live file could not be read whole to tell
    // (nothing moves then).
    static bool putBackAfterCut(const QString &setAsideName, const QByteArray &digest);
    // The start after a damaged install journal was set aside: its word on the set-aside copy
    // "/app/AppDatabase_backup.db" is not taken, the copies speak for themselves. A copy that passes the test of
    // isDBCorrupted under a known key replaces a live file that does not, or that was written before it (by the
    // files' own modification stamps); the live file is then kept under a dated set-aside name, and a backup is
    // noted as due. Otherwise nothing moves.
    static void putBackNewerSetAsideCopy();

private:
    // Before the live rows go (a clear, an import): the record of the numbers handed out keeps the numbers they hold
    // (SampleInfoAccess::keepNumbersOfEveryRow()), written and flushed. False, said in the debug log under who, when
    // it could not, or the rows could not be read (an I/O error): then nothing may go. True as well when the live
    // file is no readable database (not one under the key, damaged, without the sample table): its rows prove no
    // number, and the clear or the import is how the user gets past it.
    static bool numbersKeptBeforeRowsGo(const char *who);
    // The removals of clearAllData(), and the removal of its record.
    static bool clearFiles();
    static void finishClearRecord();
    // What the test of a file shows: sound; wrong (missing, not a database under the key, damaged, without sample
    // rows), as reads the operating system answered show it; or unreadable, a read the system refused (an I/O error,
    // which SQLite may report as a damaged file: see DbFailure), which shows nothing of the file.
    enum class FileTest { Sound, Wrong, Unreadable };
    // How often a test or a key check that the system's refusal of a read ended is tried in all.
    static constexpr int ReadTries = 3;
    // isDBCorrupted under a given key: the test, tried again while it cannot read the file.
    FileTest testFile(QSqlDatabase &db, const QString &path, const QString &key);
    FileTest testOnce(QSqlDatabase &db, const QString &path, const QString &key);
    // Whether the key fits the open file, tried again while the system refuses a read of its schema.
    FileTest keyCheck(QSqlDatabase &db);
    // The first known key under which the file at path passes the test (or, with passingTheTest false, merely
    // decrypts), on a connection of its own; empty when none does, and then *unreadable (when given) tells whether
    // the file could not be read (no other key is tried then).
    QString keyThatReads(const QString &path, bool passingTheTest, bool *unreadable = nullptr);
    // DBCheckRecover's restore: the newest sound backup in place of path.
    int restoreFromBackups(const QString &path, const QString &backupDir);
    // Uses key from now on, stores it in the settings when they hold another one, and settles the key ring on it.
    void adoptKey(const QString &key);
    // Moves the unreadable database, with its rollback journal, to "/app/AppDatabase_backup.db"; an older copy
    // there goes to a dated name first, and of the dated copies the five newest are kept. A file identical to a
    // copy already set aside is deleted instead. False (nothing moved) when that is not possible.
    bool setAside(const QString &path);
    // Moves an existing "/app/AppDatabase_backup.db" (with its journal) to a dated name; false when it cannot.
    static bool keepOlderSetAsideCopy();
    // Removes the oldest dated copies beyond the five kept.
    static void pruneDatedSetAsideCopies();

    QSqlDatabase m_db;
    // The key the database is opened with; empty until openDb() chose one.
    QString m_key;
};
