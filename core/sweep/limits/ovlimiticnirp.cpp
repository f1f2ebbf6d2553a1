/*
 * Picks the level function by the unit id given at construction, and supplies the range and
 * description that the built-in exposure limits share.
 */
#include "core/sweep/limits/ovlimiticnirp.h"

#include "core/values/units/emconv.h"

OvLimitIcnirp::OvLimitIcnirp(int unitId)
    : m_unitId(unitId)
{
}

double OvLimitIcnirp::value(const OvFrequency &frequency) const
{
    switch (m_unitId) {
    case EMU_AM:
        return value_H(frequency);
    case EMU_TESLA:
        return value_B(frequency);
    default:
        return value_E(frequency);
    }
}

QString OvLimitIcnirp::description() const
{
    return QObject::tr("26. BImSchV Limit (German national limit) = ICNIRP-Formular (2010)");
}

OvFrequency OvLimitIcnirp::begin() const
{
    return OvFrequency(1, OvFrequency::Hz);
}

OvFrequency OvLimitIcnirp::end() const
{
    return OvFrequency(30, OvFrequency::GHz);
}

// An id that value() does not recognise gets E levels there but is still reported unchanged here.
int OvLimitIcnirp::measureUnit() const
{
    return m_unitId;
}
