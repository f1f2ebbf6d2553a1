#pragma once

#include "core/sweep/ovsweep.h"
#include "core/values/ovgeodata.h"
#include "core/values/ovmeasurementvalue.h"
#include "data/ovdata_export.h"

#include <QDomElement>
#include <QList>
#include <QObject>

#include <memory>

class OvGeoDataProcessorPrivate;
class OvGpsLoggerDevice;
class OvZdrDocument;
class QDomDocument;
class QIODevice;

/// Joins measured sweeps with positions, and exports them as KML for a map viewer.
///
/// \code
/// processor.loadGpxDocument(&track); // or loadStoredNmeaContent(); a recording may bring its own positions
/// processor.processZdrData(recording);
/// // ... after zdrProcessingFinished():
/// processor.assignWaypoints(1000);
/// processor.processMeasurementData(emu_find(EMU_VM));
/// const std::unique_ptr<QDomDocument> kml(processor.toKml(title, 100.0f, true, true, false, 0, false, 0));
/// \endcode
/// A processor accumulates all it is given, so use a new one for each export. The records that it
/// holds and hands out have their latitude and longitude in decimal degrees.
class OVDATA_EXPORT OvGeoDataProcessor : public QObject
{
    Q_OBJECT

public:
    /// What the export needs of one positioned sweep. The levels are in the export unit.
    struct KmlRelevantData
    {
        OvGeoData geoData;    ///< its description is a table that the export completes
        float heading = 0.0f; ///< degrees; 0 without compass data
        OvMeasurementValue minimum;
        OvMeasurementValue maximum;
        OvMeasurementValue average; ///< of the linear levels, at the frequency of the first point
    };

    /// How waypoint placemarks are named. Without any flag they have no name.
    enum NameFlag : int {
        NameFromText = 0x1,    ///< the record's name
        NameFromTime = 0x2,    ///< the record's time, unless NameFromText is set
        NameWithValue = 0x400, ///< level and frequency are appended to the record's name
    };

    /// The sensor profiles to export. Gyro and compass each bring the tilt profiles along.
    enum SensorTrack : unsigned int { GyroTracks = 0x1, CompassTrack = 0x2, AirPressureTrack = 0x4 };

    explicit OvGeoDataProcessor(QObject *parent = nullptr);
    ~OvGeoDataProcessor() override;

    // Sources

    /// Stores the records of \a device as waypoints: those of its stored recording \a file, if that is
    /// above 0. Handles events until \a timeoutMs have passed without a record, and then calls
    /// finishNmeaProcessing(). Returns false, and emits nothing, when the logger cannot be initialised.
    /// A logger that reads a file fails too when the file gives no position but is not empty: nothing in
    /// it could be read, or it holds only void fixes or other sentences. The records that it did give stay
    /// stored, and nmeaErrorString() says why in one line. A logger that is a child of the processor is
    /// deleted afterwards.
    bool loadStoredNmeaContent(OvGpsLoggerDevice *device, int file, int timeoutMs);
    /// Likewise for the file of NMEA sentences at \a path, whose lines may end in CR LF, LF or CR.
    bool loadStoredNmeaContent(const QString &path, int timeoutMs);
    /// Why the last loadStoredNmeaContent() returned false; empty after one that succeeded.
    QString nmeaErrorString() const;

    /// Stores the points of the document's master track as waypoints. Returns false and stores nothing
    /// when it has none, or is not well-formed; in that case the other arguments say what is wrong.
    bool loadGpxDocument(QIODevice *device, QString *errorMessage = nullptr, int *errorLine = nullptr,
                         int *errorColumn = nullptr);
    /// The track of the GPX document that starts latest, leaving out measurement data tracks; if none
    /// tells its time, the last one. Null when there is none.
    QDomElement getMasterTrackElement() const;
    /// Stores the points of the master track; false when there is none. Times without a zone are UTC. A point
    /// whose coordinates cannot be read or lie beyond the globe is stored without a position.
    bool parseGpxTrackData();
    /// The text at a \a path such as "trkpt/time" below \a element, or an empty text. Each step goes to
    /// the first descendant of that name, at any depth.
    static QString getDataOfElement(QDomElement element, QString path);

