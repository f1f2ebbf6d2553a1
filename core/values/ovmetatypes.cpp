/*
 * Registers the value types with Qt's meta-type system while the program or library is being
 * loaded, so no caller has to do it before the first connection.
 */
#include "core/sweep/ovsweep.h"
#include "core/values/calibration/ovcalibrationdata.h"
#include "core/values/ovfrequency.h"
#include "core/values/ovgeodata.h"
#include "core/values/ovmeasurementvalue.h"
#include "core/values/triggers/ovtrigger.h"
#include "core/values/units/emconv.h"

namespace {

/// A queued connection made by signature string looks its argument types up by name.
void registerValueTypes()
{
    qRegisterMetaType<OvCalibrationData>();
    qRegisterMetaType<OvCalibrationData::CalibrationType>();
    qRegisterMetaType<OvFrequency>();
    qRegisterMetaType<OvFrequency::Unit>();
    qRegisterMetaType<OvGeoData>();
    qRegisterMetaType<OvMeasurementValue>();
    qRegisterMetaType<OvSweep>();
    qRegisterMetaType<OvTrigger>();
    qRegisterMetaType<const emsi_unit *>();
    qRegisterMetaType<const emu_entry *>();
}

} // namespace

// Runs during static initialisation, when there may be no application object yet, so the function
// must not depend on one.
Q_CONSTRUCTOR_FUNCTION(registerValueTypes)
