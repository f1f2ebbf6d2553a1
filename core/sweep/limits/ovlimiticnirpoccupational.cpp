/*
 * Holds the occupational exposure levels as three band tables, for E, H and B, and answers each
 * lookup by passing the matching table to levelAt(). The rows run from the highest band down, each
 * pairing a lower bound with a number and the rule applied to it.
 */
#include "core/sweep/limits/ovlimiticnirpoccupational.h"

#include "core/sweep/limits/ovexposurebands_p.h"
#include "core/values/units/emconv.h"

using namespace OvExposure;

namespace {

// clang-format off
constexpr Band VoltsPerMetre[] = {
    {Above,   2 * GHz, 137,    flat},
    {Above, 400 * MHz, 3,      timesRootMHz},
    {Above,  10 * MHz, 61,     flat},
    {Above,   1 * MHz, 610,    overMHz},
    {Above, 100 * kHz, 610,    flat},
    {Above,   3 * kHz, 170,    flat},
    {From,   25 * Hz,  500000, overHz},
    {From,    1 * Hz,  20000,  flat},
};

// At 300 Hz the neighbouring rows meet, since 240 / 0.3 is the 800 of the flat row. At 100 kHz
// they do not: the level is 80 up to there and 1.6 / 0.1 = 16 just above.
constexpr Band AmperesPerMetre[] = {
    {Above,   2 * GHz, 0.36,   flat},
    {Above, 400 * MHz, 0.008,  timesRootMHz},
    {Above,  10 * MHz, 0.16,   flat},
    {Above, 100 * kHz, 1.6,    overMHz},
    {Above,   3 * kHz, 80,     flat},
    {From,  300 * Hz,  240,    overKHz},
    {From,   25 * Hz,  800,    flat},
    {From,    8 * Hz,  20,     overKHz},
    {From,    1 * Hz,  163000, overHzSquared},
};

// These figures are in microtesla and value_B() scales them: 50 Hz reads 1000 here and reaches the
// caller as 0.001 T.
constexpr Band Microteslas[] = {
    {Above,   2 * GHz, 0.45,   flat},
    {Above, 400 * MHz, 0.01,   timesRootMHz},
    {Above,  10 * MHz, 0.2,    flat},
    {Above, 100 * kHz, 2,      overMHz},
    {Above,   3 * kHz, 100,    flat},
    {From,  300 * Hz,  300,    overKHz},
    {Above,  25 * Hz,  1000,   flat},
    {From,    8 * Hz,  25,     overKHz},
    {From,    1 * Hz,  200000, overHzSquared},
};
// clang-format on

} // namespace

OvLimitIcnirpOccupational::OvLimitIcnirpOccupational(int unitId)
    : OvLimitIcnirp(unitId)
{
}

// The cases mirror those of OvLimitIcnirp::value(), so the name agrees with the quantity returned.
QString OvLimitIcnirpOccupational::name() const
{
    switch (measureUnit()) {
    case EMU_AM:
        return QObject::tr("ICNIRP 2010 Occupational H-Field");
    case EMU_TESLA:
        return QObject::tr("ICNIRP 2010 Occupational B-Field");
    default:
        return QObject::tr("ICNIRP 2010 Occupational E-Field");
    }
}

QList<OvFrequency> OvLimitIcnirpOccupational::checkPointFrequencies() const
{
    return checkPoints(*this, VoltsPerMetre, AmperesPerMetre, Microteslas);
}

double OvLimitIcnirpOccupational::value_E(const OvFrequency &frequency) const
{
    return levelAt(VoltsPerMetre, frequency);
}

double OvLimitIcnirpOccupational::value_H(const OvFrequency &frequency) const
{
    return levelAt(AmperesPerMetre, frequency);
}

double OvLimitIcnirpOccupational::value_B(const OvFrequency &frequency) const
{
    return levelAt(Microteslas, frequency) * Microtesla;
}
