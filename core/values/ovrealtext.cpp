#include "core/values/ovrealtext_p.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr int LeastDigits = 6;

/// The significant digits of the shortest text that reads back as \a value.
template<typename Real>
int shortestDigits(Real value)
{
    char text[std::numeric_limits<Real>::max_digits10 + 16];
    const std::to_chars_result result =
        std::to_chars(std::begin(text), std::end(text), value, std::chars_format::scientific);
    int digits = 0;
    for (const char *at = text; at != result.ptr && *at != 'e'; ++at)
        digits += *at >= '0' && *at <= '9';
    return digits;
}

template<typename Real>
QString exactText(Real value)
{
    if (!std::isfinite(value))
        return QString::number(double(value), 'g', LeastDigits);
    // The shortest digits nearly always give the value back in this form as well; the test makes sure.
    for (int digits = std::max(LeastDigits, shortestDigits(value));; ++digits) {
        QString text = QString::number(double(value), 'g', digits);
        if (digits >= std::numeric_limits<Real>::max_digits10 || Real(text.toDouble()) == value)
            return text;
    }
}

} // namespace

QString Ov::exactRealText(float value)
{
    return exactText(value);
}

QString Ov::exactRealText(double value)
{
    return exactText(value);
}
