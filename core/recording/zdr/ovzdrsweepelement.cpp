#include "core/recording/zdr/ovzdrsweepelement_p.h"

#include "core/ovcorelogging_p.h"
#include "core/values/ovxml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

namespace OvZdr {
namespace {

constexpr int SignificantDigits = 6;
constexpr qint64 MsecsPerHour = 60 * 60 * 1000;
constexpr qint64 MsecsPerDay = 24 * MsecsPerHour;
constexpr qint64 EpochJulianDay = 2440588; // 1970-01-01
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

/// Gives what QString::toDouble() does, in a fraction of its time for the plain numbers of a list.
double parseReal(std::string_view text)
{
    double value = 0.0;
    const char *const end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    if (result.ec == std::errc() && result.ptr == end && std::isfinite(value))
        return value;
    return QString::fromLatin1(text.data(), int(text.size())).toDouble();
}

/// Appends the numbers of a list in the format's form ("1; 2; 3; ") to \a numbers.
template<typename Numbers>
void parseList(std::string_view list, Numbers &numbers)
{
    const std::string_view separator(ListSeparator.data(), ListSeparator.size());
    for (std::size_t begin = 0; begin < list.size();) {
        const std::size_t end = std::min(list.find(separator, begin), list.size());
        if (end > begin)
            numbers.push_back(parseReal(list.substr(begin, end - begin)));
        begin = end + separator.size();
    }
}

QVector<double> parseList(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    QVector<double> numbers;
    parseList(std::string_view(bytes.constData(), std::size_t(bytes.size())), numbers);
    return numbers;
}

/// Appends \a text to \a bytes as QString::toLatin1() would convert it.
void appendLatin1(std::string &bytes, const QStringRef &text)
{
    const std::size_t from = bytes.size();
    bytes.resize(from + std::size_t(text.size()));
    char *out = &bytes[from];
    for (const QChar c : text)
        *out++ = c.unicode() < 0x100 ? char(c.unicode()) : '?';
}

/// Reads the text of the current element into \a bytes as Latin-1, skipping child elements, as
/// QXmlStreamReader::readElementText() does.
void readLatin1Text(QXmlStreamReader &reader, std::string &bytes)
{
    bytes.clear();
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            appendLatin1(bytes, reader.text());
            break;
        case QXmlStreamReader::StartElement:
            reader.skipCurrentElement();
            break;
        case QXmlStreamReader::EndElement:
            return;
        default:
            break;
        }
    }
}

enum class ListKind { None, Levels, Frequencies, Gains };

QString listTag(ListKind kind)
{
    switch (kind) {
    case ListKind::Levels:
        return ValuesTag;
    case ListKind::Frequencies:
        return FrequenciesTag;
    case ListKind::Gains:
        return AntennaGainTag;
    case ListKind::None:
        break;
    }
    return QString();
}

QVector<OvFrequency> toFrequencies(const QVector<double> &hertz)
{
    QVector<OvFrequency> frequencies;
    frequencies.reserve(hertz.size());
    for (const double value : hertz)
        frequencies.append(OvFrequency(value, OvFrequency::Hz));
    return frequencies;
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

void writeGeoData(QXmlStreamWriter &writer, const OvGeoData &geo)
{
    writer.writeStartElement(GeoDataTag);
    writer.writeTextElement(GpsTimeTag, geo.time.toString(Qt::ISODate));
    for (const GeoValue &field : PositionValues)
        writer.writeTextElement(field.tag, realText(geo.*field.value));
    writer.writeTextElement(SatellitesTag, QString::number(geo.satellites));
    writer.writeTextElement(BarometerTag, realText(geo.barometer));
    for (const GeoTriple &triple : SensorTriples) {
        writer.writeTextElement(QString(triple.prefix) + TripleSuffix,
                                QStringLiteral("%1; %2; %3")
                                    .arg(realText(geo.*triple.x), realText(geo.*triple.y), realText(geo.*triple.z)));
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
    // Backwards, so that the first of two children of one name holds.
    OvGeoData geo;
    for (QDomElement child = element.lastChildElement(); !child.isNull(); child = child.previousSiblingElement())
        readGeoChild(geo, child.tagName(), child.text());
    return geo;
}

QVector<double> readListElement(const QDomElement &element, const char *itemName)
{
    const QVector<double> numbers = parseList(element.text());
    const int count = element.attribute(CountAttribute).toInt();
    if (count != numbers.size())
        qCDebug(lcOvCore, "%s count mismatch: %d != %d", itemName, numbers.size(), count);
    return numbers;
}

} // namespace

QString realText(double value)
{
    return QString::number(value, 'g', SignificantDigits);
}

void writeSweep(QXmlStreamWriter &writer, const OvSweep &sweep, bool frequencies, bool gains)
{
    const auto frequencyText = [](const OvMeasurementValue &point) { return point.frequency.toString(); };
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
        writer.writeTextElement(UserdataTag, sweep.userData());
    writer.writeEndElement();
}

QDomDocument parseDocument(QIODevice *device, QString *errorText)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (document.setContent(device, false, &message, &line, &column))
        return document;

    *errorText = QStringLiteral("can't set xml content: %1 (%2:%3)")
                     .arg(message, QString::number(line), QString::number(column));
    return QDomDocument();
}

