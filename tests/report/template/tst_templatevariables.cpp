/*
 * Checks the names and texts that report templates receive for device settings and for recordings.
 * Device cases put a simulated, replayed or test device into a known state, turn it into variables
 * through deviceValues() and look up the resulting map. A setting appears there twice: under its
 * plain name as readable text, and with a trailing # as the bare number. The recording case builds
 * its variables from a parsed document instead.
 */
#include "core/device/virtual/ovpreviewvorantixdevice.h"
#include "core/recording/replay/ovreplaydevice.h"
#include "core/recording/zdr/ovzdrdocument.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "report/template/ovzrtvariable.h"
#include "tests/support/ovtestdevice.h"
#include "tests/support/ovtestmain.h"

#include <QBuffer>

namespace {

// The owner lives only for this call and deletes its child objects on return. The map is therefore
// taken while the variables still exist, and callers get plain strings.
QMap<QString, QString> deviceValues(OvVorantixDevice &device)
{
    QObject owner;
    const auto variables = OvZrtVariable::createDeviceVariables(&device, &owner);
    return OvZrtVariable::values(variables);
}

/// A replay of what \a analyser recorded.
std::unique_ptr<OvReplayDevice> replayOfRecording(OvVorantixDevice &analyser)
{
    // Only settings are recorded, without any sweep. The output device and settings are in place
    // before the writer starts, and the bytes are fetched after it is closed, when the XML is
    // complete.
    OvSweepProcessor processor;
    processor.setDevice(&analyser);
    QBuffer file;
    OvZdrDocument recording;
    recording.setOutputDevice(&file);
    recording.addSettings(&processor);
    recording.startWriter();
    recording.closeWriter();

    QByteArray bytes = file.data();
    // The parsed document is destroyed on return, so the replay device has to manage without it
    // from then on.
    const std::unique_ptr<OvZdrDocument> replayed(OvZdrDocument::fromXml(&bytes));
    return std::make_unique<OvReplayDevice>(replayed.get());
}

} // namespace

class TemplateVariablesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void describesSettings_data();
    void describesSettings();
    void readsUntoldSettingsAsMissing_data();
    void readsUntoldSettingsAsMissing();
    void describesTheDevice();
    void describesTheRecording();
};

void TemplateVariablesTest::describesSettings_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("vid");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("dimension");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");

    // Taking int parameters converts the device enumerators to the type of the line column. The
    // name goes in without the VORANTIX_ prefix, and name and text together label the row, as in
    // "FREQUENCY_START 150 MHz".
    const auto row = [](int line, int vid, int value, int dimension, const char *name, const char *text,
                        const char *number) {
        QTest::addRow("%s %s", name, text) << line << vid << value << dimension << name << text << number;
    };
    // The device holds this frequency in MHz while the bare number is in Hz, so 150 becomes
    // 150000000. The other rows keep the stored number unchanged.
    row(VorantixZU, OvVar::StartFrequency, 150, 0, "FREQUENCY_START", "150 MHz", "150000000");
    row(VorantixZU, OvVar::Preamplifier, 0, 0, "SETTING_PREAMPLIFIER", "off", "0");
    // Attenuation has two special values: -10 reads as auto and 0 as off. Other values, like 20,
    // are shown in dB.
    row(VorantixZU, OvVar::AttenuationFactor, -10, 0, "SETTING_ATTENUATION", "auto", "-10");
    row(VorantixZU, OvVar::AttenuationFactor, 0, 0, "SETTING_ATTENUATION", "off", "0");
    row(VorantixZU, OvVar::AttenuationFactor, 20, 0, "SETTING_ATTENUATION", "20 dB", "20");
    row(VorantixZU, OvVar::SweepTime, 50, 0, "SETTING_SAMPLETIME", "50 ms", "50");
    row(VorantixZU, OvVar::SweepFrequencyPoints, 401, 0, "SETTING_SAMPLEPOINTS", "401 (min)", "401");
    row(VorantixZU, OvVar::PulseMode, 1, 0, "SETTING_SENSOR", "on", "1");
    row(VorantixK5, OvVar::DetectorMode, 1, 0, "SETTING_PULSE", "Min/Max", "1");
    row(VorantixZUK4, OvVar::DetectorMode, 0, 0, "SETTING_DETECTOR", "RMS", "0");
    // The sensor text depends on the dimension as well: 0 names a single axis, 1 a plane and 2 the
    // 3D form. Sensor 6 in 3D is just "electric".
    row(VorantixZL, OvVar::Sensor, 0, 0, "SETTING_SENSOR", "magnetic X-axis", "0");
    row(VorantixZL, OvVar::Sensor, 5, 1, "SETTING_SENSOR", "static 2D XZ-plane", "5");
    row(VorantixZL, OvVar::Sensor, 1, 2, "SETTING_SENSOR", "magnetic 3D", "1");
    row(VorantixZL, OvVar::Sensor, 6, 2, "SETTING_SENSOR", "electric", "6");
    row(VorantixZL, OvVar::Sensor, 8, 0, "SETTING_SENSOR", "none", "8");
}

