#include "core/recording/zdr/ovzdrsweepelement_p.h"

#include "core/ovcorelogging_p.h"
#include "core/values/ovrealtext_p.h"
#include "core/values/ovxml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtAlgorithms>
#include <QtEndian>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

namespace OvZdr {
namespace {

constexpr int SignificantDigits = 6;
constexpr int TypicalItemLength = 12;

const QLatin1String ListSeparator("; ");
const QLatin1String DateForm("0000-00-00T00:00:00.000"); // 0 for a digit
const QLatin1String StartDateTag("StartDate");
const QLatin1String StopDateTag("StopDate");
const QLatin1String FrequenciesTag("Frequencies");
const QLatin1String ValuesTag("Values");
const QLatin1String AntennaGainTag("AntennaGain");
const QLatin1String UserdataTag("Userdata");
const QLatin1String GeoDataTag("GeoData");
const QLatin1String GpsTimeTag("GPS_Time");
const QLatin1String SatellitesTag("Satellites");
const QLatin1String BarometerTag("Barometer");
const QLatin1String CountAttribute("count");
const QLatin1String UnitAttribute("unit");

struct GeoValue
{
    QLatin1String tag;
    float OvGeoData::*value;
};

const GeoValue PositionValues[] = {
    {QLatin1String("Latitude"), &OvGeoData::latitude},   {QLatin1String("Longitude"), &OvGeoData::longitude},
    {QLatin1String("Elevation"), &OvGeoData::elevation}, {QLatin1String("Course"), &OvGeoData::course},
    {QLatin1String("Speed"), &OvGeoData::speed},
};

struct GeoTriple
{
    QLatin1String prefix;
    float OvGeoData::*x;
    float OvGeoData::*y;
    float OvGeoData::*z;
};

const QLatin1String TripleSuffix("_XYZ");
const GeoTriple SensorTriples[] = {
    {QLatin1String("Tilt"), &OvGeoData::tiltX, &OvGeoData::tiltY, &OvGeoData::tiltZ},
    {QLatin1String("Compass"), &OvGeoData::compassX, &OvGeoData::compassY, &OvGeoData::compassZ},
    {QLatin1String("Gyro"), &OvGeoData::gyroX, &OvGeoData::gyroY, &OvGeoData::gyroZ},
};

// Sweep dates have the form yyyy-MM-ddThh:mm:ss.zzz. Qt's ISO conversions give it much faster than
// a pattern does, and in Latin digits whatever the system's locale.
QString dateText(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
    return time.date().toString(Qt::ISODate) + QLatin1Char('T') + time.time().toString(Qt::ISODateWithMs);
}

/// The fields of a sweep date, read without a pattern; empty where the text has another form or no such day.
std::optional<std::pair<QDate, QTime>> dateFields(const QChar *text, int length)
{
    if (length != DateForm.size())
        return std::nullopt;
    int fields[7] = {};
    int field = 0;
    for (int i = 0; i < length; ++i) {
        const char expected = DateForm[i].toLatin1();
        const char16_t actual = text[i].unicode();
        if (expected != '0') {
            if (actual != char16_t(expected))
                return std::nullopt;
            ++field;
        } else if (actual >= u'0' && actual <= u'9') {
            fields[field] = fields[field] * 10 + (actual - u'0');
        } else {
            return std::nullopt;
        }
    }
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5], fields[6]);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return std::make_pair(date, time);
}

