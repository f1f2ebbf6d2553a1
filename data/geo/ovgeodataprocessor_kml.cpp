// Writes the KML document.

#include "core/values/ovxml.h"
#include "data/geo/ovgeodataprocessor_p.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using Record = OvGeoDataProcessor::KmlRelevantData;

constexpr char KmlNamespace[] = "http://www.opengis.net/kml/2.2";
constexpr char ExtensionNamespace[] = "http://www.google.com/kml/ext/2.2";
constexpr char PointIconUrl[] = "https://maps.google.com/mapfiles/kml/shapes/placemark_circle.png";
// Serves both as the id of the style and, through styleUrlOf(), as the reference to it, so the two
// cannot drift apart.
constexpr char PointStyleId[] = "dataPoint";

/// Each position of a line is written twice, the second time this many metres higher.
constexpr double VertexRise = 0.005;
/// A linear level takes the largest prefix that leaves at least this number.
constexpr double PrefixMinimum = 5000.0;
constexpr int LevelDecimals = 3;
/// Stands for a level that has no value in the export unit.
const QLatin1String NoLevel("-");

// The colour is written as rrggbbaa in hex digits, and createStyleElement() relies on that order.
// The id is what styleUrlOf() turns into a reference, so it must be unique within the document.
struct LineStyle
{
    const char *id;
    const char *rgba;
};

constexpr LineStyle Green = {"lineGreen", "00ff00ff"};
constexpr LineStyle Red = {"lineRed", "ff0000ff"};
constexpr LineStyle Blue = {"lineBlue", "0000ffff"};
constexpr LineStyle Yellow = {"lineYellow", "ffff00ff"};
constexpr LineStyle Pink = {"linePink", "ffffaaff"};
constexpr LineStyle Grey = {"lineGrey", "aaaaaaff"};

struct LevelProfile
{
    const char *folder;
    const char *label;
    LineStyle style;
    // Selects which level of a record the profile draws, so that one loop in toKml() serves the
    // whole table.
    OvMeasurementValue Record::*level;
    // False for the average, which is made of all points of a sweep and so belongs to no single
    // frequency.
    bool hasFrequency;
};

constexpr LevelProfile LevelProfiles[] = {
    {"Maximum Values", "Maximum", Red, &Record::maximum, true},
    {"Average Values", "Average", Yellow, &Record::average, false},
    {"Minimum Values", "Minimum", Blue, &Record::minimum, true},
};

struct SensorProfile
{
    const char *folder;
    LineStyle style;
    unsigned int tracks; ///< the SensorTrack bits that ask for it
    // A plain function pointer suffices because the lambdas in the table capture nothing, which
    // also lets the table be constexpr.
    float (*value)(const Record &);
};

// The tilt folders are wanted with either kind of track. toKml() asks for one common bit, not for
// all of them, so CompassTrack alone brings the heading and both tilt folders.
constexpr unsigned int TiltTracks = OvGeoDataProcessor::GyroTracks | OvGeoDataProcessor::CompassTrack;

constexpr SensorProfile SensorProfiles[] = {
    {"Compass Heading", Pink, OvGeoDataProcessor::CompassTrack, [](const Record &r) { return r.heading; }},
    {"Tilt X-Axis (Pitch)", Red, TiltTracks, [](const Record &r) { return r.geoData.convertTiltToDegree().x; }},
    {"Tilt Y-Axis (Roll)", Blue, TiltTracks, [](const Record &r) { return r.geoData.convertTiltToDegree().y; }},
    {"Gyro X-Axis", Red, OvGeoDataProcessor::GyroTracks,
     [](const Record &r) { return r.geoData.convertGyroToDegree().x; }},
    {"Gyro Y-Axis", Blue, OvGeoDataProcessor::GyroTracks,
     [](const Record &r) { return r.geoData.convertGyroToDegree().y; }},
    {"Gyro Z-Axis", Yellow, OvGeoDataProcessor::GyroTracks,
     [](const Record &r) { return r.geoData.convertGyroToDegree().z; }},
    {"Air Pressure", Blue, OvGeoDataProcessor::AirPressureTrack, [](const Record &r) { return r.geoData.barometer; }},
};

/// Owns the points of one profile.
class ProfilePoints
{
public:
    ProfilePoints() = default;
    // The points come from completeWaypoint(), which hands over ownership. They may go once
    // addKmlPath() has returned, because the document holds their values as text and no pointers
    // to them.
    ~ProfilePoints() { qDeleteAll(list); }
    // A copy would hold the same pointers and delete them a second time.
    Q_DISABLE_COPY_MOVE(ProfilePoints)

