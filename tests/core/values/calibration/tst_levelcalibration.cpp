/*
 * Checks how OvLevelCalibrationData turns pairs of measured and reference sweeps into a matrix of
 * level offsets, and how it stores and restores both. The usual path is to add pairs, call init
 * and update to build the matrix, and read it with offset or updateValue. The matrix has one row
 * per megahertz and one column per decibel of measured level, and the expected numbers follow from
 * that grid. A binary file holds the matrix, and an XML file holds the sweeps, curves and
 * parameters behind it.
 */
#include "core/sweep/limits/ovlimituserdefined.h"
#include "core/values/calibration/ovlevelcalibrationdata.h"
#include "tests/support/ovtestchild.h"
#include "tests/support/ovtestdom.h"
#include "tests/support/ovtestmain.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSignalSpy>

namespace {

using Calibration = OvLevelCalibrationData;

// Bytes before the first cell: 4 for the magic, 2 for the version, seven fields of 8 and a
// separator of 4, so 4 + 2 + 56 + 4 = 66.
constexpr int HeaderSize = 66;

OvFrequency mhz(double value)
{
    return OvFrequency(value, OvFrequency::MHz);
}

OvSweep flat(double level, double from = 100, double to = 200)
{
    return OvSweep({OvMeasurementValue(level, EMU_DBM, mhz(from)), OvMeasurementValue(level, EMU_DBM, mhz(to))});
}

OvCalibrationData curve(double gainAt100, double gainAt110)
{
    OvCalibrationData result;
    result.setLabel(QStringLiteral("cable"));
    result.addLevel(mhz(100), gainAt100);
    result.addLevel(mhz(110), gainAt110);
    return result;
}

// Neither init nor an earlier learn drops pairs that are already there, so a test can add some
// first, and a second learn on one object builds from both.
void learn(Calibration &calibration, const OvSweep &measurement, const OvSweep &reference)
{
    calibration.init();
    calibration.addSweepPair(measurement, reference);
    calibration.update();
}

} // namespace

class LevelCalibrationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Some tests expect debug messages.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("ov.core.debug=true")); }

    void findsColumns();
    void buildsFromTheNearestPair();
    void addsCurvesAndLimits();
    void staysInsideSweepsAndCells();
    void correctsPoints();
    void fillsEmptyCells();
    void storesTheMatrix();
    void refusesBadMatrixFiles_data();
    void refusesBadMatrixFiles();
    void storesComponents();
    void refusesFilesThatCostAStreamReader();

private:
    QTemporaryDir m_folder;
};

void LevelCalibrationTest::findsColumns()
{
    // Levels are cut toward zero, and negative ones then move one column down: 5.9 gives 200 + 5,
    // -4.9 gives 200 - 4 - 1 and -5.0 gives 200 - 5 - 1. What lies outside ends in column 0 or
    // 299, and NaN shares column 200 with 0.
    const QList<QPair<double, int>> columns = {{-0.2, 199}, {0.0, 200}, {-5.0, 194}, {-4.9, 195},  {5.9, 205},
                                               {150, 299},  {-250, 0},  {1e30, 299}, {-qInf(), 0}, {qQNaN(), 200}};
    for (const auto &[level, column] : columns)
        QCOMPARE(Calibration::valKey(level), column);
}