QDateTime parseDate(const QString &text)
{
    if (const auto fields = dateFields(text.constData(), text.size()))
        return QDateTime(fields->first, fields->second);

    // Such forms as 24:00, and digits of other scripts.
    const auto fits = [](char expected, QChar actual) {
        return expected == '0' ? actual.isDigit() : actual == QLatin1Char(expected);
    };
    if (!std::equal(DateForm.begin(), DateForm.end(), text.begin(), text.end(), fits))
        return QDateTime();
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

template<typename ItemText>
QString listText(const OvSweep &sweep, ItemText itemText)
{
    QString text;
    text.reserve(sweep.size() * TypicalItemLength);
    for (const OvMeasurementValue &point : sweep)
        text.append(itemText(point)).append(ListSeparator);
    return text;
}

/// Gives what QString::toDouble() does for the UTF-8 \a text, in a fraction of its time for the plain numbers of a
/// list.
double parseReal(std::string_view text)
{
    double value = 0.0;
    const char *const end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    if (result.ec == std::errc() && result.ptr == end && std::isfinite(value))
        return value;
    // Such as a minus sign or a space beyond ASCII, which toDouble() takes as well.
    return QString::fromUtf8(text.data(), int(text.size())).toDouble();
}

// Every power of ten up to here is a double without rounding.
constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int MaxExactPowerOfTen = int(std::size(ExactPowersOfTen)) - 1;
constexpr quint64 MaxExactMantissa = quint64(1) << std::numeric_limits<double>::digits;
constexpr int MaxMantissaDigits = std::numeric_limits<quint64>::digits10;
constexpr int MaxExponentDigits = 4;

// Digits are read eight at a time, as one 64-bit word; a text to parse is followed by as many zero bytes, which
// are no digits.
constexpr int DigitsPerWord = 8;
constexpr std::size_t Padding = DigitsPerWord;
constexpr quint64 WordPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

/// The number of decimal digits that \a at begins with, up to eight, and their value in \a value.
Q_ALWAYS_INLINE int wordDigits(const char *at, quint64 &value)
{
    quint64 word = 0;
    std::memcpy(&word, at, sizeof word);
    word = qFromLittleEndian(word);
    // Each byte less '0', then a byte of a digit is 0 to 9, and any other byte has a bit above the low nibble
    // either itself or after adding 6. A carry out of a byte only reaches bytes after the first that is no digit.
    const quint64 offsets = word ^ 0x3030303030303030u;
    const quint64 nonDigits = (offsets | (offsets + 0x0606060606060606u)) & 0xF0F0F0F0F0F0F0F0u;
    const int count = nonDigits ? qCountTrailingZeroBits(nonDigits) / 8 : DigitsPerWord;
    if (count == 0) {
        value = 0;
        return 0;
    }
    // The digits move to the top, behind leading zeros, and pairs, quads and octets of them are summed up.
    quint64 digits = (offsets & 0x0F0F0F0F0F0F0F0Fu) << (8 * (DigitsPerWord - count));
    digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFu;
    digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFFu;
    value = (digits * 10000 + (digits >> 32)) & 0xFFFFFFFFu;
    return count;
}

/// Adds the run of decimal digits at \a at to \a mantissa and returns its length. Beyond MaxMantissaDigits the
/// mantissa overflows and the run may be cut short, which the caller sees from its length.
Q_ALWAYS_INLINE int takeDigits(const char *at, quint64 &mantissa)
{
    quint64 value = 0;
    int count = wordDigits(at, value);
    mantissa = mantissa * WordPowersOfTen[count] + value;
    int length = count;
    while (count == DigitsPerWord && length <= MaxMantissaDigits) {
        count = wordDigits(at + length, value);
        mantissa = mantissa * WordPowersOfTen[count] + value;
        length += count;
    }
    return length;
}

/// Reads a number of the plain form -?d+(.d+)?([eE][+-]?d+)? at \a from and returns where it ends, or null for any
/// other form. Where its digits and exponent keep both operands of one multiplication or division exact, that one
/// operation rounds correctly and gives the very double that from_chars gives; other numbers give null as well.
/// Needs Padding zero bytes behind \a end.
const char *parsePlainReal(const char *from, const char *end, double &value)
{
    const char *at = from;
    const bool negative = *at == '-';
    at += negative;
    quint64 mantissa = 0;
    const int integerDigits = takeDigits(at, mantissa);
    if (integerDigits == 0)
        return nullptr;
    at += integerDigits;
    int digits = integerDigits;
    int exponent = 0;
    if (*at == '.') {
        const int fractionDigits = takeDigits(at + 1, mantissa);
        if (fractionDigits == 0)
            return nullptr;
        at += 1 + fractionDigits;
        digits += fractionDigits;
        exponent = -fractionDigits;
    }
    if (digits > MaxMantissaDigits)
        return nullptr;
    if (*at == 'e' || *at == 'E') {
        ++at;
        const bool negativeExponent = *at == '-';
        at += negativeExponent || *at == '+';
        int written = 0;
        const char *const first = at;
        for (; at < end && *at >= '0' && *at <= '9'; ++at) {
            if (at - first == MaxExponentDigits)
                return nullptr;
            written = written * 10 + (*at - '0');
        }
        if (at == first)
            return nullptr;
        exponent += negativeExponent ? -written : written;
    }
    if (at > end || mantissa > MaxExactMantissa || std::abs(exponent) > MaxExactPowerOfTen)
        return nullptr;

    const double exact = double(mantissa);
    value = exponent < 0 ? exact / ExactPowersOfTen[-exponent] : exact * ExactPowersOfTen[exponent];
    if (negative)
        value = -value;
    return at;
}

bool isSeparatorAt(const char *at, const char *end)
{
    return end - at >= ListSeparator.size() && at[0] == ListSeparator[0].toLatin1()
           && at[1] == ListSeparator[1].toLatin1();
}

/// Appends \a text to \a bytes in UTF-8. Only ASCII bytes can be digits or separators, so that a character beyond it
/// leaves its item to parseReal() whole.
void appendUtf8(std::string &bytes, const QChar *text, int length)
{
    const std::size_t size = bytes.size();
    bytes.resize(size + std::size_t(length));
    char *const out = &bytes[size];
    int i = 0;
#ifdef __SSE2__
    // Sixteen characters at a time while all are ASCII. Packing saturates any beyond Latin-1 to 0xFF, and so every
    // character beyond ASCII leaves its top bit set.
    constexpr int Block = int(sizeof(__m128i));
    for (; i + Block <= length; i += Block) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i + Block / 2));
        const __m128i packed = _mm_packus_epi16(low, high);
        if (_mm_movemask_epi8(packed) != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), packed);
    }
