/*
 * Converts one level from one unit to another by chaining small helpers through a few pivot
 * quantities: watts, dBm, volts and power density in W/m². The helpers in the unnamed namespace
 * hold most of the formulas, and the exported functions combine them, writing the answer through
 * the result pointer. The antenna enters only through receivedDbm() and incidentDensity(), which
 * undo each other for equal gain and frequency. No state is kept and no input is checked: the
 * logarithm of zero comes out as minus infinity and that of a negative level as NaN.
 */
#include "core/values/units/emconv_pairs.h"

#include <cmath>

namespace {

// In ohm, the ratio of V/m to A/m in a plane wave. Conversions that use it assume the far field.
constexpr double FieldImpedance = 376.7304;
constexpr double MagneticConstant = 1.2566370614359173e-6;
constexpr double AmperesPerMetrePerOersted = 79.57747154568912;
// LeastApertureFactor is worked out from this value and FourPi: 12.566 / (3e8 / 0.01)² =
// 1.396e-20. Change them together.
constexpr double SpeedOfLight = 3e8;
constexpr double FourPi = 12.5663706144;
constexpr double SquareCentimetresPerSquareMetre = 10000.0;
constexpr double GaussPerTesla = 10000.0;
constexpr double TeslaPerGauss = 0.0001;
// One watt is 1000 mW, which is 30 dB above the 1 mW reference of dBm.
constexpr double DbmPerDbWatt = 30.0;
// Holds for amplitudes only, where a factor of 1e6 is 20 * 6 = 120 dB.
constexpr double DbMicroOffset = 120.0;

/// The aperture factor at 0.01 Hz, which stands in for that at 0 Hz.
constexpr double LeastApertureFactor = 1.3962634016e-20;

// The factor is 20 because power goes with the square of an amplitude. Powers must go through
// wattsToDbm() instead, which uses 10.
double toDb(double amplitude)
{
    return 20.0 * std::log10(amplitude);
}

double fromDb(double level)
{
    return std::pow(10.0, level / 20.0);
}

double toDbMicro(double amplitude)
{
    return toDb(amplitude) + DbMicroOffset;
}

// Takes the offset off before the power of ten, so 120 dBμV becomes 0 dBV and then 1 V.
double fromDbMicro(double level)
{
    return fromDb(level - DbMicroOffset);
}

double wattsToDbm(double watts)
{
    return 10.0 * std::log10(watts) + DbmPerDbWatt;
}

double dbmToWatts(double dbm)
{
    return std::pow(10.0, (dbm - DbmPerDbWatt) / 10.0);
}

// Uses P = V² / R, so 1 V at 50 ohm is 0.02 W or 13.01 dBm. Squaring drops the sign of the
// voltage. An impedance of 0 gives infinity, or NaN for 0 V.
double voltsToDbm(double volts, double impedance)
{
    return wattsToDbm(volts * volts / impedance);
}

// The root makes the voltage non-negative: 0 dBm at 50 ohm is sqrt(0.001 * 50) = 0.224 V.
double dbmToVolts(double dbm, double impedance)
{
    return std::sqrt(dbmToWatts(dbm) * impedance);
}

// Power density of a plane wave, E² / Z: 1 V/m carries 0.00265 W/m². The field conversions that
// involve an antenna meet in this unit.
double densityOf(double voltsPerMetre)
{
    return voltsPerMetre * voltsPerMetre / FieldImpedance;
}

double electricField(double density)
{
    return std::sqrt(density * FieldImpedance);
}

// Magnetic field strength in A/m, from H² = S / Z. electricField() multiplies by the impedance
// where this divides.
double magneticField(double density)
{
    return std::sqrt(density / FieldImpedance);
}

/// The inverse of an isotropic antenna's effective area.
double apertureFactor(unsigned long frequency)
{
    // Without this case the wavelength would be infinite and the factor 0, so receivedDbm() would
    // divide by zero. emconv4() and emconv5() pass a frequency of 0.
    if (frequency == 0)
        return LeastApertureFactor;
    // At 1 GHz the wavelength is 0.3 m and the factor 12.566 / 0.09 = 139.6 per m². It grows with
    // the square of the frequency, so ten times the frequency costs 20 dB of received power.
    const double wavelength = SpeedOfLight / double(frequency);
    return FourPi / (wavelength * wavelength);
}

/// The power that an antenna delivers in a field of \a density W/m².
double receivedDbm(double density, double gain, unsigned long frequency)
{
    // The gain is in dB and is therefore added after the logarithm. A field of 1 W/m² at 1 GHz
    // yields 1 / 139.6 = 7.16 mW, or 8.55 dBm at 0 dBi and 18.55 dBm at 10 dBi.
    return wattsToDbm(density / apertureFactor(frequency)) + gain;
}

/// The inverse of receivedDbm().
double incidentDensity(double dbm, double gain, unsigned long frequency)
{
    // The gain has to come off while the level is still in dB, before the change to watts.
    return dbmToWatts(dbm - gain) * apertureFactor(frequency);
}

} // namespace