void LevelCalibrationTest::buildsFromTheNearestPair()
{
    Calibration calibration;
    QSignalSpy states(&calibration, &Calibration::stateChanged);
    QSignalSpy rows(&calibration, &Calibration::updatingFrequency);
    calibration.addSweepPair(flat(-60), flat(-57));
    learn(calibration, flat(-20), flat(-22));

    QCOMPARE(states, (QList<QVariantList>{{false}, {true}}));
    // One signal for each row from 100 to 199 MHz. The row at the stop frequency is not filled, so
    // 200 MHz reads 0 below.
    QCOMPARE(rows.size(), 100);
    // -39.5 falls in the column for -40, 20 dB from both pairs, and the -60 pair wins. -38.5 falls
    // in the column for -39, which is nearer to -20.
    QCOMPARE(calibration.offset(mhz(150), -39.5), 3.0f); // a tie
    QCOMPARE(calibration.offset(mhz(150), -38.5), -2.0f);
    QCOMPARE(calibration.offset(mhz(150), -108.5), 3.0f);
    QCOMPARE(calibration.offset(mhz(150), -109.5), 0.0f); // 50 dB away
    QCOMPARE(calibration.offset(mhz(200), -60), 0.0f);

    calibration.replaceReferenceData(0, flat(-57));
    QVERIFY(calibration.isCurrent());
    calibration.replaceReferenceData(0, flat(-57, 100, 120));
    QVERIFY(!calibration.isCurrent());
    calibration.removeReferenceData(1);
    QCOMPARE(calibration.findMaxFrequencyIndex(), 120);

    calibration.clearAll();
    QCOMPARE(calibration.offset(mhz(150), -60), 0.0f);
    QCOMPARE(calibration.findMaxFrequencyIndex(), Calibration::MAX_FREQ_INDEX);
}

void LevelCalibrationTest::addsCurvesAndLimits()
{
    OvLimitUserdefined limit("signal", QString(), mhz(100), mhz(120), EMU_DBM);
    limit.addLevel(mhz(120), -47, OvLimitUserdefined::NoInterpolation);
    Calibration calibration;
    calibration.init();
    calibration.addSweepPair(flat(-50), limit);
    calibration.addCalibrationData(curve(0, 10));
    calibration.update();

    // The curve gives 4 dB at 104 MHz, on top of the 3 dB between -50 and the limit's -47. At 50
    // dBm the pair is out of reach and the curve counts alone; at 115 MHz the curve has ended and
    // the pair is left.
    QCOMPARE(calibration.offset(mhz(104), -50), 7.0f);
    QCOMPARE(calibration.offset(mhz(104), 50), 4.0f);
    QCOMPARE(calibration.offset(mhz(115), -50), 3.0f);
}

void LevelCalibrationTest::staysInsideSweepsAndCells()
{
    Calibration calibration;
    // The differences of +80 and -80 dB exceed what a cell holds, a signed byte in half-decibel
    // steps, so they end at 63.5 and -64. This range also runs past the last row, 9999 MHz.
    calibration.addSweepPair(flat(-90, 9990, 10010), flat(-10, 9990, 10010));
    calibration.addSweepPair(flat(-10, 300, 310), flat(-90, 300, 310));
    // The reference starts at 100.5 MHz, so the row at 100 MHz has no partner and stays 0.
    calibration.addSweepPair(flat(-30, 100, 110), flat(-27, 100.5, 110));
    learn(calibration, OvSweep(), OvSweep());

    QCOMPARE(calibration.offset(mhz(100), -30), 0.0f);
    QCOMPARE(calibration.offset(mhz(101), -30), 3.0f);
    QCOMPARE(calibration.offset(mhz(305), -10), -64.0f);
    QCOMPARE(calibration.offset(mhz(9999), -90), 63.5f);
    QCOMPARE(calibration.offset(mhz(10000), -90), 0.0f);
}

void LevelCalibrationTest::correctsPoints()
{
    Calibration calibration;
    OvMeasurementValue power(-60, EMU_DBM, mhz(199.25));
    QCOMPARE(calibration.updateValue(power), 0.0f);

    learn(calibration, flat(-50), flat(-46));
    QCOMPARE(calibration.updateValue(power), 3.0f); // a quarter of the way to an empty row
    QCOMPARE(power.value, -57.0);

    OvMeasurementValue field(0.01, EMU_VM, mhz(150), 0, 6.0);
    QCOMPARE(calibration.updateValue(field), 4.0f);
    QCOMPARE(field.value, 0.01 * std::pow(10.0, 4.0 / 20));

    // A flux density has no level in dBm, and NaN would map to column 200. This pair puts 4 dB
    // there, so an offset of 0 shows that the point was left alone and did not just meet an empty
    // cell.
    learn(calibration, flat(0), flat(4));
    OvMeasurementValue flux(1e-6, EMU_TESLA, mhz(150));
    QCOMPARE(calibration.updateValue(flux), 0.0f);
    QCOMPARE(flux.value, 1e-6);
}

