#include "data/ovdatalogging_p.h"

Q_LOGGING_CATEGORY(lcOvData, "ov.data")
