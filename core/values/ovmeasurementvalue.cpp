/*
 * Converts a level between units and turns it into text. The inline convertTo() hands a change of
 * unit to converted(), which sends plain points through emconv() and probe readings first through
 * convertProbeValue(). That step yields a point without the probe mark in extra, so the
 * convertTo() after it takes the plain path and the calls go no deeper.
 */
#include "core/values/ovmeasurementvalue.h"

#include "core/ovcorelogging_p.h"

#include <cmath>

namespace {

/// The voltage of 0 dBm at 50 ohm.
constexpr double VoltsAtZeroDbm = 0.22360679774997896;

/// A prefix is chosen so that at least this much of it is shown.
constexpr double LeastDisplayValue = 5.0;

/// The unit through which a probe reading reaches \a target; EMU_INVALID when a probe says nothing about it.
int probeUnitFor(int target)
{
    switch (target) {
    case EMU_DBT:
    case EMU_DBUT:
    case EMU_TESLA:
    case EMU_GAUSS:
        return EMU_TESLA;
    case EMU_VM:
    case EMU_DBUVM:
    case EMU_DBVM:
        return EMU_VM;
    case EMU_DBV:
    case EMU_VOLT:
    case EMU_DBUV:
        return EMU_VOLT;
    default:
        return EMU_INVALID;
    }
}

} // namespace

OvMeasurementValue OvMeasurementValue::convertTo(const emu_entry *target) const
{
    if (!target)
        qCWarning(lcOvCore, "warning: converting to null-pointer unit is undefined");
    return convertTo(emu_id_of(target));
}

OvMeasurementValue OvMeasurementValue::converted(int target) const
{
    if (!emu_find(target))
        return *this;

    double gain = extra;
    if (isProbeReading()) {
        const int probeUnit = probeUnitFor(target);
        if (probeUnit != EMU_INVALID)
            return convertProbeValue(quint8(probeUnit)).convertTo(target);
        // The mark of 10000 plus the factor must not reach emconv() as a gain, so a target that a
        // probe says nothing about, such as dBm, is converted with none.
        gain = 0.0;
    }

    // Stays NaN when emconv() writes no level.
    double level = std::numeric_limits<double>::quiet_NaN();
    emconv(value, unitId, &level, target, EMCONV_IMPEDANCE, gain, static_cast<unsigned long>(frequency.intValue()));
    return OvMeasurementValue(level, quint8(target), frequency, timestamp, gain);
}

OvMeasurementValue OvMeasurementValue::convertProbeValue(unsigned char target) const
{
    double dbm = value;
    if (unitId == EMU_VOLT)
        emconv_volt2dbm(value, &dbm, EMCONV_IMPEDANCE);
    // With -30 dBm, an extra of 10020 and 100 MHz, the factor is 20 dB and the response 40 dB: -30
    // + 20 - 40 = -50 dBV/m, or -30 - 20 - 40 = -90 dBT.
    const double probeFactor = extra - ProbeOffset;
    const double frequencyResponse = 20.0 * std::log10(frequency.floatValue(OvFrequency::MHz));

    switch (target) {
    case EMU_VM:
        return OvMeasurementValue(dbm + probeFactor - frequencyResponse, EMU_DBVM, frequency, timestamp)
            .convertTo(EMU_VM);
    case EMU_TESLA:
        return OvMeasurementValue(dbm - probeFactor - frequencyResponse, EMU_DBT, frequency, timestamp)
            .convertTo(EMU_TESLA);
    case EMU_VOLT: {
        // Probe factor and frequency do not enter the voltage: -20 dBm gives 0.1 * 0.2236, about
        // 0.0224 V.
        OvMeasurementValue voltage(std::pow(10.0, dbm / 20.0) * VoltsAtZeroDbm, EMU_VOLT, frequency, timestamp);
        voltage.sensorIndex = sensorIndex;
        return voltage;
    }
    default:
        return *this;
    }
}

QString OvMeasurementValue::formatValueString(bool localized) const
{
    const QString number = localized ? QStringLiteral("%L1") : QStringLiteral("%1");
    const emu_entry *unit = emu_find(unitId);
    if (!unit)
        return number.arg(value);
    if (!emu_is_linear(unit))
        return number.arg(value, 0, 'f', 2) + QLatin1Char(' ') + emu_symbol(unit);

    // 0.0125 V/m is 12.5 in milli, which reaches the least value of 5.
    const emsi_unit *prefix = emsi_find_scale(value, LeastDisplayValue);
    const double scaled = emsi_scaled(value, prefix);
    return number.arg(scaled, 0, 'f', 3) + QLatin1Char(' ') + emsi_symbol(prefix) + emu_symbol(unit);
}
