/*
 * Feeds made-up sweeps through the peak suppression, both live and on finished sweeps, and checks
 * that weak peaks near listed lines sink to the noise while stronger signals keep their exact
 * levels. The custom mode takes its lines from an XML list that load() passes to the processor
 * through a temporary file. Further tests cover the fixed low frequency tables and lists that must
 * be refused. In the generated levels an index is the distance from 100, so index 10 stands for
 * 110 MHz, or 110 kHz on the ZL line.
 */
#include "core/sweep/suppression/ovpeaksuppressioncustom.h"
#include "core/sweep/suppression/ovpeaksuppressionfixedzl.h"
#include "core/values/ovxml.h"
#include "tests/support/ovtestchild.h"
#include "tests/support/ovtestdom.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrig.h"

#include <QBuffer>
#include <QTemporaryFile>

using OvTest::levelsOf;
using OvTest::Rig;
using Levels = QVector<double>;
using Processor = OvSweepProcessor;

namespace {

// Lines at 110 and 120 MHz for the rig's bandwidth, and endless sequences that must be left out.
const QByteArray PeakList = R"(<peaks>
  <DeviceConfig><Resolution frequency="1 MHz"><Suppress frequency="105 MHz" width="1 MHz"/></Resolution></DeviceConfig>
  <DeviceConfig class="ZU"><Resolution frequency="1 MHz">
    <Suppress frequency="900 MHz" width="100 MHz" maxPeak="1"/>
    <SuppressSequence start="110 MHz" stop="120 MHz" step="10 MHz" width="2400 kHz" maxPeak=" 45 "/>
    <SuppressSequence start="1 MHz" stop="2 MHz"/>
    <SuppressSequence start="1 MHz" stop="2 MHz" step="-1 kHz"/>
    <SuppressSequence start="1 MHz" stop="9 GHz" step="1 Hz"/>
  </Resolution></DeviceConfig>
  <DeviceConfig class="zl" sensor="Electric"><Resolution frequency="3 kHz">
    <Suppress frequency="150 kHz" width="4 kHz" maxPeak="15"/>
  </Resolution></DeviceConfig>
</peaks>)";

// The file is gone once this returns, so the processor has to read it during the call. The flush
// matters because the processor gets just the name and would miss text still held in the buffer.
// With select set to false the list is loaded without switching the mode to it.
bool load(Processor &processor, const QByteArray &text, bool select = true)
{
    QTemporaryFile file;
    return file.open() && file.write(text) == text.size() && file.flush()
           && processor.setPeakSuppression(file.fileName(), select);
}

// One point for each megahertz (on the ZL line kilohertz) from 100 to 200.
constexpr int PointCount = 101;

/// Noise with a spurious peak at 110 MHz, and at 120 MHz a real signal with its flanks.
Levels combLevels()
{
    Levels levels(PointCount, -90);
    levels[10] = -60;
    levels[19] = -70;
    levels[20] = -20;
    levels[21] = -71;
    return levels;
}

} // namespace

class PeakSuppressionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Equal bounds of -60 mean that the peak has to stay as it is. That holds for a comb that
    // misses 110 MHz, which is 5.5 times 20 MHz, for a bandwidth without an entry, for an index
    // outside the known range and for a mode of another device line.
    void replacesSpuriousPeaksAndRestoresSignals_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("rbwIndex");
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        QTest::newRow("10 MHz comb") << int(Processor::Suppress10MHzPeaks) << 2 << -93.0 << -90.0;
        QTest::newRow("custom") << int(Processor::SuppressCustomPeaks) << 2 << -91.5 << -88.5;
        QTest::newRow("off the 20 MHz comb") << int(Processor::Suppress20MHzPeaks) << 2 << -60.0 << -60.0;
        QTest::newRow("bandwidth not listed") << int(Processor::SuppressCustomPeaks) << 1 << -60.0 << -60.0;
        QTest::newRow("bandwidth unknown") << int(Processor::Suppress10MHzPeaks) << -1 << -60.0 << -60.0;
        QTest::newRow("bandwidth too high") << int(Processor::Suppress10MHzPeaks) << 15 << -60.0 << -60.0;
        QTest::newRow("other line's mode") << int(Processor::SuppressZLPeaks) << 2 << -60.0 << -60.0;
    }

    void replacesSpuriousPeaksAndRestoresSignals()
    {
        QFETCH(int, mode);
        QFETCH(int, rbwIndex);
        QFETCH(double, lowest);
        QFETCH(double, highest);
        Rig rig;
        rig.set(OvVar::ResolutionBandwidth, rbwIndex);
        // The list is loaded in all rows, but not selected, so that the mode set next decides
        // alone.
        QVERIFY(load(rig.processor, PeakList, false));
        rig.processor.setPeakSuppression(Processor::PeakSuppressionMode(mode));

        // The second pass shows whether state left over from the first sweep disturbs the next
        // one. Sweeps are numbered from the oldest, so the pass is also the index of its sweep.
        for (int pass = 0; pass < 2; ++pass) {
            rig.sweep(combLevels());
            const Levels levels = levelsOf(rig.processor.sweep(pass));
            // The replacement is held to a range around or below the noise of -90, not to one
            // value.
            QVERIFY2(levels[10] >= lowest && levels[10] <= highest, qPrintable(QString::number(levels[10])));
            // Points 112 to 126 MHz include the real signal at 120 MHz. Its flank at 119 MHz
            // arrives before the signal itself, so anything replaced there has to be put back once
            // the peak turns out to be too strong.
            QCOMPARE(levels.mid(12, 15), combLevels().mid(12, 15));
        }
    }

    void lowFrequencyThresholdsDependOnTheSensor_data()
    {
        QTest::addColumn<int>("sensor");
        QTest::addColumn<double>("threshold");
        QTest::newRow("magnetic") << int(OvSensor::MagneticYZ) << 1e-9;
        QTest::newRow("electric") << int(OvSensor::Electric) << 15.0;
        QTest::newRow("analog") << int(OvSensor::Analog) << 2e-5;
    }

    void lowFrequencyThresholdsDependOnTheSensor()
    {
        QFETCH(int, sensor);
        QFETCH(double, threshold);
        Rig rig(VorantixZL);
        rig.set(OvVar::Sensor, sensor);
        rig.processor.setPeakSuppression(Processor::Suppress10MHzPeaks); // any mode will do

        // For the electric sensor the threshold of 15 gives noise of 0.15 and peaks of 13.5. The
        // one at 127 kHz must fall to 0.3 or less, the one at 160 kHz must stay.
        const double noise = threshold / 100;
        Levels levels(PointCount, noise);
        levels[27] = levels[60] = threshold * 0.9; // beside the line at 128 kHz, and far from it
        rig.sweep(levels);
        QVERIFY(rig.processor.sweep(0).at(27).value <= 2 * noise);
        QCOMPARE(rig.processor.sweep(0).at(60).value, levels[60]);

        // Now 128 kHz itself exceeds the threshold, with 16.5 for the electric sensor. The 13.5
        // next to it then counts as a flank of a real signal, and the whole sweep has to come out
        // unchanged.
        levels[28] = threshold * 1.1;
        rig.sweep(levels);
        QCOMPARE(levelsOf(rig.processor.sweep(1)), levels);
    }

    // A threshold of 0 means that the table has no peak at that frequency. Both edges still count
    // as hits; they lie 15 kHz, half the bandwidth passed in, from 1.6 and 3.2 MHz. The electric
    // comb ends at 78 times 128 kHz, which is 9.984 MHz, so 79 times 128 kHz finds nothing.
    void findsTheLowFrequencyPeaks_data()
    {
        using Suppressor = OvPeakSuppressionFixedZL;
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("hertz");
        QTest::addColumn<double>("threshold");
        QTest::newRow("lower edge") << int(Suppressor::MagneticPeaks) << 1'585'000 << 1e-10;
        QTest::newRow("below it") << int(Suppressor::MagneticPeaks) << 1'584'999 << 0.0;
        QTest::newRow("upper edge") << int(Suppressor::ElectricPeaks) << 3'215'000 << 50.0;
        QTest::newRow("above it") << int(Suppressor::ElectricPeaks) << 3'215'001 << 0.0;
        QTest::newRow("analog only") << int(Suppressor::AnalogPeaks) << 12'800'000 << 1e-5;
        QTest::newRow("not electric") << int(Suppressor::ElectricPeaks) << 11'200'000 << 0.0;
        QTest::newRow("last line") << int(Suppressor::ElectricComb) << 9'984'000 << 15.0;
        QTest::newRow("beyond the comb") << int(Suppressor::ElectricComb) << 10'112'000 << 0.0;
    }

    void findsTheLowFrequencyPeaks()
    {
        QFETCH(int, table);
        QFETCH(int, hertz);
        Rig rig(VorantixZL);
        OvPeakSuppressionFixedZL suppressor(&rig.processor);
        const OvMeasurementValue point = rig.point(OvFrequency(hertz, OvFrequency::Hz), 0.0);
        QTEST(suppressor.checkPeakTable(point, table, OvFrequency(30, OvFrequency::kHz)), "threshold");
    }

    void suppressesInAFinishedSweep()
    {
        Rig rig;
        const OvSweep sweep = rig.points(combLevels());
        // Without a list the sweep comes back as it was.
        QVERIFY(rig.processor.applyPeakSuppressionOnSweep(sweep) == sweep);
        QVERIFY(load(rig.processor, PeakList, false));
        QCOMPARE(rig.processor.peakSuppression(), Processor::SuppressionDisabled);

        // Works on the loaded list even though the mode is still disabled.
        const OvSweep result = rig.processor.applyPeakSuppressionOnSweep(sweep);
        QVERIFY(qAbs(result.at(10).value + 90) <= 1.5);
        QCOMPARE(result.mid(12), sweep.mid(12));

        Rig lowFrequency(VorantixZL);
        QVERIFY(load(lowFrequency.processor, PeakList));
        Levels field(PointCount, 0.1);
        field[50] = 10;
        // Runs the suppression anew on each call, so that the change of sensor between the two
        // calls takes effect.
        const auto suppressed = [&] {
            return lowFrequency.processor.applyPeakSuppressionOnSweep(lowFrequency.points(field)).at(50).value;
        };
        // The list has 150 kHz for the electric sensor alone, so the 10 stays until that sensor is
        // set. Then it lies below the maxPeak of 15 and sinks towards the noise of 0.1. The
        // entry's class is written in lower case and still matches.
        QCOMPARE(suppressed(), 10.0);
        lowFrequency.set(OvVar::Sensor, OvSensor::Electric);
        QVERIFY(suppressed() >= 0 && suppressed() <= 0.2);
    }

    void refusesFilesThatBuildTooMuch()
    {
        // The parent run starts this same function in a child process and judges its result; the
        // child skips this branch and does the work. The memory limit set below thus stays out of
        // the process that runs the other tests.
        if (!OvTest::isChild()) {
            QVERIFY(OvTest::passesInChild("refusesFilesThatBuildTooMuch", OvTest::HostileFilesTimeoutMs));
            return;
        }
        OvTest::limitAddressSpace(OvTest::HostileFilesMemoryMiB);
        Rig rig;
        QVERIFY(load(rig.processor, PeakList, false));
        for (const auto &[name, xml] : OvTest::filesThatBuildTooMuch("peaks"))
            QVERIFY2(!load(rig.processor, xml), name);
        // The list loaded first must survive the refused files, so the peak of -60 is still
        // suppressed.
        QVERIFY(rig.processor.applyPeakSuppressionOnSweep(rig.points(combLevels())).at(10).value < -80);
    }

    void refusesDeepFilesBehindFaults()
    {
        // A child again, so that a crash while parsing 100,000 levels fails this test without
        // ending the others.
        if (!OvTest::isChild()) {
            QVERIFY(OvTest::passesInChild("refusesDeepFilesBehindFaults"));
            return;
        }
        Rig rig;
        for (const auto &[name, head] : OvTest::faultsTheDomReadsPast()) {
            for (const int depth : {101, 100'000})
                QVERIFY2(!load(rig.processor, OvTest::deepBehind(head, depth)), name);
        }
    }

    void badFileKeepsThePreviousList()
    {
        Rig rig;
        const auto suppresses = [&rig] {
            return rig.processor.applyPeakSuppressionOnSweep(rig.points(combLevels())).at(10).value < -80;
        };
        // The reference state: a list that works, against which the failures below are measured.
        QVERIFY(load(rig.processor, PeakList, false));
        QVERIFY(!rig.processor.setPeakSuppression(QStringLiteral("no such file.xml"), true));
        QVERIFY(!load(rig.processor, PeakList.left(300)));
        QVERIFY(!load(rig.processor, OvTest::nestedIn(PeakList, Ov::MaxXmlDepth)));
        // A missing file, a text cut off after 300 bytes and one nested too deeply all leave the
        // earlier list in force.
        QVERIFY(suppresses());

        // Unlike the failures above, a readable list without entries does replace the old one.
        // Loading still reports false, and the mode ends up disabled.
        QVERIFY(!load(rig.processor, "<peaks/>"));
        QVERIFY(!suppresses());
        QCOMPARE(rig.processor.peakSuppression(), Processor::SuppressionDisabled);
    }

    void copySelectsForItsProcessor()
    {
        Rig rig;
        QBuffer file;
        file.setData(PeakList);
        const OvPeakSuppressionCustom original(&rig.processor, &file);
        OvPeakSuppressionCustom copy(original);

        // The first eleven points end with the peak at 110 MHz. They go through the copy in order
        // of frequency and are changed in place, so the last one shows whether the copy found its
        // entries without being given a processor or file itself.
        QList<OvMeasurementValue> points = rig.points(combLevels()).mid(0, 11);
        for (OvMeasurementValue &point : points)
            copy.updateData(point);
        QVERIFY(points.last().value < -80);
    }
};

OV_TEST_MAIN(PeakSuppressionTest)
#include "tst_peaksuppression.moc"
