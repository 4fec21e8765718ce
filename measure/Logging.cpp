/*
 * Defines the logging category that the measurement code writes its lines under.
 */
#include "measure/Logging.h"

Q_LOGGING_CATEGORY(lcMeasure, "vetpcr.measure")
