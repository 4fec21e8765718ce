/*
 * Defines the logging category that the simulated controller's messages go to.
 */
#include "sim/Logging.h"

Q_LOGGING_CATEGORY(lcSim, "vetpcr.sim")
