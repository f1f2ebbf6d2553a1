/*
 * Turns a frequency into text in two ways. The QString overload picks a unit and a number of
 * decimals, lets QString::arg() insert number and suffix, and strips digit grouping. The printf
 * overload walks its pattern, cuts out one conversion at a time with readConversion(), has
 * expand() format it, and copies the joined text into the caller's buffer. Only the first replaces
 * NoUnit by autoUnit(); in the second NoUnit stays hertz with an empty suffix.
 */
#include "core/values/ovfrequency.h"

#include <QLocale>

#include <cstdio>
#include <cstring>

namespace {

/// The decimals that show tenths of a hertz; in terahertz a double has room only for whole ones.
int fullPrecision(OvFrequency::Unit unit)
{
    // 0.1 Hz is 0.0001 kHz, hence 4 decimals, and the step to the next larger unit takes three
    // more.
    switch (unit) {
    case OvFrequency::kHz:
        return 4;
    case OvFrequency::MHz:
        return 7;
    case OvFrequency::GHz:
        return 10;
    case OvFrequency::THz:
        return 12;
    default:
        return 1;
    }
}

// Starts at fullPrecision() and drops decimals while the last digit is 0. For 7.5 MHz the scaled
// value goes from 75000000 at 7 decimals to 75 at 1, where the 5 ends the loop; 5 MHz gets down to
// 0.
int automaticPrecision(double value, OvFrequency::Unit unit)
{
    constexpr int decihertzPrecision = 6;
    if (unit == OvFrequency::dHz)
        return decihertzPrecision;

    int precision = fullPrecision(unit);
    for (; precision > 0; --precision) {
        // Truncation alone would take 8.001 x 10^3, which comes out just below 8001, for a number ending in 0.
        const double scaled = value * std::pow(10.0, precision);
        if (std::fmod(std::trunc(scaled), 10.0) != 0.0 || std::fmod(std::round(scaled), 10.0) != 0.0)
            break;
    }
    return precision;
}

/// One conversion of a printf pattern.
struct Conversion
{
    int length = 0;    ///< of its text, from the '%'
    char type = '\0';  ///< the closing letter; '%' for a literal percent sign; none if it is unfinished
    int longCount = 0; ///< its 'l' modifiers
    QByteArray layout; ///< '%' with flags, width and precision

    // strchr() also finds the terminating zero, so a missing type has to be ruled out first.
    bool isReal() const { return type && std::strchr("efg", type); }
    bool isInteger() const { return type && std::strchr("diu", type); }
};

// Expects a pointer to the '%'. "%-8.3lf" gives length 7, type 'f', longCount 1 and layout
// "%-8.3". A blank or the end of the pattern leaves the conversion unfinished, and the blank stays
// in the pattern as plain text. Other characters are dropped from the layout; a '*' kept there
// would make asprintf() read an argument that nobody passes.
Conversion readConversion(const char *percent)
{
    Conversion conversion;
    conversion.layout = "%";
    for (conversion.length = 1; percent[conversion.length] && percent[conversion.length] != ' ';) {
        const char c = percent[conversion.length++];
        if (std::strchr("efgdius%", c)) {
            conversion.type = c;
            break;
        }
        if (c == 'l')
            ++conversion.longCount;
        else if (std::strchr("+-#.0123456789", c))
            conversion.layout += c;
    }
    return conversion;
}

/// Each conversion is formatted on its own, so that no pattern can ask for an argument that is not there.
QString expand(const Conversion &conversion, const OvFrequency &frequency, OvFrequency::Unit unit)
{
    // Without an 'l' the value is rounded to float first, so "%f" can show other digits than
    // "%lf".
    if (conversion.isReal()) {
        const double value = frequency.floatValue(unit);
        return QString::asprintf((conversion.layout + conversion.type).constData(),
                                 conversion.longCount ? value : double(float(value)));
    }
    // The argument is a 64-bit integer, so "lld" stands in for whatever 'l' modifiers the pattern
    // had.
    if (conversion.isInteger()) {
        return QString::asprintf((conversion.layout + "lld").constData(),
                                 conversion.type == 'u' ? frequency.absIntValue(unit) : frequency.intValue(unit));
    }
    if (conversion.type == 's')
        return QString::asprintf((conversion.layout + 's').constData(), OvFrequency::suffixForUnit(unit));
    return conversion.type == '%' ? QStringLiteral("%") : QString::fromLatin1(conversion.layout);
}

} // namespace

QString OvFrequency::toString() const
{
    // Whole hertz bypass double, which could not hold all counts above 2^53 exactly.
    return m_fraction == 0.0 ? QString::number(m_whole) : QString::number(floatValue());
}

QString OvFrequency::toDisplayString() const
{
    return formatString(QStringLiteral("%L1 %2"));
}

QString OvFrequency::formatString(QString pattern, Unit unit, int fieldWidth, char form, int precision) const
{
    // "%L1" makes arg() group digits by the default locale, so the separator to strip must come
    // from that same locale.
    const QChar groupSeparator = (pattern.contains(QLatin1String("%L1")) ? QLocale() : QLocale::c()).groupSeparator();
    if (unit == NoUnit)
        unit = autoUnit();

    QString text;
    switch (form) {
    case 'e':
    case 'f':
    case 'g':
    case 'v': {
        const double value = form == 'v' ? absFloatValue(unit) : floatValue(unit);
        text = pattern.arg(value, fieldWidth, form == 'v' ? 'f' : form,
                           precision < 0 ? automaticPrecision(value, unit) : precision);
        break;
    }
    case 'd':
    case 'i':
    case 'u':
        text = pattern.arg(form == 'u' ? absIntValue(unit) : intValue(unit), fieldWidth);
        break;
    default:
        return pattern.remove(groupSeparator);
    }

    // The number went in first because arg() fills the lowest marker. Without a "%2" left, another
    // arg() would only print a warning.
    if (text.contains(QLatin1String("%2")))
        text = text.arg(QLatin1String(suffixForUnit(unit)));
    return text.remove(groupSeparator);
}

int OvFrequency::formatString(const char *pattern, char *buffer, int size, Unit unit) const
{
    QByteArray text;
    bool hasValue = false;
    while (pattern && *pattern) {
        if (*pattern != '%') {
            text += *pattern++;
            continue;
        }
        const Conversion conversion = readConversion(pattern);
        // "%llf" is refused before anything has been written to the buffer.
        if (conversion.isReal() && conversion.longCount > 1)
            return -1;
        hasValue = hasValue || conversion.isReal() || conversion.isInteger();
        text += expand(conversion, *this, unit).toLatin1();
        pattern += conversion.length;
    }
    // The text goes through "%s" so that a percent sign in it is not read as a conversion again. A
    // size of 0 or less writes nothing but still yields the length.
    return hasValue ? std::snprintf(buffer, size_t(qMax(size, 0)), "%s", text.constData()) : -1;
}
