/*
 * Covers the sweep as a container of measured points: copying, arithmetic, interpolation, the
 * search for extremes and peaks, and its XML and CSV forms. Most tests build a short sweep with
 * sweepOf(), which sets the points 1 MHz apart from 10 MHz on, and compare plain number lists
 * taken out with levelsOf() and megahertzOf(). The last test checks the trace that a calibration
 * curve produces as a sweep.
 */
#include "core/sweep/ovsweep.h"
#include "core/values/calibration/ovcalibrationdata.h"
#include "tests/support/ovtestmain.h"

#include <QBuffer>
#include <QFile>
#include <QLoggingCategory>

namespace {

using Numbers = QList<double>;

OvFrequency mhz(double value)
{
    return OvFrequency(value, OvFrequency::MHz);
}

/// Levels in dBm at 10, 11, 12 ... MHz.
OvSweep sweepOf(const Numbers &levels)
{
    OvSweep sweep;
    // The size is read before the new point is appended, so the first level lands on 10 MHz and
    // the third on 12 MHz.
    for (const double level : levels)
        sweep.append(OvMeasurementValue(level, EMU_DBM, mhz(10 + sweep.size())));
    return sweep;
}

Numbers levelsOf(const QList<OvMeasurementValue> &points)
{
    Numbers levels;
    for (const OvMeasurementValue &point : points)
        levels << point.value;
    return levels;
}

Numbers megahertzOf(const QList<OvMeasurementValue> &points)
{
    Numbers frequencies;
    for (const OvMeasurementValue &point : points)
        frequencies << point.frequency.floatValue(OvFrequency::MHz);
    return frequencies;
}

// Takes the text by value because QBuffer wants an array it may modify. The index counts the
// sweeps in the text from 0; the buffer is left for the constructor to open.
OvSweep readSweep(QByteArray xml, int index)
{
    QBuffer buffer(&xml);
    return OvSweep(&buffer, index);
}

} // namespace

class SweepTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Some tests expect debug messages.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("ov.core.debug=true")); }

    void copiesAreIndependent();
    void interpolates();
    void findsExtremes();
    void addsSweeps();
    void extractsPeaksAndDips();
    void extractsPeaksInARange();
    void writesAndReadsItsElement();
    void readsDamagedRecordings();
    void exportsCsv();
    void reportsFailedWrites();
    void tracesACalibrationCurve();
};

void SweepTest::copiesAreIndependent()
{
    // Group 7, with three points of -90 from 100 MHz in steps of 1 MHz.
    OvSweep original(7, -90.0f, 3, mhz(1), mhz(100));
    OvGeoData geo;
    geo.latitude = 4807.038f;
    original.setGeoData(geo);

    OvSweep copy = original;
    copy += 3.0;
    copy.setGeoData(OvGeoData());

    QCOMPARE(megahertzOf(original), (Numbers{100, 101, 102}));
    QCOMPARE(levelsOf(original), (Numbers{-90, -90, -90}));
    QCOMPARE(original.geoData().latitude, geo.latitude);
    // The copy stands at -87 after the addition: less 1 is -88, times 3 is -264, halved is -132.
    // The operators return new sweeps and leave the copy alone.
    QCOMPARE(levelsOf((copy - 1.0) * 3.0 / 2.0), (Numbers{-132, -132, -132}));
    QVERIFY(copy.geoData().isEmpty());
    QCOMPARE(copy.groupId(), 7);
}

