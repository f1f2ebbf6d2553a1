/*
 * Holds the constant tables of units and SI prefixes and the look-ups in them. Units are found by
 * id through an index built at compile time, prefixes by position or by the size of a value. The
 * look-ups return pointers to table rows, or null when nothing fits, and the symbol functions
 * accept that null.
 */
#include "core/values/units/emconv.h"

#include <array>

// The rows need not follow the ids, but each id from 0 to EMU_COUNT - 1 must occur exactly once. A
// duplicate would leave another id without a row, and emu_find() would return null for it.
constexpr emu_entry emu_table[EMU_COUNT] = {
    {EMU_DBM, EMU_QUANTITY_ALL, EMU_KIND_DBM, 1, L"dBm", L"", EMU_WATT},
    {EMU_DBV, EMU_QUANTITY_ELECTRIC, EMU_KIND_DB, 1, L"dBV", L"", EMU_VOLT},
    {EMU_DBUV, EMU_QUANTITY_ELECTRIC, EMU_KIND_DB, 1, L"dBμV", L"", EMU_VOLT},
    {EMU_DBVM, EMU_QUANTITY_ELECTRIC, EMU_KIND_DB, 1, L"dBVm", L"", EMU_VM},
    {EMU_DBUVM, EMU_QUANTITY_ELECTRIC, EMU_KIND_DB, 1, L"dBμV/m", L"", EMU_VM},
    {EMU_DBT, EMU_QUANTITY_FLUX, EMU_KIND_DB, 1, L"dBT", L"", EMU_TESLA},
    {EMU_DBUT, EMU_QUANTITY_FLUX, EMU_KIND_DB, 1, L"dBμT", L"", EMU_TESLA},
    {EMU_WATT, EMU_QUANTITY_POWER, EMU_KIND_LINEAR, 3, L"W", L"P", EMU_INVALID},
    {EMU_VOLT, EMU_QUANTITY_ELECTRIC, EMU_KIND_LINEAR, 3, L"V", L"U", EMU_INVALID},
    {EMU_AMPERE, EMU_QUANTITY_POWER, EMU_KIND_LINEAR, 3, L"A", L"", EMU_INVALID},
    {EMU_AM, EMU_QUANTITY_MAGNETIC, EMU_KIND_LINEAR, 3, L"A/m", L"", EMU_INVALID},
    {EMU_DBAM, EMU_QUANTITY_MAGNETIC, EMU_KIND_DB, 1, L"dBA/m", L"", EMU_AM},
    {EMU_VM, EMU_QUANTITY_ELECTRIC, EMU_KIND_LINEAR, 3, L"V/m", L"E", EMU_INVALID},
    {EMU_WM2, EMU_QUANTITY_POWER, EMU_KIND_LINEAR, 3, L"W/m²", L"H", EMU_INVALID},
    {EMU_WCM2, EMU_QUANTITY_POWER, EMU_KIND_LINEAR, 3, L"W/cm²", L"H", EMU_INVALID},
    {EMU_TESLA, EMU_QUANTITY_FLUX, EMU_KIND_LINEAR, 3, L"T", L"B", EMU_INVALID},
    {EMU_GAUSS, EMU_QUANTITY_FLUX, EMU_KIND_LINEAR, 3, L"G", L"B", EMU_INVALID},
    {EMU_OERSTED, EMU_QUANTITY_MAGNETIC, EMU_KIND_LINEAR, 1, L"Oe", L"H", EMU_INVALID},
};

// The factors are double constants on purpose: the double 1e-6 is then exactly one micro.
// clang-format off
constexpr emsi_unit emsi_table[EMSI_COUNT] = {
    {1e24, L"Y", L"yotta", 1},
    {1e21, L"Z", L"zetta", 1},
    {1e18, L"E", L"exa", 1},
    {1e15, L"P", L"peta", 1},
    {1e12, L"T", L"tera", 1},
    {1e9, L"G", L"giga", 1},
    {1e6, L"M", L"mega", 1},
    {1e3, L"k", L"kilo", 1},
    {1e2, L"h", L"hecto", 0},
    {1e1, L"da", L"deca", 0},
    {1.0, L"", L"", 1},
    {1e-1, L"d", L"deci", 0},
    {1e-2, L"c", L"centi", 0},
    {1e-3, L"m", L"milli", 1},
    {1e-6, L"μ", L"micro", 1},
    {1e-9, L"n", L"nano", 1},
    {1e-12, L"p", L"pico", 1},
    {1e-15, L"f", L"femto", 1},
    {1e-18, L"a", L"atto", 1},
    {1e-21, L"z", L"zepto", 1},
    {1e-24, L"y", L"yocto", 1},
};
// clang-format on

const emu_entry *emu_find(int id)
{
    // Being constexpr, the index needs no set-up at run time. An id outside the array would stop
    // the build.
    static constexpr auto unitsById = [] {
        std::array<const emu_entry *, EMU_COUNT> units{};
        for (const emu_entry &unit : emu_table)
            units[unit.id] = &unit;
        return units;
    }();
    return id >= 0 && id < EMU_COUNT ? unitsById[id] : nullptr;
}

QString emu_symbol(const emu_entry *unit)
{
    return unit ? QString::fromWCharArray(unit->symbol) : QString();
}

const emsi_unit *emsi_at(int index)
{
    return index >= 0 && index < EMSI_COUNT ? &emsi_table[index] : nullptr;
}

int emsi_index(const emsi_unit *prefix)
{
    // The subtraction is valid only for a pointer into emsi_table, not for a copy of a row.
    return prefix ? int(prefix - emsi_table) : EMSI_UNSCALED;
}

QString emsi_symbol(const emsi_unit *prefix)
{
    return prefix ? QString::fromWCharArray(prefix->symbol) : QString();
}

const emsi_unit *emsi_find_scale(double value, double minimum)
{
    // Relies on the rows running from the largest factor to the smallest, so the first match is
    // the largest prefix.
    for (const emsi_unit &prefix : emsi_table) {
        // With a minimum of 10, 2500 fails for kilo at 2.5, passes over hecto and deca, and stays
        // unscaled. A value of zero or below never reaches a positive minimum.
        if (prefix.scaling && value / prefix.factor >= minimum)
            return &prefix;
    }
    return nullptr;
}
