/*
 * Declares a free function for each supported direction between two units, grouped by what the
 * formula needs besides the level: nothing, the impedance, the antenna data or both. The parameter
 * lists of the four groups match the four function pointers of emconv_entry, so a new function has
 * to take one of them to fit into a table row. Callers must pass a valid result pointer, and they
 * get no status back: unusable input shows up as infinity or NaN in the result.
 */
#pragma once

// The conversion of each pair of units, without the table look-up of emconv(). Impedance is in ohm,
// antenna gain in dBi and frequency in hertz.

#include "core/ovcore_export.h"

// Pairs that need nothing but the level. "dtodb20" is 20 log10, "db20tod" its inverse, and
// "dbu20tod" the inverse for a dBμ unit.
OVCORE_EXPORT void emconv_watt2wm2(double value, double *result);
OVCORE_EXPORT void emconv_watt2wcm2(double value, double *result);
OVCORE_EXPORT void emconv_wm22wcm2(double value, double *result);
OVCORE_EXPORT void emconv_wcm22wm2(double value, double *result);
OVCORE_EXPORT void emconv_tesla2gauss(double value, double *result);
OVCORE_EXPORT void emconv_gauss2tesla(double value, double *result);
// Gives the field strength that belongs to this flux density in vacuum.
OVCORE_EXPORT void emconv_tesla2am(double value, double *result);
OVCORE_EXPORT void emconv_tesla2oe(double value, double *result);
OVCORE_EXPORT void emconv_am2oe(double value, double *result);
OVCORE_EXPORT void emconv_oe2am(double value, double *result);
// Holds for a plane wave, not close to a source, where the two fields have no fixed ratio.
OVCORE_EXPORT void emconv_vm2am(double value, double *result);
OVCORE_EXPORT void emconv_vm2wm2(double value, double *result);
OVCORE_EXPORT void emconv_vm2wcm2(double value, double *result);
OVCORE_EXPORT void emconv_watt2am(double value, double *result);
OVCORE_EXPORT void emconv_wm22am(double value, double *result);
// Takes the watts as W/m², so 1 W becomes sqrt(376.73) = 19.4 V/m.
OVCORE_EXPORT void emconv_watt2vm(double value, double *result);
OVCORE_EXPORT void emconv_wm22vm(double value, double *result);
// 1 W gives 30 dBm, and 0 W gives minus infinity.
OVCORE_EXPORT void emconv_watt2dbm(double value, double *result);
// Fits units whose dB reference is one whole unit, such as V with dBV: 10 V becomes 20 dBV. For a
// reference of one millionth, use the functions that add 120 dB.
OVCORE_EXPORT void emconv_dtodb20(double value, double *result);
OVCORE_EXPORT void emconv_vm2dbuvm(double value, double *result);
OVCORE_EXPORT void emconv_tesla2dbut(double value, double *result);
OVCORE_EXPORT void emconv_dbm2watt(double value, double *result);
OVCORE_EXPORT void emconv_db20tod(double value, double *result);
OVCORE_EXPORT void emconv_dbu20tod(double value, double *result);

// Between power and voltage at the receiver input.
OVCORE_EXPORT void emconv_volt2dbm(double value, double *result, double impedance);
// The impedance must be the one used for the way to dBm, or the voltage does not come back.
OVCORE_EXPORT void emconv_dbm2volt(double value, double *result, double impedance);
OVCORE_EXPORT void emconv_dbv2dbm(double value, double *result, double impedance);
OVCORE_EXPORT void emconv_dbuv2dbm(double value, double *result, double impedance);
OVCORE_EXPORT void emconv_dbm2dbv(double value, double *result, double impedance);
// The level moves dB for dB with the input, and the impedance only sets the offset: 0 dBm at 50
// ohm is 107 dBμV.
OVCORE_EXPORT void emconv_dbm2dbuv(double value, double *result, double impedance);
OVCORE_EXPORT void emconv_volt2dbuv(double value, double *result, double impedance);

// Between the receiver and the field, through the antenna.
OVCORE_EXPORT void emconv_wm22dbm(double value, double *result, double gain, unsigned long frequency);
OVCORE_EXPORT void emconv_wcm22dbm(double value, double *result, double gain, unsigned long frequency);
OVCORE_EXPORT void emconv_vm2dbm(double value, double *result, double gain, unsigned long frequency);
// The result is the density in front of the antenna. For the same level, 10 dBi more gain means a
// tenth of the density, and twice the frequency four times the density.
OVCORE_EXPORT void emconv_dbm2wm2(double value, double *result, double gain, unsigned long frequency);
OVCORE_EXPORT void emconv_dbm2wcm2(double value, double *result, double gain, unsigned long frequency);
OVCORE_EXPORT void emconv_dbvm2dbm(double value, double *result, double gain, unsigned long frequency);
// Gain and frequency only shift the level by a constant, so one dB more in the field is one dB
// more at the receiver.
OVCORE_EXPORT void emconv_dbuvm2dbm(double value, double *result, double gain, unsigned long frequency);
// The watts are those that the antenna delivers, with its gain included, and not the power density
// of the field.
OVCORE_EXPORT void emconv_vm2watt(double value, double *result, double gain, unsigned long frequency);
OVCORE_EXPORT void emconv_dbm2am(double value, double *result, double gain, unsigned long frequency);
OVCORE_EXPORT void emconv_dbm2dbam(double value, double *result, double gain, unsigned long frequency);
OVCORE_EXPORT void emconv_dbm2oe(double value, double *result, double gain, unsigned long frequency);
OVCORE_EXPORT void emconv_vm2oe(double value, double *result, double gain, unsigned long frequency);
OVCORE_EXPORT void emconv_dbm2vm(double value, double *result, double gain, unsigned long frequency);
OVCORE_EXPORT void emconv_dbm2dbvm(double value, double *result, double gain, unsigned long frequency);
OVCORE_EXPORT void emconv_dbm2dbuvm(double value, double *result, double gain, unsigned long frequency);

// Between voltage and the field, by way of dBm.
OVCORE_EXPORT void emconv_volt2oe(double value, double *result, double impedance, double gain, unsigned long frequency);
// The voltage is the one at the receiver input, and the result is the field at the antenna that
// causes it.
OVCORE_EXPORT void emconv_volt2am(double value, double *result, double impedance, double gain, unsigned long frequency);
OVCORE_EXPORT void emconv_volt2dbvm(double value, double *result, double impedance, double gain,
                                    unsigned long frequency);
OVCORE_EXPORT void emconv_volt2vm(double value, double *result, double impedance, double gain, unsigned long frequency);
// The inverse of emconv_volt2vm() for equal impedance, gain and frequency, except that the sign is
// lost.
OVCORE_EXPORT void emconv_vm2volt(double value, double *result, double impedance, double gain, unsigned long frequency);
OVCORE_EXPORT void emconv_vm2dbv(double value, double *result, double impedance, double gain, unsigned long frequency);
OVCORE_EXPORT void emconv_vm2dbuv(double value, double *result, double impedance, double gain, unsigned long frequency);
OVCORE_EXPORT void emconv_dbuvm2dbuv(double value, double *result, double impedance, double gain,
                                     unsigned long frequency);
