/*
 * Checks the behaviour that devices share: what they derive from their product line and their own
 * description, how the cache follows variables, and how devices are linked to followers and GPS
 * loggers. DescribedDevice replaces the link. Tests set its description directly and play the
 * device's answers with emitVariableRead() and emitVariableWritten(), which drive the sweep state
 * and the cache. Requests that the cache sends end up in the list asked.
 */
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/device/gps/ovgpsloggerdevice.h"
#include "core/device/protocol/ovgenericvorantixdevice.h"
#include "tests/support/ovtestmain.h"

#include <QSignalSpy>

namespace {

/// A device without a link that says about itself what the test wants, and notes what it is asked for.
class DescribedDevice : public OvGenericVorantixDevice
{
public:
    explicit DescribedDevice(VorantixDeviceType line)
        : OvGenericVorantixDevice(nullptr, nullptr, line, false)
    {
    }

    OvVorantixChipInformation chipinfo() const override { return chip; }
    QStringList manufacturerInformation() const override { return information; }
    int features() const override { return options; }
    using OvGenericVorantixDevice::getVariable;
    // Records the request and leaves it unanswered, so a test decides when a value arrives. The
    // override hides the base overloads of this name, hence the using declaration above.
    void getVariable(quint16 vid) override { asked.append(vid); }

    OvVorantixChipInformation chip;
    QStringList information;
    int options = 0;
    QList<vid_t> asked;
};

// Records each change of device as a pair of the previous and the current one. The pointers are
// only compared or tested for null, since the devices may be gone by then.
struct Follower : OvVorantixInterface
{
    void deviceChanged(OvVorantixDevice *previous, OvVorantixDevice *current) override
    {
        changes.append(qMakePair(previous, current));
    }

    QList<QPair<OvVorantixDevice *, OvVorantixDevice *>> changes;
};

} // namespace

class DeviceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knowsFrequencyRange_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("information");
        QTest::addColumn<int>("features");
        QTest::addColumn<double>("lowestMHz");
        QTest::addColumn<double>("highestMHz");
        QTest::newRow("ZL") << int(VorantixZL) << "" << 0 << 0.0 << 1.0;
        // The two extensions are separate bits of the feature mask.
        QTest::newRow("ZL, both extensions") << int(VorantixZL) << "" << 512 + 128 << 0.0 << 30.0;
        QTest::newRow("ZU") << int(VorantixZU) << "852;;" << 0 << 100.0 << 4000.0;
        // One semicolon less leaves two fields instead of three. The model then comes from the
        // chip description set below, and the range is that of another model than 852.
        QTest::newRow("ZU, model from the chip") << int(VorantixZU) << "852;" << 0 << 700.0 << 100000.0;
        QTest::newRow("ZUK4") << int(VorantixZUK4) << "8352/2;;" << 0 << 10.0 << 8000.0;
        QTest::newRow("ZUK4, extended") << int(VorantixZUK4) << ";;" << 2048 << 0.009 << 6000.0;
        QTest::newRow("K5") << int(VorantixK5) << "xWQL;;" << 0 << 1.0 << 9400.0;
    }

    void knowsFrequencyRange()
    {
        QFETCH(int, line);
        QFETCH(QString, information);
        QFETCH(int, features);
        DescribedDevice device{VorantixDeviceType(line)};
        device.information = information.split(QLatin1Char(';'));
        // The same for each row, so the rows with three fields also show that their own model wins
        // over the chip.
        device.chip.description = QStringLiteral("ZU-3936");
        device.options = features;
        QTEST(device.minimumDeviceFrequency().floatValue(OvFrequency::MHz), "lowestMHz");
        QTEST(device.maximumDeviceFrequency().floatValue(OvFrequency::MHz), "highestMHz");
    }

    void answersForItsLine()
    {
        const DescribedDevice zl(VorantixZL), zu(VorantixZU), zuk4(VorantixZUK4), k5(VorantixK5);
        // K5 also counts as ZU and as ZUK4, but not the other way round. Code that tells the lines
        // apart has to ask for K5 first.
        QVERIFY(k5.isDeviceType(VorantixZU) && k5.isDeviceType(VorantixZUK4) && !zuk4.isDeviceType(VorantixK5));
        QVERIFY(!zu.isDeviceType(VorantixUsbLink) && !zu.isVerified());
        // The same variable id means different things on different lines.
        QCOMPARE(zl.variableName(10), QStringLiteral("Sensor"));
        QCOMPARE(zuk4.variableName(10), QStringLiteral("DetectorMode"));
        QVERIFY(!k5.hasVariable(OvVar::VideoBandwidth));
        QCOMPARE(zl.attenuators().size(), zu.attenuators().size() + 1);

        QCOMPARE(zu.resolutionBandwidths().size(), 5);
        // The indices are the device's own numbers and not positions in a list: 500 Hz has 102.
        // The same 1 Hz gives 0 on a ZUK4 and 14 on a ZL, so an index is of use only together with
        // its line.
        QCOMPARE(zuk4.resolutionBandwidthIndex({120, OvFrequency::kHz}), 4);
        QCOMPARE(zuk4.resolutionBandwidthIndex({500, OvFrequency::Hz}), 102);
        QCOMPARE(zuk4.resolutionBandwidthIndex({1, OvFrequency::Hz}), 0);
        QCOMPARE(zl.resolutionBandwidthIndex({1, OvFrequency::Hz}), 14);

        QCOMPARE(zu.deviceToHz(2400.0001f), OvFrequency(2400, OvFrequency::MHz));
        // A ZL counts in kHz, and the result is rounded to a tenth of a hertz: 12.34567 kHz is
        // 123456.7 dHz and becomes 123457.
        QCOMPARE(zl.deviceToHz(12.34567f), OvFrequency(123457, OvFrequency::dHz));
        // A ZU counts in MHz, and the value sent is rounded to whole kHz: 1.234567 becomes 1.235.
        QCOMPARE(zu.hzToDevice({1234567, OvFrequency::Hz}), 1.235f);
        // An unknown frequency is -1, and must not shrink toward zero.
        QCOMPARE(zl.deviceToHz(-1.0f), OvFrequency(-1, OvFrequency::kHz));
        QCOMPARE(zu.deviceToHz(-1.0f), OvFrequency(-1, OvFrequency::MHz));
        QCOMPARE(zu.deviceToHz(-2400.0001f), OvFrequency(-2400, OvFrequency::MHz));
        QCOMPARE(zu.hzToDevice({-1, OvFrequency::MHz}), -1.0f);
        // NaN gives a null frequency. Infinity has to stay above the range, so that a comparison
        // with the maximum still rejects it.
        QVERIFY(zu.deviceToHz(NAN).isNull() && zl.deviceToHz(NAN).isNull());
        QVERIFY(zu.deviceToHz(INFINITY) > zu.maximumDeviceFrequency());
    }

    void buildsLabel()
    {
        DescribedDevice device(VorantixZUK4);
        device.chip.description = QStringLiteral("Chip");
        device.chip.serial = QStringLiteral("Unit 1");
        // Without manufacturer information the label is the chip's description, and the serial
        // "Unit 1" does not show up in it.
        QCOMPARE(device.label(), QStringLiteral("Chip"));
        device.chip.serial = QStringLiteral("S1");
        // The label takes the first field as the model and the seventh as the serial number, which
        // stays text and so keeps its leading zero.
        device.information = QStringLiteral("7481;;;;;;04711").split(QLatin1Char(';'));
        QCOMPARE(device.label(), QStringLiteral("S1: 04711 (ZU-7481)"));
    }

    void followsMeasurementSwitchButNotItsFailure()
    {
        DescribedDevice device(VorantixZU);
        QSignalSpy sweeping(&device, &OvVorantixDevice::sweeping);
        // NoValue reports a failed read or write. It says nothing about the measurement and must
        // not be taken for "on".
        device.emitVariableRead(OvVar::UsbMeasurementData, OvVar::NoValue);
        device.emitVariableWritten(OvVar::UsbMeasurementData, OvVar::NoValue);
        QVERIFY(!device.isSweeping());
        device.emitVariableWritten(OvVar::UsbMeasurementData, 2.0f);
        device.emitVariableRead(OvVar::UsbMeasurementData, 1.0f);
        // Both 2 and 1 mean that the device is measuring, so the second report changes nothing and
        // a single signal is sent.
        QCOMPARE(sweeping, QList<QVariantList>{{true}});
    }

    void cacheAsksOnceAndReportsChanges()
    {
        DescribedDevice device(VorantixZUK4);
        OvVorantixVariablesCache &cache = *device.cache();
        // The string form is matched at run time against the declared signature, so vid_t has to
        // be spelled as in the declaration.
        QSignalSpy changes(&cache, SIGNAL(variableChanged(vid_t, float, float)));

        // Reading a value that is not held returns NoValue at once and asks the device for it. The
        // access through frequency() finds that request still open and does not ask again.
        QCOMPARE(cache.value(OvVar::ResolutionBandwidth), OvVar::NoValue);
        QVERIFY(cache.frequency(OvVar::ResolutionBandwidth).isNull());
        QCOMPARE(device.asked.size(), 1);

        device.emitVariableRead(OvVar::ResolutionBandwidth, 11.0f);
        device.emitVariableRead(OvVar::ResolutionBandwidth, 11.0f);
        // The second, equal reading is not reported. The old value of a variable that was not held
        // is given as -1.
        QCOMPARE(changes, (QList<QVariantList>{{3, -1.0f, 11.0f}}));
        // The cache holds the raw index 11, and frequency() translates it into the bandwidth of
        // this line, 200 Hz.
        QCOMPARE(cache.frequency(OvVar::ResolutionBandwidth), OvFrequency(200, OvFrequency::Hz));

        // Also allows a new request, so the next access asks the device a second time.
        cache.invalidate(OvVar::ResolutionBandwidth);
        cache.value(OvVar::ResolutionBandwidth);
        QCOMPARE(device.asked.size(), 2);
    }

    void cacheDropsCoupledFrequencies_data()
    {
        using Ids = QList<int>;
        QTest::addColumn<int>("vid");
        QTest::addColumn<float>("value");
        QTest::addColumn<Ids>("held");
        QTest::newRow("same start") << 1 << 10.0f << Ids{1, 2, 30, 31};
        // Start 12 and stop 20 would need centre 16 and span 8, so the held 15 and 10 are out of
        // date and dropped.
        QTest::newRow("new start") << 1 << 12.0f << Ids{1, 2};
        // Start has to lie below stop. At 20 it reaches the stop held, which can no longer be
        // right and goes as well.
        QTest::newRow("start at stop") << 1 << 20.0f << Ids{1};
        QTest::newRow("stop below start") << 2 << 5.0f << Ids{2};
        // A span of 4 around the centre 15 would move start and stop to 13 and 17, so those two
        // are dropped instead.
        QTest::newRow("new span") << 31 << 4.0f << Ids{30, 31};
    }

    void cacheDropsCoupledFrequencies()
    {
        QFETCH(int, vid);
        QFETCH(float, value);
        DescribedDevice device(VorantixZU);
        // Start, stop, centre and span in an order of ids that fits together: 10 to 20 has its
        // centre at 15 and a span of 10.
        const QMap<vid_t, float> range = {{1, 10.0f}, {2, 20.0f}, {30, 15.0f}, {31, 10.0f}};
        for (const vid_t id : range.keys())
            device.emitVariableRead(id, range[id]);

        // Reported as written, not read: the cache has to react to the program's own settings too.
        device.emitVariableWritten(vid_t(vid), value);
        QList<int> held;
        for (const vid_t id : range.keys()) {
            if (device.cache()->hasValue(id))
                held.append(id);
        }
        QTEST(held, "held");
    }

    void followerSurvivesItsDevice()
    {
        Follower follower;
        auto device = std::make_unique<DescribedDevice>(VorantixZU);
        follower.setDevice(device.get());
        // Setting the same device again is no change and must not be reported.
        follower.setDevice(device.get());
        QCOMPARE(follower.changes.size(), 1);

        device.reset();
        // The follower outlives the device and must not keep a dangling pointer to it.
        QVERIFY(!follower.device());
        follower.setDevice(nullptr);
        follower.setDevice(nullptr);
        // The end of the device and the two calls with null make one change in all, and its
        // previous device is null because the old object no longer exists.
        QCOMPARE(follower.changes.size(), 2);
        QVERIFY(!follower.changes.last().first);
    }

    void linksGpsLogger()
    {
        OvGpsLoggerDevice first(this, nullptr);
        // Created without a parent and watched by a QPointer, which turns null when the logger is
        // deleted.
        const QPointer<OvGpsLoggerDevice> second = new OvGpsLoggerDevice(nullptr, static_cast<QIODevice *>(nullptr));
        {
            DescribedDevice device(VorantixZU);
            int changes = 0;
            connect(&device, &OvVorantixDevice::gpsDeviceChanged, this, [&changes] { ++changes; });
            // The call returns the logger linked before, so the first one yields null. Linking the
            // same logger again yields that logger and sends no signal, which leaves two changes
            // for three calls.
            QVERIFY(!device.connectGpsDevice(&first));
            QCOMPARE(device.connectGpsDevice(&first), &first);
            QVERIFY(first.isStreaming());

            // A replaced logger is stopped and handed back but not deleted; this one lives on the
            // stack.
            QCOMPARE(device.connectGpsDevice(second), &first);
            QVERIFY(!first.isStreaming() && second->isStreaming());
            QCOMPARE(changes, 2);
        }
        // The logger still linked when the device goes is deleted with it, though perhaps only
        // once the event loop runs, so the check keeps trying.
        QTRY_VERIFY(!second);
    }
};

OV_TEST_MAIN(DeviceTest)
#include "tst_device.moc"
