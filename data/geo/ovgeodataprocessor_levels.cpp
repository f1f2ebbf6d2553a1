// Reduces the positioned sweeps to what the export shows of them.

#include "data/geo/ovgeodataprocessor_p.h"

#include <cmath>
#include <functional>

namespace {

/// The export unit and its linear counterpart. Where the unit table converts a level to only one of the
/// two, the other is reached through it.
class ExportUnit
{
public:
    explicit ExportUnit(const emu_entry &unit)
        : m_id(unit.id)
        , m_linearId(emu_is_linear(&unit) ? unit.id : unit.base)
    {
    }

    OvMeasurementValue convert(const OvMeasurementValue &point) const { return convert(point, m_id, m_linearId); }
    OvMeasurementValue linear(const OvMeasurementValue &point) const { return convert(point, m_linearId, m_id); }

private:
    static OvMeasurementValue convert(const OvMeasurementValue &point, int target, int detour)
    {
        const OvMeasurementValue direct = point.convertTo(target);
        return std::isnan(direct.value) ? point.convertTo(detour).convertTo(target) : direct;
    }

    int m_id;
    int m_linearId;
};

/// The point of \a sweep that lies \a beyond all others in \a unit. The sweep's \a own extreme is only
/// a first guess: a conversion to field strength depends on the frequency, and so changes the order.
template<typename Compare>
OvMeasurementValue extremePoint(const OvSweep &sweep, const OvMeasurementValue &own, const ExportUnit &unit,
                                Compare beyond)
{
    // The empty point says that no point counts for the sweep. It must not pass for a measured 0 dBm.
    const bool takeAny = own.isEmpty();
    OvMeasurementValue extreme = unit.convert(takeAny ? sweep.constFirst() : own);
    for (const OvMeasurementValue &point : sweep) {
        if (point.frequency.isNull() && !takeAny)
            continue;
        const OvMeasurementValue candidate = unit.convert(point);
        if (beyond(candidate.value, extreme.value) || (std::isnan(extreme.value) && !std::isnan(candidate.value)))
            extreme = candidate;
    }
    return extreme;
}

OvMeasurementValue averageLevel(const OvSweep &sweep, const ExportUnit &unit)
{
    OvMeasurementValue sum = unit.linear(sweep.constFirst());
    for (int i = 1; i < sweep.size(); ++i)
        sum += unit.linear(sweep.at(i)).value;
    return unit.convert(sum / sweep.size());
}

float compassHeading(const OvGeoData &position)
{
    const double heading = position.estimateHeading(true);
    return std::isfinite(heading) ? float(heading) : 0.0f;
}

OvGeoDataProcessor::KmlRelevantData exportRecord(const OvSweep &sweep, const ExportUnit &unit)
{
    OvGeoData position = sweep.geoData();
    const float heading = compassHeading(position);
    if (position.name.isEmpty())
        position.name = position.time.toString(Qt::ISODate);
    position.description = OvPlacemarkTable::begin(position, 'f');
    if (heading != 0.0f) {
        position.description +=
            OvPlacemarkTable::row(QStringLiteral("Compass Heading"), QStringLiteral("%1 &deg;").arg(heading));
    }
    return {position, heading, extremePoint(sweep, sweep.minimum(), unit, std::less<>()),
            extremePoint(sweep, sweep.maximum(), unit, std::greater<>()), averageLevel(sweep, unit)};
}

/// Replaces \a extreme by \a candidate if that lies \a beyond it, and leaves it in the candidate's unit.
template<typename Compare>
void widen(OvMeasurementValue &extreme, const OvMeasurementValue &candidate, Compare beyond)
{
    // One level without a finite value in this unit, such as 0 V/m in dB, must not flatten all profiles.
    if (!std::isfinite(candidate.value))
        return;
    const OvMeasurementValue current = extreme.convertTo(candidate.unitId);
    const bool stands = !extreme.isEmpty() && std::isfinite(current.value) && !beyond(candidate.value, current.value);
    extreme = stands ? current : candidate;
}

} // namespace

void OvGeoDataProcessorPrivate::widenExtremes(const OvGeoDataProcessor::KmlRelevantData &record)
{
    widen(minimumValue, record.minimum, std::less<>());
    widen(maximumValue, record.maximum, std::greater<>());
}

void OvGeoDataProcessor::processMeasurementData(const emu_entry *unit)
{
    if (d->sweeps.isEmpty() || d->sweeps.constFirst().isEmpty())
        return;
    if (!unit)
        unit = emu_find(d->sweeps.constFirst().constFirst().unitId);
    if (!unit)
        return;

    for (const OvSweep &sweep : std::as_const(d->sweeps)) {
        if (sweep.isEmpty() || sweep.geoData().isEmpty())
            continue;
        d->kmlData.append(exportRecord(sweep, ExportUnit(*unit)));
        d->widenExtremes(d->kmlData.constLast());
    }
}
