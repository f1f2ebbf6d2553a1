#include "core/device/ftdi/ovvorantixchipinformation.h"

// Hosts connect by signature string, which needs the type to be known by name from the start.
static void registerChipInformation()
{
    qRegisterMetaType<OvVorantixChipInformation>();
}
Q_CONSTRUCTOR_FUNCTION(registerChipInformation)
