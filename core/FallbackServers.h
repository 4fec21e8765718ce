#pragma once

#include <QString>

// What stands in for the built-in server address and time server when the settings hold none (tests only, so that
// no test reaches a host it does not own); empty texts bring the built-in ones back.
namespace FallbackServers {
void setForTests(const QString &serverIp, const QString &serverPort, const QString &ntpServer);
}
