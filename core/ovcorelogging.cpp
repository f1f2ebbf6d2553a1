/*
 * Defines the logging category lcOvCore, which filter rules address as ov.core.
 */
#include "core/ovcorelogging_p.h"

Q_LOGGING_CATEGORY(lcOvCore, "ov.core")
