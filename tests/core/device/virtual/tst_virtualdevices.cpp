/*
 * Tests the devices that need no hardware: the protocol class on an emulated link, the preview
 * device that makes up its own sweeps, and the switch devices that share one master. A switch
 * device keeps the settings written to it while it is inactive and passes them to the master when
 * it is activated. It counts as active only once the master has confirmed them, which SlowDevice
 * delays so that the time in between can be tested.
 */
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/ftdi/ovftdichip.h"
#include "core/device/ftdi/ovftdiemulator.h"
#include "core/device/protocol/ovzuvorantixdevice.h"
#include "core/device/virtual/ovpreviewvorantixdevice.h"
#include "core/device/virtual/ovswitchdevice.h"
#include "core/values/ovmeasurementvalue.h"
#include "tests/support/ovtestmain.h"

#include <QSignalSpy>

#include <limits>

namespace {

constexpr int PatienceMs = 20000;

// Empties the queue of the device one point at a time, so a second call returns only what was
// queued after the first.
QVector<OvMeasurementValue> takePoints(OvVorantixDevice &device)
{
    QVector<OvMeasurementValue> points;
    for (OvMeasurementValue point; device.readData(&point, 1) == 1;)
        points.append(point);
    return points;
}

/// Confirms writes only when the event loop runs, as a real analyser does.
class SlowDevice : public OvPreviewVorantixDevice
{
public:
    using OvPreviewVorantixDevice::OvPreviewVorantixDevice;

    void setVariable(quint16 vid, float value) override
    {
        // The lambda copies vid and value because it runs after this call has returned. With this
        // as its context, a call still pending is dropped when the device is destroyed.
        QMetaObject::invokeMethod(
            this, [=] { OvPreviewVorantixDevice::setVariable(vid, value); }, Qt::QueuedConnection);
    }
};

} // namespace

class VirtualDevicesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emulatedAnalyserInitialisesAndSweeps()
    {
        OvZUVorantixDevice device(new OvFtdiEmulator({}, nullptr), nullptr);
        QVERIFY(device.isDeviceType(VorantixEmulatedLink) && !device.isDeviceType(VorantixUsbLink));
        // The spy is created after the device and wait() needs a new emission, so this also
        // requires that initialisation does not finish inside the constructor.
        QVERIFY(QSignalSpy(&device, &OvVorantixDevice::initializationFinished).wait(PatienceMs));
        QCOMPARE(device.manufacturerInformation().value(OvInfoField::Model), QStringLiteral("EMULATOR"));

        device.resetSweep();
        device.setVariable(OvVar::StartFrequency, 200.0f);
        // Only the start was written. A span of 300 from 200 puts the stop at 500.
        QCOMPARE(device.getVariable(OvVar::SpanFrequency, PatienceMs), 300.0f);
        device.setSweeping(true);
        QVERIFY(QSignalSpy(&device, &OvVorantixDevice::measurementData).wait(PatienceMs));
        QCOMPARE(takePoints(device).first().frequency, OvFrequency(200, OvFrequency::MHz));
        QCOMPARE(device.lastError(), 0);
    }

    void previewSweeps_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<float>("bandwidth");
        QTest::addColumn<float>("sweepPoints");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("unit");
        // Marks the rows in which the test leaves SweepFrequencyPoints alone.
        const float unset = OvVar::NoValue;
        const int most = int(OvPreviewVorantixDevice::MaximumPoints);
        QTest::newRow("ZL") << int(VorantixZL) << 1.0f << unset << 51 << int(EMU_TESLA);
        QTest::newRow("ZL, row 9") << int(VorantixZL) << 9.0f << unset << 667 << int(EMU_TESLA);
        // The range of 100 kHz is divided into steps of 1 Hz here, which makes 100000 and one more
        // point.
        QTest::newRow("ZL, below 1 Hz") << int(VorantixZL) << 15.0f << unset << 100001 << int(EMU_TESLA);
        QTest::newRow("ZU") << int(VorantixZU) << 1.0f << unset << 67 << int(EMU_DBM);
        QTest::newRow("ZUK4, special filter") << int(VorantixZUK4) << 13.0f << unset << 1001 << int(EMU_DBM);
        QTest::newRow("ZUK4, sweep points") << int(VorantixZUK4) << 1.0f << 1001.0f << 1002 << int(EMU_DBM);
        QTest::newRow("ZUK4, more sweep points than a sweep has")
            << int(VorantixZUK4) << 1.0f << 1e9f << most << int(EMU_DBM);
        QTest::newRow("K5, the analyser's number") << int(VorantixK5) << 104.0f << unset << 1001 << int(EMU_DBM);
    }

    void previewSweeps()
    {
        QFETCH(int, line);
        QFETCH(float, bandwidth);
        QFETCH(float, sweepPoints);
        OvPreviewVorantixDevice device{VorantixDeviceType(line)};
        device.setVariable(OvVar::ResolutionBandwidth, bandwidth);
        if (sweepPoints != OvVar::NoValue)
            device.setVariable(OvVar::SweepFrequencyPoints, sweepPoints);
        device.setVariable(OvVar::SweepTime, 0.0f);
        QVector<OvMeasurementValue> points;
        // Points have to be fetched in the slot, since the signal carries none. Each signal
        // replaces the earlier batch, so the checks below see one batch and not a sum.
        connect(&device, &OvVorantixDevice::measurementData, this, [&] { points = takePoints(device); });
        device.setSweeping(true);
        QTRY_VERIFY(!points.isEmpty());

        QTEST(points.size(), "count");
        QTEST(int(points.first().unitId), "unit");
        // 900 is in the unit of the device, kHz for ZL and MHz for the others, so deviceToHz() has
        // to do the conversion.
        QCOMPARE(points.first().frequency, device.deviceToHz(900.0f));
        for (const OvMeasurementValue &point : qAsConst(points))
            QVERIFY(point.frequency < device.deviceToHz(1000.0f) && std::abs(point.value - device.zeroLevel()) <= 5.0);
    }

    void previewShapesSignalAndBoundsQueue()
    {
        OvPreviewVorantixDevice device(VorantixZUK4);
        device.setVariable(OvVar::ResolutionBandwidth, 2.0f); // a point every 500 kHz
        // Without any spread in the noise the levels are exact and can be compared as numbers
        // below.
        device.setNoiseLevel(-100.0, 0.0);
        device.setSignal({950, OvFrequency::MHz}, -20.0, {2, OvFrequency::MHz});
        // As long as the device is not sweeping, a tick must not queue anything.
        device.generateData();
        QVERIFY(takePoints(device).isEmpty());

        device.setSweeping(true);
        // Nobody reads between the ticks, and still just one sweep is left in the queue: 100 MHz
        // in steps of 500 kHz, plus one, is 201 points.
        for (int tick = 0; tick < 5; ++tick)
            device.generateData();
        const QVector<OvMeasurementValue> points = takePoints(device);
        QCOMPARE(points.size(), 201);
        // Point 100 is at 900 + 100 * 0.5 = 950 MHz, the peak. Half a MHz further the level is
        // halfway between -20 and -100, and at 1 MHz, half the signal's width, it is down to the
        // noise.
        QCOMPARE((QList<double>{points[100].value, points[101].value, points[102].value}),
                 (QList<double>{-20, -60, -100}));

        // A bandwidth selection that the device cannot use gives no points at all, instead of a
        // sweep with some other step.
        device.setVariable(OvVar::ResolutionBandwidth, 99.0f);
        device.generateData();
        QVERIFY(takePoints(device).isEmpty());
        QCOMPARE(device.getVariable(OvVar::RBWFrequencySteps, 0), 1e6f);
    }

    void previewKeepsItsRangeInItsBand_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("vid");
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("start");
        QTest::addColumn<float>("stop");
        // Each starts at 900 to 1000. ZUK4 tunes from 10 to 6000 MHz, ZU from 100 MHz, K5 to 100 GHz, ZL to 1000 kHz.
        const float noNumber = std::numeric_limits<float>::quiet_NaN();
        const float infinity = std::numeric_limits<float>::infinity();
        const auto row = [](const char *name, VorantixDeviceType line, vid_t vid, float value, float start,
                            float stop) { QTest::newRow(name) << int(line) << int(vid) << value << start << stop; };
        row("start that is no number", VorantixZUK4, OvVar::StartFrequency, noNumber, 900, 1000);
        row("start below the band", VorantixZU, OvVar::StartFrequency, 50, 100, 1000);
        // The start may reach the top of the band, but the range has to fit below it: it keeps its
        // width of 100 and moves down to 5900.
        row("start onto the top of the band", VorantixZUK4, OvVar::StartFrequency, 6000, 5900, 6000);
        row("stop above the band", VorantixK5, OvVar::StopFrequency, 1e12f, 900, 100000);
        // Start and stop may be equal, which leaves a span of 0.
        row("stop onto the start", VorantixZUK4, OvVar::StopFrequency, 900, 900, 900);
        // A stop of 0 is limited to 10, which is below the start. The range then moves to the
        // bottom of the band with its width of 100 intact.
        row("stop below the band", VorantixZUK4, OvVar::StopFrequency, 0, 10, 110);
        row("infinite centre", VorantixZUK4, OvVar::CenterFrequency, infinity, 5900, 6000);
        row("centre that is no number", VorantixZL, OvVar::CenterFrequency, noNumber, 900, 1000);
        // A span of 500 around the centre 950 would reach up to 1200, above the 1000 where ZL
        // ends.
        row("span wider than the band", VorantixZL, OvVar::SpanFrequency, 500, 900, 1000);
    }

    void previewKeepsItsRangeInItsBand()
    {
        QFETCH(int, line);
        QFETCH(int, vid);
        QFETCH(float, value);
        QFETCH(float, start);
        QFETCH(float, stop);
        OvPreviewVorantixDevice device{VorantixDeviceType(line)};
        QSignalSpy written(&device, &OvVorantixDevice::variableWritten);
        device.setVariable(vid_t(vid), value);

        const auto held = [&device](vid_t setting) { return device.getVariable(setting, 0); };
        QCOMPARE(held(OvVar::StartFrequency), start);
        QCOMPARE(held(OvVar::StopFrequency), stop);
        QCOMPARE(held(OvVar::SpanFrequency), stop - start);
        QCOMPARE(held(OvVar::CenterFrequency), (start + stop) / 2);
        // One write gives one signal, although it can change four variables. The signal carries
        // the value now held, not the one asked for: a start of 50 on ZU is reported as 100.
        QCOMPARE(written, (QList<QVariantList>{{vid, held(vid_t(vid))}}));
    }

    void previewKeepsFiles()
    {
        OvPreviewVorantixDevice device(VorantixZU);
        QSignalSpy reads(&device, &OvVorantixDevice::fileReadFinished);
        device.writeFile(100, "ab");
        device.writeFile(100, "cd");
        device.readFile(100);
        device.deleteFile(100);
        device.readFile(100);
        // A second write adds to the file instead of replacing it. Reading a deleted file still
        // gives a signal, with no data and status 1. No event loop runs before this line, so the
        // signals must come directly from the calls.
        QCOMPARE(reads, (QList<QVariantList>{{100, QByteArray("abcd"), 0}, {100, QByteArray(), 1}}));
    }

    void switchDevicesGetTheirSettingsBack()
    {
        OvPreviewVorantixDevice master(VorantixZUK4);
        OvSwitchDevice first(&master);
        // Made from another switch device, the new one becomes its sibling on the same master, as
        // its label shows.
        OvSwitchDevice second(&first);
        QCOMPARE(first.siblings(), {&second});
        QCOMPARE(second.label(), QStringLiteral("[2] ") + master.label());
        const auto onMaster = [&master](vid_t vid) { return master.getVariable(vid, 0); };

        first.setActive(true);
        first.setVariable(OvVar::StartFrequency, 100.0f);
        first.setVariable(OvVar::AntennaType, -1.0f);
        first.getVariable(OvVar::SweepTime); // fails: nobody has set it
        // The second device is inactive, so these four values wait in it and the master keeps the
        // start of 100.
        second.setVariable(OvVar::StartFrequency, 2000.0f);
        second.setVariable(OvVar::StopFrequency, 2400.0f);
        second.setVariable(OvVar::AntennaType, 2.0f);
        second.setVariable(OvVar::SweepTime, 500.0f);
        QCOMPARE(onMaster(OvVar::StartFrequency), 100.0f);

        first.setActive(false);
        second.setActive(true);
        QVERIFY(second.isActive());
        // Activation has passed on 2000 and 2400, whose centre is 2200.
        QCOMPARE(onMaster(OvVar::CenterFrequency), 2200.0f);
        second.setSweeping(true);
        master.generateData();
        // Both devices hang on the master that makes the points, but only the active one may hand
        // them out.
        QVERIFY(takePoints(first).isEmpty() && !first.isSweeping());
        QCOMPARE(takePoints(second).first().frequency, OvFrequency(2, OvFrequency::GHz));

        second.setActive(false);
        first.setActive(true);
        QCOMPARE(onMaster(OvVar::StartFrequency), 100.0f);
        // The first device never set a stop, so it gets back the 1000 that applied while it was
        // active. It never had a sweep time either, and there the value of the second device
        // remains.
        QCOMPARE(onMaster(OvVar::StopFrequency), 1000.0f);
        QCOMPARE(onMaster(OvVar::AntennaType), -1.0f); // "None"
        QCOMPARE(onMaster(OvVar::SweepTime), 500.0f);
        QCOMPARE(second.getVariable(OvVar::StopFrequency, 0), 2400.0f);
    }

    void switchDeviceAnswersItsMastersErrors()
    {
        OvPreviewVorantixDevice master(VorantixZU);
        master.setErrorString(QStringLiteral("before"));
        master.setLastError(OvDeviceError::FileNotFound);
        OvSwitchDevice device(&master);
        // The error happened before the switch device existed, so it cannot have learned of it
        // from a signal.
        QCOMPARE(device.lastError(), int(OvDeviceError::FileNotFound));
        QCOMPARE(device.errorString(), QStringLiteral("before"));

        QStringList toldInSlot;
        // The text is read inside the slot, because it has to be in place by the time the signal
        // is emitted.
        connect(&device, &OvVorantixDevice::error, this,
                [&device, &toldInSlot](int code) { toldInSlot << QString::number(code) + ' ' + device.errorString(); });
        master.setLastBackendError(OvFtdiChip::IoError);
        QCOMPARE(toldInSlot, QStringList{QString::number(OvDeviceError::IoBackend) + ' ' + master.errorString()});
        QCOMPARE(device.lastBackendError(), int(OvFtdiChip::IoError));

        device.setMaster(nullptr);
        // Without a master there is no error left to pass on.
        QCOMPARE(device.lastError(), int(OvDeviceError::None));
    }

    void switchDeviceWaitsForConfirmations()
    {
        SlowDevice master(VorantixZU);
        OvSwitchDevice device(&master);
        device.setVariable(OvVar::ReferenceLevel, -30.0f);
        device.setVariable(OvVar::StopFrequency, 2000.0f);

        device.setActive(true);
        QVERIFY(!device.isActive());
        // Reading the old stop must neither count as the confirmation of 2000 nor replace the 2000
        // that the device holds.
        master.getVariable(OvVar::StopFrequency); // still the old value
        device.setActive(false);
        // The queued writes still reach the master after the activation was called off. Their late
        // confirmation must not make the device active.
        QTRY_COMPARE(master.cache()->value(OvVar::ReferenceLevel), -30.0f);
        QVERIFY(!device.isActive());
        QCOMPARE(device.getVariable(OvVar::StopFrequency, 0), 2000.0f);

        device.setVariable(OvVar::ReferenceLevel, -20.0f);
        device.setActive(true);
        QTRY_VERIFY(device.isActive());
        // The value written since the failed attempt is the one that counts, not the -30 sent
        // earlier.
        QCOMPARE(master.cache()->value(OvVar::ReferenceLevel), -20.0f);
    }
};

OV_TEST_MAIN(VirtualDevicesTest)
#include "tst_virtualdevices.moc"