#endif
    for (; i < length && text[i].unicode() < 0x80; ++i)
        out[i] = char(text[i].unicode());
    if (i == length)
        return;
    bytes.resize(size + std::size_t(i));
    const QByteArray rest = QStringView(text + i, length - i).toUtf8();
    bytes.append(rest.constData(), std::size_t(rest.size()));
}

/// Appends the numbers of the list in the format's form ("1; 2; 3; ") that \a bytes holds, followed by Padding zero
/// bytes, to \a numbers, and drops them from \a bytes. An item that no separator ends stays, since the text that
/// follows in another fragment may finish it. Items that are not plain numbers go the way of parseReal().
template<typename Numbers>
void takeItems(std::string &bytes, Numbers &numbers)
{
    const char *const begin = bytes.data();
    const char *const end = begin + bytes.size() - Padding;
    const char *from = begin;
    while (from < end) {
        if (isSeparatorAt(from, end)) {
            from += ListSeparator.size(); // an empty item
            continue;
        }
        double value = 0.0;
        const char *stop = parsePlainReal(from, end, value);
        if (!stop || !isSeparatorAt(stop, end)) {
            const std::string_view rest(from, std::size_t(end - from));
            const std::size_t length = rest.find(std::string_view(ListSeparator.data(), ListSeparator.size()));
            if (length == std::string_view::npos)
                break;
            stop = from + length;
            value = parseReal(rest.substr(0, length));
        }
        numbers.push_back(value);
        from = stop + ListSeparator.size();
    }
    bytes.erase(0, std::size_t(from - begin));
}

/// Appends the last item, which no separator ends, to \a numbers.
template<typename Numbers>
void takeLastItem(std::string &bytes, Numbers &numbers)
{
    if (bytes.size() > Padding)
        numbers.push_back(parseReal(std::string_view(bytes.data(), bytes.size() - Padding)));
    bytes.clear();
}

/// Appends one more fragment of a list's text to \a bytes, and the numbers it finishes to \a numbers.
template<typename Numbers>
void takeFragment(std::string &bytes, const QChar *text, int length, Numbers &numbers)
{
    bytes.resize(bytes.size() >= Padding ? bytes.size() - Padding : 0);
    appendUtf8(bytes, text, length);
    bytes.append(Padding, '\0');
    takeItems(bytes, numbers);
}

QVector<double> parseList(const QString &text)
{
    QVector<double> numbers;
    std::string bytes;
    takeFragment(bytes, text.constData(), text.size(), numbers);
    takeLastItem(bytes, numbers);
    return numbers;
}

