/*
 * Defines the logging category that debug lines of the service code use.
 */
#include "service/Logging.h"

Q_LOGGING_CATEGORY(lcService, "vetpcr.service")