void TemplateVariablesTest::describesSettings()
{
    QFETCH(int, line);
    QFETCH(int, vid);
    QFETCH(int, value);
    QFETCH(int, dimension);
    QFETCH(QString, name);
    OvTest::Device device{VorantixDeviceType(line)};
    device.setVariable(OvVar::Dimension, float(dimension));
    device.setVariable(vid_t(vid), float(value));

    // Both lookups use one map, so text and number describe the same device state.
    const auto values = deviceValues(device);
    QTEST(values.value("VORANTIX_" + name, "none"), "text");
    QTEST(values.value("VORANTIX_" + name + "#", "none"), "number");
}

void TemplateVariablesTest::readsUntoldSettingsAsMissing_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    // The enumerator is cast because Qt Test requires a row's values to have exactly the column's
    // type. The number is -1 here since 0 already means that attenuation is off.
    QTest::newRow("attenuation") << int(VorantixZU) << "SETTING_ATTENUATION"
                                 << "-1";
    // The number 0 is shared with a preamplifier that is off, so only the text "-" tells an
    // unknown state from a known one. The detector is alike: 0 is also RMS.
    QTest::newRow("preamplifier") << int(VorantixZU) << "SETTING_PREAMPLIFIER"
                                  << "0";
    QTest::newRow("sample time") << int(VorantixZUK4) << "SETTING_SAMPLETIME"
                                 << "-1";
    QTest::newRow("sample points") << int(VorantixZU) << "SETTING_SAMPLEPOINTS"
                                   << "-1";
    QTest::newRow("pulse mode") << int(VorantixZU) << "SETTING_PULSE"
                                << "0";
    QTest::newRow("detector") << int(VorantixZUK4) << "SETTING_DETECTOR"
                              << "0";
    // Sensor 0 is the magnetic X-axis, which leaves -1 to stand for an unknown sensor.
    QTest::newRow("sensor") << int(VorantixZL) << "SETTING_SENSOR"
                            << "-1";
    QTest::newRow("video bandwidth") << int(VorantixZU) << "FREQUENCY_VIDEO"
                                     << "0";
}

void TemplateVariablesTest::readsUntoldSettingsAsMissing()
{
    QFETCH(int, line);
    QFETCH(QString, name);
    // The simulated analyser answers "not known" for all but its range and resolution bandwidth, and its recordings
    // hold that; another device has not told what it has not answered yet.
    OvPreviewVorantixDevice analyser{VorantixDeviceType(line)};
    const std::unique_ptr<OvReplayDevice> recording = replayOfRecording(analyser);
    OvTest::Device live{VorantixDeviceType(line)};
    // This has to be set before the variables are created, so that the device leaves the reads
    // unanswered.
    live.answersReads = false;

    // The three sources must agree although they lack the value for different reasons. A failed
    // comparison leaves the function, so the devices after it in the list are not checked.
    const QList<OvVorantixDevice *> devices = {recording.get(), &analyser, &live};
    for (OvVorantixDevice *device : devices) {
        const auto values = deviceValues(*device);
        // The fallback "none" separates a variable that is absent from one that exists and reads
        // "-".
        QCOMPARE(values.value("VORANTIX_" + name, "none"), "-");
        QTEST(values.value("VORANTIX_" + name + "#", "none"), "number");
    }
}