void LevelCalibrationTest::fillsEmptyCells()
{
    const QString path = m_folder.filePath("sparse.bin");
    Calibration calibration;
    calibration.init();
    QVERIFY(calibration.serializeMatrix(path));
    QByteArray file = OvTest::readFile(path);
    // A cell counts half decibels, so the first row, 0 MHz, gets 2 dB at level 1 and 1 dB at level
    // 4.
    file[HeaderSize + Calibration::valKey(1)] = 4;
    file[HeaderSize + Calibration::valKey(4)] = 2;
    OvTest::writeFile(path, file);

    const auto filled = [&](Calibration::FillMode mode) {
        calibration.unserializeMatrix(path, true);
        calibration.fill(-5, 5, mode);
        return QList<float>{calibration.offset(mhz(0), 0), calibration.offset(mhz(0), 2),
                            calibration.offset(mhz(0), 5)};
    };
    // Filling down copies a value to the empty cells below it: level 0 takes 2 from level 1, level
    // 2 takes 1 from level 4, and level 5 has nothing above it.
    QCOMPARE(filled(Calibration::FillDown), (QList<float>{2, 1, 0}));
    QCOMPARE(filled(Calibration::FillUp), (QList<float>{0, 2, 1}));
    // The two fills are remembered in the order they ran, and RepeatFill applies both. The order
    // matters at level 2, where down first gives 1 and up first gives 2.
    QCOMPARE(calibration.fillState(), Calibration::FillDownUp);
    QCOMPARE(filled(Calibration::RepeatFill), (QList<float>{2, 1, 1}));
    QCOMPARE(filled(Calibration::FillUpDown), (QList<float>{2, 2, 1}));
}

void LevelCalibrationTest::storesTheMatrix()
{
    const QString path = m_folder.filePath("site.v2.bin");
    Calibration stored;
    QVERIFY(!stored.serializeMatrix(path));
    QVERIFY(!QFile::exists(path));

    learn(stored, flat(-50), flat(-47));
    QVERIFY(!stored.serializeMatrix(QStringLiteral("/dev/full")));
    QVERIFY(stored.serializeMatrix(path));
    const QByteArray file = OvTest::readFile(path);
    QCOMPARE(file.size(), 3000066);
    QCOMPARE(file.left(HeaderSize), QByteArray::fromHex("110c0d13 0001 00000000000f4240 3ff0000000000000"
                                                        "0000000000002710 4072c00000000000 0000000000000000"
                                                        "c069000000000000 3fb99999a0000000 110c0d13"));

    Calibration loaded;
    QVERIFY(loaded.unserializeMatrix(path, false));
    QCOMPARE(loaded.offset(mhz(150), -50), 3.0f);
    QCOMPARE(loaded.name(), "site");
    QVERIFY(!loaded.isCurrent());
}

void LevelCalibrationTest::refusesBadMatrixFiles_data()
{
    // Setting the given byte to 2 spoils one field of the header. Byte 13 ends the resolution, for
    // instance, and 0x0f4240 becomes 0x0f4202, which is 999938. -1 stands for a file that is one
    // byte short.
    QTest::addColumn<int>("damagedByte");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("version") << 5 << QByteArray("wrong magic/version: 110c0d13, 2");
    QTest::newRow("resolution") << 13 << QByteArray("wrong resolution: 999938, 1.000000");
    QTest::newRow("rows") << 29 << QByteArray("wrong dimension: 9986, 300.000000");
    QTest::newRow("offset") << 45 << QByteArray("wrong offsets/scaling: 2, -200.000000, 0.100000");
    QTest::newRow("separator") << 62 << QByteArray("wrong separator: 020c0d13");
    QTest::newRow("cut short") << -1 << QByteArray();
}

