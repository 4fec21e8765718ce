/*
 * Defines the logging category that the shell's debug lines are filtered by.
 */
#include "shell/Logging.h"

Q_LOGGING_CATEGORY(lcShell, "vetpcr.shell")
