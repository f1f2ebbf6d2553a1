#pragma once

#include "core/ovcore_export.h"
#include "core/values/ovnumeric.h"

#include <QMetaType>
#include <QString>

#include <type_traits>

class QDebug;

/// A frequency, kept exactly as whole hertz plus a fraction of a hertz.
///
/// Whole counts saturate at the bounds of 64 bits. Unless said otherwise, NoUnit means hertz.
class OVCORE_EXPORT OvFrequency
{
public:
    enum Unit : int { dHz = -1, NoUnit = 0, Hz = 1, kHz = 2, MHz = 3, GHz = 4, THz = 5 };

    static constexpr const char *dHz_Suffix = "dHz";
    static constexpr const char *Hz_Suffix = "Hz";
    static constexpr const char *kHz_Suffix = "kHz";
    static constexpr const char *MHz_Suffix = "MHz";
    static constexpr const char *GHz_Suffix = "GHz";
    static constexpr const char *THz_Suffix = "THz";

    /// 0 Hz.
    constexpr OvFrequency() = default;

    /// Parses "1.5 kHz", "1,5kHz", "1,000.25 MHz", "2.4 G" or "1e3", whatever the locale. A blank ends
    /// the number, a bare number is hertz, and a text without digits gives 0 Hz.
    explicit OvFrequency(const char *text);
    explicit OvFrequency(const QString &text);

    /// \a value, an integer or a real number, in \a unit.
    template<typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>>
    OvFrequency(Number value, Unit unit)
    {
        setValue(value, unit);
    }

    template<typename Integer, typename = std::enable_if_t<std::is_integral_v<Integer>>>
    void setValue(Integer value, Unit unit)
    {
        setValue(static_cast<qint64>(value), unit);
    }
    void setValue(qint64 value, Unit unit);
    /// A value that misses a whole hertz only by rounding error becomes that whole hertz; NaN gives
    /// 0 Hz. A negative value keeps a negative fraction.
    void setValue(double value, Unit unit);

    /// The value in \a unit, cut toward zero.
    qint64 intValue(Unit unit = Hz) const;
    double floatValue(Unit unit = Hz) const;
    qint64 absIntValue(Unit unit = Hz) const;
    double absFloatValue(Unit unit = Hz) const { return std::abs(floatValue(unit)); }
    /// The nearest whole hertz, as files store frequencies.
    qint64 roundedHertz() const { return Ov::saturatingAdd(m_whole, Ov::saturatingRound<qint64>(m_fraction)); }
    bool isNull() const { return m_whole == 0 && m_fraction == 0.0; }

    /// The unit to show this frequency in: kHz from 5 kHz, MHz from 5 MHz, and so on.
    Unit autoUnit() const;
    /// The unit that the letters of \a text name, in any case; an unfinished suffix ("10 k") counts.
    static Unit unitForSuffix(const char *text);
    /// Hertz per unit; -1 marks dHz, 0 anything that is no unit.
    static constexpr qint64 factorForUnit(Unit unit);
    static const char *suffixForUnit(Unit unit);

    /// Brings the fraction into [0, 1).
    void normalize();

    /// Hertz without a suffix, for files and protocols. Six significant digits if there is a fraction.
    QString toString() const;
    /// The usual display text, such as "7.5 MHz", with the locale's decimal mark.
    QString toDisplayString() const;
    /// Puts the number into "%1" or "%L1" of \a pattern and the suffix into "%2"; digits are never grouped.
    /// NoUnit picks autoUnit(). \a form is 'e', 'f', 'g', 'v' (absolute, as 'f'), 'd', 'i' or 'u' (absolute).
    /// A negative \a precision drops trailing zero decimals.
    QString formatString(QString pattern, Unit unit = NoUnit, int fieldWidth = 0, char form = 'f',
                         int precision = -1) const;
    /// Formats like snprintf(): a real or integer conversion takes the value and "%s" the suffix.
    /// Returns the length of the whole text, or -1 when \a pattern has no usable value conversion.
    int formatString(const char *pattern, char *buffer, int size, Unit unit) const;

    OvFrequency &operator+=(const OvFrequency &other);
    OvFrequency &operator-=(const OvFrequency &other);
    OvFrequency &operator*=(double factor) { return *this = *this * factor; }
    OvFrequency operator+(const OvFrequency &other) const { return OvFrequency(*this) += other; }
    OvFrequency operator-(const OvFrequency &other) const { return OvFrequency(*this) -= other; }
    OvFrequency operator*(double factor) const { return normalized(floatValue() * factor); }
    /// 0 Hz when \a divisor is 0.
    OvFrequency operator/(double divisor) const;
    /// 0.0 when \a other is 0 Hz.
    double operator/(const OvFrequency &other) const;
    /// The remainder of the whole hertz, with this frequency's fraction. A divisor below 1 Hz leaves only the fraction.
    OvFrequency operator%(const OvFrequency &other) const;

