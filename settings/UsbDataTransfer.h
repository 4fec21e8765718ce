#pragma once

#include "datastore/LogInfoAccess.h"
#include "datastore/SampleInfoAccess.h"
#include "platform/FileSystemStats.h"

#include <QString>

// The file work of the data-management screen between the instrument and a USB stick, without widgets. Each
// operation may block on the stick for as long as the stick takes, so the screen runs them on a worker thread;
// they copy in-process and sync through the seam; every refusal and failure writes a debug line with its reason.
// Files are taken from the stick only through CheckedFile::Source (regular files within their bound, never a link,
// FIFO or device) and written only through CheckedFile::Target.
namespace UsbDataTransfer {

// The stick's mount directory, its database and its data script.
QString mountDir();
QString stickDatabase();
QString stickScript();

// The largest database taken from the stick: the largest the instrument's own can come to be. At its fullest the
// instrument holds SampleInfoAccess::ModelMax results, SampleInfoAccess::OtherRowsMax rows that are no results and
// LogInfoAccess::MaxRows log rows, each value as wide as the instrument writes it: a sample row then fills a page
// of 1 KiB and a log row an overflow page, 181 MiB in all with the indexes when the rows lie in key order (the
// data-management screen's test builds it). Two pages a row leave room for indexes that inserts out of key order
// leave half full and for pages that deletes leave free: 293 MiB.
constexpr qint64 DatabasePageBytes = 1024;
constexpr qint64 MaxDatabaseBytes =
    2 * DatabasePageBytes
    * (qint64(SampleInfoAccess::ModelMax) + SampleInfoAccess::OtherRowsMax + LogInfoAccess::MaxRows);
// The room an import leaves free in the app dir. The import keeps ImportCopies files there at a time, each within
// the bound the stick's file is taken up to: the copy of the stick's file and the database built from its rows,
// then that database (the live one by then) and its backup.
constexpr qint64 AppDirReserveBytes = FileSystemStats::AppDirReserveBytes;
constexpr int ImportCopies = 2;

// Checks the stick's database before a byte is copied (a regular file, at most MaxDatabaseBytes, and its
// ImportCopies copies within the app dir's free space less AppDirReserveBytes, starting as a database under the
// device key), copies it into the app dir (refused when it grows meanwhile), and takes its rows, never its SQL,
// into a database the program makes with its own schema (datastore/DatabaseImport.h: refused when the file holds
// anything but the instrument's tables with the program's columns, a value over its bound or a step over its
// time). Only that database replaces the live one, with the record that its backup is due; the caller then has
// the database reopened, which makes the backup. False when the file was refused or the new database could not be
// put in place: the live file is then untouched and no copy is left.
bool importDatabase(const QString &stickFile);

// Copies every regular file of the debug-log folder, then the system log, into base/relative on the stick through
// its checked writer. A missing system log (a host has none) is skipped. False when any other copy failed.
bool exportLogs(const QString &base, const QString &relative);

// The largest stick script that is read.
constexpr qint64 MaxScriptBytes = 1024 * 1024;

enum class ScriptResult {
    Refused,  // not read, not signed by the maker's key, or too large: nothing ran
    Failed,   // ran and ended with a non-zero status (or could not be started)
    Done,     // ran and ended with status 0
};

// Reads the script into a private folder under the app dir, checks that copy against its detached Ed25519
// signature and the maker's public key, runs the copy with "sh" (no time limit), syncs and removes the copy.
// Running the checked copy means the stick cannot change the script between the check and the run; the script's
// $0 is then not on the stick, so stick scripts name their files by the mount directory.
ScriptResult runStickScript(const QString &script);

} // namespace UsbDataTransfer
