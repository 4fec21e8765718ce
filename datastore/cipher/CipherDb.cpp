#include "CipherDb.h"

#include <sqlite3.h>

// Interim implementation: plain connections only, until the page cipher lands.

const char *CipherDb::vfsName()
{
    return "vetpcr-cipher";
}

int CipherDb::registerVfs()
{
    return SQLITE_OK;
}

int CipherDb::open(const QString &path, sqlite3 **db, int flags, const QByteArray &key)
{
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), db, flags, nullptr);
    if (rc == SQLITE_OK && !key.isEmpty())
        return SQLITE_CANTOPEN;
    return rc;
}

int CipherDb::rekey(sqlite3 *db, const QByteArray &newKey)
{
    Q_UNUSED(db)
    Q_UNUSED(newKey)
    return SQLITE_MISUSE;
}

bool CipherDb::isCipherConnection(sqlite3 *db)
{
    Q_UNUSED(db)
    return false;
}

bool CipherDb::isKeyed(sqlite3 *db)
{
    Q_UNUSED(db)
    return false;
}
