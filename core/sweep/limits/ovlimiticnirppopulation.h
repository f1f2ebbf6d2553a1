#pragma once

#include "core/sweep/limits/ovlimiticnirp.h"

/// The exposure levels for the general public: ICNIRP 2010 up to 100 kHz, ICNIRP 1998 above.
class OVCORE_EXPORT OvLimitIcnirpPopulation : public OvLimitIcnirp
{
public:
    /// \a unitId selects the quantity: A/m, T, or else V/m.
    explicit OvLimitIcnirpPopulation(int unitId);

    QString name() const override;
    QList<OvFrequency> checkPointFrequencies() const override;

    double value_E(const OvFrequency &frequency) const override;
    double value_H(const OvFrequency &frequency) const override;
    double value_B(const OvFrequency &frequency) const override;
};
