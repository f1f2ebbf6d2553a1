/*
 * Checks how OvGeoDataProcessor takes in positions from NMEA logs, GPX text and ZDR recordings,
 * and which sweep ends up with which position. The helpers in the unnamed namespace build
 * sentences, tracks and records around one base time, 10:15:00 UTC on 2015-03-01, so tests name a
 * moment by its offset in milliseconds. A typical test loads a source into a fresh local
 * processor, then looks points up with findWaypoint or exports them to KML and reads the
 * placemarks back. Tests that place sweeps call assignWaypoints between loading and exporting.
 */
#include "core/device/gps/ovgpsloggerdevice.h"
#include "core/recording/replay/ovreplayprocessor.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "core/values/ovsettings.h"
#include "core/values/ovstoragelocation.h"
#include "core/values/ovxml.h"
#include "data/geo/ovgeodataprocessor.h"
#include "tests/support/ovtestchild.h"
#include "tests/support/ovtestdom.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrecording.h"

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryFile>

namespace {

/// Two fixes, at 10:15:00 and 10:15:01, with damaged lines around them.
const QByteArray NmeaLog = "noise\r\n"
                           "$GPRMC,101500.000,A,4830.0000,N,01115.0000,W,0.0,0.0,010315,,,A*00\r\n"
                           "$GPRMC,1015\r\n"
                           "$GPRMC,101501.000,A,4845.0000,S,01130.0000,E,0.0,0.0,010315,,,A*00\r\n"
                           "$GPRMC,101502.0";

/// \a body framed as a receiver sends it, with its checksum and \a lineEnd.
QByteArray sentence(const QByteArray &body, const QByteArray &lineEnd = "\r\n")
{
    // XOR of the bytes between $ and *, as NMEA defines it. The body AB gives 0x41 ^ 0x42 = 0x03,
    // hence $AB*03; toHex writes two digits even for values below 0x10.
    char sum = 0;
    for (const char byte : body)
        sum ^= byte;
    return '$' + body + '*' + QByteArray(1, sum).toHex().toUpper() + lineEnd;
}

/// A receiver's log of 25 seconds, a fix and its altitude each second: 50 records.
QByteArrayList receiverLog(const QByteArray &lineEnd)
{
    QByteArrayList lines;
    for (int second = 0; second < 25; ++second) {
        const QByteArray time = QTime(10, 15).addSecs(second).toString("hhmmss").toLatin1() + ".00";
        // Runs from 4830 to 4854, read as 48 degrees and 30 to 54 minutes. More than 30 seconds of
        // log would push the minutes to 60 and beyond.
        const QByteArray latitude = QByteArray::number(4830 + second) + ".000,N";
        lines += sentence("GPRMC," + time + ",A," + latitude + ",01115.000,E,0.0,0.0,010315,,,A", lineEnd);
        lines += sentence("GPGGA," + time + "," + latitude + ",01115.000,E,1,08,0.9,545.4,M,46.9,M,,", lineEnd);
    }
    return lines;
}

/// A receiver's log of 15 seconds without a fix: 30 records, none with a position.
QByteArrayList voidLog(const QByteArray &lineEnd)
{
    QByteArrayList lines;
    for (int second = 0; second < 15; ++second) {
        const QByteArray time = QTime(10, 14, 45).addSecs(second).toString("hhmmss").toLatin1() + ".00";
        // V marks the fix as void and the coordinates stay empty, but the time and date are there,
        // so the sentence still counts as a record.
        lines += sentence("GPRMC," + time + ",V,,,,,,,010315,,,N", lineEnd);
        lines += sentence("GPGGA," + time + ",,,,,0,00,,,M,,M,,", lineEnd);
    }
    return lines;
}

QDateTime at(qint64 msecs)
{
    return QDateTime(QDate(2015, 3, 1), QTime(10, 15), Qt::UTC).addMSecs(msecs);
}

OvGeoData record(qint64 msecs, const QString &name, float airPressure = 0.0f)
{
    OvGeoData record;
    record.time = at(msecs);
    record.name = name;
    record.barometer = airPressure;
    return record;
}

// Gives "none" for a null result, so that a failed comparison shows which waypoint was found. The
// tolerance is in milliseconds, like the offsets.
QString nameFound(const OvGeoDataProcessor &processor, qint64 start, qint64 stop, int tolerance)
{
    const OvGeoData *found = processor.findWaypoint(at(start), at(stop), tolerance);
    return found ? found->name : QStringLiteral("none");
}

// QBuffer needs a non-const pointer, so text is taken by value; the copy outlives the buffer,
// which is passed on unopened.
bool loadGpx(OvGeoDataProcessor &processor, QByteArray text, QString *error = nullptr, int *line = nullptr)
{
    QBuffer buffer(&text);
    return processor.loadGpxDocument(&buffer, error, line, nullptr);
}

QByteArray track(const QByteArray &name, const QByteArray &time)
{
    return "<trk name='" + name + "'><trkseg><trkpt lat='1' lon='2'><time>" + time + "</time></trkpt></trkseg></trk>";
}

// Returns a bare pointer. exportsWholeRecording keeps the refused empty document in a unique_ptr,
// while a document to be processed goes straight into processZdrData.
OvZdrDocument *recording(const QList<OvSweep> &sweeps)
{
    QByteArray text = OvTest::zdrRecording(sweeps);
    return OvZdrDocument::fromXml(&text);
}

/// The texts at \a tag in the waypoint placemarks of the maximum profile.
QStringList exported(OvGeoDataProcessor &processor, const QString &tag)
{
    processor.processMeasurementData(nullptr);
    const std::unique_ptr<QDomDocument> kml(
        processor.toKml({}, 100.0f, true, false, false, OvGeoDataProcessor::NameFromText, false, 0));
    QStringList texts;
    // Folders are listed in document order, outer before inner: index 0 is the maximum profile,
    // index 1 the waypoint folder inside it. Exporting the GPS data too would put another folder
    // in front and shift both.
    const QDomNode waypoints = kml->elementsByTagName("Folder").at(1);
    for (QDomElement point = waypoints.firstChildElement("Placemark"); !point.isNull();
         point = point.nextSiblingElement())
        texts += OvGeoDataProcessor::getDataOfElement(point, tag);
    return texts;
}

} // namespace

class GeoSourcesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsNmeaFile()
    {
        QTemporaryFile file;
        // The processor opens the file by its name, so bytes still buffered here would be missing
        // from what it reads without the flush.
        QVERIFY(file.open() && file.write(NmeaLog) > 0 && file.flush());
        OvGeoDataProcessor processor;
        QSignalSpy stored(&processor, &OvGeoDataProcessor::nmeaRecordProcessed);
        QSignalSpy finished(&processor, &OvGeoDataProcessor::nmeaProcessingFinished);

        // The spies are already attached, so the totals of 2 records and 1 end below also show
        // that this failed load sent neither signal.
        QVERIFY(!processor.loadStoredNmeaContent(QStringLiteral("missing.nmea"), 1));
        QVERIFY(processor.nmeaErrorString().startsWith("missing.nmea: "));
        QVERIFY(!processor.hasGeoData());
        QVERIFY(processor.loadStoredNmeaContent(file.fileName(), 1));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(finished.size(), 1);
        // The logger made for the file may be deleted after the load has returned; QTRY_VERIFY
        // runs the event loop until no such child is left.
        QTRY_VERIFY(!processor.findChild<OvGpsLoggerDevice *>());

        const OvGeoData *first = processor.findWaypoint(at(0), at(0), 0);
        QVERIFY(first);
        // 4830.0000,N is 48 + 30/60 = 48.5 and 01115.0000,W is -(11 + 15/60) = -11.25. RMC
        // sentences carry no altitude, so the table shows 0 m.
        QCOMPARE(first->description,
                 "<table>\n<tr><td>Date:</td><td>2015-03-01</td></tr>\n<tr><td>Time:</td><td>10:15:00</td></tr>\n"
                 "<tr><td>Latitude:</td><td>48.5</td></tr>\n<tr><td>Longitude:</td><td>-11.25</td></tr>\n"
                 "<tr><td>Altitude:</td><td>0 m</td></tr>\n</table>");

        // The same logger twice: each load stores each record once.
        OvGpsLoggerDevice logger(nullptr, new QFile(file.fileName()));
        QVERIFY(processor.loadStoredNmeaContent(&logger, -1, 1));
        QVERIFY(processor.loadStoredNmeaContent(&logger, 1, 1));
        // Totals so far: 2 records from the load by name plus 2 from each load through the logger,
        // with one end signal for each load.
        QCOMPARE(stored.size(), 6);
        QCOMPARE(finished.size(), 3);
    }

    void loadsLogsOfAnyLineEnd_data()
    {
        // The records column counts nmeaRecordProcessed signals. The error column holds a part of
        // the expected message; if it is empty, the load must succeed.
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("error");
        const QByteArray sensorOnly = sentence("PQVX,DATA,B,101500,1013.2,,,A");
        QByteArrayList mixed = receiverLog("\r\n");
        for (int i = 0; i < mixed.size(); i += 3)
            mixed[i].replace("\r\n", "\n");

        QTest::newRow("CR LF") << receiverLog("\r\n").join() << 50 << QString();
        QTest::newRow("LF") << receiverLog("\n").join() << 50 << QString();
        QTest::newRow("CR") << receiverLog("\r").join() << 50 << QString();
        QTest::newRow("mixed") << mixed.join() << 50 << QString();
        QTest::newRow("empty lines and repeats")
            << "\n\n" + receiverLog("\n").join("\n\n") + receiverLog("\n").join() << 100 << QString();
        QTest::newRow("last line without line end") << receiverLog("\n").join().chopped(1) << 50 << QString();
        // Removes the line end, the checksum and the last fields of the final GGA sentence, so 49
        // records remain. With fixes already read, the cut tail is no error.
        QTest::newRow("cut in the last sentence") << receiverLog("\n").join().chopped(20) << 49 << QString();
        // One checksum digit is left, so the sentence is dropped. Losing just the line end, as two
        // rows above, does no harm.
        QTest::newRow("cut in its checksum") << receiverLog("\n").join().chopped(2) << 49 << QString();
        QTest::newRow("blank") << QByteArray("\n \r\n\n") << 0 << QString();
        QTest::newRow("noise") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR") << 0
                               << QStringLiteral("ERROR: \u0089PNG");
        QTest::newRow("noise with starts") << QByteArray("$$ 2 $ 3\n$4") << 0 << "error while parsing $$2";
        // 100'001 bytes without a line end. The limit of 300 characters in loadsLogsOfAnyLineEnd
        // makes sure that the message shortens what it quotes.
        QTest::newRow("one long line") << "$" + QByteArray(100'000, 'x') << 0 << "error while parsing $xxx";
        QTest::newRow("sentences without a position") << sensorOnly + sensorOnly << 0 << "The log holds no position";
        QTest::newRow("void fixes") << voidLog("\r\n").join() << 30 << "The log holds no position";
        QTest::newRow("void fixes, LF") << voidLog("\n").join() << 30 << "The log holds no position";
        // The same cut as in the log with fixes, but here no position was read, so the load fails
        // and names the damaged sentence of 10:14:59.
        QTest::newRow("void fixes, cut") << voidLog("\n").join().chopped(20) << 29
                                         << "No position could be read from the log: error while parsing $GPGGA,101459";
        // The damaged sentence is reported in addition to the lack of a position. Its 13 bytes are
        // the 11 characters of $GPRMC,1015 plus CR and LF.
        QTest::newRow("void fixes and a damaged sentence")
            << voidLog("\r\n").join() + "$GPRMC,1015\r\n"
            << 30
            << "No position could be read from the log: error while parsing $GPRMC,1015 : -4; discarding 13 bytes";
        QTest::newRow("void fixes, then fixes") << (voidLog("\n") + receiverLog("\n")).join() << 80 << QString();
        // 9100.0000 is 91 degrees and 18100.0000 is 181; in the second sentence only the
        // longitude, 180.5, is too large. Both are stored as records but give no position.
        QTest::newRow("fixes beyond the globe")
            << sentence("GPRMC,101500.00,A,9100.0000,N,18100.0000,W,0.0,0.0,010315,,,A")
                   + sentence("GPRMC,101501.00,A,4830.0000,N,18030.0000,E,0.0,0.0,010315,,,A")
            << 2 << "The log holds no position";
    }

    void loadsLogsOfAnyLineEnd()
    {
        QFETCH(QByteArray, log);
        QFETCH(int, records);
        QFETCH(QString, error);
        const QString path = OvTest::writeFile(QDir::home().filePath("receiver.nmea"), log);
        // Loading by name and through a logger must give the same results. Processor and spy are
        // new in each pass, so the counts start at 0.
        for (const bool throughLogger : {false, true}) {
            OvGeoDataProcessor processor;
            QSignalSpy stored(&processor, &OvGeoDataProcessor::nmeaRecordProcessed);
            OvGpsLoggerDevice logger(nullptr, new QFile(path));
            const bool loaded = throughLogger ? processor.loadStoredNmeaContent(&logger, -1, 1)
                                              : processor.loadStoredNmeaContent(path, 1);
            QCOMPARE(stored.size(), records);
            QCOMPARE(loaded, error.isEmpty());
            // An empty error is contained in any message, so it takes the next comparison to catch
            // an unexpected message in rows that must succeed.
            QVERIFY2(processor.nmeaErrorString().contains(error), qPrintable(processor.nmeaErrorString()));
            QCOMPARE(processor.nmeaErrorString().isEmpty(), error.isEmpty());
            QVERIFY(processor.nmeaErrorString().size() < 300);
            QVERIFY2(!processor.nmeaErrorString().contains('\r') && !processor.nmeaErrorString().contains('\n'),
                     qPrintable(processor.nmeaErrorString()));
        }
    }

    void hostCanEndNmeaLoad()
    {
        OvGeoDataProcessor processor;
        OvGpsLoggerDevice silent;
        // Queued before the load starts, so it can only run from an event loop inside
        // loadStoredNmeaContent. The silent logger delivers nothing; this call ends the wait, and
        // the load still counts as a success.
        QMetaObject::invokeMethod(&processor, "finishNmeaProcessing", Qt::QueuedConnection);
        QVERIFY(processor.loadStoredNmeaContent(&silent, -1, 3'600'000));
    }

    void readsTrackPoints()
    {
        OvGeoDataProcessor processor;
        // 12:15 at +02:00 is 10:15 UTC, so the first point is found at offset 0. The others follow
        // one second apart in a second segment; the time without a zone is taken as UTC.
        QVERIFY(loadGpx(processor, R"(<gpx><trk><trkseg>
            <trkpt lat="48.5" lon="-11.25"><ele>520.5</ele><time>2015-03-01T12:15:00+02:00</time>
                <name>offset</name><desc>mine</desc></trkpt></trkseg><trkseg>
            <trkpt lat="north" lon="nan"><time>2015-03-01T10:15:01</time><name>no zone</name></trkpt>
            <trkpt lat="91" lon="0"><time>2015-03-01T10:15:02Z</time></trkpt>
            <trkpt lat="45" lon="-180.5"><time>2015-03-01T10:15:03Z</time></trkpt>
            <trkpt lat="-90" lon="180"><time>2015-03-01T10:15:04Z</time></trkpt>
            </trkseg></trk></gpx>)"));

        const OvGeoData *point = processor.findWaypoint(at(0), at(0), 0);
        QVERIFY(point);
        QCOMPARE(point->time.toString(Qt::ISODate), "2015-03-01T10:15:00Z");
        QCOMPARE(QVector<float>({point->latitude, point->longitude, point->elevation}),
                 QVector<float>({48.5f, -11.25f, 520.5f}));
        QCOMPARE(point->description, "mine");

        point = processor.findWaypoint(at(1000), at(1000), 0);
        QVERIFY(point);
        QCOMPARE(point->time.timeSpec(), Qt::UTC);
        // Unreadable coordinates are no position, so the point places no sweep; nor do those beyond the globe.
        const auto placed = [&](qint64 msecs) {
            const OvGeoData *point = processor.findWaypoint(at(msecs), at(msecs), 0);
            return point && point->hasPosition();
        };
        // In order: unreadable text, latitude 91, longitude -180.5, and -90 with 180, which lies
        // exactly on the limits and is valid.
        QCOMPARE(QVector<bool>({placed(1000), placed(2000), placed(3000), placed(4000)}),
                 QVector<bool>({false, false, false, true}));
    }

    void choosesMasterTrack_data()
    {
        QTest::addColumn<QByteArray>("tracks");
        QTest::addColumn<QString>("master");
        const QByteArray early = track("early", "2015-03-01T10:00:00Z");
        const QByteArray late = track("late", "2015-03-01T11:00:00Z");
        const QByteArray data = track("_OVRENTA_DATA_TRACK_1", "2015-03-01T12:00:00Z");
        // The latest time wins wherever its track stands, and tracks with an empty time lose to
        // it. The data track at 12:00 is later still but is passed over because of its name.
        QTest::newRow("latest") << track("a", "") + early + late + early + data + track("b", "") << "late";
        QTest::newRow("no times") << track("a", "") + track("b", "") << "b";
        QTest::newRow("only data") << data << "";
    }

    void choosesMasterTrack()
    {
        QFETCH(QByteArray, tracks);
        QFETCH(QString, master);
        OvGeoDataProcessor processor;
        // Without a master track the load fails. The element is then null, and its attribute gives
        // an empty string.
        QCOMPARE(loadGpx(processor, "<gpx>" + tracks + "</gpx>"), !master.isEmpty());
        QCOMPARE(processor.getMasterTrackElement().attribute("name"), master);
    }

    void malformedGpxAddsAndLosesNothing()
    {
        OvGeoDataProcessor processor;
        processor.addNmeaRecord(record(5000, "kept"));
        QString error;
        int line = 0;
        QVERIFY(!loadGpx(processor, "<gpx>" + track("a", "2015-03-01T10:15:00Z") + "\n<trk></gpx>", &error, &line));
        QVERIFY(!error.isEmpty());
        QCOMPARE(line, 2);
        QVERIFY(
            !loadGpx(processor, OvTest::nestedIn("<gpx>" + track("a", "2015-03-01T10:15:00Z") + "</gpx>", 60), &error));
        QCOMPARE(error, Ov::xmlDepthMessage());
        QCOMPARE(nameFound(processor, 0, 0, 0), "none");
        QCOMPARE(nameFound(processor, 5000, 5000, 0), "kept");
    }

    void refusesGpxThatBuildsTooMuch()
    {
        // The main process only starts this test by name in a child and returns. The child runs
        // the part below, so the address space limit applies to it alone.
        if (!OvTest::isChild()) {
            QVERIFY(OvTest::passesInChild("refusesGpxThatBuildsTooMuch", OvTest::HostileFilesTimeoutMs));
            return;
        }
        OvTest::limitAddressSpace(OvTest::HostileFilesMemoryMiB);
        OvGeoDataProcessor processor;
        processor.addNmeaRecord(record(5000, "kept"));
        for (const auto &[name, xml] : OvTest::filesThatBuildTooMuch("gpx")) {
            QString error;
            QVERIFY2(!loadGpx(processor, xml, &error), name);
            // findXmlExcess has to find something in each of these files, as its result is
            // dereferenced, and the processor must report the same thing.
            QVERIFY2(error == Ov::findXmlExcess(xml)->message(), name);
        }
        QCOMPARE(nameFound(processor, 5000, 5000, 0), "kept");
    }

    void refusesDeepGpxBehindFaults()
    {
        if (!OvTest::isChild()) {
            QVERIFY(OvTest::passesInChild("refusesDeepGpxBehindFaults"));
            return;
        }
        OvGeoDataProcessor processor;
        for (const auto &[name, head] : OvTest::faultsTheDomReadsPast()) {
            // Both depths must give the same message. A crash from running out of stack at 100'000
            // levels would end only the child process.
            for (const int depth : {101, 100'000}) {
                QString error;
                QVERIFY2(!loadGpx(processor, OvTest::deepBehind(head, depth), &error), name);
                QCOMPARE(error, Ov::xmlDepthMessage());
            }
        }
    }

    void pathFollowsFirstMatchOnly()
    {
        QDomDocument document;
        QVERIFY(document.setContent(QByteArray("<r><x><a><b>1</b></a></x><a><c>2</c></a></r>")));
        QCOMPARE(OvGeoDataProcessor::getDataOfElement(document.documentElement(), "//a/b"), "1");
        // The first a in document order is again the one inside x. It has no c, and the path does
        // not go back to try the a directly below r.
        QCOMPARE(OvGeoDataProcessor::getDataOfElement(document.documentElement(), "a/c"), "");
        QCOMPARE(OvGeoDataProcessor::getDataOfElement(document.documentElement(), "z/b"), "");
    }

    void findsWaypoint_data()
    {
        QTest::addColumn<int>("waypoints"); // one a second
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("stop");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<QString>("found");
        QTest::newRow("no waypoints") << 0 << 0 << 100 << 5000 << "none";
        QTest::newRow("between") << 4 << 1200 << 1800 << 0 << "none";
        // 1000 and 2000 are both 200 away from the span, and the earlier one wins. In the next row
        // 1000 is 700 away, so 2000 is taken.
        QTest::newRow("before") << 4 << 1200 << 1800 << 300 << "1";
        QTest::newRow("after") << 4 << 1700 << 1800 << 300 << "2";
        // Waypoint 6 is just 500 before the span, well within the tolerance, but waypoints inside
        // it come first, and 7 is the earliest of those.
        QTest::newRow("inside beats before") << 40 << 6500 << 9500 << 3000 << "7";
        QTest::newRow("last inside") << 3 << 1950 << 2050 << 0 << "2";
        // The span ends 500 before the only waypoint, so a tolerance of 500 still matches and 499
        // does not.
        QTest::newRow("at the tolerance") << 1 << -1000 << -500 << 500 << "0";
        QTest::newRow("beyond the tolerance") << 1 << -1000 << -500 << 499 << "none";
    }

    void findsWaypoint()
    {
        QFETCH(int, waypoints);
        QFETCH(int, start);
        QFETCH(int, stop);
        QFETCH(int, tolerance);
        OvGeoDataProcessor processor;
        for (int i = 0; i < waypoints; ++i) {
            processor.addNmeaRecord(record(i * 1000, "superseded"));
            QCOMPARE(nameFound(processor, i * 1000, i * 1000, 0), "superseded");
            // A second record with the same time replaces the first, also when a search has run in
            // between.
            processor.addNmeaRecord(record(i * 1000, QString::number(i)));
        }
        QTEST(nameFound(processor, start, stop, tolerance), "found");
    }

    void missingTimesMatchNothing()
    {
        OvGeoDataProcessor processor;
        processor.addNmeaRecord(OvGeoData());
        // A record without a time counts as geo data, but two invalid times must not be taken as
        // equal.
        QVERIFY(processor.hasGeoData());
        QVERIFY(!processor.findWaypoint({}, {}, 1000));
        QVERIFY(!processor.findWaypoint({}, at(0), 1000));
    }

    void prefersRecordsWithSensorData()
    {
        // Pairs of a sweep's own data and a waypoint. Own data with air pressure stays; missing
        // data comes from the track; without sensor data on either side the own data stays; a
        // waypoint with air pressure replaces own data without it; the last waypoint is too far
        // away in time.
        const QList<QPair<OvGeoData, OvGeoData>> ownAndWaypoint = {
            {record(0, "own", 1013.2f), record(0, "logger", 990.0f)},
            {OvGeoData(), record(1000, "track")},
            {record(2000, "own"), record(2000, "track")},
            {record(3000, "own"), record(3000, "logger", 990.0f)},
            {OvGeoData(), record(9000, "far")},
        };
        OvGeoDataProcessor processor;
        for (int i = 0; i < ownAndWaypoint.size(); ++i) {
            OvSweep sweep = OvTest::recordedSweep(i);
            sweep.setGeoData(ownAndWaypoint.at(i).first);
            processor.addSweep(sweep);
            processor.addNmeaRecord(ownAndWaypoint.at(i).second);
        }
        QSignalSpy progress(&processor, &OvGeoDataProcessor::assigningSweepWaypoint);
        // The count includes sweeps that keep their own data. The last progress signal carries the
        // index of the last sweep, 4, and the total, 5.
        QCOMPARE(processor.assignWaypoints(0), 4);
        QCOMPARE(progress.constLast(), QVariantList({4, 5}));
        QCOMPARE(exported(processor, "name"),
                 QStringList({"own Maximum", "track Maximum", "own Maximum", "logger Maximum"}));
    }

    void voidFixesPlaceNoSweep()
    {
        // A receiver without a fix, then on the equator, then further north, then without a fix again, and then
        // with one beyond the pole.
        const QByteArray log = "$GPRMC,101500.000,V,,,,,,,010315,,,N*00\r\n"
                               "$GPGGA,101500.000,,,,,0,00,,,M,0.0,M,,0000*00\r\n"
                               "$GPRMC,101501.000,V,,,,,,,010315,,,N*00\r\n"
                               "$GPGGA,101501.000,,,,,0,00,,,M,0.0,M,,0000*00\r\n"
                               "$GPRMC,101502.000,A,0000.0000,N,01115.0000,E,0.0,0.0,010315,,,A*00\r\n"
                               "$GPGGA,101502.000,0000.0000,N,01115.0000,E,1,05,1.5,12.0,M,47.0,M,,0000*00\r\n"
                               "$GPRMC,101503.000,A,4830.0000,N,01115.0000,E,0.0,0.0,010315,,,A*00\r\n"
                               "$GPGGA,101503.000,4830.0000,N,01115.0000,E,1,05,1.5,12.0,M,47.0,M,,0000*00\r\n"
                               "$GPRMC,101504.000,V,,,,,,,010315,,,N*00\r\n"
                               "$GPGGA,101504.000,,,,,0,00,,,M,0.0,M,,0000*00\r\n"
                               "$GPRMC,101505.000,A,9100.0000,N,18100.0000,W,0.0,0.0,010315,,,A*00\r\n"
                               "$GPGGA,101505.000,9100.0000,N,18100.0000,W,1,05,1.5,12.0,M,47.0,M,,0000*00\r\n";
        QTemporaryFile file;
        QVERIFY(file.open() && file.write(log) > 0 && file.flush());
        OvGeoDataProcessor processor;
        QVERIFY(processor.loadStoredNmeaContent(file.fileName(), 1));
        for (int i = 0; i < 6; ++i) {
            OvSweep sweep = OvTest::recordedSweep(i);
            processor.addSweep(sweep);
        }

        // Only seconds 2 and 3 count. Latitude 0 is a real place and not a missing one, second 4
        // must not inherit the fix before it, and second 5 lies at 91 and 181 degrees.
        QCOMPARE(processor.assignWaypoints(0), 2);
        QStringList places;
        for (const QString &coordinates : exported(processor, "Point/coordinates"))
            places += coordinates.section(',', 0, 1);
        QCOMPARE(places, QStringList({"11.250000,0.000000", "11.250000,48.500000"}));
    }

    void exportsWholeRecording()
    {
        QList<OvSweep> sweeps = {OvTest::recordedSweep(0), OvTest::recordedSweep(1), OvTest::recordedSweep(2)};
        sweeps[2].setGeoData(OvTest::recordedPosition(60));
        OvGeoDataProcessor processor;
        QSignalSpy finished(&processor, &OvGeoDataProcessor::zdrProcessingFinished);
        const std::unique_ptr<OvZdrDocument> empty(recording({}));
        QVERIFY(!processor.processZdrData(nullptr));
        QVERIFY(!processor.processZdrData(empty.get()));

        QVERIFY(processor.processZdrData(recording(sweeps)));
        QVERIFY(finished.wait());
        // The spy was attached before the two refused calls, so a signal from either of them would
        // be the first one here.
        QCOMPARE(finished.constFirst(), QVariantList{true});
        QVERIFY(processor.hasGeoData());
        QVERIFY(loadGpx(processor, "<gpx>" + track("a", "2015-03-01T10:15:00Z") + "</gpx>"));
        // The track point at 10:15:00 places sweep 0, and sweep 2 has its own position. Sweep 1
        // has neither and is missing from the export.
        QCOMPARE(processor.assignWaypoints(0), 2);
        QCOMPARE(exported(processor, "Point/coordinates"),
                 QStringList({"2.000000,1.000000,100.000000", "11.250000,48.750000,0.000000"}));
    }

    void replaysWithConfiguredSuppression()
    {
        QFile list(OvStorageLocation::dataFilename("peaks.xml", false));
        QVERIFY(QDir().mkpath(QFileInfo(list).path()) && list.open(QIODevice::WriteOnly));
        list.write(R"(<peaks><DeviceConfig class="ZU"><Resolution frequency="1 MHz">
            <Suppress frequency="110 MHz" width="2400 kHz" maxPeak="60"/></Resolution></DeviceConfig></peaks>)");
        list.close();
        // Also runs when a QVERIFY returns early, so these settings do not reach the tests that
        // follow.
        const auto restore = qScopeGuard(OvSettings::clearSettings);
        OvSettings::setValue("SweepProcessor/PeakSuppressionFile", "peaks.xml");
        OvSettings::setValue("SweepProcessor/PeakSuppressionZL", true); // not for this line
        OvSettings::setValue("SweepProcessor/PeakSuppression10", true);

        OvGeoDataProcessor processor;
        OvSweep sweep = OvTest::recordedSweep(0, 21);
        sweep[10].value = -20.0;
        QVERIFY(processor.processZdrData(recording({sweep})));
        auto *replay = processor.findChild<OvReplayProcessor *>();
        // Compares the whole value: the ZL setting is switched on as well and must not show up for
        // this device line.
        QCOMPARE(replay->peakSuppression(), OvSweepProcessor::Suppress10MHzPeaks);
        const OvFrequency bandwidth(1, OvFrequency::MHz);
        // The bandwidth of 1 MHz matches the Resolution entry in the list. A result below the -20
        // set above shows that the entry was read and applied.
        QVERIFY(replay->applyPeakSuppressionOnSweep(sweep, bandwidth, VorantixZU, -200.0f, -1).at(10).value < -20.0);
    }
};

OV_TEST_MAIN(GeoSourcesTest)
#include "tst_geosources.moc"
