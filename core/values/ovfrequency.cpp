#include "core/values/ovfrequency.h"

#include <QDebug>

#include <cfloat>

namespace {

/// How far, relative to its size, a product of two doubles may lie from the exact one.
constexpr double RoundingError = 2 * DBL_EPSILON;

/// A unit is used for display from this many of it upwards.
constexpr qint64 LeastDisplayCount = 5;

} // namespace

void OvFrequency::setValue(double value, Unit unit)
{
    constexpr double scale = DecihertzPerHertz;
    double hertz = value;
    if (unit == dHz)
        hertz = value / scale;
    else if (unit != NoUnit)
        hertz = value * double(factorForUnit(unit));

    const double nearest = std::round(hertz);
    const bool isWhole = !std::isfinite(hertz) || std::abs(hertz - nearest) <= std::abs(hertz) * RoundingError;
    m_whole = Ov::saturatingCast<qint64>(isWhole ? nearest : hertz);
    if (isWhole)
        m_fraction = 0.0;
    else if (unit == dHz)
        m_fraction = std::floor(value - double(m_whole) * scale) / scale;
    else // by way of tenths, so that 16.7 Hz and 167 dHz are the same frequency
        m_fraction = (hertz * scale - double(m_whole) * scale) / scale;
}

OvFrequency::Unit OvFrequency::autoUnit() const
{
    const qint64 hertz = absIntValue();
    for (const Unit unit : {THz, GHz, MHz, kHz}) {
        if (hertz >= LeastDisplayCount * factorForUnit(unit))
            return unit;
    }
    return Hz;
}

const char *OvFrequency::suffixForUnit(Unit unit)
{
    constexpr const char *suffixes[] = {dHz_Suffix, "", Hz_Suffix, kHz_Suffix, MHz_Suffix, GHz_Suffix, THz_Suffix};
    return unit >= dHz && unit <= THz ? suffixes[unit - dHz] : "";
}

QDebug operator<<(QDebug debug, const OvFrequency &frequency)
{
    const QDebugStateSaver saver(debug);
    return debug.nospace().noquote() << "OvFrequency(" << frequency.toDisplayString() << ')';
}