    QList<OvGeoData *> list;
};

QString styleUrlOf(const char *id)
{
    return QLatin1Char('#') + QLatin1String(id);
}

// A QDomNode is a handle to shared data, so appending to this by-value copy changes the caller's
// document. That is also why the helpers can take const elements and still add to them. The parent
// must belong to a document, which creates the new element.
QDomElement addElement(QDomNode parent, const QString &tag)
{
    return parent.appendChild(parent.ownerDocument().createElement(tag)).toElement();
}

/// Names and descriptions come from people and files, and are written as XML can carry them.
void addText(const QDomElement &parent, const QString &tag, const QString &text)
{
    // As a text node, the content has its markup characters escaped when the document is written,
    // so the table rows of a description do not become KML elements.
    addElement(parent, tag).appendChild(parent.ownerDocument().createTextNode(Ov::xmlSafeText(text)));
}

void addFlag(const QDomElement &parent, const QString &tag, bool set)
{
    addText(parent, tag, QString::number(int(set)));
}

/// Writes what stands around the content of \a doc, and returns the "Document" element.
QDomElement addSkeleton(QDomDocument &doc, const QString &name)
{
    // The XML declaration has to precede the root element, so it is appended first.
    doc.appendChild(
        doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("kml"));
    root.setAttribute(QStringLiteral("xmlns"), QLatin1String(KmlNamespace));
    // Declares the gx prefix, which addTrack() then uses in plain tag names such as gx:Track and
    // gx:coord.
    root.setAttribute(QStringLiteral("xmlns:gx"), QLatin1String(ExtensionNamespace));
    doc.appendChild(root);

    const QDomElement document = addElement(root, QStringLiteral("Document"));
    addText(document, QStringLiteral("name"), name);
    addFlag(document, QStringLiteral("open"), true);
    return document;
}

void addPointStyle(const QDomElement &document)
{
    QDomElement style = addElement(document, QStringLiteral("Style"));
    style.setAttribute(QStringLiteral("id"), QLatin1String(PointStyleId));
    const QDomElement icon = addElement(addElement(style, QStringLiteral("IconStyle")), QStringLiteral("Icon"));
    addText(icon, QStringLiteral("href"), QLatin1String(PointIconUrl));
}

// KML puts longitude before latitude. A point at latitude 52.5, longitude 13.5 and height 30 gives
// 13.500000,52.500000,30.000000 with a comma as separator. The default of six decimals keeps the
// small VertexRise visible.
QString coordinates(const OvGeoData &point, double height, char separator)
{
    return QString::number(point.longitude, 'f') + QLatin1Char(separator) + QString::number(point.latitude, 'f')
           + QLatin1Char(separator) + QString::number(height, 'f');
}

QDomElement addLinePlacemark(const QDomElement &folder, const QString &name, const QString &styleUrl)
{
    const QDomElement placemark = addElement(folder, QStringLiteral("Placemark"));
    addText(placemark, QStringLiteral("name"), name);
    addText(placemark, QStringLiteral("styleUrl"), styleUrl);
    return placemark;
}

void addTrack(const QDomElement &placemark, const QList<OvGeoData *> &points, const QString &altitudeMode)
{
    const QDomElement track = addElement(placemark, QStringLiteral("gx:Track"));
    addFlag(track, QStringLiteral("extrude"), true);
    addText(track, QStringLiteral("altitudeMode"), altitudeMode);
    // A gx:Track matches its n-th time with its n-th coordinate, so each point must write both. An
    // invalid time still writes an empty element and keeps the counts equal.
    for (const OvGeoData *point : points) {
        addText(track, QStringLiteral("when"), point->time.toString(Qt::ISODate));
        addText(track, QStringLiteral("gx:coord"), coordinates(*point, point->elevation, ' '));
    }
}

/// A line along \a points, at their elevations or at a \a fixedHeight.
void addLineString(const QDomElement &placemark, const QList<OvGeoData *> &points, const QString &altitudeMode,
                   std::optional<float> fixedHeight = std::nullopt)
{
    QString text;
    for (const OvGeoData *point : points) {
        // Without a fixed height the line follows the elevation of each point. An elevation of 30
        // is written as 30 and then 30.005 at the same place.
        const double height = fixedHeight.value_or(point->elevation);
        text += coordinates(*point, height, ',') + QLatin1Char('\n');
        text += coordinates(*point, height + VertexRise, ',') + QLatin1Char('\n');
    }

    const QDomElement line = addElement(placemark, QStringLiteral("LineString"));
    addFlag(line, QStringLiteral("extrude"), true);
    addFlag(line, QStringLiteral("tessellate"), true);
    addText(line, QStringLiteral("altitudeMode"), altitudeMode);
    addText(line, QStringLiteral("coordinates"), text);
}