void SweepTest::interpolates()
{
    OvSweep sweep = sweepOf({-80, -60, -70});
    sweep.append(OvMeasurementValue(-5, EMU_DBM, mhz(11)));
    // Sorting must keep points of equal frequency in their order, or the -5 appended last could
    // take the place of the -60 at 11 MHz.
    sweep.sort();

    QCOMPARE(sweep.valueForFrequency(mhz(10)), -80.0);
    // A quarter of the way from -80 to -60 gives -75. Outside the first and last frequency nothing
    // is extrapolated and the result is 0.
    QCOMPARE(sweep.valueForFrequency(mhz(10.25)), -75.0);
    QCOMPARE(sweep.valueForFrequency(mhz(11)), -60.0); // the first of two
    QCOMPARE(sweep.valueForFrequency(mhz(12)), -70.0);
    QCOMPARE(sweep.valueForFrequency(mhz(9.999)), 0.0);
    QCOMPARE(sweep.valueForFrequency(mhz(12.001)), 0.0);
    QCOMPARE(OvSweep().valueForFrequency(mhz(10)), 0.0);
}

void SweepTest::findsExtremes()
{
    OvSweep sweep = sweepOf({-80, -40, -40, -90, -90});
    // A point without a frequency is left out of the search; otherwise its -1 would be the
    // maximum. Among equal levels the first wins, hence 11 and 13 MHz.
    sweep.prepend(OvMeasurementValue(-1, EMU_DBM, OvFrequency()));
    QCOMPARE(sweep.maximum().frequency, mhz(11));
    QCOMPARE(sweep.minimum().frequency, mhz(13));

    sweep.first().sensorIndex = 4; // a static field sensor
    QCOMPARE(sweep.maximum().value, -1.0);
    // Levels this low don't count as a maximum, so a default value comes back.
    QCOMPARE(sweepOf({-200, -250}).maximum(), OvMeasurementValue());
}

void SweepTest::addsSweeps()
{
    OvSweep longer = sweepOf({10, 20, 30});
    longer.setGroupId(4);

    const OvSweep sum = sweepOf({1, 2}) + longer;
    // Points are added by position, and the tail of the longer sweep is kept as it is. The group
    // id of 4 survives whichever side it comes from.
    QCOMPARE(levelsOf(sum), (Numbers{11, 22, 30}));
    QCOMPARE(sum.groupId(), 4);
    QCOMPARE((longer + sweepOf({1})).groupId(), 4);
    // Adding a sweep to itself must double each level once, without reading values that were
    // already changed.
    QCOMPARE(levelsOf(longer += longer), (Numbers{20, 40, 60}));
}

void SweepTest::extractsPeaksAndDips()
{
    // The -1 at 11 MHz has the first point as its neighbour, which is never searched.
    const OvSweep sweep = sweepOf({-99, -1, -70, -30, -90, -30, -80, -40, -60, -50, -50, -55});

    // Peaks come strongest first, dips lowest first. Of the two peaks at -30 the one at 15 MHz
    // precedes the one at 13 MHz. The -50 at 19 and 20 MHz is a plateau, where neither point
    // exceeds both neighbours, and gives no peak.
    const auto all = OvSweep::extractPeaks2(sweep, 0, 99, 9, 9, EMU_WATT, OvFrequency());
    QCOMPARE(megahertzOf(all.first), (Numbers{15, 13, 17}));
    QCOMPARE(levelsOf(all.second), (Numbers{-90, -80, -70, -60}));

    // With 2.5 MHz between results, the peak at 15 MHz rules out those at 13 and 17 MHz, 2 MHz
    // away. Likewise the dip at 14 MHz rules out 12 and 16 MHz, but not the -60 at 18 MHz.
    const auto apart = OvSweep::extractPeaks2(sweep, 0, 99, 9, 2, EMU_DBM, mhz(2.5));
    QCOMPARE(megahertzOf(apart.first), (Numbers{15}));
    QCOMPARE(levelsOf(apart.second), (Numbers{-90, -60}));
}

