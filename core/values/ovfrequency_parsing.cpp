/*
 * Reads a frequency from text without consulting the locale. The constructor takes the unit from
 * the letters of the whole text, settles which character is the decimal mark, and cuts off the
 * number. An exponent or a hexadecimal prefix sends that number to readScientific(), whose result
 * setValue() still has to scale; otherwise readDecimal() applies the unit itself and hands over
 * hertz.
 */
#include "core/values/ovfrequency.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char toLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isLetter(char c)
{
    return toLower(c) >= 'a' && toLower(c) <= 'z';
}

// The suffixes start with different letters, so one letter in either case settles the unit: both
// 'm' and 'M' mean MHz.
OvFrequency::Unit unitStartingWith(char letter)
{
    for (const auto unit :
         {OvFrequency::Hz, OvFrequency::kHz, OvFrequency::MHz, OvFrequency::GHz, OvFrequency::THz, OvFrequency::dHz}) {
        if (toLower(*OvFrequency::suffixForUnit(unit)) == toLower(letter))
            return unit;
    }
    return OvFrequency::NoUnit;
}

/// Of '.' and ',' the one that turns up later; the other groups digits.
char decimalMarkOf(std::string_view text)
{
    // "1,000.25" has its comma at 1 and its point at 5, so the point is the mark. A separator of
    // only one kind counts as the decimal mark, so "1,5" is one and a half.
    const size_t comma = text.find(',');
    const size_t point = text.find('.');
    return comma != text.npos && (point == text.npos || comma > point) ? ',' : '.';
}

/// The text up to the first blank that follows a digit or the decimal mark.
std::string_view numberPart(std::string_view text, char mark)
{
    // Blanks before the first digit, as in "- 5 kHz", do not end the number.
    const auto start = std::find_if(text.begin(), text.end(), [mark](char c) { return isDigit(c) || c == mark; });
    return text.substr(0, text.find(' ', size_t(start - text.begin())));
}

/// Reads what strtod() would in the C locale.
double readScientific(std::string_view text)
{
    // from_chars() accepts neither leading blanks, nor a plus sign, nor "0x", so these are taken
    // off by hand.
    text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
    const bool negative = !text.empty() && text.front() == '-';
    if (negative || (!text.empty() && text.front() == '+'))
        text.remove_prefix(1);
    const bool hexadecimal = text.size() > 2 && text[0] == '0' && toLower(text[1]) == 'x';
    if (hexadecimal)
        text.remove_prefix(2);

    // Stays 0 if from_chars() finds no number.
    long double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value,
                    hexadecimal ? std::chars_format::hex : std::chars_format::general);
    // A long double may exceed the range of double, and converting such a value would be
    // undefined, so it is capped first.
    const double magnitude = double(std::min<long double>(value, std::numeric_limits<double>::max()));
    return negative ? -magnitude : magnitude;
}

/// Reads the digits of \a number, stepping over everything else, as hertz.
double readDecimal(std::string_view number, char mark, OvFrequency::Unit unit)
{
    // Extended precision holds 19 digits exactly, so the only rounding is that of the final division.
    long double digits = 0.0;
    long double divisor = 1.0;
    int sign = 0;
    bool inFraction = false;
    for (const char c : number) {
        // The first sign, decimal mark or nonzero digit fixes the sign, so the hyphen in "5-6" has
        // no effect. If none turns up, the sign stays 0 and so does the result.
        if (sign == 0 && (c == '-' || c == '+' || c == mark || (isDigit(c) && c != '0')))
            sign = c == '-' ? -1 : 1;
        if (c == mark) {
            inFraction = true;
        } else if (isDigit(c)) {
            digits = digits * 10 + (c - '0');
            if (inFraction)
                divisor *= 10;
        }
    }

    // "1,000.25 MHz" arrives here as 100025 over 100 and becomes 1000250000 Hz. Decihertz and
    // NoUnit need their own branches because factorForUnit() gives -1 and 0 for them, which are
    // markers and not factors.
    if (unit == OvFrequency::dHz)
        divisor *= 10;
    else if (unit != OvFrequency::NoUnit)
        digits *= OvFrequency::factorForUnit(unit);
    return sign * double(digits / divisor);
}

} // namespace

OvFrequency::OvFrequency(const char *text)
{
    if (!text)
        return;

    const Unit unit = unitForSuffix(text);
    const char mark = decimalMarkOf(text);
    const std::string_view number = numberPart(text, mark);
    if (number.find_first_of("EeXx") != number.npos)
        setValue(readScientific(number), unit);
    else
        setValue(readDecimal(number, mark, unit), Hz);
}

// The temporary UTF-8 bytes live until the delegated constructor is done. Characters beyond ASCII
// match no digit or letter there and are skipped.
OvFrequency::OvFrequency(const QString &text)
    : OvFrequency(text.toUtf8().constData())
{
}

OvFrequency::Unit OvFrequency::unitForSuffix(const char *text)
{
    Unit candidate = NoUnit;
    const char *expected = "";
    for (; text && *text; ++text) {
        if (!isLetter(*text))
            continue;
        // The first letter that begins a suffix picks the candidate, and the following letters
        // must spell out the rest. In "1e3 kHz" the 'e' begins none and the search goes on to 'k';
        // in "10 kW" the 'W' discards kHz again. A complete suffix ends the search, so later words
        // do not matter.
        if (candidate == NoUnit) {
            candidate = unitStartingWith(*text);
            expected = suffixForUnit(candidate);
        }
        if (candidate == NoUnit || toLower(*text) != toLower(*expected))
            candidate = NoUnit;
        else if (*++expected == '\0')
            break;
    }
    return candidate;
}
