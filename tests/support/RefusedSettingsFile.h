#pragma once

#include "TestAccess.h"

#include "core/SystemConfig.h"

#include <QFileInfo>

// While one lives, the settings file cannot be replaced, as on a full medium: every save of the settings store fails
// and leaves the file as it was, while every other file (the database with the operation log, the zone link, the
// board's files) is written as usual, so a test sees what a screen does with a refused value alone.
class RefusedSettingsFile
{
public:
    RefusedSettingsFile()
    {
        TestAccess::setFileOpsHook([settings = QFileInfo(SystemConfig::settingsPath())](FileOps::Step step,
                                                                                         const QString &path) {
            return step != FileOps::Step::Rename || QFileInfo(path) != settings;
        });
    }
    ~RefusedSettingsFile() { TestAccess::setFileOpsHook({}); }
    RefusedSettingsFile(const RefusedSettingsFile &) = delete;
    RefusedSettingsFile &operator=(const RefusedSettingsFile &) = delete;
};
