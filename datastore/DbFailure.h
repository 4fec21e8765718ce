#pragma once

#include <QString>

class QSqlError;

// Tells a statement on a database file that failed because the operating system refused a call (a medium that
// cannot give a block back, a lock or an open refused) from one that read the file and found it wrong (not a
// database under the key, damaged, without a table). SQLite answers a read that failed with EIO with
// SQLITE_IOERR_CORRUPTFS, which a running statement reports as SQLITE_CORRUPT, "database disk image is malformed",
// and the system's errno is not kept for it; and a page that could not be read may reach the key check as garbage,
// SQLITE_NOTADB. So the result code alone cannot tell: the cipher's file layer counts every call the operating
// system refused on this thread, and a mark taken before the statement shows whether one came while it ran.
//
// Only a file that reads and is wrong proves anything of its content; a failure with an operating system's error
// behind it says nothing of it, and a later read may clear it. So nothing is replaced, set aside or taken away on
// such a failure.
class DbFailure
{
public:
    // Marks what this thread's calls on database files have met so far.
    DbFailure();

    // Whether the operating system refused a call on a database file of this thread since the mark (an open
    // included, though not one of a name that holds no file), or the code itself is an I/O error (SQLITE_IOERR and
    // its extended codes).
    bool medium(int code = 0) const;
    // Whether the failure with this code shows the file itself wrong: SQLITE_NOTADB or SQLITE_CORRUPT, with every
    // call on the file since the mark answered by the operating system.
    bool fileIsWrong(int code) const;
    // For a log line, where the operating system refused a call since the mark: ", the system's error 5
    // (Input/output error)"; else empty.
    QString systemError() const;

    // SQLite's code of a failed statement as the SQL driver reports it; SQLITE_IOERR where it reports none, so that
    // a failure nothing tells more of is never taken for the file's own.
    static int codeOf(const QSqlError &error);

private:
    quint64 m_mark;
};