    /// Starts to replay \a document, with the peak suppression of the application's settings, and takes
    /// ownership of it. Its sweeps and positions arrive until zdrProcessingFinished(). Returns false
    /// for null and for a recording without sweeps, which then stays the caller's.
    bool processZdrData(OvZdrDocument *document);

    // Joining

    /// Whether any waypoint is stored.
    bool hasGeoData() const;
    /// A waypoint from \a toleranceMs before \a start to \a toleranceMs after \a stop, or null. Of several
    /// with the same time it is the one stored last. The processor keeps it for its whole life.
    OvGeoData *findWaypoint(const QDateTime &start, const QDateTime &stop, int toleranceMs) const;
    /// Gives a waypoint to each sweep that has no position, and one with sensor data to each sweep whose
    /// position has none. Returns the number of sweeps that have a position afterwards.
    int assignWaypoints(int toleranceMs);
    /// Reduces each positioned sweep to its levels in \a unit (null: the unit of the first point), and
    /// adds them to what toKml() exports. A level that cannot be converted is exported as "-", at height 0.
    void processMeasurementData(const emu_entry *unit);

    // Export

    /// Returns a KML 2.2 document, which the caller owns, with the maximum, average and minimum levels
    /// as height profiles along the route.
    ///
    /// \param maximumHeight metres for the highest value of a profile; 0 or less keeps the elevations
    /// \param withDescriptions adds a placemark with a table of values for each level point
    /// \param withGpsData adds the route of all waypoints
    /// \param withTrack adds tracks with time stamps
    /// \param nameFlags NameFlag bits
    /// \param absoluteGpsAltitude draws the route of the waypoints at its altitude, not on the ground
    /// \param sensorTracks SensorTrack bits
    QDomDocument *toKml(QString documentName, float maximumHeight, bool withDescriptions, bool withGpsData,
                        bool withTrack, int nameFlags, bool absoluteGpsAltitude, unsigned int sensorTracks) const;

    /// Returns a folder, for the caller to insert into \a doc, with the profile along \a points and a
    /// placemark for each that has a description. If none has, a line at \a maximumHeight is added.
    /// Points without a position (OvGeoData::hasPosition()) are left out.
    QDomElement addKmlPath(QDomDocument *doc, QString folderName, QList<OvGeoData *> points, QString styleUrl,
                           QString altitudeMode, bool withTrack, int nameFlags, float maximumHeight) const;
    /// Returns a line style, for the caller to insert into \a doc, with a fill half as opaque. \a rgba is
    /// eight hexadecimal digits; a negative \a width leaves the width to the viewer.
    QDomElement createStyleElement(QDomDocument *doc, QString id, QString rgba, int width = -1) const;

    /// Returns a copy of \a geo, which the caller owns, as the point of a level profile: its height shows
    /// where \a value lies among all levels, and its name and description tell of it under \a label.
    OvGeoData *completeWaypoint(const OvGeoData &geo, const OvMeasurementValue &value, const QString &label,
                                bool withFrequency, float maximumHeight, bool clearDescription, bool appendValue) const;
    /// Likewise for a sensor \a value between \a minimum and \a maximum. The point has no description.
    OvGeoData *completeWaypoint(const OvGeoData &geo, float value, float maximumHeight, float minimum,
                                float maximum) const;

public Q_SLOTS:
    /// Stores \a record, whose position is in NMEA form, as a waypoint.
    void addNmeaRecord(OvGeoData record);
    /// Ends loadStoredNmeaContent().
    void finishNmeaProcessing();
    /// Converts the position of \a sweep from NMEA form, in place, and stores the sweep.
    void addSweep(OvSweep &sweep);
    void zdrFinished(bool status);

Q_SIGNALS:
    void nmeaRecordProcessed();
    void nmeaProcessingFinished();
    void sweepLoaded(const OvSweep &sweep);
    /// \a status is true when the replay ran to the end.
    void zdrProcessingFinished(bool status);
    /// The progress of assignWaypoints(): it is about to handle index \a sweep of \a count.
    void assigningSweepWaypoint(int sweep, int count);

private:
    const std::unique_ptr<OvGeoDataProcessorPrivate> d;
};
