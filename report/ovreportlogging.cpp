#include "report/ovreportlogging_p.h"

// Debug messages are for whoever turns them on; warnings reach every host.
Q_LOGGING_CATEGORY(lcOvReport, "ov.report", QtInfoMsg)