/// Hands each fragment of the text of the element at whose start \a reader stands, \a depth levels
/// deep, to \a take, as QXmlStreamReader::readElementText() would take it, child elements skipped.
template<typename Take>
void takeElementText(QXmlStreamReader &reader, int depth, Take take)
{
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Characters || token == QXmlStreamReader::EntityReference)
            take(reader.text());
        else if (token == QXmlStreamReader::StartElement)
            skipElement(reader, depth + 1);
        else if (token == QXmlStreamReader::EndElement)
            break;
    }
}

/// Reads the numbers of the current list element, \a depth levels deep, into \a numbers. \a bytes is
/// room for the text.
void readList(QXmlStreamReader &reader, int depth, std::vector<double> &numbers, std::string &bytes)
{
    numbers.clear();
    bytes.clear();
    takeElementText(reader, depth,
                    [&](const QStringRef &text) { takeFragment(bytes, text.unicode(), text.size(), numbers); });
    takeLastItem(bytes, numbers);
}

/// Counts the items of a list given in fragments, split as takeItems() splits them: at every "; ",
/// empty items dropped.
class ItemCounter
{
public:
    void take(QStringView text)
    {
        // One character at a time: items are short, and a search for each separator costs more.
        bool semicolon = m_semicolon;
        bool inItem = m_inItem;
        int items = m_items;
        for (const QChar character : text) {
            const char16_t unit = character.unicode();
            if (semicolon) {
                semicolon = false;
                if (unit == Separator[1]) {
                    items += inItem;
                    inItem = false;
                    continue;
                }
                inItem = true;
            }
            if (unit == Separator[0])
                semicolon = true;
            else
                inItem = true;
        }
        m_semicolon = semicolon;
        m_inItem = inItem;
        m_items = items;
    }

    int count()
    {
        m_inItem = m_inItem || m_semicolon;
        endItem();
        return m_items;
    }

private:
    static constexpr char16_t Separator[] = u"; ";

    void endItem()
    {
        m_items += m_inItem;
        m_inItem = false;
    }

    int m_items = 0;
    bool m_inItem = false;
    bool m_semicolon = false; ///< The last fragment ended in the first character of a separator.
};

/// The number of items of the current list element, \a depth levels deep, which it passes over.
int countItems(QXmlStreamReader &reader, int depth)
{
    ItemCounter counter;
    takeElementText(reader, depth, [&counter](const QStringRef &text) { counter.take(text); });
    return counter.count();
}

/// Whether a list of \a items items may be used under its "count" attribute \a count.
bool agreesWithCount(int count, int items)
{
    return count <= 0 || count == items;
}

/// Whether the \a text of a sweep child that is no list may be used under its "count" attribute \a count: when that is
/// above 0, the text must have as many items as a list would. \a tag names the child in the message.
bool textAgreesWithCount(int count, const QString &text, const QString &tag)
{
    if (count <= 0)
        return true;
    const int items = parseList(text).size();
    if (items != count)
        qCDebug(lcOvCore, "count mismatch for element %s: %d != %d", qPrintable(tag), count, items);
    return items == count;
}

/// The text of \a element without that of its child elements, as the stream readers take it.
QString ownText(const QDomElement &element)
{
    QString text;
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText())
            text += child.toText().data();
    }
    return text;
}

/// The children of a "Sweep" that the stream reader tells apart.
enum class SweepChild { Other, StartDate, StopDate, Userdata, GeoData, Levels, Frequencies, Gains };

SweepChild sweepChild(QStringView name)
{
    static const std::pair<QLatin1String, SweepChild> children[] = {
        {ValuesTag, SweepChild::Levels},     {StartDateTag, SweepChild::StartDate},
        {StopDateTag, SweepChild::StopDate}, {FrequenciesTag, SweepChild::Frequencies},
        {AntennaGainTag, SweepChild::Gains}, {GeoDataTag, SweepChild::GeoData},
        {UserdataTag, SweepChild::Userdata},
    };
    for (const auto &[tag, child] : children) {
        if (name == tag)
            return child;
    }
    return SweepChild::Other;
}

bool isList(SweepChild child)
{
    return child == SweepChild::Levels || child == SweepChild::Frequencies || child == SweepChild::Gains;
}