QList<OvSweep> SweepReader::readAll(const QDomNode &node)
{
    SweepReader reader;
    QList<OvSweep> sweeps;
    for (const QDomElement &element : Ov::descendants(node, SweepTag))
        sweeps.append(reader.read(element));
    return sweeps;
}

OvSweep SweepReader::read(const QDomElement &element)
{
    if (const QDomElement list = element.firstChildElement(FrequenciesTag); !list.isNull())
        m_frequencies = toFrequencies(readListElement(list, "frequency"));
    else if (m_frequencies.isEmpty())
        qCDebug(lcOvCore, "no frequencies defined");

    if (const QDomElement list = element.firstChildElement(AntennaGainTag); !list.isNull())
        m_gains = readListElement(list, "antenna gain values");
    else if (m_gains.isEmpty())
        qCDebug(lcOvCore, "no antenna gain values defined");

    OvSweep sweep;
    sweep.setStartTime(parseDate(element.firstChildElement(StartDateTag).text()));
    sweep.setStopTime(parseDate(element.firstChildElement(StopDateTag).text()));
    sweep.setGeoData(readGeoElement(element.firstChildElement(GeoDataTag)));
    sweep.setUserData(element.firstChildElement(UserdataTag).text());

    const QDomElement values = element.firstChildElement(ValuesTag);
    const QVector<double> levels = readListElement(values, "value");
    appendPoints(sweep, levels.constData(), levels.size(), quint8(values.attribute(UnitAttribute).toInt()),
                 sweep.startTime().msecsTo(sweep.stopTime()));
    return sweep;
}

OvSweep SweepReader::read(QXmlStreamReader &reader)
{
    OvSweep sweep;
    bool hasLevels = false;
    quint8 unitId = EMU_DBM;
    std::optional<qint64> startMsecs;
    std::optional<qint64> stopMsecs;

    while (reader.readNextStartElement()) {
        const QStringRef name = reader.name();
        if (name == GeoDataTag) {
            sweep.setGeoData(readGeoData(reader));
            continue;
        }

        const ListKind kind = name == ValuesTag        ? ListKind::Levels
                              : name == FrequenciesTag ? ListKind::Frequencies
                              : name == AntennaGainTag ? ListKind::Gains
                                                       : ListKind::None;
        const QXmlStreamAttributes attributes = reader.attributes();
        const int count = attributes.value(CountAttribute).toInt();
        if (kind == ListKind::None) {
            const QString tag = name.toString();
            const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
            if (const int items = count > 0 ? parseList(text).size() : 0; items != count && count > 0) {
                qCDebug(lcOvCore, "count mismatch for element %s: %d != %d", qPrintable(tag), count, items);
            } else if (reader.hasError()) {
                break;
            } else if (tag == StartDateTag) {
                sweep.setStartTime(parseDate(text));
                startMsecs = m_clock.toEpochMsecs(text);
            } else if (tag == StopDateTag) {
                sweep.setStopTime(parseDate(text));
                stopMsecs = m_clock.toEpochMsecs(text);
            } else if (tag == UserdataTag && !text.isEmpty()) {
                sweep.setUserData(text);
            }
            continue;
        }

        // The lists are parsed straight from the reader's text.
        readLatin1Text(reader, m_text);
        m_numbers.clear();
        parseList(m_text, m_numbers);
        const int itemCount = int(m_numbers.size());

        if (count > 0 && count != itemCount) {
            qCDebug(lcOvCore, "count mismatch for element %s: %d != %d", qPrintable(listTag(kind)), count, itemCount);
        } else if (reader.hasError()) {
            break; // the text was cut off, perhaps in the middle of its last number
        } else if (kind == ListKind::Levels) {
            m_levels.swap(m_numbers);
            hasLevels = true;
            unitId = quint8(attributes.value(UnitAttribute).toInt());
        } else if (kind == ListKind::Frequencies) {
            m_frequencies.resize(itemCount);
            for (int i = 0; i < itemCount; ++i)
                m_frequencies[i] = OvFrequency(m_numbers[std::size_t(i)], OvFrequency::Hz);
        } else {
            m_gains = QVector<double>(m_numbers.cbegin(), m_numbers.cend());
        }
    }

    m_timestamp = 0;
    if (hasLevels) {
        const qint64 duration =
            startMsecs && stopMsecs ? *stopMsecs - *startMsecs : sweep.startTime().msecsTo(sweep.stopTime());
        appendPoints(sweep, m_levels.data(), int(m_levels.size()), unitId, duration);
    }
    return sweep;
}