QString placemarkName(const OvGeoData &point, int nameFlags)
{
    // The text takes precedence if both flags are set. With neither of them the name is empty.
    if (nameFlags & OvGeoDataProcessor::NameFromText)
        return point.name;
    return nameFlags & OvGeoDataProcessor::NameFromTime ? point.time.toString(Qt::ISODate) : QString();
}

// Used twice: addKmlPath() asks whether any point has a description before it adds a waypoint
// folder, and addWaypointFolder() then skips the points that have none.
bool hasDescription(const OvGeoData *point)
{
    return !point->description.isEmpty();
}

void addWaypointFolder(const QDomElement &parent, const QList<OvGeoData *> &points, const QString &altitudeMode,
                       int nameFlags)
{
    const QDomElement folder = addElement(parent, QStringLiteral("Folder"));
    addText(folder, QStringLiteral("name"), QStringLiteral("Measurement Waypoints"));
    // The folder and its placemarks start hidden, so that many points do not cover the line until
    // the user switches them on.
    addFlag(folder, QStringLiteral("visibility"), false);
    for (const OvGeoData *point : points) {
        if (!hasDescription(point))
            continue;
        const QDomElement placemark = addElement(folder, QStringLiteral("Placemark"));
        addFlag(placemark, QStringLiteral("visibility"), false);
        if (nameFlags != 0)
            addText(placemark, QStringLiteral("name"), placemarkName(*point, nameFlags));
        addText(placemark, QStringLiteral("description"), point->description);
        addText(placemark, QStringLiteral("styleUrl"), styleUrlOf(PointStyleId));
        const QDomElement geometry = addElement(placemark, QStringLiteral("Point"));
        addText(geometry, QStringLiteral("coordinates"), coordinates(*point, point->elevation, ','));
        addText(geometry, QStringLiteral("altitudeMode"), altitudeMode);
    }
}

/// Renames the waypoint folder in \a route, if it has one.
void nameWaypointsAfterGps(const QDomElement &route)
{
    // The route is itself a Folder, so this finds the one nested in it. The name is held in the
    // text node below the name element. Without waypoints each step yields a null node, and
    // setting its value does nothing.
    route.firstChildElement(QStringLiteral("Folder"))
        .firstChildElement(QStringLiteral("name"))
        .firstChild()
        .setNodeValue(QStringLiteral("GPS Waypoints"));
}

/// 0 when the range is empty or the value is not a finite number.
template<typename Real>
float profileHeight(Real value, Real minimum, Real maximum, float maximumHeight)
{
    // Equal limits are caught first, as they would divide by zero. A value of -60 between -100 and
    // -20 with a maximum height of 200 gives 40 / 80 * 200 = 100. The result is not clamped, so a
    // value outside the limits lands outside 0 to the maximum height.
    const float height = maximum == minimum ? 0.0f : float((value - minimum) / (maximum - minimum) * maximumHeight);
    return std::isfinite(height) ? height : 0.0f;
}

bool hasLevel(const OvMeasurementValue &value)
{
    return std::isfinite(value.value);
}

QString levelText(const OvMeasurementValue &value)
{
    if (!hasLevel(value))
        return NoLevel;
    const emu_entry *unit = emu_find(value.unitId);
    // Only a linear unit gets a prefix. For others the pointer stays null, and the same null goes
    // to both the scaling and the symbol, so number and unit text agree.
    const emsi_unit *prefix = emu_is_linear(unit) ? emsi_find_scale(value.value, PrefixMinimum) : nullptr;
    const double level = emsi_scaled(value.value, prefix);
    return QString::number(level, 'f', LevelDecimals) + QLatin1Char(' ') + emsi_symbol(prefix) + emu_symbol(unit);
}

QString frequencyText(const OvMeasurementValue &value)
{
    return value.frequency.formatString(QStringLiteral("%L1 %2"));
}

} // namespace

