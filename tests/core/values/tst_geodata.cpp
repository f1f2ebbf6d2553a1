/*
 * Checks coordinate conversion, attitude and averaging on records filled by hand. Fields that a
 * slot leaves alone keep their defaults, and the averaging relies on that.
 */
#include "core/values/ovgeodata.h"
#include "tests/support/ovtestmain.h"

class GeoDataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void convertsCoordinates()
    {
        // NMEA packs degrees and minutes into one number: 4807.038 is 48 + 7.038 / 60 = 48.1173
        // degrees.
        QCOMPARE(float(OvGeoData::convertNmeaLatLonToDecimal(-4807.038)), -48.1173f);
        QCOMPARE(float(OvGeoData::convertDecimalLatLonToNmea(-48.1173)), -4807.038f);
    }

    void findsAttitude()
    {
        OvGeoData record;
        record.compassY = 1;
        record.tiltZ = 1;
        QVERIFY(record.isEmpty());
        QCOMPARE(record.estimateHeading(false), 270.0);
        QCOMPARE(record.estimateHeading(true), 270.0);

        record.tiltX = 1;
        record.tiltZ = -1;
        // An arctangent of the ratio alone would stay within 90 degrees; -135 needs the signs of
        // both axes.
        QCOMPARE(record.convertTiltToDegree().y, -135.0f);
        record.barometer = 900;
        QCOMPARE(qRound(record.estimateAltitude(1013.25, 15)), 1011);
    }

    void averages()
    {
        OvGeoData first;
        first.time = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
        first.latitude = 10;
        first.satellites = 7;
        OvGeoData second;
        second.time = first.time.addSecs(2);
        second.latitude = 20;

        const OvGeoData mean = (first + second) / 2;
        QCOMPARE(mean.time, first.time.addSecs(1));
        QCOMPARE(mean.latitude, 15.0f);
        // Only the first record sets satellites, so dividing by two must not halve the count.
        QCOMPARE(mean.satellites, 7);
        QCOMPARE((OvGeoData() + first).time, first.time);
    }
};

OV_TEST_MAIN(GeoDataTest)
#include "tst_geodata.moc"
