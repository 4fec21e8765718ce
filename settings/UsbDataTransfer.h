#pragma once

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

// The largest database taken from the stick, and the room an import leaves free in the app dir. The import makes
// ImportCopies copies of the stick's file there: the one tested beside the live database (which then becomes it)
// and the backup that follows the import.
constexpr qint64 MaxDatabaseBytes = qint64(1) << 30;
constexpr qint64 AppDirReserveBytes = qint64(64) << 20;
constexpr int ImportCopies = 2;

// The longest value a row of the imported database may hold: keys and ids (characters), any other column
// (characters, or bytes of a blob).
constexpr int MaxIdChars = 256;
constexpr int MaxTextChars = 4096;

// Checks the stick's database before a byte is copied (a regular file, at most MaxDatabaseBytes, and its
// ImportCopies copies within the app dir's free space less AppDirReserveBytes, starting as a database under the
// device key), copies it into the app dir (refused when it grows meanwhile), tests the copy as the database manager
// tests a file it opens (readable under the device key, integrity sound, sample rows present) and checks every
// value of its sample and operation-log rows against MaxIdChars and MaxTextChars. Only a copy that passes replaces the
// live database; the caller then has the database reopened. False when the copy was refused or could not be put
// in place: the live file is then untouched and the copy removed.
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
