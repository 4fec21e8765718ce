#include "PinYinGoogle.h"

bool PinYinGoogle::open(const QString &dbPath)
{
    Q_UNUSED(dbPath);
    return false;
}