void LevelCalibrationTest::refusesBadMatrixFiles()
{
    QFETCH(int, damagedByte);
    QFETCH(QByteArray, message);

    const QString path = m_folder.filePath("bad.bin");
    Calibration calibration;
    calibration.init();
    QVERIFY(calibration.serializeMatrix(path));
    QByteArray file = OvTest::readFile(path);
    if (damagedByte < 0) {
        file.chop(1);
    } else {
        file[damagedByte] = 2;
        QTest::ignoreMessage(QtDebugMsg, message.constData());
    }

    // The good matrix has to be there before the load, so that the checks below show that a
    // refused file leaves it alone.
    learn(calibration, flat(-50), flat(-47));
    QVERIFY(!calibration.unserializeMatrix(OvTest::writeFile(path, file), false));
    QCOMPARE(calibration.offset(mhz(150), -50), 3.0f);
    QVERIFY(calibration.isCurrent());
}

void LevelCalibrationTest::storesComponents()
{
    const OvTest::ScopedLocale german(QLocale::German);
    const QString path = m_folder.filePath("parts.xml");
    Calibration stored;
    stored.addSweepPair(flat(-50), flat(-47));
    stored.addSweepPair(flat(-10), flat(-12));
    stored.addCalibrationData(curve(1, 2));
    stored.setParameters(50, mhz(0.3), mhz(12.5), Calibration::NotSet);
    stored.fill(0, 0, Calibration::FillUpDown);
    QVERIFY(!stored.storeComponents(QStringLiteral("/dev/full")));
    QVERIFY(stored.storeComponents(path));

    Calibration loaded;
    loaded.init();
    loaded.setParameters(1, mhz(1), mhz(1), 1);
    QVERIFY(loaded.loadComponents(path, true, true));
    // 3 and not 4.5: the stored curve, 1.5 dB at 105 MHz, does not enter this result, though
    // readAll finds it in the file.
    QCOMPARE(loaded.offset(mhz(105), -50), 3.0f);
    QCOMPARE(loaded.offset(mhz(105), -10), -2.0f);
    QCOMPARE(loaded.fillState(), Calibration::FillUpDown);
    QCOMPARE(loaded.sampleTime(), 50);
    QCOMPARE(loaded.rbw(), mhz(0.3));
    QCOMPARE(loaded.span(), mhz(12.5));
    QCOMPARE(loaded.samplePoints(), Calibration::NotSet);

    QList<OvCalibrationData> curves;
    QVERIFY(OvCalibrationData::readAll(path, curves, OvCalibrationData::Cable));
    QCOMPARE(curves.value(0).valueAt(mhz(110)), 2.0);

    // Sweeps come in pairs, so an odd number is refused, and the two pairs loaded before stay.
    QTest::ignoreMessage(QtDebugMsg, "wrong number of sweeps found: 3");
    QVERIFY(!loaded.loadComponents(OvTest::writeFile(path, "<a><Sweep/><Sweep/><Sweep/></a>"), false, false));
    QCOMPARE(loaded.referenceData().size(), 2);
}

void LevelCalibrationTest::refusesFilesThatCostAStreamReader()
{
    if (!OvTest::isChild()) {
        QVERIFY(OvTest::passesInChild("refusesFilesThatCostAStreamReader", OvTest::HostileFilesTimeoutMs));
        return;
    }
    // The limit holds for the whole process, so it is set only in the child.
    OvTest::limitAddressSpace(OvTest::HostileFilesMemoryMiB);
    const QString path = m_folder.filePath("costly.xml");
    Calibration loaded;
    // The parameters are read with a stream reader, which gives elements their defaults.
    for (const auto &[name, xml] : OvTest::filesThatCostAStreamReader("LevelCalibration"))
        QVERIFY2(!loaded.loadComponents(OvTest::writeFile(path, xml), false, false), name);
}

OV_TEST_MAIN(LevelCalibrationTest)

#include "tst_levelcalibration.moc"
