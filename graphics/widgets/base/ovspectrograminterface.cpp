/*
 * Derives unit facts from the virtual getters, so that widgets and scenes answer alike wherever
 * they store their settings.
 */
#include "graphics/widgets/base/ovspectrograminterface.h"

int OvSpectrogramInterface::displayUnitId() const
{
    return emu_id_of(measureUnit());
}

bool OvSpectrogramInterface::hasLinearUnit() const
{
    return emu_is_linear(measureUnit());
}

double OvSpectrogramInterface::unitScalingFactor() const
{
    const emsi_unit *scaling = unitScaling();
    return scaling ? double(scaling->factor) : 1.0;
}
