/*
 * Defines the category that the network sources write their debug lines under.
 */
#include "network/Logging.h"

Q_LOGGING_CATEGORY(lcNetwork, "vetpcr.network")
