/*
 * Defines the log category shared by the settings code.
 */
#include "settings/Logging.h"

Q_LOGGING_CATEGORY(lcSettings, "vetpcr.settings")
