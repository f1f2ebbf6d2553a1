/*
 * Checks how a GPS logger device turns bytes into records and back, by three ways in: parsers
 * called directly, sentences played into the device, and streams read from a file or a fake USB
 * link. A parser returns the number of bytes it took or an error code and fills the record it is
 * given, while a played sentence arrives later through the event loop, as a signal and in
 * lastRecord(). UsbRig supplies the link, and receive() feeds one stream through either transport
 * into a Received, so that runs can be compared. Tests that send on the link first wait for the
 * record init() asks for, which would otherwise mix with their own data.
 */
#include "core/device/gps/ovgpsloggerdevice.h"
#include "core/device/ovhardwareids.h"
#include "tests/support/fakeftdidriver.h"
#include "tests/support/ovtestmain.h"

#include <QDir>
#include <QSignalSpy>

#include <cmath>

namespace {

// South, a leap day and a fraction make sign, date and milliseconds visible in the result:
// 4807.038,S gives -4807.038, 290200 gives 29 February 2000 and 19.25 gives 19 s 250 ms.
const QByteArray Rmc = "$GPRMC,123519.25,A,4807.038,S,01131.000,E,022.4,084.4,290200,,,A*4E\r\n";
// The checksum 00 does not match, and the time lies 1.25 s before that of Rmc. parsesAFix() relies
// on both.
const QByteArray Gga = "$GPGGA,123518.00,4807.038,N,01131.000,W,1,08,0.9,545.4,M,46.9,M,,*00\r\n";

/// A logger on the fake USB that answers the requests of init().
struct UsbRig
{
    UsbRig()
    {
        // One write may hold several commands, so both requests are looked for and the answers are
        // joined, the identification first. Anything else gets an empty answer.
        link.setPeer([](const QByteArray &written) {
            return (written.contains("$PQVX,ID") ? "$PQVX,ID,1,2,3*32\r\n" : "")
                   + (written.contains("READONE") ? Rmc : "");
        });
    }

    // The order of the members matters. Each one needs those before it, and destruction runs
    // backwards, so the logger goes first and can still write its stop command to the link.
    FakeFtdiDriver driver;
    FakeFtdiChip &chip = driver.attach(OvUsb::GpsLoggerPid, "Logger", "GPS1");
    FakeFtdiChannel &link = chip.channel();
    // The logger is built but not opened: a test can still prepare failures on the link before it
    // calls init().
    std::unique_ptr<OvGpsLoggerDevice> logger =
        std::make_unique<OvGpsLoggerDevice>(OvVorantixChipInformation{0, {}, {}, OvUsb::VendorId, OvUsb::GpsLoggerPid});
};

// The file is not opened here, and callers hand the pointer straight to a logger. The name is
// fixed, so a test must be done with one file before it makes the next.
QFile *fileWith(const QByteArray &content)
{
    return new QFile(OvTest::writeFile(QDir::home().filePath("track.nmea"), content));
}

/// A fix of second \a number of a drive north, as a receiver sends it.
QByteArray fixSentence(int number)
{
    // Time and latitude both move with the number, so a lost, doubled or swapped fix shows up.
    // Number 5 gives 101505.00 and 4805.000.
    const QByteArray body = "GPRMC," + QTime(10, 15).addSecs(number).toString("hhmmss").toLatin1() + ".00,A,"
                            + QByteArray::number(4800 + number) + ".000,N,01131.000,E,0.0,0.0,010315,,,A";
    // The NMEA checksum is the XOR of the characters between '$' and '*', without these two. Hence
    // it is taken from the body before the frame is added.
    char sum = 0;
    for (const char byte : body)
        sum ^= byte;
    // toHex() gives two digits for the one byte, also below 16, so the sentence length does not
    // depend on the checksum.
    return '$' + body + '*' + QByteArray(1, sum).toHex().toUpper() + "\r\n";
}

/// What a logger made of a stream.
struct Received
{
    // Holds pieces of noise too, in the order of arrival, because the logger passes these on like
    // sentences.
    QByteArrayList sentences;
    QStringList fixes; ///< time and latitude
    QStringList errors;
};

/// Lets a logger read \a stream from a file, or from the USB link in small pieces.
void receive(const QByteArray &stream, bool overUsb, int fixCount, Received &received)
{
    UsbRig rig;
    if (overUsb) {
        // The answer to init() is a fix of its own. It is awaited before the signals are
        // connected, so that it is not counted as part of the stream.
        rig.logger->init();
        QTRY_VERIFY(!rig.logger->lastRecord().isEmpty());
    } else {
        // Replaces the USB logger, which was never opened. The rest of the rig stays idle in this
        // case.
        rig.logger = std::make_unique<OvGpsLoggerDevice>(nullptr, fileWith(stream));
    }
    // Taken only after the logger may have been replaced, as an earlier reference would dangle.
    OvGpsLoggerDevice &logger = *rig.logger;
    QObject::connect(&logger, &OvGpsLoggerDevice::sentenceTransmitted,
                     [&](const QByteArray &sentence, bool fromDevice) {
                         // The signal also has a direction. Only what came from the device belongs
                         // to the stream.
                         if (fromDevice)
                             received.sentences += sentence;
                     });
    QObject::connect(&logger, &OvGpsLoggerDevice::gpsRecordRead, [&](const OvGeoData &record) {
        received.fixes += record.time.toString(Qt::ISODateWithMs) + ' ' + QString::number(record.latitude);
    });
    QObject::connect(&logger, &OvGpsLoggerDevice::error, [&](const QString &error) { received.errors += error; });

    if (overUsb) {
        // A sentence of fixSentence() has 65 bytes, which share no factor with 37. Over 100 clean
        // sentences the cuts therefore fall at every offset, also between the two characters of a
        // line end.
        constexpr int pieceSize = 37;
        for (int at = 0; at < stream.size(); at += pieceSize)
            rig.link.send(stream.mid(at, pieceSize));
        // Data from the link arrives through the event loop, so the fixes have to be awaited. A
        // failure here returns from this function alone, and the caller must ask whether the test
        // has failed.
        QTRY_COMPARE(received.fixes.size(), fixCount);
    } else {
        // A file is read to its end within this call, so nothing is left to wait for.
        logger.setStreaming(true);
    }
}

} // namespace

class GpsLoggerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesAFix()
    {
        // The parsers work on a const logger: their result goes into the record alone. Here one
        // record passes through three of them, and each adds its part to what the others left.
        const OvGpsLoggerDevice logger;
        OvGeoData record;
        QCOMPARE(logger.parseSentenceRMC(Rmc, &record), Rmc.size());
        QCOMPARE(record.time, QDateTime(QDate(2000, 2, 29), QTime(12, 35, 19, 250), Qt::UTC));
        // Positions stay in the NMEA form of degrees times 100 plus minutes: 4807.038 is 48°
        // 7.038'. South and west are negative.
        QCOMPARE(record.latitude, -4807.038f);
        QCOMPARE(record.course, 84.4f);
        QVERIFY(record.testFlag(OvGeoData::FlagValid, OvGeoData::SourceGps));
        QVERIFY(record.testFlag(OvGeoData::FlagChecksumOk, OvGeoData::SourceGps));

        QCOMPARE(logger.parseSentenceGGA(Gga, &record), Gga.size());
        // The sentence says 12:35:18, but a slightly earlier time does not take the record back
        // behind the fix it already holds.
        QCOMPARE(record.time.time(), QTime(12, 35, 19, 250));
        QCOMPARE(record.longitude, -1131.0f);
        QCOMPARE(record.satellites, 8);
        QCOMPARE(record.elevation, 545.4f);
        // The RMC sentence had set this flag. A wrong checksum must clear it again, though the
        // sentence itself is still read.
        QVERIFY(!record.testFlag(OvGeoData::FlagChecksumOk, OvGeoData::SourceGps));

        // A raw value of 8192 becomes a tilt of 1. The sentence has no checksum and is read all
        // the same; its time is 5.25 s after the fix, and its last field is the status.
        logger.parseSentenceDATA("$PQVX,DATA,T,123524.5,8192,0,0,X\r\n", &record);
        QCOMPARE(record.tiltX, 1.0f);
        QVERIFY(record.testFlag(OvGeoData::FlagTimeOffset, OvGeoData::SourceTilt));
        QVERIFY(record.testFlag(OvGeoData::FlagStatusX, OvGeoData::SourceTilt));
    }

    void readsFixTimes_data()
    {
        QTest::addColumn<QByteArray>("sentence");
        QTest::addColumn<QTime>("time");
        QTest::newRow("RMC, whole seconds")
            << QByteArray("$GPRMC,094737,A,5251.0093,N,00518.8170,E,5.6,230.5,200818,1.4,E,A*1F\r\n")
            << QTime(9, 47, 37);
        QTest::newRow("GGA, whole seconds")
            << QByteArray("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n") << QTime(12, 35, 19);
        QTest::newRow("RMC, milliseconds")
            << QByteArray("$GPRMC,225446.330,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E,A*1B\r\n")
            << QTime(22, 54, 46, 330);
        QTest::newRow("RMC, tenths") << QByteArray(
            "$GPRMC,094737.5,A,5251.0093,N,00518.8170,E,5.6,230.5,200818,1.4,E,A*04\r\n")
                                     << QTime(9, 47, 37, 500);
        // Digits beyond milliseconds are cut off: .123456 gives 123 ms.
        QTest::newRow("GGA, microseconds")
            << QByteArray("$GPGGA,094738.123456,5251.0101,N,00518.8102,E,1,07,1.2,2.3,M,46.5,M,,*6C\r\n")
            << QTime(9, 47, 38, 123);
        // QTime has no second 60, so a leap second becomes the last millisecond of the day instead
        // of an invalid time.
        QTest::newRow("RMC, leap second")
            << QByteArray("$GPRMC,235960,A,5251.0093,N,00518.8170,E,5.6,230.5,311216,1.4,E,A*1F\r\n")
            << QTime(23, 59, 59, 999);
        // The fraction of a leap second is dropped: 60.50 ends at the same 59.999 as 60.
        QTest::newRow("GGA, leap second")
            << QByteArray("$GPGGA,235960.50,5251.0101,N,00518.8102,E,1,07,1.2,2.3,M,46.5,M,,*64\r\n")
            << QTime(23, 59, 59, 999);
    }

    void readsFixTimes()
    {
        QFETCH(QByteArray, sentence);
        QFETCH(QTime, time);
        OvGpsLoggerDevice logger;
        QSignalSpy fixes(&logger, &OvGpsLoggerDevice::gpsRecordRead);
        // Strips the '$' and everything from '*' on, leaving the bare body. The list may hold a
        // whole body with its commas, as here, or one field per entry.
        logger.playSentence({QString::fromLatin1(sentence.mid(1, sentence.indexOf('*') - 1))});
        QVERIFY(fixes.wait());
        const OvGeoData record = fixes[0][0].value<OvGeoData>();
        QCOMPARE(record.time.time(), time);
        QVERIFY(record.testFlag(OvGeoData::FlagValid, OvGeoData::SourceGps));

        // The receiver's own checksum, so that these are the sentences as sent.
        OvGeoData direct;
        const int parsed = sentence.startsWith("$GPRMC") ? logger.parseSentenceRMC(sentence, &direct)
                                                         : logger.parseSentenceGGA(sentence, &direct);
        QCOMPARE(parsed, sentence.size());
        QCOMPARE(direct.time.time(), time);
        QVERIFY(direct.testFlag(OvGeoData::FlagChecksumOk, OvGeoData::SourceGps));
    }

    void refusesFixAtNoTime_data()
    {
        QTest::addColumn<QString>("time");
        QTest::newRow("letters") << "ab1234";
        QTest::newRow("hour 25, minute 61") << "256161";
        QTest::newRow("no seconds") << "1235";
        QTest::newRow("point without fraction") << "123519.";
        QTest::newRow("letter in fraction") << "123519.2x";
        QTest::newRow("hour 24") << "240000";
        // Second 60 is accepted at 23:59 only, see readsFixTimes_data().
        QTest::newRow("leap second within the day") << "123560";
        // The signs and the blank keep the length at six characters. A plain conversion to a
        // number would accept "+2" or " 2" as an hour, so the digits have to be checked
        // themselves.
        QTest::newRow("sign") << "+23519";
        QTest::newRow("sign, with fraction") << "-23519.25";
        QTest::newRow("blank") << " 23519";
        QTest::newRow("five digits") << "23519";
        QTest::newRow("seven digits") << "1235190";
    }

    void refusesFixAtNoTime()
    {
        QFETCH(QString, time);
        const auto fix = [](const QString &time) {
            return QStringList{"GPRMC", time, "A", "4807.038", "N", "01131.000", "E", "0", "0", "290200", "", "", "A"};
        };
        OvGpsLoggerDevice logger;
        QSignalSpy fixes(&logger, &OvGpsLoggerDevice::gpsRecordRead);
        QSignalSpy errors(&logger, &OvGpsLoggerDevice::error);
        // A good fix goes first, so that there is a known record which the bad one could damage.
        logger.playSentence(fix("123519"));
        logger.playSentence(fix(time));
        QVERIFY(errors.wait());
        // The text carries the result of the parser between colon and semicolon.
        QVERIFY2(errors[0][0].toString().contains(": -6;"), qPrintable(errors[0][0].toString()));
        QCOMPARE(fixes.size(), 1);
        QCOMPARE(logger.lastRecord().time, QDateTime(QDate(2000, 2, 29), QTime(12, 35, 19), Qt::UTC));

        // A copy of the good record. The sentence below has another position, date and mode, so
        // any field written before the time is refused would show.
        OvGeoData record = logger.lastRecord();
        const QByteArray sentence = "$GPRMC," + time.toLatin1() + ",A,1.0,S,1.0,W,1,1,010101,,,N\r\n";
        QCOMPARE(logger.parseSentenceRMC(sentence, &record), OvGpsLoggerDevice::UnreadableField);
        QCOMPARE(record.time, logger.lastRecord().time);
        QCOMPARE(record.flags, logger.lastRecord().flags);
        QCOMPARE(record.latitude, 4807.038f);

        // A sensor's sentence still gives its values, but not its time.
        logger.parseSentenceDATA("$PQVX,DATA,T," + time.toLatin1() + ",8192,0,0,A\r\n", &record);
        QCOMPARE(record.tiltX, 1.0f);
        QCOMPARE(record.time, logger.lastRecord().time);
        QVERIFY(!record.testFlag(OvGeoData::FlagTimeOffset, OvGeoData::SourceTilt));
    }

    void numbersThatAreNotFiniteGiveZero()
    {
        const OvGpsLoggerDevice logger;
        // nan and inf are words a number conversion accepts. 1e39 is finite as a double but beyond
        // the largest float, about 3.4e38, so it turns infinite only when it is narrowed.
        const QByteArray sentences[] = {
            "$GPRMC,094737,A,nan,N,inf,E,5.6,230.5,200818,1.4,E,A*24\r\n",
            "$GPRMC,094737,A,1e39,N,00518.8170,E,inf,230.5,200818,1.4,E,A*2A\r\n",
        };
        for (const QByteArray &sentence : sentences) {
            OvGeoData record;
            QCOMPARE(logger.parseSentenceRMC(sentence, &record), sentence.size());
            // The sentence is taken and its checksum holds, but a coordinate that is no number
            // leaves the fix invalid.
            QVERIFY2(!record.testFlag(OvGeoData::FlagValid, OvGeoData::SourceGps), sentence);
            QVERIFY(record.testFlag(OvGeoData::FlagChecksumOk, OvGeoData::SourceGps));
            QCOMPARE(record.latitude, 0.0f);
            QVERIFY(std::isfinite(record.longitude) && std::isfinite(record.speed));
        }

        OvGeoData record;
        logger.parseSentenceGGA("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,-inf,M,46.9,M,,*47\r\n", &record);
        QCOMPARE(record.elevation, 0.0f);
        logger.parseSentenceDATA("$PQVX,DATA,C,123524,nan,1e39,1,A\r\n", &record);
        QCOMPARE(record.compassX, 0.0f);
        QCOMPARE(record.compassY, 0.0f);
        // One bad axis is enough to make the whole compass reading invalid.
        QVERIFY(!record.testFlag(OvGeoData::FlagValid, OvGeoData::SourceCompass));
    }

    void positionsBeyondTheGlobeAreUnreadable_data()
    {
        QTest::addColumn<QByteArray>("position"); // latitude, N/S, longitude, E/W
        QTest::addColumn<bool>("valid");
        QTest::newRow("91 N") << QByteArray("9100.0000,N,01131.000,E") << false;
        QTest::newRow("181 W") << QByteArray("4807.038,N,18100.0000,W") << false;
        QTest::newRow("180.5 E") << QByteArray("4807.038,N,18030.0000,E") << false;
        // The degrees alone are in range, but 89 + 75/60 is 90.25, so the limit must be applied to
        // the sum.
        QTest::newRow("89 75' S, beyond the pole") << QByteArray("8975.0000,S,01131.000,E") << false;
        QTest::newRow("-91 N") << QByteArray("-9100.0000,N,01131.000,E") << false;
        // As floats these are 8960 and 17960, that is 89° 60' and 179° 60'. They convert to
        // exactly 90 and 180, so the limits themselves must be allowed.
        QTest::newRow("last minute before the pole and the date line")
            << QByteArray("8959.9999,N,17959.9999,W") << true;
        QTest::newRow("the pole and the date line") << QByteArray("9000.0000,S,18000.0000,E") << true;
    }

    void positionsBeyondTheGlobeAreUnreadable()
    {
        QFETCH(QByteArray, position);
        QFETCH(bool, valid);
        const OvGpsLoggerDevice logger;
        const QByteArray sentences[] = {
            "$GPRMC,094737,A," + position + ",5.6,230.5,200818,1.4,E,A\r\n",
            "$GPGGA,094737," + position + ",1,07,1.2,2.3,M,46.5,M,,\r\n",
        };
        for (const QByteArray &sentence : sentences) {
            // A fresh record for each sentence, so that a position from the first cannot pass for
            // one from the second.
            OvGeoData record;
            const int parsed = sentence.startsWith("$GPRMC") ? logger.parseSentenceRMC(sentence, &record)
                                                             : logger.parseSentenceGGA(sentence, &record);
            // As with a number that cannot be read: the sentence is taken, but gives no position.
            QCOMPARE(parsed, sentence.size());
            QVERIFY2(record.testFlag(OvGeoData::FlagValid, OvGeoData::SourceGps) == valid, sentence.trimmed());
            QCOMPARE(record.hasPosition(), valid);
            QVERIFY(std::abs(OvGeoData::convertNmeaLatLonToDecimal(record.latitude)) <= OvGeoData::LargestLatitude);
            QVERIFY(std::abs(OvGeoData::convertNmeaLatLonToDecimal(record.longitude)) <= OvGeoData::LargestLongitude);
        }
    }

    void emptyCoordinatesKeepThePosition()
    {
        const OvGpsLoggerDevice logger;
        OvGeoData record;
        logger.parseSentenceRMC("$GPRMC,094737,A,5251.0093,N,00518.8170,E,5.6,230.5,200818,1.4,E,A*1F\r\n", &record);
        // The hemisphere letters are still there. S and W must not turn the sign of the position
        // kept from the sentence before.
        logger.parseSentenceRMC("$GPRMC,094738,V,,S,,W,,,200818,,,N*55\r\n", &record);
        QCOMPARE(record.latitude, 5251.0093f);
        QCOMPARE(record.longitude, 518.817f);
        logger.parseSentenceGGA("$GPGGA,094739,,S,,W,1,07,1.2,2.3,M,46.5,M,,\r\n", &record);
        QCOMPARE(record.latitude, 5251.0093f);
        QCOMPARE(record.longitude, 518.817f);
    }

    void oneBadFieldInvalidatesTheSentence()
    {
        const OvGpsLoggerDevice logger;
        // Status, latitude and mode are spoiled one at a time; each alone must invalidate the fix.
        for (const auto &[good, bad] : {std::pair{",A,", ",V,"}, {"4807.038", "48x"}, {"A*", "N*"}}) {
            OvGeoData record;
            logger.parseSentenceRMC(QByteArray(Rmc).replace(good, bad), &record);
            QVERIFY2(!record.testFlag(OvGeoData::FlagValid, OvGeoData::SourceGps), bad);
        }
        OvGeoData record;
        // The field before the satellite count is the fix quality, and 0 means no fix.
        logger.parseSentenceGGA(QByteArray(Gga).replace(",1,08,", ",0,08,"), &record);
        QVERIFY(!record.testFlag(OvGeoData::FlagValid, OvGeoData::SourceGps));
        logger.parseSentenceDATA("$PQVX,DATA,C,123524,x,1,1,A\r\n", &record);
        QVERIFY(!record.testFlag(OvGeoData::FlagValid, OvGeoData::SourceCompass));
    }

    void malformedSentencesWriteNothing()
    {
        const OvGpsLoggerDevice logger;
        // The prefix has 7 characters and the line end 2. With 74 digits that makes 83, one more
        // than the 82 NMEA allows; with 73 it just fits and fails on the number of fields instead.
        // The comma inserted at 7 adds one empty field after the prefix.
        const std::pair<QByteArray, int> cases[] = {
            {Gga, OvGpsLoggerDevice::WrongPrefix},
            {Rmc.chopped(1), OvGpsLoggerDevice::NoLineEnd},
            {"$GPRMC," + QByteArray(74, '1') + "\r\n", OvGpsLoggerDevice::SentenceTooLong},
            {"$GPRMC," + QByteArray(73, '1') + "\r\n", OvGpsLoggerDevice::TooFewFields},
            {QByteArray(Rmc).insert(7, ','), OvGpsLoggerDevice::TooManyFields},
        };
        for (const auto &[sentence, error] : cases) {
            OvGeoData record;
            QCOMPARE(logger.parseSentenceRMC(sentence, &record), error);
            QVERIFY(record.isEmpty() && record.flags == 0);
        }
    }

    void reportsAnswers()
    {
        OvGpsLoggerDevice logger;
        QSignalSpy files(&logger, &OvGpsLoggerDevice::recordedFiles);
        QSignalSpy info(&logger, &OvGpsLoggerDevice::fileInfo);
        // The 9 is not part of the list reported below, and empty entries are skipped, which
        // leaves 1 and 4.
        logger.playSentence({"PQVX", "FILELIST", "9", "1", "", "4", ""});
        logger.playSentence({"PQVX", "FILE", "STAT", "7", "1024", "03.04.15", "12:30"});
        logger.playSentence({"PQVX", "VAR", "ACCRANGE", " 4"});
        // The answers are handled in the order played. Once this last one is in, the two signals
        // before it have been sent as well.
        QTRY_COMPARE(logger.parameterValue(ACCRANGE), 4);
        // A parameter that was never answered reads as the query value.
        QCOMPARE(logger.parameterValue(DATARATE), OvGpsLoggerDevice::QueryParameterValue);
        // value(0) gives an empty value when no signal came, so the comparison fails instead of
        // reading past the end.
        QCOMPARE(files.value(0).value(0).value<QList<int>>(), (QList<int>{1, 4}));
        QCOMPARE(info.value(0), (QVariantList{7u, 1024, QDateTime(QDate(2015, 4, 3), QTime(12, 30))}));
    }

    void playedRecordComesBack_data()
    {
        QTest::addColumn<OvGeoData>("record");
        OvGeoData record;
        record.time = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 1, 50), Qt::UTC);
        record.latitude = -3330.5f;
        record.longitude = -7020.25f;
        record.satellites = 9;
        record.tiltY = -0.25f;
        record.barometer = 990.5f;
        // The row stores a copy, so the changes below leave it as it is.
        QTest::newRow("six digits") << record;
        // Sydney, to the last digit of a float: six digits would put it 70 m off.
        record.latitude = -3351.5678f;
        record.longitude = 15112.3456f;
        record.elevation = 58.123456f;
        record.speed = 12.345678f;
        record.course = 359.87654f;
        record.tiltX = 0.123456789f;
        record.compassZ = -412.34567f;
        record.gyroY = 1.2345678e-3f;
        record.barometer = 1013.2546f;
        QTest::newRow("all digits") << record;
        // The floats of 89°59.9999' and 179°59.9999' hold 60 minutes.
        record.latitude = 8959.9999f;
        record.longitude = -17959.9999f;
        QTest::newRow("minutes rounded to 60") << record;
    }

    void playedRecordComesBack()
    {
        QFETCH(OvGeoData, record);
        OvGpsLoggerDevice logger;
        QVERIFY(logger.init());
        QSignalSpy fixes(&logger, &OvGpsLoggerDevice::gpsRecordRead);
        QSignalSpy sentences(&logger, &OvGpsLoggerDevice::sentenceTransmitted);
        // A receiver may run the event loop.
        connect(&logger, &OvGpsLoggerDevice::sensorDataUpdate, [] { QCoreApplication::processEvents(); });
        logger.playGeoData(record);
        // The record goes out as two position sentences, RMC and GGA, and each gives a fix. Sensor
        // values travel in sentences of their own.
        QTRY_COMPARE(fixes.size(), 2);

        const OvGeoData read = logger.lastRecord();
        QCOMPARE(read.time, record.time);
        QCOMPARE(read.satellites, record.satellites);
        QVERIFY(read.testFlag(OvGeoData::FlagChecksumOk, OvGeoData::SourceTilt));
        // Exactly: QCOMPARE would let floats differ in their sixth digit.
        const auto exactly = [](double value) { return QString::number(value, 'g', 17); };
        // Compared in degrees, because the raw form may change on the way: 8960 and 9000 are both
        // 90°.
        for (const auto field : {&OvGeoData::latitude, &OvGeoData::longitude})
            QCOMPARE(exactly(OvGeoData::convertNmeaLatLonToDecimal(read.*field)),
                     exactly(OvGeoData::convertNmeaLatLonToDecimal(record.*field)));
        for (const auto field : {&OvGeoData::elevation, &OvGeoData::speed, &OvGeoData::course, &OvGeoData::tiltX,
                                 &OvGeoData::tiltY, &OvGeoData::compassZ, &OvGeoData::gyroY, &OvGeoData::barometer})
            QCOMPARE(QString::number(read.*field, 'g', 9), QString::number(record.*field, 'g', 9));

        // Fields 3 and 5 of RMC are latitude and longitude. The remainder by 100 is the minutes,
        // so 8960 written as it stands would give 60 and fail.
        const QByteArrayList rmc = sentences.constFirst().constFirst().toByteArray().split(',');
        for (const int coordinate : {3, 5})
            QVERIFY2(std::fmod(rmc.at(coordinate).toDouble(), 100.0) < 60.0, rmc.at(coordinate));
    }

    void replaysAFileEachTimeOnce()
    {
        // Two whole sentences between junk and a cut one. The cut one must not join the start of
        // the next run.
        const QByteArray content = "junk" + Rmc + Gga + Rmc.left(20);
        OvGpsLoggerDevice logger(nullptr, fileWith(content));
        QSignalSpy fixes(&logger, &OvGpsLoggerDevice::gpsRecordRead);
        for (int run = 1; run <= 20; ++run) {
            QVERIFY(logger.init());
            logger.loadFile(1);
            // Returns false because the file is used up by then. The fixes are counted without
            // running the event loop.
            QVERIFY(!logger.setStreaming(true));
            QCOMPARE(fixes.size(), 2 * run);
        }

        fixes.clear();
        // Stops the stream from within the signal of the first fix. The reading loop must notice
        // this before it takes the second sentence.
        connect(&logger, &OvGpsLoggerDevice::gpsRecordRead, &logger, [&] { logger.setStreaming(false); });
        logger.setStreaming(true);
        QCOMPARE(fixes.size(), 1);

        QSignalSpy info(&logger, &OvGpsLoggerDevice::fileInfo);
        logger.getFileStats(5);
        QVERIFY(info.wait());
        // For a file the size is that of the whole content, junk included.
        QCOMPARE(info[0][1].toInt(), content.size());
        QVERIFY(!OvGpsLoggerDevice(nullptr, new QFile("/no/such/file")).init());
    }

    void talksToAUsbLogger()
    {
        UsbRig rig;
        rig.logger->init();
        QTRY_COMPARE(rig.logger->lastRecord().course, 84.4f);
        // The version is the middle number of the answer "ID,1,2,3".
        QCOMPARE(rig.logger->firmwareVersion(), 2);
        QCOMPARE(rig.logger->chipinfo().serial, "GPS1");
        QVERIFY(rig.link.calls().contains("setBaudRate 625000"));
        // A running file transfer is stopped before anything is asked. Taking the text also
        // empties it for the checks below.
        QCOMPARE(rig.link.takeWritten(), "$PQVX,FILE,STOP\r\n$PQVX,ID\r\n$PQVX,MODE,READONE\r\n");
        QVERIFY(rig.logger->init());

        rig.logger->setStreaming(true);
        rig.logger->setParameter(FILTERDIV, OvGpsLoggerDevice::QueryParameterValue);
        // 7 is no known setting. The exact text expected below shows that nothing is written for
        // it.
        rig.logger->setParameter(OvGpsLoggerSetting(7), 1);
        rig.logger->getFileStats(3);
        // Destroying the logger stops the stream, hence the last command in the expected text.
        rig.logger.reset();
        QVERIFY(rig.link.written().endsWith(
            "$PQVX,MODE,START\r\n$PQVX,VAR,FILTERDIV,?\r\n$PQVX,FILE,STAT,3\r\n$PQVX,MODE,STOP\r\n"));
    }

    void survivesNoiseOnTheLink()
    {
        UsbRig rig;
        rig.logger->init();
        QTRY_VERIFY(!rig.logger->lastRecord().isEmpty());
        QSignalSpy errors(rig.logger.get(), &OvGpsLoggerDevice::error);

        rig.link.send("noise\r\n");
        QVERIFY(errors.wait());
        QCOMPARE(errors.takeFirst()[0].toString(), "ERROR: noise\r\n");

        // The length is given because the text holds a zero byte. Behind the broken line come
        // stray characters and the first 30 bytes of a good sentence.
        rig.link.send(QByteArray("$\0\xff%2\r\n", 7) + "xx" + Gga.left(30));
        QVERIFY(errors.wait());
        QCOMPARE(errors.takeFirst()[0].toString(), "error while parsing $: -1; discarding 7 bytes");
        // Only the 7 bytes of the broken line were discarded. The half sentence was kept, and its
        // rest completes it.
        rig.link.send(Gga.mid(30));
        QTRY_COMPARE(rig.logger->lastRecord().satellites, 8);
        // The logger is still open here, so its destruction must cope with a device that is gone.
        rig.chip.unplug();
    }

    void noiseCostsNoSentence_data()
    {
        QTest::addColumn<bool>("overUsb");
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("file") << false << QByteArray("\r\n");
        // Tools write stored files with the line ends of their platform; the sentences stay the same.
        QTest::newRow("file, LF") << false << QByteArray("\n");
        QTest::newRow("file, CR") << false << QByteArray("\r");
        QTest::newRow("file, LF CR") << false << QByteArray("\n\r");
        QTest::newRow("USB link") << true << QByteArray("\r\n");
    }

    void noiseCostsNoSentence()
    {
        QFETCH(bool, overUsb);
        QFETCH(QByteArray, lineEnd);
        constexpr int count = 100;
        constexpr int noiseEvery = 5;
        // None of these has a line end, so each runs into the sentence behind it. The last has
        // three '$' and must still count as one piece.
        const QByteArrayList noise = {"$", "$GPGGA,1015", "$\xb5\x62\x01\x07", "$PQVX,DATA,T,1", "$GP$$GPRMC,10"};
        QByteArrayList clean;
        QByteArrayList noisy;
        for (int i = 0; i < count; ++i) {
            // Noise comes before sentences 0, 5, up to 95, which is 20 pieces. The kinds take
            // turns: at 30 it is 30 / 5 % 5 = 1, the second.
            if (i % noiseEvery == 0)
                noisy += noise.at(i / noiseEvery % noise.size());
            clean += fixSentence(i);
            noisy += fixSentence(i);
        }

        Received fromClean;
        // Just the stream gets the other line end. The comparison below keeps "\r\n", so the
        // logger has to restore it.
        receive(clean.join().replace("\r\n", lineEnd), overUsb, count, fromClean);
        Received fromNoisy;
        receive(noisy.join().replace("\r\n", lineEnd), overUsb, count, fromNoisy);
        // A failed wait in receive() does not end this function, and comparing half a result would
        // only hide the cause.
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(fromClean.sentences, clean);
        QCOMPARE(fromClean.fixes.size(), count);
        QVERIFY(fromClean.errors.isEmpty());
        // The noise of a line is one piece, reported once.
        QCOMPARE(fromNoisy.sentences, noisy);
        QCOMPARE(fromNoisy.fixes, fromClean.fixes);
        QCOMPARE(fromNoisy.errors.size(), count / noiseEvery);
    }

    void failedSetUpWritesNothing()
    {
        UsbRig rig;
        // Set before init(), so that opening works up to the baud rate. At a wrong rate a command
        // would be garbled, so none may be written.
        rig.link.fail("setBaudRate", FT_INVALID_BAUD_RATE);
        QSignalSpy errors(rig.logger.get(), &OvGpsLoggerDevice::error);
        QVERIFY(!rig.logger->init());
        QCOMPARE(errors.value(0).value(0).toString(), "initialization error");
        QVERIFY(rig.link.written().isEmpty());
    }
};

OV_TEST_MAIN(GpsLoggerTest)
#include "tst_gpslogger.moc"
