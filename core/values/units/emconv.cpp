/*
 * Converts values between units through a table with one function for each supported pair. The
 * functions differ in the arguments they take, so a row also records its kind, which p_emconv()
 * uses to pass on the right ones. The public variants all end in p_emconv() and differ in which of
 * impedance, gain and frequency they fill with zero. Only direct pairs work, as nothing is
 * chained: gauss to tesla and tesla to oersted have rows, but gauss to oersted gives
 * EMCONV_NO_CONVERSION.
 */
#include "core/values/units/emconv.h"

#include <array>

namespace {

// Each value is the number of arguments that the function takes, value and result included.
// Negated, it is also the error code of call(), so renumbering changes what callers get back.
enum Kind { Plain = 2, WithImpedance = 3, WithAntenna = 4, WithBoth = 5 };

// A row's kind follows from the signature of its function.
constexpr emconv_entry row(int from, int to, decltype(emconv_entry::plain) function)
{
    // Fills the one function pointer that belongs to the kind and leaves the other three null.
    // Overload resolution picks the row() that fits, so a function with any other signature does
    // not compile.
    return {from, to, Plain, function, nullptr, nullptr, nullptr};
}

constexpr emconv_entry row(int from, int to, decltype(emconv_entry::with_impedance) function)
{
    return {from, to, WithImpedance, nullptr, function, nullptr, nullptr};
}

constexpr emconv_entry row(int from, int to, decltype(emconv_entry::with_antenna) function)
{
    return {from, to, WithAntenna, nullptr, nullptr, function, nullptr};
}

constexpr emconv_entry row(int from, int to, decltype(emconv_entry::with_both) function)
{
    return {from, to, WithBoth, nullptr, nullptr, nullptr, function};
}

// Runs the function of a row, or returns the negated kind if the pointer is null: -4 for a
// WithAntenna row. The result is not written in that case.
template<typename Function, typename... Arguments>
int call(const emconv_entry &conversion, Function function, Arguments... arguments)
{
    if (!function)
        return -conversion.kind;
    function(arguments...);
    return EMCONV_OK;
}

} // namespace

// The order of the rows does not matter, as they are looked up by their units, but of two rows for
// the same pair the later one would win. EMCONV_COUNT has to grow with the table: too many rows do
// not compile, while too few leave zero-filled rows at the end. One function may serve several
// pairs, as emconv_dtodb20 does for volt to dBV and tesla to dBT.
constexpr emconv_entry emconv_table[EMCONV_COUNT] = {
    row(EMU_DBM, EMU_WATT, emconv_dbm2watt),      row(EMU_DBM, EMU_WM2, emconv_dbm2wm2),
    row(EMU_DBM, EMU_WCM2, emconv_dbm2wcm2),      row(EMU_DBM, EMU_DBVM, emconv_dbm2dbvm),
    row(EMU_DBM, EMU_DBUVM, emconv_dbm2dbuvm),    row(EMU_DBM, EMU_VM, emconv_dbm2vm),
    row(EMU_DBM, EMU_VOLT, emconv_dbm2volt),      row(EMU_DBM, EMU_DBV, emconv_dbm2dbv),
    row(EMU_DBM, EMU_DBUV, emconv_dbm2dbuv),      row(EMU_DBM, EMU_AM, emconv_dbm2am),
    row(EMU_DBM, EMU_DBAM, emconv_dbm2dbam),      row(EMU_DBM, EMU_OERSTED, emconv_dbm2oe),
    row(EMU_VM, EMU_DBM, emconv_vm2dbm),          row(EMU_VM, EMU_WATT, emconv_vm2watt),
    row(EMU_VM, EMU_WM2, emconv_vm2wm2),          row(EMU_VM, EMU_WCM2, emconv_vm2wcm2),
    row(EMU_VM, EMU_DBVM, emconv_dtodb20),        row(EMU_VM, EMU_DBUVM, emconv_vm2dbuvm),
    row(EMU_VM, EMU_VOLT, emconv_vm2volt),        row(EMU_VM, EMU_DBV, emconv_vm2dbv),
    row(EMU_VM, EMU_DBUV, emconv_vm2dbuv),        row(EMU_VM, EMU_AM, emconv_vm2am),
    row(EMU_VM, EMU_OERSTED, emconv_vm2oe),       row(EMU_VOLT, EMU_DBM, emconv_volt2dbm),
    row(EMU_VOLT, EMU_DBVM, emconv_volt2dbvm),    row(EMU_VOLT, EMU_VM, emconv_volt2vm),
    row(EMU_VOLT, EMU_DBV, emconv_dtodb20),       row(EMU_VOLT, EMU_DBUV, emconv_volt2dbuv),
    row(EMU_VOLT, EMU_AM, emconv_volt2am),        row(EMU_VOLT, EMU_OERSTED, emconv_volt2oe),
    row(EMU_TESLA, EMU_AM, emconv_tesla2am),      row(EMU_TESLA, EMU_GAUSS, emconv_tesla2gauss),
    row(EMU_TESLA, EMU_DBT, emconv_dtodb20),      row(EMU_TESLA, EMU_DBUT, emconv_tesla2dbut),
    row(EMU_TESLA, EMU_OERSTED, emconv_tesla2oe), row(EMU_WATT, EMU_DBM, emconv_watt2dbm),
    row(EMU_WATT, EMU_WM2, emconv_watt2wm2),      row(EMU_WATT, EMU_WCM2, emconv_watt2wcm2),
    row(EMU_WATT, EMU_VM, emconv_watt2vm),        row(EMU_WATT, EMU_AM, emconv_watt2am),
    row(EMU_WM2, EMU_DBM, emconv_wm22dbm),        row(EMU_WM2, EMU_WCM2, emconv_wm22wcm2),
    row(EMU_WM2, EMU_VM, emconv_wm22vm),          row(EMU_WM2, EMU_AM, emconv_wm22am),
    row(EMU_AM, EMU_DBAM, emconv_dtodb20),        row(EMU_AM, EMU_OERSTED, emconv_am2oe),
    row(EMU_DBVM, EMU_DBM, emconv_dbvm2dbm),      row(EMU_DBVM, EMU_VM, emconv_db20tod),
    row(EMU_DBV, EMU_DBM, emconv_dbv2dbm),        row(EMU_DBV, EMU_VOLT, emconv_db20tod),
    row(EMU_DBUVM, EMU_DBM, emconv_dbuvm2dbm),    row(EMU_DBUVM, EMU_VM, emconv_dbu20tod),
    row(EMU_DBUVM, EMU_DBUV, emconv_dbuvm2dbuv),  row(EMU_DBUV, EMU_DBM, emconv_dbuv2dbm),
    row(EMU_DBUV, EMU_VOLT, emconv_dbu20tod),     row(EMU_DBAM, EMU_AM, emconv_db20tod),
    row(EMU_DBT, EMU_TESLA, emconv_db20tod),      row(EMU_GAUSS, EMU_TESLA, emconv_gauss2tesla),
    row(EMU_WCM2, EMU_DBM, emconv_wcm22dbm),      row(EMU_WCM2, EMU_WM2, emconv_wcm22wm2),
    row(EMU_OERSTED, EMU_AM, emconv_oe2am),
};