// Builds the styles, then the optional GPS route, one folder for each level profile, and the
// sensor folders asked for. The caller owns the returned document. The level and sensor folders
// draw on the records that processMeasurementData() has gathered; without records the level
// folders are written with empty lines and the sensor folders are left out.
QDomDocument *OvGeoDataProcessor::toKml(QString documentName, float maximumHeight, bool withDescriptions,
                                        bool withGpsData, bool withTrack, int nameFlags, bool absoluteGpsAltitude,
                                        unsigned int sensorTracks) const
{
    auto doc = std::make_unique<QDomDocument>();
    QDomElement document = addSkeleton(*doc, documentName);
    for (const LineStyle &style : {Green, Red, Blue, Yellow, Pink, Grey})
        document.appendChild(createStyleElement(doc.get(), QLatin1String(style.id), QLatin1String(style.rgba)));
    addPointStyle(document);

    if (withGpsData) {
        const QString altitudeMode = absoluteGpsAltitude ? QStringLiteral("absolute") : QStringLiteral("clampToGround");
        // These points belong to the processor, so they are passed on directly and not through a
        // ProfilePoints, which would delete them.
        const QDomElement route = addKmlPath(doc.get(), QStringLiteral("Original GPS Data"), d->waypoints.values(),
                                             styleUrlOf(Green.id), altitudeMode, withTrack, nameFlags, maximumHeight);
        nameWaypointsAfterGps(route);
        document.appendChild(route);
    }

    const QList<Record> &records = d->kmlData;
    const QString aboveGround = QStringLiteral("relativeToGround");
    for (const LevelProfile &profile : LevelProfiles) {
        ProfilePoints points;
        for (const Record &record : records) {
            // Each profile works on fresh copies of the record's position, so the label and rows
            // of one do not show up in the next. Dropping the descriptions also makes addKmlPath()
            // draw a reference line instead of waypoints.
            points.list.append(completeWaypoint(record.geoData, record.*profile.level, QLatin1String(profile.label),
                                                profile.hasFrequency, maximumHeight, !withDescriptions,
                                                nameFlags & NameWithValue));
        }
        document.appendChild(addKmlPath(doc.get(), QLatin1String(profile.folder), points.list,
                                        styleUrlOf(profile.style.id), aboveGround, withTrack, nameFlags,
                                        maximumHeight));
    }

    for (const SensorProfile &profile : SensorProfiles) {
        // Besides sparing an empty folder, the first test protects the dereferencing below: on an
        // empty range minmax_element() returns the end iterators.
        if (records.isEmpty() || !(sensorTracks & profile.tracks))
            continue;
        QVector<float> values(records.size());
        std::transform(records.cbegin(), records.cend(), values.begin(), profile.value);
        // Each sensor profile is scaled to its own range. Headings of 90, 180 and 270 with a
        // maximum height of 100 are drawn at 0, 50 and 100. The range covers all records,
        // including those whose points addKmlPath() drops for want of a position.
        const auto [lowest, highest] = std::minmax_element(values.cbegin(), values.cend());
        ProfilePoints points;
        for (int i = 0; i < records.size(); ++i)
            points.list.append(completeWaypoint(records.at(i).geoData, values.at(i), maximumHeight, *lowest, *highest));
        document.appendChild(addKmlPath(doc.get(), QLatin1String(profile.folder), points.list,
                                        styleUrlOf(profile.style.id), aboveGround, false, 0, maximumHeight));
    }
    return doc.release();
}

// Returns a folder that is not yet part of the document; the caller has to append it. The list is
// a copy, so dropping points from it neither deletes them nor changes the caller's list.
QDomElement OvGeoDataProcessor::addKmlPath(QDomDocument *doc, QString folderName, QList<OvGeoData *> points,
                                           QString styleUrl, QString altitudeMode, bool withTrack, int nameFlags,
                                           float maximumHeight) const
{
    // A void fix would draw the line through 0 N 0 E, and a coordinate that is no number makes no place.
    points.erase(
        std::remove_if(points.begin(), points.end(), [](const OvGeoData *point) { return !point->hasPosition(); }),
        points.end());

    const QDomElement folder = doc->createElement(QStringLiteral("Folder"));
    addText(folder, QStringLiteral("name"), folderName);
    addFlag(folder, QStringLiteral("open"), true);

    const QDomElement profile = addLinePlacemark(folder, QStringLiteral("Elevation Profile"), styleUrl);
    if (withTrack)
        addTrack(profile, points, altitudeMode);
    // Written with or without a track. If no point has a position, the placemark remains, with
    // empty coordinates.
    addLineString(profile, points, altitudeMode);

    if (std::any_of(points.cbegin(), points.cend(), hasDescription)) {
        addWaypointFolder(folder, points, altitudeMode, nameFlags);
    } else {
        // Without waypoints, a grey line along the same route at the maximum height shows what the
        // profile is measured against.
        const QDomElement reference = addLinePlacemark(folder, QStringLiteral("Maximum"), styleUrlOf(Grey.id));
        addLineString(reference, points, altitudeMode, maximumHeight);
    }
    return folder;
}

