/*
 * Judges a failure by comparing this thread's count of refused system calls with the count stored
 * at construction, so the object must be made before the statement it judges and asked on the same
 * thread.
 */
#include "DbFailure.h"

#include "cipher/CipherDb.h"

#include <QSqlError>

#include <sqlite3.h>

#include <cstring>

DbFailure::DbFailure()
    : m_mark(CipherDb::osFailuresOnThisThread())
{
}

bool DbFailure::medium(int code) const
{
    // Extended codes keep the primary code in their low byte: SQLITE_IOERR_READ, 266, masks to 10,
    // SQLITE_IOERR.
    if ((code & 0xff) == SQLITE_IOERR)
        return true;
    return CipherDb::osFailuresOnThisThread() != m_mark;
}

bool DbFailure::fileIsWrong(int code) const
{
    return ((code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT) && !medium(code);
}

QString DbFailure::systemError() const
{
    int error = 0;
    if (CipherDb::osFailuresOnThisThread(&error) == m_mark || error == 0)
        return QString();
    return QStringLiteral(", the system's error %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
}

int DbFailure::codeOf(const QSqlError &error)
{
    bool known = false;
    const int code = error.nativeErrorCode().toInt(&known);
    return known ? code : SQLITE_IOERR;
}