    bool operator==(const OvFrequency &other) const
    {
        return m_whole == other.m_whole && m_fraction == other.m_fraction;
    }
    bool operator!=(const OvFrequency &other) const { return !(*this == other); }
    bool operator<(const OvFrequency &other) const
    {
        return m_whole != other.m_whole ? m_whole < other.m_whole : m_fraction < other.m_fraction;
    }
    bool operator>(const OvFrequency &other) const { return other < *this; }
    bool operator<=(const OvFrequency &other) const { return !(other < *this); }
    bool operator>=(const OvFrequency &other) const { return !(*this < other); }

private:
    static constexpr qint64 DecihertzPerHertz = 10;

    static OvFrequency normalized(double hertz);

    qint64 m_whole = 0;
    double m_fraction = 0.0;
};

Q_DECLARE_TYPEINFO(OvFrequency, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(OvFrequency)
Q_DECLARE_METATYPE(OvFrequency::Unit)

OVCORE_EXPORT QDebug operator<<(QDebug debug, const OvFrequency &frequency);

constexpr qint64 OvFrequency::factorForUnit(Unit unit)
{
    constexpr qint64 factors[] = {-1, 0, 1, 1'000, 1'000'000, 1'000'000'000, 1'000'000'000'000};
    return unit >= dHz && unit <= THz ? factors[unit - dHz] : 0;
}

inline void OvFrequency::setValue(qint64 value, Unit unit)
{
    if (unit == dHz) {
        m_whole = value / DecihertzPerHertz;
        m_fraction = double(value % DecihertzPerHertz) / DecihertzPerHertz;
    } else {
        m_whole = unit == NoUnit ? value : Ov::saturatingMultiply(value, factorForUnit(unit));
        m_fraction = 0.0;
    }
}

inline qint64 OvFrequency::intValue(Unit unit) const
{
    if (unit == dHz)
        return Ov::saturatingAdd(Ov::saturatingMultiply(m_whole, DecihertzPerHertz),
                                 qint64(m_fraction * DecihertzPerHertz));
    const qint64 factor = factorForUnit(unit);
    return factor > 1 ? m_whole / factor : m_whole;
}

inline qint64 OvFrequency::absIntValue(Unit unit) const
{
    const qint64 value = intValue(unit);
    return value < 0 ? Ov::saturatingSubtract<qint64>(0, value) : value;
}

inline double OvFrequency::floatValue(Unit unit) const
{
    const double hertz = double(m_whole) + m_fraction;
    if (unit == dHz)
        return hertz * DecihertzPerHertz;
    const qint64 factor = factorForUnit(unit);
    return factor > 1 ? hertz / double(factor) : hertz;
}

inline void OvFrequency::normalize()
{
    if (m_fraction >= 0.0 && m_fraction < 1.0)
        return;
    double carry = std::floor(m_fraction);
    m_fraction -= carry;
    if (m_fraction >= 1.0) { // a tiny negative fraction rounds up to 1
        m_fraction = 0.0;
        carry += 1.0;
    }
    m_whole = Ov::saturatingAdd(m_whole, qint64(carry));
}

inline OvFrequency OvFrequency::normalized(double hertz)
{
    OvFrequency frequency(hertz, Hz);
    frequency.normalize();
    return frequency;
}

inline OvFrequency &OvFrequency::operator+=(const OvFrequency &other)
{
    m_whole = Ov::saturatingAdd(m_whole, other.m_whole);
    m_fraction += other.m_fraction;
    normalize();
    return *this;
}

inline OvFrequency &OvFrequency::operator-=(const OvFrequency &other)
{
    m_whole = Ov::saturatingSubtract(m_whole, other.m_whole);
    m_fraction -= other.m_fraction;
    normalize();
    return *this;
}

inline OvFrequency OvFrequency::operator/(double divisor) const
{
    return divisor == 0.0 ? OvFrequency() : normalized(floatValue() / divisor);
}

inline double OvFrequency::operator/(const OvFrequency &other) const
{
    return other.isNull() ? 0.0 : floatValue() / other.floatValue();
}

inline OvFrequency OvFrequency::operator%(const OvFrequency &other) const
{
    OvFrequency remainder = *this;
    remainder.m_whole = other.absIntValue() > 1 ? m_whole % other.m_whole : 0;
    return remainder;
}
