/*
 * Defines the category under which the instrument code writes its debug lines.
 */
#include "instrument/Logging.h"

Q_LOGGING_CATEGORY(lcInstrument, "vetpcr.instrument")