QVector<OvFrequency> toFrequencies(const QVector<double> &hertz)
{
    QVector<OvFrequency> frequencies;
    frequencies.reserve(hertz.size());
    for (const double value : hertz)
        frequencies.append(OvFrequency(value, OvFrequency::Hz));
    return frequencies;
}

/// Whole hertz as an integer, and a frequency with a fraction with all the digits that give it back.
QString listedFrequencyText(const OvFrequency &frequency)
{
    if (frequency == OvFrequency(frequency.roundedHertz(), OvFrequency::Hz))
        return frequency.toString();
    return Ov::exactRealText(frequency.floatValue());
}

void writeList(QXmlStreamWriter &writer, QLatin1String tag, int count, const QString &text,
               std::optional<int> unitId = std::nullopt)
{
    writer.writeStartElement(tag);
    writer.writeAttribute(CountAttribute, QString::number(count));
    if (unitId)
        writer.writeAttribute(UnitAttribute, QString::number(*unitId));
    writer.writeCharacters(text);
    writer.writeEndElement();
}

// Six digits would put a position in ddmm.mmmm form up to 90 m off, so the geo record's values keep all of theirs.
void writeGeoData(QXmlStreamWriter &writer, const OvGeoData &geo)
{
    using Ov::exactRealText;
    writer.writeStartElement(GeoDataTag);
    writer.writeTextElement(GpsTimeTag, geo.time.toString(Qt::ISODate));
    for (const GeoValue &field : PositionValues)
        writer.writeTextElement(field.tag, exactRealText(geo.*field.value));
    writer.writeTextElement(SatellitesTag, QString::number(geo.satellites));
    writer.writeTextElement(BarometerTag, exactRealText(geo.barometer));
    for (const GeoTriple &triple : SensorTriples) {
        writer.writeTextElement(
            QString(triple.prefix) + TripleSuffix,
            QStringLiteral("%1; %2; %3")
                .arg(exactRealText(geo.*triple.x), exactRealText(geo.*triple.y), exactRealText(geo.*triple.z)));
    }
    writer.writeEndElement();
}

void readGeoTriple(OvGeoData &geo, const QString &tag, const QString &text)
{
    const QVector<QStringRef> axes = text.splitRef(QLatin1Char(';'));
    if (axes.size() != 3)
        return;

    for (const GeoTriple &triple : SensorTriples) {
        if (tag.section(QLatin1Char('_'), 0, 0) == triple.prefix) {
            geo.*triple.x = axes[0].toFloat();
            geo.*triple.y = axes[1].toFloat();
            geo.*triple.z = axes[2].toFloat();
        }
    }
}

void readGeoChild(OvGeoData &geo, const QString &tag, const QString &text)
{
    if (tag == GpsTimeTag) {
        geo.time = QDateTime::fromString(text, Qt::ISODate);
    } else if (tag == SatellitesTag) {
        geo.satellites = quint8(text.toUInt());
    } else if (tag == BarometerTag) {
        geo.barometer = text.toFloat();
    } else if (tag.endsWith(TripleSuffix)) {
        readGeoTriple(geo, tag, text);
    } else {
        for (const GeoValue &field : PositionValues) {
            if (tag == field.tag)
                geo.*field.value = text.toFloat();
        }
    }
}

OvGeoData readGeoElement(const QDomElement &element)
{
    OvGeoData geo;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        readGeoChild(geo, child.tagName(), ownText(child));
    return geo;
}

/// The numbers of a list \a element, and whether they agree with its count.
std::pair<QVector<double>, bool> readListElement(const QDomElement &element, const char *itemName)
{
    const QVector<double> numbers = parseList(ownText(element));
    const int count = element.attribute(CountAttribute).toInt();
    if (count != numbers.size())
        qCDebug(lcOvCore, "%s count mismatch: %d != %d", itemName, numbers.size(), count);
    return {numbers, agreesWithCount(count, numbers.size())};
}

