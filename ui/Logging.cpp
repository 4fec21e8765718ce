/*
 * Defines the logging category that filter rules address as vetpcr.ui.
 */
#include "ui/Logging.h"

Q_LOGGING_CATEGORY(lcUi, "vetpcr.ui")
