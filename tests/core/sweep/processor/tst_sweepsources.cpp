// The processor on the devices that run by themselves.

#include "core/device/ftdi/ovftdiemulator.h"
#include "core/device/protocol/ovzuvorantixdevice.h"
#include "core/device/virtual/ovpreviewvorantixdevice.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "tests/support/ovtestmain.h"

namespace {

constexpr int TimeoutMs = 30000;

OvFrequency megahertz(int value)
{
    return OvFrequency(value, OvFrequency::MHz);
}

// The count is tested first, so the newest sweep is not asked for before the current group has
// two. Its first frequency then tells whether a new start has taken effect, since sweeps of the
// old range may still come in after a change.
bool hasSweepsFrom(const OvSweepProcessor &processor, const OvFrequency &start)
{
    return processor.currentSweepGroupCount() >= 2 && processor.sweeps().last().first().frequency == start;
}

} // namespace

class SweepSourcesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void simulatedDevice()
    {
        OvPreviewVorantixDevice device(VorantixZU);
        device.setVariable(OvVar::SweepTime, 20);
        device.setNoiseLevel(-90, 1);
        device.setSignal(megahertz(930), -20, megahertz(4));
        OvSweepProcessor processor;
        device.setSweeping(true);
        processor.setDevice(&device);

        QTRY_VERIFY_WITH_TIMEOUT(hasSweepsFrom(processor, megahertz(900)), TimeoutMs);
        const OvMeasurementValue peak = processor.trace(OvSweepProcessor::LastFinishedTrace).maximum();
        QCOMPARE(peak.frequency, megahertz(930));
        // With the signal set to -20, a peak from -21 to -19 passes.
        QVERIFY(qAbs(peak.value + 20) <= 1);

        // The new start leaves the signal at 930 MHz outside the range. The maximum must therefore
        // drop from about -20 to the noise near -90; a trace still holding levels of the old range
        // would stay above -80.
        device.setVariable(OvVar::StartFrequency, 950);
        QTRY_VERIFY_WITH_TIMEOUT(hasSweepsFrom(processor, megahertz(950)), TimeoutMs);
        QVERIFY(processor.trace(OvSweepProcessor::MaximumTrace).maximum().value < -80);
    }

    void emulator()
    {
        auto *link = new OvFtdiEmulator(OvVorantixChipInformation());
        QVERIFY(link->open(QIODevice::ReadWrite));
        OvZUVorantixDevice device(link, nullptr);
        // The ID is asked for only if the device is not verified already.
        QVERIFY(device.isVerified() || device.verifyId());
        QTRY_VERIFY_WITH_TIMEOUT(device.isInitialized(), TimeoutMs);
        device.setSweeping(true);
        QTRY_VERIFY_WITH_TIMEOUT(device.isSweeping(), TimeoutMs);
        OvSweepProcessor processor;
        processor.setDevice(&device);

        QTRY_VERIFY_WITH_TIMEOUT(hasSweepsFrom(processor, megahertz(100)), TimeoutMs);
        QCOMPARE(processor.sweeps().last().count(), 133);

        device.setVariable(OvVar::StartFrequency, 200);
        QTRY_VERIFY_WITH_TIMEOUT(hasSweepsFrom(processor, megahertz(200)), TimeoutMs);
        // Fewer points than the 133 before, so a sweep still laid out for the old start would fail
        // here.
        QCOMPARE(processor.sweeps().last().count(), 100);
    }
};

OV_TEST_MAIN(SweepSourcesTest)
#include "tst_sweepsources.moc"
