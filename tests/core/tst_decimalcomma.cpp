/*
 * Runs number formatting and parsing under a C locale and a Qt locale that both use a decimal
 * comma, and checks that frequencies, sweeps, calibration curves, limits, profiles, positions and
 * scripts still use a point. initTestCase() sets up both locales before the tests and proves that
 * the C library really took its one. Most tests write a fractional number and read it back, and
 * several also look at the text, as a writer and reader that both used a comma would agree with
 * each other.
 */
#include "core/device/gps/ovgpsloggerdevice.h"
#include "core/device/script/ovpcodescript.h"
#include "core/sweep/limits/ovlimit.h"
#include "core/sweep/ovsweep.h"
#include "core/sweep/profiles/ovprofile.h"
#include "core/values/calibration/ovcalibrationdata.h"
#include "tests/support/ovtestmain.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>

#include <clocale>
#include <cstdlib>
#include <memory>

namespace {

/// Gives the C library a decimal comma. Few machines have such a locale installed, so one is compiled
/// here, with the tool that comes with the C library itself.
void useDecimalComma()
{
    const QDir home = QDir::home();
    const QString characters = OvTest::writeFile(home.filePath("characters"), "<code_set_name> ANSI_X3.4-1968\n"
                                                                              "<escape_char> /\n"
                                                                              "CHARMAP\n"
                                                                              "<U0000>..<U007F> /x00\n"
                                                                              "END CHARMAP\n");
    const QString numbers = OvTest::writeFile(home.filePath("numbers"), "LC_NUMERIC\n"
                                                                        "decimal_point \",\"\n"
                                                                        "thousands_sep \".\"\n"
                                                                        "grouping 3\n"
                                                                        "END LC_NUMERIC\n");
    // Its exit code only says that the other categories are missing.
    QProcess::execute("localedef", {"--quiet", "--force", "-f", characters, "-i", numbers, home.filePath("comma")});

    // The C library looks for compiled locales under LOCPATH when setlocale() runs, so it has to
    // be set before that call. It is removed afterwards to keep it from later lookups and child
    // processes.
    qputenv("LOCPATH", QFile::encodeName(home.path()));
    std::setlocale(LC_NUMERIC, "comma");
    qunsetenv("LOCPATH");
}

OvFrequency hertz(double value)
{
    return OvFrequency(value, OvFrequency::Hz);
}

} // namespace

/// Numbers in files and on links keep their point in a host that runs with a German locale, which Qt
/// hands on to the C library.
class DecimalCommaTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::German);
        useDecimalComma();
        // Proves that the comma is in force: in the plain C locale strtod() would stop at it and
        // return 1. Without this check, a failed locale setup would let the tests below pass
        // without testing anything.
        QCOMPARE(std::strtod("1,5", nullptr), 1.5);
    }

    void frequencies()
    {
        QCOMPARE(OvFrequency("1.5e3 kHz"), hertz(1.5e6));
        // Hexadecimal notation: 1.5 times 2 to the power of 1 is 3.
        QCOMPARE(OvFrequency("0x1.8p1"), hertz(3));
        QCOMPARE(OvFrequency("1.5 kHz"), hertz(1500));
        QCOMPARE(hertz(16.5).toString(), "16.5");

        char text[16];
        // A plain printf of the pattern would give "1,50 kHz" in this locale.
        hertz(1500).formatString("%.2f %s", text, sizeof text, OvFrequency::kHz);
        QCOMPARE(text, "1.50 kHz");
    }

    void sweeps()
    {
        const OvSweep sweep({OvMeasurementValue(-30.25, EMU_DBM, hertz(1600.5), 0, 2.5)});
        QBuffer element;
        QVERIFY(sweep.serialize(&element));
        element.close();
        QVERIFY(element.data().contains("-30.25"));
        const OvMeasurementValue read = OvSweep(&element, 0).value(0);
        QCOMPARE(read.value, -30.25);
        QCOMPARE(read.frequency, hertz(1600.5));
        QCOMPARE(read.extra, 2.5);

        QBuffer csv;
        QVERIFY(sweep.exportCsv(&csv, OvFrequency::Hz, nullptr));
        // The CSV shows 1600 for 1600.5 Hz; the element read back above keeps the half hertz.
        QVERIFY(csv.data().contains("1600;-30.250"));
    }

    void calibrationCurves()
    {
        OvCalibrationData curve;
        curve.setLabel("cable");
        curve.addLevel(hertz(1e6), -1.25);
        const QString path = QDir::home().filePath("curves.xml");
        QVERIFY(OvCalibrationData::saveAll(path, {curve}));
        QVERIFY(OvTest::readFile(path).contains("-1.250"));

        QList<OvCalibrationData> curves;
        QVERIFY(OvCalibrationData::readAll(path, curves, OvCalibrationData::Cable));
        // An empty list would give a default curve here, not a crash.
        QCOMPARE(curves.value(0).level(), curve.level());
    }

    void limits()
    {
        const QString path = OvTest::writeFile(QDir::home().filePath("limits.xml"),
                                               R"(<data><limit><level frequency="50">0.5</level></limit></data>)");
        QList<const OvLimit *> limits;
        QVERIFY(OvLimit::readAll(path, limits));
        // The list holds bare pointers that the caller has to delete, so the limit gets an owner
        // at once. If the list is empty, value(0) is null and the check below ends the test before
        // the pointer is used.
        const std::unique_ptr<const OvLimit> limit(limits.value(0));
        QVERIFY(limit);
        // The frequency of 50 carries no unit in the file and is read as hertz.
        QCOMPARE(limit->value(hertz(50)), 0.5);
    }

    void profiles()
    {
        OvProfile profile("band", hertz(7.5e6), OvFrequency());
        profile.updateSetting("ReferenceLevel", -30.5f);
        // text() joins the contents of all child elements, so the start frequency runs straight
        // into the level; the empty stop frequency adds nothing.
        QCOMPARE(profile.toElement().text(), "7.5 MHz-30.500000");
        QCOMPARE(OvProfile(profile.toElement()).settings(), profile.settings());
    }

    void positions()
    {
        OvGeoData record;
        record.latitude = 4807.25f;
        OvGpsLoggerDevice logger;
        logger.playGeoData(record);
        // Waits with the event loop running, since the record need not be there when playGeoData()
        // returns.
        QTRY_COMPARE(logger.lastRecord().latitude, record.latitude);
    }

    void scripts()
    {
        // Goes through the assembled form and back, so a comma on either way would spoil the
        // constant.
        QCOMPARE(OvPcodeScript::disassemble(OvPcodeScript("LDCONST 3.14").assemble()).text(), " LDCONST 3.14\r\n");
    }
};

OV_TEST_MAIN(DecimalCommaTest)
#include "tst_decimalcomma.moc"
