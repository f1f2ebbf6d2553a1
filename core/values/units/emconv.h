#pragma once

// The measurement units, the SI prefixes, and the conversion of levels between units. The tables
// are constant, so pointers to their rows never dangle, and any thread may call the functions.

#include "core/ovcore_export.h"
#include "core/values/units/emconv_pairs.h"

#include <QMetaType>
#include <QString>

/// The unit ids, as points, settings and files store them.
enum emu_id : int {
    EMU_INVALID = -1,
    EMU_DBM = 0,
    EMU_DBV = 1,
    EMU_DBVM = 2,
    EMU_DBT = 3,
    EMU_WATT = 4,
    EMU_VOLT = 5,
    EMU_AMPERE = 6,
    EMU_AM = 7, ///< A/m
    EMU_DBAM = 8,
    EMU_VM = 9,    ///< V/m
    EMU_WM2 = 10,  ///< W/m²
    EMU_WCM2 = 11, ///< W/cm²
    EMU_DBUV = 12,
    EMU_DBUVM = 13,
    EMU_DBUT = 14,
    EMU_TESLA = 15,
    EMU_GAUSS = 16,
    EMU_OERSTED = 17,
};
constexpr int EMU_COUNT = 18;

enum emu_kind : int { EMU_KIND_LINEAR = 0, EMU_KIND_DBM = 1, EMU_KIND_DB = 2 };

/// The bits of emu_entry::quantity.
enum emu_quantity : int {
    EMU_QUANTITY_ELECTRIC = 0x1,
    EMU_QUANTITY_MAGNETIC = 0x4,
    EMU_QUANTITY_FLUX = 0x6,
    EMU_QUANTITY_POWER = 0x8,
    EMU_QUANTITY_ALL = 0xF,
};

/// A measurement unit.
struct emu_entry
{
    int id;       ///< an emu_id
    int quantity; ///< the emu_quantity bits that the unit serves
    int kind;     ///< an emu_kind
    int mode;
    wchar_t symbol[32];
    wchar_t letter[8]; ///< the formula letter of the quantity, if it has one
    int base;          ///< the linear counterpart of a logarithmic unit, else EMU_INVALID
};

/// An SI prefix.
struct emsi_unit
{
    long double factor;
    wchar_t symbol[8];
    wchar_t name[32];
    int scaling; ///< 1 when emsi_find_scale() may choose it
};

Q_DECLARE_METATYPE(const emu_entry *)
Q_DECLARE_METATYPE(const emsi_unit *)

constexpr int EMSI_COUNT = 21;
/// The index of the row without a prefix.
constexpr int EMSI_UNSCALED = 10;
/// The minimum for emsi_find_scale() on plots and in reports: two digits stand before the decimal mark.
constexpr double EMSI_TWO_DIGITS = 10.0;

/// The units in the order that lists offer them in.
extern OVCORE_EXPORT const emu_entry emu_table[EMU_COUNT];
/// The prefixes from yotta to yocto. Stored sessions hold indices into it.
extern OVCORE_EXPORT const emsi_unit emsi_table[EMSI_COUNT];

/// The unit with this id, or null.
OVCORE_EXPORT const emu_entry *emu_find(int id);
/// The id of \a unit; EMU_INVALID for null, which OvMeasurementValue::convertTo() takes as "leave it".
inline int emu_id_of(const emu_entry *unit)
{
    return unit ? unit->id : EMU_INVALID;
}
/// False for a dB unit and for null.
inline bool emu_is_linear(const emu_entry *unit)
{
    return unit && unit->kind == EMU_KIND_LINEAR;
}
/// The display symbol; empty for null.
OVCORE_EXPORT QString emu_symbol(const emu_entry *unit);

/// The prefix at \a index of emsi_table, or null.
OVCORE_EXPORT const emsi_unit *emsi_at(int index);
/// The index of \a prefix in emsi_table; EMSI_UNSCALED for null.
OVCORE_EXPORT int emsi_index(const emsi_unit *prefix);
/// The display symbol; empty for null.
OVCORE_EXPORT QString emsi_symbol(const emsi_unit *prefix);
/// \a value in multiples of \a prefix; unchanged for null.
inline double emsi_scaled(double value, const emsi_unit *prefix)
{
    return prefix ? double(value / prefix->factor) : value;
}
/// The largest offered prefix that leaves at least \a minimum units of \a value, or null.
OVCORE_EXPORT const emsi_unit *emsi_find_scale(double value, double minimum);

/// What emconv() returns. -2 to -5 say that a row lacks the function of its kind.
enum emconv_status : int { EMCONV_OK = 0, EMCONV_NO_CONVERSION = -1, EMCONV_UNKNOWN_KIND = -6 };

/// The input impedance of the analysers, in ohm.
constexpr double EMCONV_IMPEDANCE = 50.0;

/// The conversion of one pair of units. Its kind, 2 to 5, says which of the four functions is set.
struct emconv_entry
{
    int from;
    int to;
    int kind;
    void (*plain)(double value, double *result);
    void (*with_impedance)(double value, double *result, double impedance);
    void (*with_antenna)(double value, double *result, double gain, unsigned long frequency);
    void (*with_both)(double value, double *result, double impedance, double gain, unsigned long frequency);
};

constexpr int EMCONV_COUNT = 61;
extern OVCORE_EXPORT const emconv_entry emconv_table[EMCONV_COUNT];

/// Converts a level from one unit to another, given the impedance in ohm, the antenna gain in dBi and
/// the frequency in hertz. Returns EMCONV_OK, or a negative code and leaves \a result untouched.
OVCORE_EXPORT int emconv(double value, int from, double *result, int to, double impedance, double gain,
                         unsigned long frequency);
/// The same as emconv().
OVCORE_EXPORT int emconv_direct(double value, int from, double *result, int to, double impedance, double gain,
                                unsigned long frequency);
/// The worker behind all variants of emconv().
OVCORE_EXPORT int p_emconv(double value, int from, double *result, int to, double impedance, double gain,
                           unsigned long frequency);
/// emconv() with impedance 0.
OVCORE_EXPORT int emconv6(double value, int from, double *result, int to, double gain, unsigned long frequency);
/// emconv() with gain and frequency 0.
OVCORE_EXPORT int emconv5(double value, int from, double *result, int to, double impedance);
/// emconv() with impedance, gain and frequency 0.
OVCORE_EXPORT int emconv4(double value, int from, double *result, int to);
/// \a value in the linear counterpart of the unit \a id; unchanged where there is none or no conversion to it.
OVCORE_EXPORT double emconv_normalize(double value, int id);
