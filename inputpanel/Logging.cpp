/*
 * Defines the logging category that the input panel's messages go through.
 */
#include "inputpanel/Logging.h"

Q_LOGGING_CATEGORY(lcInputPanel, "vetpcr.inputpanel")