void TemplateVariablesTest::describesTheDevice()
{
    // The first string becomes the model and the last the serial number. The model carries markup
    // and a control character: the brackets must come out escaped and the character must vanish.
    OvReplayDevice complete("OvZUK4VorantixDevice", {}, 0, {"<A>\x01", "", "", "", "", "", "42"}, OvFrequency());
    const auto values = deviceValues(complete);
    // Adding or removing a device variable changes this total, so it has to be adjusted along with
    // the set.
    QCOMPARE(values.size(), 30);
    QCOMPARE(values.value("VORANTIX_MODEL"), "&lt;A&gt;");
    QCOMPARE(values.value("VORANTIX_SERIAL"), "42");

    OvTest::Device unidentified;
    // Without an identification the serial variable is left out altogether, unlike an unknown
    // setting, which stays in the map as "-".
    QVERIFY(!deviceValues(unidentified).contains("VORANTIX_SERIAL"));
    QCOMPARE(deviceValues(unidentified).value("VORANTIX_LABEL"), "Test device");
}

void TemplateVariablesTest::describesTheRecording()
{
    // The comment is escaped once for XML, so the parser yields a real <b>, an ampersand, a line
    // break and quotes. The variable must escape these again for HTML and turn the line break into
    // <br/>.
    QByteArray zdr = "<ZynDataRecording><DocumentSettings>"
                     "<Userdata name='Comment'>&lt;b&gt; &amp;\n\"it's\"</Userdata>"
                     "<Userdata name='Operator'>Kim</Userdata><Userdata name='TestSite'>Roof</Userdata>"
                     "<RecordingStarted>2015-03-01T10:15:00</RecordingStarted>"
                     "</DocumentSettings></ZynDataRecording>";
    const std::unique_ptr<OvZdrDocument> recording(OvZdrDocument::fromXml(&zdr));
    QObject owner;
    const auto values = OvZrtVariable::values(OvZrtVariable::createRecordingVariables(recording.get(), &owner));

    // Equal counts show that the variables are children of the owner and that no two share a name,
    // since duplicates would collapse into one map entry.
    QCOMPARE(owner.children().size(), values.size());
    // The document has no title, yet the variable exists and is empty; an absent one would give
    // "none".
    QCOMPARE(values.value("RECORDING_TITLE", "none"), "");
    QCOMPARE(values.value("RECORDING_COMMENT"), "&lt;b&gt; &amp;<br/>&quot;it&#39;s&quot;");
    QCOMPARE(values.value("RECORDING_RECORD_COUNT#"), "0");
    QVERIFY(values.value("RECORDING_DATE_STARTED").contains("March 2015"));
    QCOMPARE(values.value("RECORDING_USERDATA_OPERATOR"), "Kim");
    QVERIFY(!values.contains("RECORDING_USERDATA_TESTSITE"));

    // TestSite is not in the generated set but can be asked for by name. The lower-case name with
    // underscores still finds it, so test_site matches TestSite.
    OvZrtVariable site("recording_userdata_test_site");
    QVERIFY(site.setValueFromDocument(recording.get()));
    QCOMPARE(site.value(), "Roof");
    // The bare prefix names no value, so the lookup has to report failure.
    QVERIFY(!OvZrtVariable("RECORDING").setValueFromDocument(recording.get()));
}

OV_TEST_MAIN(TemplateVariablesTest)
#include "tst_templatevariables.moc"