OvGeoData SweepReader::readGeoData(QXmlStreamReader &reader)
{
    OvGeoData geo;
    if (!reader.isStartElement() || reader.name() != GeoDataTag)
        return geo;

    while (reader.readNextStartElement()) {
        const QString tag = reader.name().toString();
        readGeoChild(geo, tag, reader.readElementText(QXmlStreamReader::SkipChildElements));
    }
    // Half a position would put the sweep in the wrong place.
    return reader.hasError() ? OvGeoData() : geo;
}

void SweepReader::appendPoints(OvSweep &sweep, const double *levels, int levelCount, quint8 unitId,
                               qint64 durationMsecs)
{
    if (levelCount != m_frequencies.size())
        qCDebug(lcOvCore, "value/frequency count mismatch: %d != %d", levelCount, m_frequencies.size());
    if (levelCount == 0)
        return;

    const auto timeStep = quint32(durationMsecs / levelCount);
    const int count = std::min(levelCount, m_frequencies.size());
    sweep.reserve(count);
    for (int i = 0; i < count; ++i) {
        sweep.append(OvMeasurementValue(levels[i], unitId, m_frequencies.at(i), m_timestamp, m_gains.value(i)));
        m_timestamp += timeStep;
    }
}

std::optional<qint64> LocalClock::toEpochMsecs(const QString &text)
{
    const auto fields = dateFields(text.constData(), text.size());
    if (!fields)
        return std::nullopt;

    const qint64 local =
        (fields->first.toJulianDay() - EpochJulianDay) * MsecsPerDay + fields->second.msecsSinceStartOfDay();
    const qint64 hour = local / MsecsPerHour - (local % MsecsPerHour < 0 ? 1 : 0);
    if (hour != m_hour) {
        // An hour next to a change of offset may be ambiguous or missing: its dates are converted one by one.
        const qint64 top = hour * MsecsPerHour;
        const int offset = offsetAt(top);
        const bool steady = offsetAt(top - MsecsPerHour) == offset && offsetAt(top + MsecsPerHour - 1) == offset
                            && offsetAt(top + 2 * MsecsPerHour - 1) == offset;
        m_hour = hour;
        m_offset = steady ? std::optional<int>(offset) : std::nullopt;
    }
    if (!m_offset)
        return QDateTime(fields->first, fields->second).toMSecsSinceEpoch();
    return local - qint64(*m_offset) * 1000;
}

int LocalClock::offsetAt(qint64 localMsecs)
{
    const qint64 day = localMsecs / MsecsPerDay - (localMsecs % MsecsPerDay < 0 ? 1 : 0);
    const QDate date = QDate::fromJulianDay(EpochJulianDay + day);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(localMsecs - day * MsecsPerDay));
    return QDateTime(date, time).offsetFromUtc();
}

} // namespace OvZdr
