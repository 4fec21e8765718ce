/*
 * Defines the lcCore logging category, whose messages are filtered as vetpcr.core.
 */
#include "core/Logging.h"

Q_LOGGING_CATEGORY(lcCore, "vetpcr.core")