/// Makes \a points level i at frequency i with gain i (0 where the gains end), for \a count points, with timestamps
/// from \a timestamp on in steps of \a timeStep, and returns the timestamp after the last. Nodes that \a points holds
/// already are written over, which needs them not to be shared.
quint32 placePoints(QList<OvMeasurementValue> &points, int count, const double *levels, quint8 unitId,
                    const QVector<OvFrequency> &frequencies, const QVector<double> &gains, quint32 timestamp,
                    quint32 timeStep)
{
    const auto point = [&](int i) {
        return OvMeasurementValue(levels[i], unitId, frequencies.at(i), timestamp,
                                  i < gains.size() ? gains.at(i) : 0.0);
    };
    const int reused = std::min(points.size(), count);
    QList<OvMeasurementValue>::iterator node = points.begin();
    for (int i = 0; i < reused; ++i, ++node) {
        *node = point(i);
        timestamp += timeStep;
    }
    if (points.size() > count) {
        points.erase(node, points.end());
        return timestamp;
    }
    points.reserve(count);
    for (int i = reused; i < count; ++i) {
        points.append(point(i));
        timestamp += timeStep;
    }
    return timestamp;
}

void warnOfUnpairedLevels(int levelCount, int frequencyCount)
{
    if (levelCount != frequencyCount)
        qCDebug(lcOvCore, "value/frequency count mismatch: %d != %d", levelCount, frequencyCount);
}

} // namespace

int PackedSweep::pointCount() const
{
    return hasLevels ? std::min(int(levels.size()), frequencies.size()) : 0;
}

OvSweep PackedSweep::toSweep(QList<OvMeasurementValue> spare) const
{
    OvSweep sweep = fields;
    if (!hasLevels || levels.empty())
        return sweep;

    const int levelCount = int(levels.size());
    QList<OvMeasurementValue> &points = sweep;
    points.swap(spare);
    placePoints(points, pointCount(), levels.data(), unitId, frequencies, gains, 0,
                quint32(durationMsecs / levelCount));
    return sweep;
}

QString realText(double value)
{
    return QString::number(value, 'g', SignificantDigits);
}

void writeSweep(QXmlStreamWriter &writer, const OvSweep &sweep, bool frequencies, bool gains)
{
    const auto frequencyText = [](const OvMeasurementValue &point) { return listedFrequencyText(point.frequency); };
    const auto levelText = [](const OvMeasurementValue &point) { return realText(point.value); };
    const auto gainText = [](const OvMeasurementValue &point) { return realText(point.extra); };
    std::optional<int> unitId;
    if (!sweep.isEmpty())
        unitId = sweep.first().unitId;

    writer.writeStartElement(SweepTag);
    writer.writeTextElement(StartDateTag, dateText(sweep.startTime()));
    writer.writeTextElement(StopDateTag, dateText(sweep.stopTime()));
    if (frequencies)
        writeList(writer, FrequenciesTag, sweep.size(), listText(sweep, frequencyText));
    writeList(writer, ValuesTag, sweep.size(), listText(sweep, levelText), unitId);
    if (gains)
        writeList(writer, AntennaGainTag, sweep.size(), listText(sweep, gainText));
    if (const OvGeoData geo = sweep.geoData(); !geo.isEmpty())
        writeGeoData(writer, geo);
    if (!sweep.userData().isEmpty())
        writer.writeTextElement(UserdataTag, Ov::xmlSafeText(sweep.userData()));
    writer.writeEndElement();
}

QDomDocument parseDocument(QIODevice *device, QString *errorText)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (Ov::setXmlContent(document, device, &message, &line, &column))
        return document;

    *errorText = contentErrorText(message, line, column);
    return QDomDocument();
}

QString contentErrorText(const QString &message, qint64 line, qint64 column)
{
    return QStringLiteral("can't set xml content: %1 (%2:%3)")
        .arg(message, QString::number(line), QString::number(column));
}

void skipElement(QXmlStreamReader &reader, int depth)
{
    for (int level = depth; level >= depth && !reader.atEnd();) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++level > Ov::MaxXmlDepth)
            reader.raiseError(Ov::xmlDepthMessage());
        else if (token == QXmlStreamReader::EndElement)
            --level;
    }
}

QString readElementText(QXmlStreamReader &reader, int depth, ChildText children)
{
    QString text;
    if (children == ChildText::Skipped) {
        takeElementText(reader, depth, [&text](const QStringRef &fragment) { text += fragment; });
        return text;
    }
    for (int level = depth; level >= depth && !reader.atEnd();) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text += reader.text();
            break;
        case QXmlStreamReader::StartElement:
            if (++level > Ov::MaxXmlDepth)
                reader.raiseError(Ov::xmlDepthMessage());
            break;
        case QXmlStreamReader::EndElement:
            --level;
            break;
        default:
            break;
        }
    }
    return text;
}

