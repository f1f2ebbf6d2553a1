/*
 * Checks the KML that OvGeoDataProcessor::toKml writes: folders, styles, names, descriptions and
 * the heights of the profiles. Tests add sweeps or NMEA records to a local processor, call
 * processMeasurementData to turn sweeps into points in the wanted unit, and then export. exportKml
 * writes the document to bytes and parses it again, and the helpers texts, folder and heights pick
 * values out of the result. Expected heights are relative: the lowest level in the range lies at 0
 * and the highest at the height given in Options.
 */
#include "data/geo/ovgeodataprocessor.h"
#include "tests/support/ovtestdom.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrecording.h"

#include <QDomDocument>

#include <cmath>
#include <limits>

namespace {

struct Options
{
    float height = 100.0f;
    bool descriptions = true;
    bool gps = false;
    bool track = false;
    int nameFlags = 0;
    // Bit mask of extra profiles: 1 adds the gyro axes, 2 the compass heading and 4 the air
    // pressure, as addsSensorProfiles shows.
    unsigned int sensors = 0;
};

/// The "Document" element, as a viewer gets it: written and read again.
QDomElement exportKml(const OvGeoDataProcessor &processor, const Options &options = {})
{
    const std::unique_ptr<QDomDocument> kml(processor.toKml("A & B", options.height, options.descriptions, options.gps,
                                                            options.track, options.nameFlags, false, options.sensors));
    // Static, so that the returned element still has its document after the return. The next call
    // loads new content into it, so read what is needed from one result before exporting again.
    // Parsing with namespaces on makes namespaceURI usable.
    static QDomDocument read;
    read.setContent(kml->toByteArray(), true);
    return read.documentElement().firstChildElement("Document");
}

QStringList texts(const QDomElement &parent, const QString &tag)
{
    QStringList texts;
    const QDomNodeList elements = parent.elementsByTagName(tag);
    for (int i = 0; i < elements.size(); ++i)
        texts += elements.at(i).toElement().text();
    return texts;
}

// Reads direct children only, not nested folders. From the first Folder on each sibling element is
// taken, so the folders have to be the last children of the parent.
QStringList folderNames(const QDomElement &parent)
{
    QStringList names;
    for (QDomElement child = parent.firstChildElement("Folder"); !child.isNull(); child = child.nextSiblingElement())
        names += child.firstChildElement("name").text();
    return names;
}

// Gives a null element if no folder has that name; texts and heights then return empty lists.
QDomElement folder(const QDomElement &parent, const QString &name)
{
    QDomElement child = parent.firstChildElement("Folder");
    while (!child.isNull() && child.firstChildElement("name").text() != name)
        child = child.nextSiblingElement();
    return child;
}

QVector<double> heights(const QDomElement &document, const QString &name)
{
    const QStringList lines = texts(folder(document, name), "coordinates").value(0).split('\n', Qt::SkipEmptyParts);
    QVector<double> heights;
    // Each point is written as two lines at the same place, 0.005 apart in height, so every second
    // line is enough. The third field is the height, rounded to hundredths: 9.090909 becomes 9.09.
    for (int i = 0; i < lines.size(); i += 2)
        heights += std::round(lines.at(i).section(',', 2).toDouble() * 100.0) / 100.0;
    return heights;
}

void addSweep(OvGeoDataProcessor &processor, const QVector<double> &levels, emu_id unit = EMU_DBM,
              const OvGeoData &position = OvTest::recordedPosition(0))
{
    OvSweep sweep;
    // The size before the append sets the frequency, so the levels lie at 100 MHz, 101 MHz and so
    // on. An empty list gives a sweep without values.
    for (const double level : levels)
        sweep.append(OvMeasurementValue(level, unit, OvFrequency(100 + sweep.size(), OvFrequency::MHz)));
    sweep.setGeoData(position);
    processor.addSweep(sweep);
}

const QStringList LevelFolders = {"Maximum Values", "Average Values", "Minimum Values"};

} // namespace

class KmlExportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyProcessorGivesSkeleton()
    {
        OvGeoDataProcessor processor;
        processor.processMeasurementData(nullptr);
        Options options;
        options.sensors = 7;
        const QDomElement document = exportKml(processor, options);
        QCOMPARE(document.namespaceURI(), "http://www.opengis.net/kml/2.2");
        QCOMPARE(document.firstChildElement("name").text(), "A & B");
        QCOMPARE(folderNames(document), LevelFolders);
        // Six colours, each followed by itself at half opacity: ff becomes 7f. Asking for sensors
        // adds no folder here, as there are no data.
        QCOMPARE(texts(document, "color").join(' '), "ff00ff00 7f00ff00 ff0000ff 7f0000ff ffff0000 7fff0000 "
                                                     "ff00ffff 7f00ffff ffaaffff 7faaffff ffaaaaaa 7faaaaaa");
        QVERIFY(texts(document, "width").isEmpty());

        QDomDocument own;
        const QDomElement style = processor.createStyleElement(&own, "id", "11223310", 3);
        // The input is red, green, blue, alpha, while KML wants alpha, blue, green, red: 11223310
        // becomes 10332211. The second colour halves the alpha, 0x10 to 0x08. The width is written
        // because one is passed.
        QCOMPARE(texts(style, "color"), QStringList({"10332211", "08332211"}));
        QCOMPARE(texts(style, "width"), QStringList("3"));
    }

    void describesLevels()
    {
        OvGeoDataProcessor processor;
        addSweep(processor, {-10, -20});
        processor.processMeasurementData(emu_find(EMU_DBM));
        Options options;
        options.nameFlags = OvGeoDataProcessor::NameFromText | OvGeoDataProcessor::NameWithValue;
        const QDomElement document = exportKml(processor, options);

        const QString place = "<table>\n<tr><td>Date:</td><td>2015-03-01</td></tr>\n"
                              "<tr><td>Time:</td><td>10:15:00</td></tr>\n"
                              "<tr><td>Latitude:</td><td>48.500000</td></tr>\n"
                              "<tr><td>Longitude:</td><td>11.250000</td></tr>\n";
        const QStringList descriptions = texts(document, "description");
        // The mean is taken over power, not over decibels: 0.1 mW and 0.01 mW average 0.055 mW,
        // which is -12.596 dBm; a mean of the decibels would be -15. An average belongs to no
        // single frequency, so that row is absent.
        QCOMPARE(descriptions.value(1), place + "<tr><td>Average Value:</td><td>-12.596 dBm</td></tr>\n</table>\n");
        const QString frequency = OvFrequency(101, OvFrequency::MHz).formatString("%L1 %2");
        QCOMPARE(descriptions.value(2), place + "<tr><td>Minimum Value:</td><td>-20.000 dBm</td></tr>\n"
                                            + "<tr><td>Frequency:</td><td>" + frequency + "</td></tr>\n</table>\n");
        QCOMPARE(texts(folder(document, "Minimum Values"), "name").constLast(),
                 "2015-03-01T10:15:00 Minimum (-20.00 dBm @ " + frequency + ")");
    }

    void prefixesLinearLevels()
    {
        const OvGeoDataProcessor processor;
        const auto row = [&processor](double watts) {
            const OvMeasurementValue value(watts, EMU_WATT, OvFrequency());
            // The lambda returns a copy of the text, made before the temporary unique_ptr deletes
            // the waypoint.
            return std::unique_ptr<OvGeoData>(processor.completeWaypoint({}, value, "A", false, 0, false, false))
                ->description;
        };
        QVERIFY(row(0.0123).contains(">12300.000 μW<"));
        // Zero has no order of magnitude to pick a prefix from, so it keeps the plain unit.
        QVERIFY(row(0.0).contains(">0.000 W<"));
    }

    void drawsProfilesBelowGreyLine()
    {
        OvGeoDataProcessor processor;
        OvGeoData position = OvTest::recordedPosition(0);
        position.elevation = 520.0f;
        addSweep(processor, {-40, -60}, EMU_DBM, position);
        addSweep(processor, {-20, -30}, EMU_DBM, position);
        // Neither an empty sweep nor one without a position adds a point. The level 0 of the
        // latter must not widen the range either: with it, -20 would no longer reach the top.
        addSweep(processor, {});
        addSweep(processor, {0}, EMU_DBM, OvGeoData());
        processor.processMeasurementData(nullptr);

        Options options;
        options.descriptions = false;
        const QDomElement maxima = folder(exportKml(processor, options), "Maximum Values");
        const auto lines = [](const QString &metres) {
            return QStringLiteral("11.250000,48.500000,%1.000000\n11.250000,48.500000,%1.005000\n").arg(metres);
        };
        QCOMPARE(texts(maxima, "name"), QStringList({"Maximum Values", "Elevation Profile", "Maximum"}));
        // Levels run from -60 to -20, so the maxima -40 and -20 lie at 50 and 100. The second set
        // of coordinates is the line at full height. The elevation of 520 plays no part here.
        QCOMPARE(texts(maxima, "coordinates"), QStringList({lines("50") + lines("100"), lines("100") + lines("100")}));

        options.height = 0.0f;
        // With a height of 0 there is no room for a profile, and the line follows the recorded
        // elevation instead.
        QCOMPARE(heights(exportKml(processor, options), "Minimum Values"), QVector<double>({520, 520}));
    }

    void comparesLevelsInOneUnit()
    {
        OvGeoDataProcessor processor;
        addSweep(processor, {10}, EMU_DBM);
        addSweep(processor, {0.001}, EMU_WATT);
        addSweep(processor, {0.1}, EMU_WATT);
        processor.processMeasurementData(emu_find(EMU_WATT));
        // 10 dBm is 0.01 W, so in a range from 0.001 to 0.1 W it lies at 0.009 / 0.099 = 9.09
        // percent.
        QCOMPARE(heights(exportKml(processor), "Maximum Values"), QVector<double>({9.09, 0, 100}));
        processor.processMeasurementData(emu_find(EMU_DBM));
        // In decibels the levels are 10, 0 and 20 dBm, hence 50, 0 and 100. The second run adds
        // its points to those of the first, and the earlier ones are scaled in the new unit too.
        QCOMPARE(heights(exportKml(processor), "Maximum Values"), QVector<double>({50, 0, 100, 50, 0, 100}));
    }

    void averageLiesBetweenExtremes_data()
    {
        QTest::addColumn<int>("measured");
        QTest::addColumn<int>("exported");
        QTest::addColumn<QVector<double>>("levels");
        // At equal power the field strength grows with frequency, by about 0.086 dB from 100 to
        // 101 MHz. That outweighs the 0.01 dB between the levels, so the peak in V/m is the second
        // value.
        QTest::newRow("order changes with frequency") << int(EMU_DBM) << int(EMU_VM) << QVector<double>{-40, -40.01};
        QTest::newRow("no direct way to watts") << int(EMU_VOLT) << int(EMU_DBM) << QVector<double>{1, 2};
        QTest::newRow("no direct way to decibels") << int(EMU_TESLA) << int(EMU_DBAM) << QVector<double>{1e-6, 2e-6};
    }

    void averageLiesBetweenExtremes()
    {
        QFETCH(int, measured);
        QFETCH(int, exported);
        QFETCH(QVector<double>, levels);
        OvGeoDataProcessor processor;
        addSweep(processor, levels, emu_id(measured));
        processor.processMeasurementData(emu_find(exported));
        const QDomElement document = exportKml(processor);
        QVERIFY(!document.text().contains("nan"));
        const double average = heights(document, "Average Values").value(0);
        // With a single sweep the minimum lies at 0 and the maximum at 100, so the average must
        // fall strictly between them.
        QVERIFY(average > 0.0 && average < 100.0);
        const QString peak = OvFrequency(101, OvFrequency::MHz).formatString("%L1 %2");
        QVERIFY(folder(document, "Maximum Values").text().contains(peak));
    }

    void floorLevelInventsNoExtreme()
    {
        OvGeoDataProcessor processor;
        addSweep(processor, {-200, -200});
        addSweep(processor, {-100, -150});
        processor.processMeasurementData(nullptr);
        // The first sweep holds nothing but -200, the lowest level of all, so its maximum must
        // stay at 0. A search for the maximum that began above -200 would lift it.
        QCOMPARE(heights(exportKml(processor), "Maximum Values"), QVector<double>({0, 100}));
    }

    void writesNoNanForFlatDataWithoutSensors()
    {
        OvGeoDataProcessor processor;
        OvGeoData position = OvTest::recordedPosition(0);
        position.tiltZ = 0.0f;
        addSweep(processor, {-40}, EMU_DBM, position);
        processor.processMeasurementData(nullptr);
        Options options;
        options.sensors = 7;
        const QDomElement document = exportKml(processor, options);
        QVERIFY(!document.text().contains("nan"));
        // Highest and lowest level are equal, so scaling by their difference would divide zero by
        // zero; the height has to be 0 instead.
        QCOMPARE(heights(document, "Average Values"), QVector<double>{0});
    }

    void writesNoNanInAnyUnit()
    {
        Options options;
        options.nameFlags = OvGeoDataProcessor::NameFromText | OvGeoDataProcessor::NameWithValue;
        QString text;
        for (int unit = 0; unit < EMU_COUNT; ++unit) {
            OvGeoDataProcessor processor;
            addSweep(processor, {1e-6, 2e-6}, EMU_TESLA);
            processor.processMeasurementData(emu_find(unit));
            text += exportKml(processor, options).text();
        }
        QVERIFY(!text.contains("nan", Qt::CaseInsensitive));
        // Shows that at least one unit cannot be reached from tesla, so the loop did cover the
        // case where a dash replaces the number.
        QVERIFY(text.contains("<td>Average Value:</td><td>-</td>"));
    }

    void writesOnlyPlacesAndLevels()
    {
        OvGeoDataProcessor processor;
        OvGeoData nowhere = OvTest::recordedPosition(1);
        nowhere.longitude = std::numeric_limits<float>::quiet_NaN();
        addSweep(processor, {-40}, EMU_DBM, nowhere);
        // Nothing at all has no level in decibels.
        addSweep(processor, {0.0, 0.001}, EMU_WATT);
        processor.processMeasurementData(emu_find(EMU_DBM));

        OvGeoData voidFix = OvTest::recordedPosition(2);
        // Received but not marked valid, so this record is no position. The equator record below
        // has both flags and counts in spite of its latitude of 0.
        voidFix.setFlag(OvGeoData::FlagReceived, OvGeoData::SourceGps, true, false);
        processor.addNmeaRecord(voidFix);
        OvGeoData equator = OvTest::recordedPosition(3);
        equator.latitude = 0.0f;
        equator.setFlag(OvGeoData::FlagValid, OvGeoData::SourceGps, true, false);
        equator.setFlag(OvGeoData::FlagReceived, OvGeoData::SourceGps, true, false);
        processor.addNmeaRecord(equator);
        processor.addNmeaRecord(nowhere);

        Options options;
        options.gps = options.track = true;
        options.nameFlags = OvGeoDataProcessor::NameFromText | OvGeoDataProcessor::NameWithValue;
        const QDomElement document = exportKml(processor, options);
        QVERIFY(!document.text().contains("nan", Qt::CaseInsensitive));
        QVERIFY(!document.text().contains("inf", Qt::CaseInsensitive));
        // The logarithm of 0 W is minus infinity, so the minimum is shown as a dash, while 0.001 W
        // still gives a maximum of 0 dBm.
        QVERIFY(document.text().contains("<td>Minimum Value:</td><td>-</td>"));
        QCOMPARE(texts(folder(document, "Original GPS Data"), "coord"), QStringList("11.250000 0.000000 0.000000"));
        QCOMPARE(texts(folder(document, "Maximum Values"), "coord"), QStringList("11.250000 48.500000 100.000000"));
    }

    void addsSensorProfiles()
    {
        OvGeoDataProcessor processor;
        for (const float pressure : {1000.0f, 990.0f, 1030.0f}) {
            OvGeoData position = OvTest::recordedPosition(0);
            position.barometer = pressure;
            position.gyroY = -pressure;
            position.compassX = position.compassY = 100.0f;
            addSweep(processor, {-40}, EMU_DBM, position);
        }
        processor.processMeasurementData(nullptr);
        const auto withSensors = [&processor](unsigned int sensors) {
            Options options;
            options.sensors = sensors;
            return exportKml(processor, options);
        };

        const QStringList tilt = {"Tilt X-Axis (Pitch)", "Tilt Y-Axis (Roll)"};
        const QStringList gyro = {"Gyro X-Axis", "Gyro Y-Axis", "Gyro Z-Axis"};
        QCOMPARE(folderNames(withSensors(2)), LevelFolders + QStringList("Compass Heading") + tilt);
        QCOMPARE(folderNames(withSensors(5)), LevelFolders + tilt + gyro + QStringList("Air Pressure"));
        // Each sensor is scaled over its own range: from 990 to 1030, a pressure of 1000 lies at
        // 10 / 40 = 25 percent. The gyro values are the same numbers negated, which turns the
        // order round: 75, 100 and 0.
        QCOMPARE(heights(withSensors(4), "Air Pressure"), QVector<double>({25, 0, 100}));
        QCOMPARE(heights(withSensors(1), "Gyro Y-Axis"), QVector<double>({75, 100, 0}));
        // The heading appears in the descriptions even when no sensor profile is asked for. Equal
        // X and Y parts point along a diagonal, here 225 degrees.
        QVERIFY(withSensors(0).text().contains("<tr><td>Compass Heading:</td><td>225 &deg;</td></tr>\n"));
    }

    void carriesEveryName_data() { OvTest::addUncarriedCharacterRows(); }

    void carriesEveryName()
    {
        QFETCH(QString, text);
        OvGeoDataProcessor processor;
        OvGeoData waypoint = OvTest::recordedPosition(0);
        waypoint.name = text;
        waypoint.description = text;
        processor.addNmeaRecord(waypoint);
        OvGeoData measured = OvTest::recordedPosition(1);
        measured.name = text;
        addSweep(processor, {-10, -20}, EMU_DBM, measured);
        processor.processMeasurementData(nullptr);
        const std::unique_ptr<QDomDocument> kml(
            processor.toKml(text, 100.0f, true, true, false, OvGeoDataProcessor::NameFromText, false, 0));

        const QByteArray written = kml->toByteArray();
        // Characters that XML cannot carry have to be replaced before writing, or the bytes could
        // not be parsed again.
        QVERIFY(OvTest::isWellFormed(written));
        const QDomElement document = OvTest::parseXml(written).documentElement().firstChildElement("Document");
        const QString replaced = OvTest::replacedCharacterText();
        QCOMPARE(document.firstChildElement("name").text(), replaced);
        // With the GPS data switched on, its folder comes first, ahead of the level folders.
        const QDomElement route = document.firstChildElement("Folder");
        QCOMPARE(texts(route, "name").constLast(), replaced);
        QCOMPARE(texts(route, "description"), QStringList{replaced});
        QCOMPARE(texts(folder(document, "Maximum Values"), "name").constLast(), replaced + " Maximum");
    }

    void addsRouteInTimeOrder()
    {
        OvGeoDataProcessor processor;
        // Added in reverse order: the one at 10:16:00 goes in first, yet names, times and
        // coordinates must come out by time.
        processor.addNmeaRecord(OvTest::recordedPosition(60));
        processor.addNmeaRecord(OvTest::recordedPosition(0));
        Options options;
        options.gps = options.track = true;
        options.nameFlags = OvGeoDataProcessor::NameFromTime;
        const QDomElement route = exportKml(processor, options).firstChildElement("Folder");

        const QStringList times = {"2015-03-01T10:15:00", "2015-03-01T10:16:00"};
        QCOMPARE(texts(route, "name"),
                 QStringList({"Original GPS Data", "Elevation Profile", "GPS Waypoints"}) + times);
        QCOMPARE(texts(route, "when"), times);
        QCOMPARE(texts(route, "coord"), QStringList({"11.250000 48.500000 0.000000", "11.250000 48.750000 0.000000"}));
        QCOMPARE(texts(route, "altitudeMode").constFirst(), "clampToGround");
    }
};

OV_TEST_MAIN(KmlExportTest)
#include "tst_kmlexport.moc"
