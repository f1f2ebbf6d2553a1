#include "graphics/ovgraphicslogging_p.h"

Q_LOGGING_CATEGORY(lcOvGraphics, "ov.graphics")
