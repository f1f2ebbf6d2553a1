/*
 * Holds the exposure levels for the general public as three band tables and answers value_E(),
 * value_H() and value_B() from them through levelAt(). The tables sit in an unnamed namespace,
 * which keeps them apart from the occupational ones of the same names. A changed bound affects
 * both the levels and the check points, because both are taken from these tables.
 */
#include "core/sweep/limits/ovlimiticnirppopulation.h"

#include "core/sweep/limits/ovexposurebands_p.h"
#include "core/values/units/emconv.h"

using namespace OvExposure;

namespace {

// clang-format off
constexpr Band VoltsPerMetre[] = {
    {Above,   2 * GHz, 61,     flat},
    {Above, 400 * MHz, 1.375,  timesRootMHz},
    {Above,  10 * MHz, 28,     flat},
    {Above,   1 * MHz, 87,     overRootMHz},
    {Above, 100 * kHz, 87,     flat},
    {Above,   3 * kHz, 83,     flat},
    {From,   50 * Hz,  250,    overKHz},
    {From,    1 * Hz,  5000,   flat},
};

// The low bands join without a step: at 8 Hz both 4 / 0.008 and 32000 / 64 give 500, and at 400 Hz
// 64 / 0.4 gives the flat 160.
constexpr Band AmperesPerMetre[] = {
    {Above,   2 * GHz, 0.16,   flat},
    {Above, 400 * MHz, 0.0037, timesRootMHz},
    {Above,  10 * MHz, 0.073,  flat},
    {Above, 150 * kHz, 0.73,   overMHz},
    {Above, 100 * kHz, 5,      flat},
    {Above,   3 * kHz, 21,     flat},
    {From,  400 * Hz,  64,     overKHz},
    {From,   25 * Hz,  160,    flat},
    {From,    8 * Hz,  4,      overKHz},
    {From,    1 * Hz,  32000,  overHzSquared},
};

// The bounds at 8, 25 and 400 Hz are Above here but From in the H table. The level is the same
// either way, as the rows on both sides give 625, 200 and 200 there.
constexpr Band Microteslas[] = {
    {Above,   2 * GHz, 0.2,    flat},
    {Above, 400 * MHz, 0.0046, timesRootMHz},
    {Above,  10 * MHz, 0.092,  flat},
    {Above, 150 * kHz, 0.92,   overMHz},
    {Above, 100 * kHz, 6.25,   flat},
    {Above,   3 * kHz, 27,     flat},
    {Above, 400 * Hz,  80,     overKHz},
    {Above,  25 * Hz,  200,    flat},
    {Above,   8 * Hz,  5,      overKHz},
    {From,    1 * Hz,  40000,  overHzSquared},
};
// clang-format on

} // namespace

OvLimitIcnirpPopulation::OvLimitIcnirpPopulation(int unitId)
    : OvLimitIcnirp(unitId)
{
}

QString OvLimitIcnirpPopulation::name() const
{
    switch (measureUnit()) {
    case EMU_AM:
        return QObject::tr("ICNIRP 2010 Population H-Field");
    case EMU_TESLA:
        return QObject::tr("ICNIRP 2010 Population B-Field");
    default:
        return QObject::tr("ICNIRP 2010 Population E-Field");
    }
}

QList<OvFrequency> OvLimitIcnirpPopulation::checkPointFrequencies() const
{
    return checkPoints(*this, VoltsPerMetre, AmperesPerMetre, Microteslas);
}

double OvLimitIcnirpPopulation::value_E(const OvFrequency &frequency) const
{
    return levelAt(VoltsPerMetre, frequency);
}

double OvLimitIcnirpPopulation::value_H(const OvFrequency &frequency) const
{
    return levelAt(AmperesPerMetre, frequency);
}

// The table is in microtesla, so the 200 found at 50 Hz is returned as 0.0002 T.
double OvLimitIcnirpPopulation::value_B(const OvFrequency &frequency) const
{
    return levelAt(Microteslas, frequency) * Microtesla;
}
