#include "data/ovdatalogging_p.h"

// Debug messages are for whoever turns them on; warnings reach every host.
Q_LOGGING_CATEGORY(lcOvData, "ov.data", QtInfoMsg)
