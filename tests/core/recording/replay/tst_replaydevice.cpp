/*
 * Checks that a replay device passes for the device of a recording, though no hardware is behind
 * it. It is built either from a class name and a set of variables or from a parsed document, and
 * takes its line, unit, limits and description from them. Until lock() its variables can be set;
 * after that, writes are answered with the values it holds. File requests are answered too, but
 * with an error code.
 */
#include "core/device/base/ovvorantixvariablescache.h"
#include "core/recording/replay/ovreplaydevice.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "tests/support/ovtestmain.h"

#include <QSignalSpy>

class ReplayDeviceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersAsTheRecordedLine_data();
    void answersAsTheRecordedLine();
    void takesItsIdentityFromTheDocument();
    void lockFreezesTheVariables();
    void hasNoFiles();
};

void ReplayDeviceTest::answersAsTheRecordedLine_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<double>("sensor");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("unit");
    QTest::newRow("ZL, electric") << "OvZLVorantixDevice" << 6.0 << int(VorantixZL) << int(EMU_VM);
    // 1e30 fits no integer type, yet the device must still settle on a unit, here tesla.
    QTest::newRow("ZL, nonsense") << "OvZLVorantixDevice" << 1e30 << int(VorantixZL) << int(EMU_TESLA);
    QTest::newRow("ZU") << "OvZUVorantixDevice" << 6.0 << int(VorantixZU) << int(EMU_DBM);
    QTest::newRow("ZUK4") << "OvZUK4VorantixDevice" << 6.0 << int(VorantixZUK4) << int(EMU_DBM);
    QTest::newRow("K5") << "OvK5VorantixDevice" << 6.0 << int(VorantixK5) << int(EMU_DBM);
    // Class names are matched with their case, so this spelling counts as unknown and gets dBm.
    QTest::newRow("unknown") << "ovzlvorantixdevice" << 6.0 << int(VorantixAny) << int(EMU_DBM);
}

void ReplayDeviceTest::answersAsTheRecordedLine()
{
    QFETCH(QString, className);
    QFETCH(double, sensor);
    QFETCH(int, line);
    const OvReplayDevice device(className, {{"Sensor", sensor}}, 0, {}, OvFrequency());
    QVERIFY(device.isDeviceType(VorantixReplay));
    QVERIFY(device.isDeviceType(VorantixDeviceType(line)));
    QCOMPARE(device.isDeviceType(VorantixZL), line == VorantixZL);
    QTEST(device.measureUnit()->id, "unit");
    // Without a StopFrequency the upper limit is 30000 in the device's own frequency unit, which
    // deviceToHz() turns into hertz for the line in question.
    QCOMPARE(device.maximumDeviceFrequency(), device.deviceToHz(30000.0f));
    QCOMPARE(device.description(), "replay_?");
}

void ReplayDeviceTest::takesItsIdentityFromTheDocument()
{
    QByteArray text =
        "<ZynDataRecording><DocumentSettings><Userdata name='Title'>roof</Userdata></DocumentSettings>"
        "<DeviceSettings><Class>OvZUK4VorantixDevice</Class><Options>1000000000000100</Options>"
        "<CalibratedFrequencyMax>9400000000</CalibratedFrequencyMax><InfoString index='0'>7481</InfoString>"
        "<Variable name='StartFrequency'>900</Variable></DeviceSettings></ZynDataRecording>";
    const std::unique_ptr<OvZdrDocument> document(OvZdrDocument::fromXml(&text));
    const OvReplayDevice device(document.get());
    QCOMPARE(device.templateClassName(), "OvZUK4VorantixDevice");
    // The option string has two ones, and two features are expected from it. The calibrated
    // maximum is given in hertz, while the variable StartFrequency counts in MHz on this line, so
    // 900 becomes 900 MHz.
    QCOMPARE(device.features(), FeatureSpecialCalibration | FeaturePreamplifier);
    QCOMPARE(device.calibratedFrequencyMaximum(), OvFrequency(9400, OvFrequency::MHz));
    QCOMPARE(device.minimumDeviceFrequency(), OvFrequency(900, OvFrequency::MHz));
    QCOMPARE(device.chipinfo().description, "replay_7481");
    // The document holds no such number; the id is the device's own.
    QCOMPARE(device.id(), 42);
    QCOMPARE(device.recordingMetadata().value("Title"), "roof");
}

void ReplayDeviceTest::lockFreezesTheVariables()
{
    OvReplayDevice device("OvZUK4VorantixDevice", {{"StartFrequency", 900}, {"NoSuchVariable", 1}}, 0, {},
                          OvFrequency());
    QVERIFY(device.hasVariable(OvVar::SweepTime));
    device.setVariable(OvVar::StopFrequency, 1000);
    device.lock();
    // What remains is the variable given at construction and the one set before the lock. The
    // unknown name is dropped, and so is SweepTime, which existed but had no value.
    QCOMPARE(device.variables().keys(), (QStringList{"StartFrequency", "StopFrequency"}));

    QList<float> written;
    connect(&device, &OvVorantixDevice::variableWritten, this, [&](vid_t, float value) { written.append(value); });
    device.setVariable(OvVar::StartFrequency, 5);
    device.setVariable(OvVar::SweepTime, 5);
    // Both writes are answered at once, but not with the 5 that was asked for: StartFrequency
    // reports the 900 it keeps, and SweepTime reports 0.
    QCOMPARE(written, (QList<float>{900, 0}));
    QCOMPARE(device.cache()->value(OvVar::StopFrequency), 1000.0f);
    QCOMPARE(device.getVariable(OvVar::SweepTime, 0), OvVar::NoValue);
}

void ReplayDeviceTest::hasNoFiles()
{
    OvReplayDevice device(QString(), {}, 0, {}, OvFrequency());
    QSignalSpy read(&device, &OvVorantixDevice::fileReadFinished);
    QSignalSpy written(&device, &OvVorantixDevice::fileWriteFinished);
    QSignalSpy deleted(&device, &OvVorantixDevice::fileDeleteFinished);
    device.readFile(30);
    device.writeFile(30, "x");
    device.deleteFile(30);
    // value() yields an empty entry if no signal came, so a missing answer fails the comparison
    // with 0 instead of crashing.
    QCOMPARE(read.value(0).value(2).toInt(), 10);
    QCOMPARE(written.value(0).value(1).toInt(), 12);
    QCOMPARE(deleted.value(0).value(1).toInt(), 10);
}

OV_TEST_MAIN(ReplayDeviceTest)
#include "tst_replaydevice.moc"