QList<OvSweep> SweepReader::readAll(const QDomNode &node, int *leftOut)
{
    return readEach(Ov::descendants(node, SweepTag), leftOut);
}

QList<OvSweep> SweepReader::readEach(const QList<QDomElement> &elements, int *leftOut)
{
    SweepReader reader;
    QList<OvSweep> sweeps;
    for (const QDomElement &element : elements) {
        if (std::optional<OvSweep> sweep = reader.read(element))
            sweeps.append(std::move(*sweep));
    }
    if (leftOut)
        *leftOut = reader.leftOut();
    return sweeps;
}

std::optional<OvSweep> SweepReader::read(const QDomElement &element)
{
    OvSweep sweep;
    bool hasFrequencies = false;
    bool hasGains = false;
    QVector<double> levels;
    bool levelsAgree = true;
    quint8 unitId = 0;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        const SweepChild kind = sweepChild(tag);
        if (const int count = child.attribute(CountAttribute).toInt();
            !isList(kind) && kind != SweepChild::GeoData && !textAgreesWithCount(count, ownText(child), tag))
            continue;
        switch (kind) {
        case SweepChild::Frequencies: {
            const auto [hertz, agrees] = readListElement(child, "frequency");
            m_frequencies = toFrequencies(hertz);
            m_frequenciesDamaged = !agrees;
            hasFrequencies = true;
            break;
        }
        case SweepChild::Gains: {
            const auto [gains, agrees] = readListElement(child, "antenna gain values");
            m_gains = gains;
            m_gainsDamaged = !agrees;
            hasGains = true;
            break;
        }
        case SweepChild::Levels:
            std::tie(levels, levelsAgree) = readListElement(child, "value");
            unitId = quint8(child.attribute(UnitAttribute).toInt());
            break;
        case SweepChild::StartDate:
            sweep.setStartTime(parseDate(ownText(child)));
            break;
        case SweepChild::StopDate:
            sweep.setStopTime(parseDate(ownText(child)));
            break;
        case SweepChild::GeoData:
            sweep.setGeoData(readGeoElement(child));
            break;
        case SweepChild::Userdata:
            if (const QString text = ownText(child); !text.isEmpty())
                sweep.setUserData(text);
            break;
        case SweepChild::Other:
            break;
        }
    }
    if (!hasFrequencies && m_frequencies.isEmpty())
        qCDebug(lcOvCore, "no frequencies defined");
    if (!hasGains && m_gains.isEmpty())
        qCDebug(lcOvCore, "no antenna gain values defined");
    if (!keeps(levelsAgree))
        return std::nullopt;

    warnOfUnpairedLevels(levels.size(), m_frequencies.size());
    if (levels.isEmpty())
        return sweep;

    // Timestamps spread evenly over the sweep's time.
    const auto timeStep = quint32(sweep.startTime().msecsTo(sweep.stopTime()) / levels.size());
    m_timestamp = placePoints(sweep, std::min(levels.size(), m_frequencies.size()), levels.constData(), unitId,
                              m_frequencies, m_gains, m_timestamp, timeStep);
    return sweep;
}

std::optional<OvSweep> SweepReader::read(QXmlStreamReader &reader, int depth)
{
    if (const std::optional<PackedSweep> packed = readPacked(reader, depth))
        return packed->toSweep();
    return std::nullopt;
}

