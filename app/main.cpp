#include "core/DebugLog.h"
#include "core/SystemConfig.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    qInstallMessageHandler(debugMessageHandler);
    SystemConfig *config = SystemConfig::GetInstance();
    qDebug("vetpcr started, serial number %s", qPrintable(config->getISN()));
    return 0;
}
