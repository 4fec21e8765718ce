/*
 * Defines the logging category under which the results code writes its messages.
 */
#include "results/Logging.h"

Q_LOGGING_CATEGORY(lcResults, "vetpcr.results")
