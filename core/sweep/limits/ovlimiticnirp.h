#pragma once

#include "core/sweep/limits/ovlimit.h"

/// What the built-in exposure limits share: reference levels from 1 Hz to 30 GHz for one of three
/// quantities, which the unit id selects: H for A/m, B for T, and E for any other.
///
/// Although their names say 2010, the levels are those of ICNIRP 2010 only up to 100 kHz, and
/// those of ICNIRP 1998 above. They are 0 below 1 Hz and run on above 30 GHz.
class OVCORE_EXPORT OvLimitIcnirp : public OvLimit
{
public:
    double value(const OvFrequency &frequency) const override;
    QString description() const override;
    OvFrequency begin() const override;
    OvFrequency end() const override;
    int measureUnit() const override;

    /// The electric field strength in V/m.
    virtual double value_E(const OvFrequency &frequency) const = 0;
    /// The magnetic field strength in A/m.
    virtual double value_H(const OvFrequency &frequency) const = 0;
    /// The magnetic flux density in T.
    virtual double value_B(const OvFrequency &frequency) const = 0;

protected:
    explicit OvLimitIcnirp(int unitId);

private:
    int m_unitId;
};