// Takes the power as spread over one square metre, so the number stays the same. No antenna is
// involved, unlike in emconv_dbm2wm2().
void emconv_watt2wm2(double value, double *result)
{
    *result = value;
}

void emconv_watt2wcm2(double value, double *result)
{
    *result = value / SquareCentimetresPerSquareMetre;
}

void emconv_wm22wcm2(double value, double *result)
{
    *result = value / SquareCentimetresPerSquareMetre;
}

void emconv_wcm22wm2(double value, double *result)
{
    *result = value * SquareCentimetresPerSquareMetre;
}

void emconv_tesla2gauss(double value, double *result)
{
    *result = value * GaussPerTesla;
}

void emconv_gauss2tesla(double value, double *result)
{
    *result = value * TeslaPerGauss;
}

void emconv_tesla2am(double value, double *result)
{
    *result = value / MagneticConstant;
}

// Goes by way of A/m: 1 T is 795775 A/m, which is 10000 Oe.
void emconv_tesla2oe(double value, double *result)
{
    *result = value / MagneticConstant / AmperesPerMetrePerOersted;
}

void emconv_am2oe(double value, double *result)
{
    *result = value / AmperesPerMetrePerOersted;
}

void emconv_oe2am(double value, double *result)
{
    *result = value * AmperesPerMetrePerOersted;
}

void emconv_vm2am(double value, double *result)
{
    *result = value / FieldImpedance;
}

void emconv_vm2wm2(double value, double *result)
{
    *result = densityOf(value);
}

void emconv_vm2wcm2(double value, double *result)
{
    *result = densityOf(value) / SquareCentimetresPerSquareMetre;
}

// Reads the watts as W/m², as emconv_watt2wm2() does.
void emconv_watt2am(double value, double *result)
{
    *result = magneticField(value);
}

void emconv_wm22am(double value, double *result)
{
    *result = magneticField(value);
}

// Z * sqrt(S / Z) equals sqrt(S * Z), so this agrees with emconv_wm22vm() up to rounding.
void emconv_watt2vm(double value, double *result)
{
    *result = FieldImpedance * magneticField(value);
}

void emconv_wm22vm(double value, double *result)
{
    *result = electricField(value);
}

void emconv_watt2dbm(double value, double *result)
{
    *result = wattsToDbm(value);
}

void emconv_dtodb20(double value, double *result)
{
    *result = toDb(value);
}

void emconv_vm2dbuvm(double value, double *result)
{
    *result = toDbMicro(value);
}

void emconv_tesla2dbut(double value, double *result)
{
    *result = toDbMicro(value);
}

void emconv_dbm2watt(double value, double *result)
{
    *result = dbmToWatts(value);
}

void emconv_db20tod(double value, double *result)
{
    *result = fromDb(value);
}

void emconv_dbu20tod(double value, double *result)
{
    *result = fromDbMicro(value);
}

void emconv_volt2dbm(double value, double *result, double impedance)
{
    *result = voltsToDbm(value, impedance);
}

void emconv_dbm2volt(double value, double *result, double impedance)
{
    *result = dbmToVolts(value, impedance);
}

void emconv_dbv2dbm(double value, double *result, double impedance)
{
    *result = voltsToDbm(fromDb(value), impedance);
}

// A handy check at 50 ohm: 107 dBμV is 0.224 V, which is about 0 dBm.
void emconv_dbuv2dbm(double value, double *result, double impedance)
{
    *result = voltsToDbm(fromDbMicro(value), impedance);
}

void emconv_dbm2dbv(double value, double *result, double impedance)
{
    *result = toDb(dbmToVolts(value, impedance));
}

void emconv_dbm2dbuv(double value, double *result, double impedance)
{
    *result = toDbMicro(dbmToVolts(value, impedance));
}

// The impedance cancels out on the way to dBm and back, yet it must be positive: 0 turns the
// result into NaN. A negative voltage yields the level of its magnitude, since the square drops
// the sign.
void emconv_volt2dbuv(double value, double *result, double impedance)
{
    *result = toDbMicro(dbmToVolts(voltsToDbm(value, impedance), impedance));
}

void emconv_wm22dbm(double value, double *result, double gain, unsigned long frequency)
{
    *result = receivedDbm(value, gain, frequency);
}