void SweepTest::extractsPeaksInARange()
{
    const OvSweep sweep = sweepOf({-99, -99, -10, -99, -99, -30, -99, -20, -99, -5});
    OvMeasurementValue peaks[2];

    // The distance shrinks to a sixth of the span.
    QCOMPARE(OvSweep::extractPeaks(sweep, mhz(12), mhz(18), peaks, 2, nullptr, 0, EMU_DBM, mhz(100)), 2);
    // The span of 6 MHz cuts the distance from 100 MHz to 1 MHz, so the peaks at 15 and 17 MHz
    // both fit. The -10 on the edge at 12 MHz and the -5 beyond the range are left out.
    QCOMPARE(levelsOf({peaks[0], peaks[1]}), (Numbers{-20, -30}));
    // No point lies between 12.1 and 12.9 MHz, so nothing is found, just as in an empty sweep.
    QCOMPARE(OvSweep::extractPeaks(sweep, mhz(12.1), mhz(12.9), peaks, 2, nullptr, 0, EMU_DBM, mhz(1)), 0);
    QCOMPARE(OvSweep::extractPeaks(OvSweep(), 0, 9, peaks, 2, nullptr, 0, EMU_DBM, mhz(1)), 0);
}

void SweepTest::writesAndReadsItsElement()
{
    OvSweep sweep({OvMeasurementValue(1.23456789e-5, EMU_VM, mhz(2400), 0, 2.5),
                   OvMeasurementValue(3, EMU_VM, OvFrequency(16.7, OvFrequency::Hz))});
    sweep.setStartTime(QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6, 7)));
    sweep.setStopTime(sweep.startTime().addMSecs(201));
    sweep.setUserData(QStringLiteral("roof <north>"));
    OvGeoData geo;
    geo.time = QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6), Qt::UTC);
    geo.latitude = 4807.038f;
    geo.satellites = 9;
    geo.tiltZ = -1.0f;
    sweep.setGeoData(geo);

    QBuffer buffer;
    QVERIFY(sweep.serialize(&buffer));
    QCOMPARE(buffer.data().trimmed(), QByteArray(R"(<Sweep>
    <StartDate>2024-02-03T04:05:06.007</StartDate>
    <StopDate>2024-02-03T04:05:06.208</StopDate>
    <Frequencies count="2">2400000000; 16.7; </Frequencies>
    <Values count="2" unit="9">1.23457e-05; 3; </Values>
    <AntennaGain count="2">2.5; 0; </AntennaGain>
    <GeoData>
        <GPS_Time>2024-02-03T04:05:06Z</GPS_Time>
        <Latitude>4807.038</Latitude>
        <Longitude>0</Longitude>
        <Elevation>0</Elevation>
        <Course>0</Course>
        <Speed>0</Speed>
        <Satellites>9</Satellites>
        <Barometer>0</Barometer>
        <Tilt_XYZ>0; 0; -1</Tilt_XYZ>
        <Compass_XYZ>0; 0; 0</Compass_XYZ>
        <Gyro_XYZ>0; 0; 0</Gyro_XYZ>
    </GeoData>
    <Userdata>roof &lt;north&gt;</Userdata>
</Sweep>)"));

    const OvSweep read = readSweep(buffer.data(), 0);
    QCOMPARE(read.size(), 2);
    // Values are written with six significant digits, so 1.23456789e-5 comes back as 1.23457e-5.
    QCOMPARE(read.at(0), OvMeasurementValue(1.23457e-5, EMU_VM, mhz(2400), 1, 2.5));
    // The element holds no time for single points. The reader spreads them over the 201 ms between
    // start and stop, which puts the second about halfway.
    QCOMPARE(read.at(1).timestamp, 101u);
    QCOMPARE(read.stopTime(), sweep.stopTime());
    QCOMPARE(read.userData(), sweep.userData());
    QCOMPARE(read.groupId(), 0);
    QCOMPARE(read.floorLevel(), -500.0);
}

