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

namespace OvZdr {
namespace {

constexpr int SignificantDigits = 6;
constexpr int TypicalItemLength = 12;

const QLatin1String ListSeparator("; ");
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

QDateTime parseDate(const QString &text)
{
    const QLatin1String form("0000-00-00T00:00:00.000");
    const auto fits = [](char expected, QChar actual) {
        return expected == '0' ? actual.isDigit() : actual == QLatin1Char(expected);
    };
    if (!std::equal(form.begin(), form.end(), text.begin(), text.end(), fits))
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

QVector<double> parseList(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    const std::string_view list(bytes.constData(), bytes.size());
    const std::string_view separator(ListSeparator.data(), ListSeparator.size());

    QVector<double> numbers;
    for (std::size_t begin = 0; begin < list.size();) {
        const std::size_t end = std::min(list.find(separator, begin), list.size());
        if (end > begin)
            numbers.append(parseReal(list.substr(begin, end - begin)));
        begin = end + separator.size();
    }
    return numbers;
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
    appendPoints(sweep, readListElement(values, "value"), quint8(values.attribute(UnitAttribute).toInt()));
    return sweep;
}

OvSweep SweepReader::read(QXmlStreamReader &reader)
{
    OvSweep sweep;
    std::optional<QVector<double>> levels;
    quint8 unitId = EMU_DBM;

    while (reader.readNextStartElement()) {
        const QString tag = reader.name().toString();
        if (tag == GeoDataTag) {
            sweep.setGeoData(readGeoData(reader));
            continue;
        }

        const QXmlStreamAttributes attributes = reader.attributes();
        const int count = attributes.value(CountAttribute).toInt();
        const bool isList = tag == ValuesTag || tag == FrequenciesTag || tag == AntennaGainTag;
        const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
        const QVector<double> numbers = isList || count > 0 ? parseList(text) : QVector<double>();

        if (count > 0 && count != numbers.size()) {
            qCDebug(lcOvCore, "count mismatch for element %s: %d != %d", qPrintable(tag), count, numbers.size());
        } else if (reader.hasError()) {
            break; // the text was cut off, perhaps in the middle of its last number
        } else if (tag == ValuesTag) {
            levels = numbers;
            unitId = quint8(attributes.value(UnitAttribute).toInt());
        } else if (tag == FrequenciesTag) {
            m_frequencies = toFrequencies(numbers);
        } else if (tag == AntennaGainTag) {
            m_gains = numbers;
        } else if (tag == StartDateTag) {
            sweep.setStartTime(parseDate(text));
        } else if (tag == StopDateTag) {
            sweep.setStopTime(parseDate(text));
        } else if (tag == UserdataTag && !text.isEmpty()) {
            sweep.setUserData(text);
        }
    }

    m_timestamp = 0;
    if (levels)
        appendPoints(sweep, *levels, unitId);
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

void SweepReader::appendPoints(OvSweep &sweep, const QVector<double> &levels, quint8 unitId)
{
    if (levels.size() != m_frequencies.size())
        qCDebug(lcOvCore, "value/frequency count mismatch: %d != %d", levels.size(), m_frequencies.size());
    if (levels.isEmpty())
        return;

    const auto timeStep = quint32(sweep.startTime().msecsTo(sweep.stopTime()) / levels.size());
    const int count = std::min(levels.size(), m_frequencies.size());
    sweep.reserve(count);
    for (int i = 0; i < count; ++i) {
        sweep.append(OvMeasurementValue(levels.at(i), unitId, m_frequencies.at(i), m_timestamp, m_gains.value(i)));
        m_timestamp += timeStep;
    }
}

} // namespace OvZdr