void emconv_wcm22dbm(double value, double *result, double gain, unsigned long frequency)
{
    *result = receivedDbm(value * SquareCentimetresPerSquareMetre, gain, frequency);
}

void emconv_vm2dbm(double value, double *result, double gain, unsigned long frequency)
{
    *result = receivedDbm(densityOf(value), gain, frequency);
}

void emconv_dbm2wm2(double value, double *result, double gain, unsigned long frequency)
{
    *result = incidentDensity(value, gain, frequency);
}

void emconv_dbm2wcm2(double value, double *result, double gain, unsigned long frequency)
{
    *result = incidentDensity(value, gain, frequency) / SquareCentimetresPerSquareMetre;
}

void emconv_dbvm2dbm(double value, double *result, double gain, unsigned long frequency)
{
    *result = receivedDbm(densityOf(fromDb(value)), gain, frequency);
}

void emconv_dbuvm2dbm(double value, double *result, double gain, unsigned long frequency)
{
    *result = receivedDbm(densityOf(fromDbMicro(value)), gain, frequency);
}

void emconv_vm2watt(double value, double *result, double gain, unsigned long frequency)
{
    *result = dbmToWatts(receivedDbm(densityOf(value), gain, frequency));
}

void emconv_dbm2am(double value, double *result, double gain, unsigned long frequency)
{
    *result = magneticField(incidentDensity(value, gain, frequency));
}

void emconv_dbm2dbam(double value, double *result, double gain, unsigned long frequency)
{
    *result = toDb(magneticField(incidentDensity(value, gain, frequency)));
}

void emconv_dbm2oe(double value, double *result, double gain, unsigned long frequency)
{
    *result = magneticField(incidentDensity(value, gain, frequency)) / AmperesPerMetrePerOersted;
}

// Goes to the receiver and back with the same gain and frequency, which therefore cancel out. What
// remains, up to rounding, is the field divided by the impedance of free space, in oersted.
void emconv_vm2oe(double value, double *result, double gain, unsigned long frequency)
{
    *result = magneticField(incidentDensity(receivedDbm(densityOf(value), gain, frequency), gain, frequency))
              / AmperesPerMetrePerOersted;
}

void emconv_dbm2vm(double value, double *result, double gain, unsigned long frequency)
{
    *result = electricField(incidentDensity(value, gain, frequency));
}

void emconv_dbm2dbvm(double value, double *result, double gain, unsigned long frequency)
{
    *result = toDb(electricField(incidentDensity(value, gain, frequency)));
}

void emconv_dbm2dbuvm(double value, double *result, double gain, unsigned long frequency)
{
    *result = toDbMicro(electricField(incidentDensity(value, gain, frequency)));
}

void emconv_volt2oe(double value, double *result, double impedance, double gain, unsigned long frequency)
{
    *result = magneticField(incidentDensity(voltsToDbm(value, impedance), gain, frequency)) / AmperesPerMetrePerOersted;
}

void emconv_volt2am(double value, double *result, double impedance, double gain, unsigned long frequency)
{
    *result = magneticField(incidentDensity(voltsToDbm(value, impedance), gain, frequency));
}

void emconv_volt2dbvm(double value, double *result, double impedance, double gain, unsigned long frequency)
{
    *result = toDb(electricField(incidentDensity(voltsToDbm(value, impedance), gain, frequency)));
}

void emconv_volt2vm(double value, double *result, double impedance, double gain, unsigned long frequency)
{
    *result = electricField(incidentDensity(voltsToDbm(value, impedance), gain, frequency));
}

void emconv_vm2volt(double value, double *result, double impedance, double gain, unsigned long frequency)
{
    *result = dbmToVolts(receivedDbm(densityOf(value), gain, frequency), impedance);
}

void emconv_vm2dbv(double value, double *result, double impedance, double gain, unsigned long frequency)
{
    *result = toDb(dbmToVolts(receivedDbm(densityOf(value), gain, frequency), impedance));
}

void emconv_vm2dbuv(double value, double *result, double impedance, double gain, unsigned long frequency)
{
    *result = toDbMicro(dbmToVolts(receivedDbm(densityOf(value), gain, frequency), impedance));
}

// The chain is field, density, received power, voltage. At 1 GHz, 0 dBi and 50 ohm, 120 dBμV/m is
// 1 V/m, then 0.00265 W/m², 19 μW and 0.0308 V, which is 89.8 dBμV.
void emconv_dbuvm2dbuv(double value, double *result, double impedance, double gain, unsigned long frequency)
{
    *result = toDbMicro(dbmToVolts(receivedDbm(densityOf(fromDbMicro(value)), gain, frequency), impedance));
}
