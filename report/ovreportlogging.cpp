#include "report/ovreportlogging_p.h"

Q_LOGGING_CATEGORY(lcOvReport, "ov.report")