QDomElement OvGeoDataProcessor::createStyleElement(QDomDocument *doc, QString id, QString rgba, int width) const
{
    // KML writes a colour the other way round: aabbggrr.
    enum Channel { RedChannel, GreenChannel, BlueChannel, AlphaChannel };
    // The enum values are the positions of the channels in the rgba text, two digits each, so
    // BlueChannel (2) starts at digit 4. Their order must not change.
    const auto digits = [&rgba](Channel channel) { return rgba.mid(2 * channel, 2); };
    const QString bgr = digits(BlueChannel) + digits(GreenChannel) + digits(RedChannel);
    // The fill below the line is half as opaque as the line. For ffffaaff the line becomes
    // ffaaffff, and with 255 / 2 = 127 the fill becomes 7faaffff. Padding matters for low values:
    // an alpha of 10 is halved to 08, not 8.
    const QString halfAlpha =
        QStringLiteral("%1").arg(digits(AlphaChannel).toUInt(nullptr, 16) / 2, 2, 16, QLatin1Char('0'));

    QDomElement style = doc->createElement(QStringLiteral("Style"));
    style.setAttribute(QStringLiteral("id"), Ov::xmlSafeText(id));
    const QDomElement line = addElement(style, QStringLiteral("LineStyle"));
    addText(line, QStringLiteral("color"), digits(AlphaChannel) + bgr);
    // A negative width leaves the element out, so the viewer's default applies.
    if (width >= 0)
        addText(line, QStringLiteral("width"), QString::number(width));
    addText(addElement(style, QStringLiteral("PolyStyle")), QStringLiteral("color"), halfAlpha + bgr);
    return style;
}

OvGeoData *OvGeoDataProcessor::completeWaypoint(const OvGeoData &geo, const OvMeasurementValue &value,
                                                const QString &label, bool withFrequency, float maximumHeight,
                                                bool clearDescription, bool appendValue) const
{
    // The record stays untouched, and the caller owns the copy that is returned.
    auto point = std::make_unique<OvGeoData>(geo);
    if (clearDescription) {
        point->description.clear();
    } else {
        // exportRecord() has begun the table in the description. The rows must therefore come
        // before end(), which closes the table in this copy only.
        point->description += OvPlacemarkTable::row(QStringLiteral("%1 Value").arg(label), levelText(value));
        if (withFrequency)
            point->description += OvPlacemarkTable::row(QStringLiteral("Frequency"), frequencyText(value));
        point->description += OvPlacemarkTable::end() + QLatin1Char('\n');
        // Keeps the label from appearing twice when the name already ends with it.
        if (!point->name.endsWith(label))
            point->name += QLatin1Char(' ') + label;
    }

    // At a maximum height of 0 or less the point keeps its own elevation. Otherwise the level
    // replaces it, scaled between the extremes of all records, so that the three level profiles
    // share one scale and can be compared.
    if (maximumHeight > 0.0f) {
        // The value may stem from an earlier processMeasurementData() in another unit.
        const double level = value.convertTo(d->maximumValue.unitId).value;
        point->elevation = profileHeight(level, d->minimumValue.value, d->maximumValue.value, maximumHeight);
    }
    if (appendValue) {
        // A level without a finite value is shown as the dash, while the frequency is still
        // appended.
        const QString level = hasLevel(value) ? value.formatValueString(true) : QString(NoLevel);
        point->name += QStringLiteral(" (%1 @ %2)").arg(level, frequencyText(value));
    }
    return point.release();
}

// The variant for sensor values takes its limits from the caller, since each sensor has its own
// range. It leaves the name alone and clears the description, so these profiles get the reference
// line and no waypoints.
OvGeoData *OvGeoDataProcessor::completeWaypoint(const OvGeoData &geo, float value, float maximumHeight, float minimum,
                                                float maximum) const
{
    auto point = std::make_unique<OvGeoData>(geo);
    point->description.clear();
    if (maximumHeight > 0.0f)
        point->elevation = profileHeight(value, minimum, maximum, maximumHeight);
    return point.release();
}
