#pragma once

#include "core/values/ovfrequency.h"

#include <QString>

/// The separators and number forms of the text protocol.
namespace OvTcp {

constexpr QLatin1Char FieldSeparator(':');
constexpr QLatin1Char SectionSeparator('$');
constexpr QLatin1Char ItemSeparator('#');
constexpr QLatin1Char LineEnd('\n');
/// Stands where a text would otherwise hold a separator.
constexpr QLatin1Char Substitute('_');

/// Filled with zeros behind the sign: -1 is "-001".
inline QString fourDigits(int number)
{
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

inline QString real(double number)
{
    constexpr int SignificantDigits = 6;
    return QString::number(number, 'g', SignificantDigits);
}

inline QString frequency(const OvFrequency &value, OvFrequency::Unit unit, int decimals)
{
    return value.formatString(QStringLiteral("%1 %2"), unit, 0, 'f', decimals);
}

} // namespace OvTcp
