/*
 * Defines the log category shared by the upgrade code.
 */
#include "upgrade/Logging.h"

// Logging rules match this string: "vetpcr.upgrade.debug=false" mutes qCDebug.
Q_LOGGING_CATEGORY(lcUpgrade, "vetpcr.upgrade")
