#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

namespace Ov {

/// Cuts \a value to an integer, toward zero. A value beyond the type's range gives the nearest
/// bound and NaN gives 0, where a plain cast would be undefined.
template<typename Integer>
constexpr Integer saturatingCast(double value)
{
    static_assert(std::is_integral_v<Integer>);
    using Limits = std::numeric_limits<Integer>;
    if (value >= static_cast<double>(Limits::max()))
        return Limits::max();
    if (value > static_cast<double>(Limits::min()))
        return static_cast<Integer>(value);
    return value <= static_cast<double>(Limits::min()) ? Limits::min() : 0;
}

/// Like saturatingCast(), to the nearest integer.
template<typename Integer>
Integer saturatingRound(double value)
{
    return saturatingCast<Integer>(std::round(value));
}

/// \a a + \a b, or the nearest bound of the type when that overflows.
template<typename Integer>
constexpr Integer saturatingAdd(Integer a, Integer b)
{
    Integer result = 0;
    if (__builtin_add_overflow(a, b, &result))
        return b < 0 ? std::numeric_limits<Integer>::min() : std::numeric_limits<Integer>::max();
    return result;
}

/// \a a - \a b, or the nearest bound of the type when that overflows.
template<typename Integer>
constexpr Integer saturatingSubtract(Integer a, Integer b)
{
    Integer result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        return b > 0 ? std::numeric_limits<Integer>::min() : std::numeric_limits<Integer>::max();
    return result;
}

/// \a a * \a b, or the nearest bound of the type when that overflows.
template<typename Integer>
constexpr Integer saturatingMultiply(Integer a, Integer b)
{
    Integer result = 0;
    if (__builtin_mul_overflow(a, b, &result))
        return (a < 0) != (b < 0) ? std::numeric_limits<Integer>::min() : std::numeric_limits<Integer>::max();
    return result;
}

} // namespace Ov
