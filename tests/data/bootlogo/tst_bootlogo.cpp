#include "data/bootlogo/ovbootlogodata.h"
#include "tests/support/ovtestdevice.h"
#include "tests/support/ovtestmain.h"

#include <QBitmap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using Files = QMap<unsigned short, QByteArray>;

class Analyser : public OvTest::Device
{
public:
    using Device::Device;
    QStringList manufacturerInformation() const override { return information; }
    int subRevision() const override { return 2; }
    QString broadbandOptionName() const override { return QStringLiteral("077"); }

    QStringList information = {"6080", "", "2", "", "1.10", "", "31337"};
};

/// The image as it is seen, top row first.
QStringList picture(const OvBootlogoData &logo)
{
    QStringList lines;
    for (int row = logo.rowCount() - 1; row >= 0; --row) {
        QString line;
        for (int col = 0; col < logo.columnCount(); ++col)
            line += QLatin1Char(logo.pixel(col, row) ? '#' : '.');
        lines += line;
    }
    return lines;
}

/// The built-in picture with these texts at their default places.
QStringList startScreen(const QString &type, const QString &model, int modelCol, const QString &firmware,
                        const QString &options)
{
    // The order matters, since a text also clears the background of its rectangle: the later texts
    // replace what the "_" and the labels left there. An empty text has no width and leaves the
    // picture as it is.
    OvBootlogoData logo;
    logo.resize(51, 25);
    logo.writeText(0, 12, "FIRMW._");
    logo.writeText(0, 6, "SERIAL _");
    logo.writeText(30, 19, "_");
    logo.writeText(0, 0, "_");
    logo.writeText(26, 12, firmware);
    logo.writeText(1, 19, type);
    logo.writeText(modelCol, 19, model);
    logo.writeText(26, 6, "31337");
    logo.writeText(0, 0, options);
    // Inverts the top seven rows, the five of the text at row 19 with one above and one below. It
    // has to come after the texts, as it turns over what is already drawn.
    for (int row = 18; row < 25; ++row) {
        for (int col = 0; col < 51; ++col)
            logo.setPixel(col, row, !logo.pixel(col, row));
    }
    return picture(logo);
}

QByteArray dateFile(const QDate &date)
{
    // Two digits make one byte, and the century goes last: the digits 12311999 become the bytes 12
    // 31 99 19.
    const QByteArray digits = date.toString("MMddyyyy").toLatin1();
    return QByteArray::fromHex(digits.left(4) + digits.mid(6) + digits.mid(4, 2));
}

} // namespace

class BootlogoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsEveryGlyph()
    {
        const QString characters = "abcdefghijklmnopqrstuvwxyz0123456789.:-!+ _";
        // The string follows the order of font_alphabet, and the test compares addresses within
        // that table. A new glyph needs its character at the same place here.
        for (int i = 0; i < FontLetterCount; ++i)
            QCOMPARE(OvBootlogoData::findLetter(characters.at(i)), &font_alphabet[i]);
        QVERIFY(!OvBootlogoData::findLetter('#'));
        QVERIFY(!OvBootlogoData::findLetter(QChar(0x141))); // its low byte is 'A'
        QCOMPARE(OvBootlogoData::textToBits("required!").rect, QRect(0, 0, 34, 5));
        QCOMPARE(OvBootlogoData::textToBits("").rect.width(), 0);
    }

    void writesTextOverItsRectangle()
    {
        OvBootlogoData logo;
        logo.resize(10, 6);
        logo.loadBitstream(QByteArray(8, '\xff'));
        // The text clears its rectangle, while columns 0 and 9 and the top row lie outside and
        // stay set. The "?" has no glyph and leaves just a blank gap.
        logo.writeText(1, 0, "a?L");
        QCOMPARE(picture(logo),
                 QStringList({"##########", "#.#...#..#", "##.#..#..#", "####..#..#", "##.#..#..#", "##.#..####"}));

        QSignalSpy changed(&logo, &OvBootlogoData::pixelChanged);
        // Of this text, columns 8 and 9 and rows 4 and 5 lie inside the image, so four pixels are
        // reported and the rest is cut off.
        logo.writeText(8, 4, "MM");
        QCOMPARE(changed.size(), 4);
    }

    void onlyANewSizeClears()
    {
        OvBootlogoData logo;
        logo.resize(3, 2);
        logo.setPixel(1, 1, true);
        QSignalSpy resized(&logo, &OvBootlogoData::imageResized);
        QSignalSpy reset(&logo, &OvBootlogoData::imageReset);
        logo.resize(3, 2);
        QVERIFY(logo.pixel(1, 1));
        logo.resize(2, 3);
        QCOMPARE(picture(logo), QStringList({"..", "..", ".."}));
        QCOMPARE(resized.size(), 1);
        QCOMPARE(reset.size(), 1);
    }

    void bitstreamBeginsAtTheBottomLeft()
    {
        OvBootlogoData logo;
        QVERIFY(logo.toBitstream().isEmpty());
        logo.resize(5, 3);
        // Bits run from the lowest of each byte, row after row without padding. 0x21 sets bits 0
        // and 5, the first pixels of rows 0 and 1 at five columns. Pixel (4, 2) is bit 14, so 0x40
        // in the second byte.
        logo.loadBitstream("\x21"); // too short
        QCOMPARE(picture(logo), QStringList({".....", "#....", "#...."}));
        logo.setPixel(4, 2, true);
        QCOMPARE(logo.toBitstream(), QByteArray("\x21\x40"));
    }

    void bitmapIsUprightAndStretched()
    {
        OvBootlogoData logo;
        QVERIFY(logo.toBitmap().isNull());
        logo.resize(2, 2);
        logo.setPixel(0, 0, true);
        const QBitmap bitmap = logo.toBitmap();
        QCOMPARE(bitmap.toImage().pixelIndex(0, 1), 1);

        logo.resize(6, 4);
        // The logo keeps its size and stretches the bitmap, so one pixel of 2 by 2 covers three
        // columns and two rows of 6 by 4.
        logo.loadBitmap(bitmap);
        QCOMPARE(picture(logo), QStringList({"......", "......", "###...", "###..."}));
    }

    void composesStartScreen()
    {
        Analyser device;
        OvBootlogoData logo;
        QVERIFY(logo.fromDeviceInformation({}, nullptr, &device, {}));
        QCOMPARE(picture(logo), startScreen("ZUK4_2", "6080", 30, "1.10", ""));
        QCOMPARE(logo.toBitstream().size(), 160);

        // The last usable entry counts, here 1.3: the names that are empty or begin with an
        // underscore are passed over.
        const Files history = {{OvDeviceFile::FirmwareHistory, "1.2=a; 1.3=b;_note=c;=d;"}};
        device.information[OvInfoField::Model] = "60100 V4";
        device.featureBits = FeatureBroadband | FeatureSpecialCalibration;
        QVERIFY(logo.fromDeviceInformation({}, nullptr, &device, history));
        QCOMPARE(picture(logo), startScreen("ZUK4", "60100 V4", 21, "1.3", "077"));

        QStringList numbers;
        int extra = 0;
        for (const auto option : {FeatureMemoryExpansion, FeatureTcxoTimeBase, FeaturePreamplifier, FeatureDdcFilter}) {
            numbers += OvVorantixDevice::featureNumber(option).remove(QRegularExpression("^0"));
            extra |= option;
        }
        // In a list the option numbers lose their leading zero, so the 077 shown alone above
        // becomes 77. Its place is fourth, between the given options.
        numbers.insert(3, "77");
        QVERIFY(logo.fromDeviceInformation({}, nullptr, &device, history, "B9", quint16(extra)));
        QCOMPARE(picture(logo), startScreen("ZUK4", "60100 V4", 21, "B9", numbers.join(' ')));
    }

    void usesGivenPictureAndLayout()
    {
        const QTemporaryDir folder;
        QImage base(4, 2, QImage::Format_RGB32);
        base.fill(Qt::white);
        base.setPixelColor(0, 0, Qt::black);
        QVERIFY(base.save(folder.filePath("base.png")));
        QSettings layout(folder.filePath("layout.ini"), QSettings::IniFormat);
        // The area begins at column 2 and its far corner lies way outside, so it has to be cut to
        // the picture. That turns the two white columns on the right black.
        layout.setValue("LogoInvertArea", "2x0-2147483647x2147483647");

        Analyser device;
        OvBootlogoData logo;
        QVERIFY(logo.fromDeviceInformation(folder.filePath("base.png"), &layout, &device, {}));
        QCOMPARE(picture(logo), QStringList({"#.##", "..##"}));
    }

    void warnsOfOverdueCalibration_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("days");
        QTest::addColumn<bool>("warns");
        // If midnight passes before the test runs, the age grows from 731 to 732 days, which is
        // still above 730 and below 733.
        const QByteArray old = dateFile(QDate::currentDate().addDays(-731));
        QTest::newRow("overdue") << old << "730" << true;
        QTest::newRow("in time") << old << "733" << false;
        QTest::newRow("switched off") << old << "0" << false;
        QTest::newRow("too long a file") << old + '\0' << "730" << false;
        QTest::newRow("no such day") << QByteArray::fromHex("02301520") << "730" << false;
    }

    void warnsOfOverdueCalibration()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, days);
        QFETCH(bool, warns);
        OvBootlogoData notice;
        notice.resize(51, 25);
        notice.writeText(0, 19, "new");
        notice.writeText(0, 13, "calibration");
        notice.writeText(0, 7, "required!");

        Analyser device;
        OvBootlogoData logo;
        QSettings layout;
        layout.setValue("CalibrationWarningDays", days);
        QVERIFY(logo.fromDeviceInformation({}, &layout, &device, {{OvDeviceFile::CalibrationDate, file}}));
        QCOMPARE(picture(logo) == picture(notice), warns);
    }

    void refusalLeavesTheImage()
    {
        Analyser fit, otherLine(VorantixZL), family, withoutSerial;
        family.extraTypes = VorantixModelFamily;
        withoutSerial.information.removeLast();

        OvBootlogoData logo;
        logo.resize(2, 1);
        logo.setPixel(0, 0, true);
        for (Analyser *device : {static_cast<Analyser *>(nullptr), &otherLine, &family, &withoutSerial})
            QVERIFY(!logo.fromDeviceInformation({}, nullptr, device, {}));
        // The device is a fit one here, so the missing picture alone causes the refusal.
        QVERIFY(!logo.fromDeviceInformation("missing.png", nullptr, &fit, {}));
        QCOMPARE(picture(logo), QStringList("#."));
    }
};

OV_TEST_MAIN(BootlogoTest)
#include "tst_bootlogo.moc"