std::optional<PackedSweep> SweepReader::readPacked(QXmlStreamReader &reader, int depth)
{
    PackedSweep packed;
    OvSweep &sweep = packed.fields;
    std::optional<qint64> startMsecs;
    std::optional<qint64> stopMsecs;
    bool levelsAgree = true;

    while (reader.readNextStartElement()) {
        const SweepChild child = sweepChild(reader.name());
        if (child == SweepChild::GeoData) {
            sweep.setGeoData(readGeoData(reader, depth + 1));
            continue;
        }

        const QXmlStreamAttributes attributes = reader.attributes();
        const int count = attributes.value(CountAttribute).toInt();
        // Only a damaged element needs its name, for the message.
        const QString tag = count > 0 ? reader.name().toString() : QString();
        if (!isList(child)) {
            const QString text = readElementText(reader, depth + 1, ChildText::Skipped);
            if (reader.hasError())
                break;
            if (!textAgreesWithCount(count, text, tag)) {
                // ignored, as a damaged list is
            } else if (child == SweepChild::StartDate) {
                const LocalClock::Date date = m_clock.read(text);
                sweep.setStartTime(date.time);
                startMsecs = date.epochMsecs;
            } else if (child == SweepChild::StopDate) {
                const LocalClock::Date date = m_clock.read(text);
                sweep.setStopTime(date.time);
                stopMsecs = date.epochMsecs;
            } else if (child == SweepChild::Userdata && !text.isEmpty()) {
                sweep.setUserData(text);
            }
            continue;
        }

        readList(reader, depth + 1, m_numbers, m_text);
        if (reader.hasError())
            break; // the text was cut off, perhaps in the middle of its last number
        const int itemCount = int(m_numbers.size());
        const bool agrees = agreesWithCount(count, itemCount);
        if (!agrees)
            qCDebug(lcOvCore, "count mismatch for element %s: %d != %d", qPrintable(tag), count, itemCount);
        if (child == SweepChild::Levels) {
            packed.levels.assign(m_numbers.cbegin(), m_numbers.cend());
            packed.hasLevels = true;
            packed.unitId = quint8(attributes.value(UnitAttribute).toInt());
            levelsAgree = agrees;
        } else if (child == SweepChild::Frequencies) {
            // Sweeps read before keep the list they were read with.
            QVector<OvFrequency> frequencies;
            frequencies.reserve(itemCount);
            for (const double hertz : m_numbers)
                frequencies.append(OvFrequency(hertz, OvFrequency::Hz));
            m_frequencies = std::move(frequencies);
            m_frequenciesDamaged = !agrees;
        } else {
            m_gains = QVector<double>(m_numbers.cbegin(), m_numbers.cend());
            m_gainsDamaged = !agrees;
        }
    }
    if (reader.hasError() || !keeps(levelsAgree))
        return std::nullopt;

    if (packed.hasLevels) {
        warnOfUnpairedLevels(int(packed.levels.size()), m_frequencies.size());
        packed.durationMsecs =
            startMsecs && stopMsecs ? *stopMsecs - *startMsecs : sweep.startTime().msecsTo(sweep.stopTime());
        packed.frequencies = m_frequencies;
        packed.gains = m_gains;
    }
    return packed;
}

bool SweepReader::skip(QXmlStreamReader &reader, int depth)
{
    bool levelsAgree = true;
    while (reader.readNextStartElement()) {
        const SweepChild child = sweepChild(reader.name());
        if (!isList(child)) {
            skipElement(reader, depth + 1);
            continue;
        }
        const int count = reader.attributes().value(CountAttribute).toInt();
        const bool agrees = agreesWithCount(count, countItems(reader, depth + 1));
        if (child == SweepChild::Levels)
            levelsAgree = agrees;
        else if (child == SweepChild::Frequencies)
            m_frequenciesDamaged = !agrees;
        else
            m_gainsDamaged = !agrees;
    }
    return !reader.hasError() && keeps(levelsAgree);
}

bool SweepReader::keeps(bool levelsAgree)
{
    if (levelsAgree && !m_frequenciesDamaged && !m_gainsDamaged)
        return true;
    ++m_leftOut;
    return false;
}

OvGeoData SweepReader::readGeoData(QXmlStreamReader &reader, int depth)
{
    OvGeoData geo;
    if (!reader.isStartElement() || reader.name() != GeoDataTag)
        return geo;

    while (reader.readNextStartElement()) {
        const QString tag = reader.name().toString();
        readGeoChild(geo, tag, readElementText(reader, depth + 1, ChildText::Skipped));
    }
    // Half a position would put the sweep in the wrong place.
    return reader.hasError() ? OvGeoData() : geo;
}

LocalClock::Date LocalClock::read(const QString &text)
{
    const auto fields = dateFields(text.constData(), text.size());
    if (!fields)
        return {parseDate(text), std::nullopt};
    const QDateTime time(fields->first, fields->second);
    return {time, m_clock.toMSecsSinceEpoch(time)};
}

} // namespace OvZdr
