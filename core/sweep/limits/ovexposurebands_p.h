#pragma once

#include "core/sweep/limits/ovlimit.h"

#include <algorithm>
#include <cmath>

/// The words in which the tables of exposure levels are written.
namespace OvExposure {

constexpr double Hz = 1.0;
constexpr double kHz = 1e3;
constexpr double MHz = 1e6;
constexpr double GHz = 1e9;
constexpr double Microtesla = 1e-6;

/// Whether the lower edge of a band belongs to it.
enum Edge { From, Above };

// How a band's level follows from its coefficient and the frequency in hertz.
inline double flat(double level, double)
{
    return level;
}
inline double timesRootMHz(double level, double hertz)
{
    return level * std::sqrt(hertz / MHz);
}
inline double overRootMHz(double level, double hertz)
{
    return level / std::sqrt(hertz / MHz);
}
inline double overMHz(double level, double hertz)
{
    return level / (hertz / MHz);
}
inline double overKHz(double level, double hertz)
{
    return level / (hertz / kHz);
}
inline double overHz(double level, double hertz)
{
    return level / hertz;
}
inline double overHzSquared(double level, double hertz)
{
    return level / (hertz * hertz);
}

/// One row of a table, which lists its bands from the highest down.
struct Band
{
    Edge edge;
    double lowerHertz;
    double coefficient;
    double (*formula)(double coefficient, double hertz);
};

/// The level of the band that contains \a frequency; 0 below the lowest band.
template<std::size_t Count>
double levelAt(const Band (&bands)[Count], const OvFrequency &frequency)
{
    const double hertz = frequency.floatValue();
    for (const Band &band : bands) {
        if (band.edge == From ? hertz >= band.lowerHertz : hertz > band.lowerHertz)
            return band.formula(band.coefficient, hertz);
    }
    return 0.0;
}

/// The ends of \a limit and, once each, the edges of all \a tables, in ascending order.
template<typename... Tables>
QList<OvFrequency> checkPoints(const OvLimit &limit, const Tables &...tables)
{
    QList<OvFrequency> frequencies;
    const auto addEdges = [&](const auto &bands) {
        for (const Band &band : bands) {
            const OvFrequency edge(band.lowerHertz, OvFrequency::Hz);
            if (!frequencies.contains(edge))
                frequencies.append(edge);
        }
    };
    (addEdges(tables), ...);

    frequencies << limit.begin() << limit.end();
    std::sort(frequencies.begin(), frequencies.end());
    return frequencies;
}

} // namespace OvExposure
