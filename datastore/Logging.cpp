/*
 * Defines the logging category that the datastore code writes its messages to.
 */
#include "datastore/Logging.h"

Q_LOGGING_CATEGORY(lcDatastore, "vetpcr.datastore")