static const emconv_entry *findConversion(int from, int to)
{
    // Computed at compile time, so a lookup costs two index steps and no search, and a row with a
    // unit id outside the range stops the build. Pairs without a row stay null through the empty
    // braces.
    static constexpr auto conversionsByUnits = [] {
        std::array<std::array<const emconv_entry *, EMU_COUNT>, EMU_COUNT> conversions{};
        for (const emconv_entry &conversion : emconv_table)
            conversions[conversion.from][conversion.to] = &conversion;
        return conversions;
    }();
    // The ids come straight from the caller and index the array, so both are checked first; an
    // unknown one, such as -1, ends as a pair without a conversion.
    const auto isUnit = [](int id) { return id >= 0 && id < EMU_COUNT; };
    return isUnit(from) && isUnit(to) ? conversionsByUnits[from][to] : nullptr;
}

// Writes the result only on success. Callers such as emconv_normalize() rely on this and preset
// the result with the value to fall back on.
int p_emconv(double value, int from, double *result, int to, double impedance, double gain, unsigned long frequency)
{
    // The table has no rows from a unit to itself. As this comes before the range check, two equal
    // ids succeed even if they name no unit.
    if (from == to) {
        *result = value;
        return EMCONV_OK;
    }

    const emconv_entry *conversion = findConversion(from, to);
    if (!conversion)
        return EMCONV_NO_CONVERSION;

    // Arguments that the kind has no use for are dropped here, so an impedance given for a Plain
    // pair has no effect.
    switch (conversion->kind) {
    case Plain:
        return call(*conversion, conversion->plain, value, result);
    case WithImpedance:
        return call(*conversion, conversion->with_impedance, value, result, impedance);
    case WithAntenna:
        return call(*conversion, conversion->with_antenna, value, result, gain, frequency);
    case WithBoth:
        return call(*conversion, conversion->with_both, value, result, impedance, gain, frequency);
    }
    return EMCONV_UNKNOWN_KIND;
}

int emconv(double value, int from, double *result, int to, double impedance, double gain, unsigned long frequency)
{
    return p_emconv(value, from, result, to, impedance, gain, frequency);
}

int emconv_direct(double value, int from, double *result, int to, double impedance, double gain,
                  unsigned long frequency)
{
    return p_emconv(value, from, result, to, impedance, gain, frequency);
}

// For pairs whose function takes no impedance; any other would be given the 0.0 as it stands,
// since no default is put in its place.
int emconv6(double value, int from, double *result, int to, double gain, unsigned long frequency)
{
    return p_emconv(value, from, result, to, 0.0, gain, frequency);
}

int emconv5(double value, int from, double *result, int to, double impedance)
{
    return p_emconv(value, from, result, to, impedance, 0.0, 0);
}

// Meant for Plain pairs, which need neither impedance nor antenna data.
int emconv4(double value, int from, double *result, int to)
{
    return p_emconv(value, from, result, to, 0.0, 0.0, 0);
}

double emconv_normalize(double value, int id)
{
    // Stays the answer if the id is unknown or has no row to its base unit. A unit that is its own
    // base takes the shortcut for equal ids.
    double linear = value;
    if (const emu_entry *unit = emu_find(id))
        emconv4(value, id, &linear, unit->base);
    return linear;
}