void SweepTest::readsDamagedRecordings()
{
    const QByteArray xml = R"(<ZynDataRecording>
        <Sweep><Frequencies count="2">1000000; ; 2e6</Frequencies></Sweep>
        <Sweep><StartDate>noon</StartDate><Values count="3">-1; x; -3; </Values></Sweep>
        </ZynDataRecording>)";

    // Expects the message as well as hiding it: Qt Test fails the test if it doesn't arrive.
    QTest::ignoreMessage(QtDebugMsg, "value/frequency count mismatch: 3 != 2");
    const OvSweep second = readSweep(xml, 1);
    // The second sweep has no frequencies and takes those of the first, where the blank entry is
    // skipped. An unreadable value, by contrast, keeps its place as 0, and the third value is
    // dropped for want of a frequency.
    QCOMPARE(megahertzOf(second), (Numbers{1, 2}));
    QCOMPARE(levelsOf(second), (Numbers{-1, 0}));
    QVERIFY(!second.startTime().isValid());

    // An index outside the recording gives an empty sweep, while text that isn't XML leaves the
    // parser's complaint in the user data.
    QVERIFY(readSweep(xml, 2).isEmpty());
    QVERIFY(readSweep(xml, -1).isEmpty());
    QVERIFY(readSweep("no recording", 0).userData().startsWith(QLatin1String("can't set xml content: ")));
}

void SweepTest::exportsCsv()
{
    OvSweep sweep = sweepOf({-30, -40.12345});
    sweep.setStartTime(QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6)));

    QBuffer buffer;
    QVERIFY(sweep.exportCsv(&buffer, OvFrequency::NoUnit, nullptr));
    // The export opened the buffer itself and has to close it again.
    QVERIFY(!buffer.isOpen());
    QCOMPARE(buffer.data(), QByteArray("# Timestamp: Sat Feb 3 04:05:06 2024\n# Frequency Unit: MHz\n"
                                       "# Measure Unit: dBm (0)\n\n10;-30.000\n11;-40.123\n\n"));

    buffer.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QVERIFY(sweep.exportCsv(&buffer, OvFrequency::kHz, emu_find(EMU_WATT)));
    // 10 MHz is 10000 kHz, and -30 dBm is a thousandth of a milliwatt, 0.000001 W.
    QVERIFY(buffer.data().contains("W (4)\n\n10000;0.000001000000000\n"));

    // An unknown unit must not stop the export: its name stays empty and its number is printed.
    sweep.first().unitId = 99;
    QVERIFY(sweep.exportCsv(&buffer, OvFrequency::NoUnit, nullptr));
    QVERIFY(buffer.data().contains("# Measure Unit:  (99)\n\n10;-30.0"));
}

void SweepTest::reportsFailedWrites()
{
    // On Linux this device opens normally but refuses data for lack of space. Output this short
    // waits in QFile's buffer, so the error may show up no earlier than the flush.
    QFile fullDisk(QStringLiteral("/dev/full"));
    QVERIFY(!sweepOf({1}).exportCsv(&fullDisk, OvFrequency::Hz, nullptr));
    QVERIFY(!sweepOf({1}).serialize(&fullDisk));
    QVERIFY(!sweepOf({1}).serialize(nullptr));
}

void SweepTest::tracesACalibrationCurve()
{
    OvCalibrationData curve;
    QVERIFY(curve.createTrace(10).isEmpty());
    curve.addLevel(OvFrequency(), 0.0);
    QCOMPARE(curve.createTrace(10).size(), 1);
    curve.addLevel(OvFrequency(10, OvFrequency::Hz), 5.0);

    QCOMPARE(levelsOf(curve.createTrace(0)), (Numbers{0, 5}));
    // Ten points over 10 Hz would need steps of 1 Hz. Steps of 2 Hz give 0, 2, 4, 6, 8 and 10 Hz,
    // thus six points, each 1 above the last.
    QCOMPARE(levelsOf(curve.createTrace(10)), (Numbers{0, 1, 2, 3, 4, 5})); // steps of at least 2 Hz
}

OV_TEST_MAIN(SweepTest)

#include "tst_sweep.moc"
