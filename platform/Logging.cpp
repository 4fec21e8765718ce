/*
 * Defines the logging category that the printer library loader writes its debug lines to.
 */
#include "platform/Logging.h"

Q_LOGGING_CATEGORY(lcPlatform, "vetpcr.platform")
