#include "NtpFunc.h"

#include <QDebug>

NtpFunc::NtpFunc() = default;

bool NtpFunc::start_ntp(QString server)
{
    qDebug() << "NtpFunc: no SNTP client yet, no time from" << server;
    return false;
}
