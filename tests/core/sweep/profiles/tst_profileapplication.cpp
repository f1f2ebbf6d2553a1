/*
 * Checks which settings of a profile reach a device, what a profile captured from a processor
 * contains, and which text tells a server about the current profile. The rigs and devices come
 * from the test support and record their writes, so the tests compare whole write lists, order
 * included. Profiles live on the stack and are handed to the processor by pointer.
 */
#include "core/sweep/profiles/ovprofile.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrig.h"

using OvTest::Rig;
using Writes = QVector<QPair<vid_t, float>>;
using Settings = QMap<QString, float>;

class ProfileApplicationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesWhatTheDeviceTakes()
    {
        OvProfile profile("band", OvFrequency("120 MHz"), OvFrequency());
        profile.setValidDevice(VorantixZU);
        profile.updateSetting("StartFrequency", 1);
        profile.updateSetting("StopFrequency", 180);
        profile.updateSetting("SweepTime", 50);
        profile.updateSetting("Sensor", 6);
        // The start of 120 MHz given to the constructor wins over the setting of 1, while the
        // empty stop frequency lets the setting of 180 through.
        const Writes range{{OvVar::StartFrequency, 120}, {OvVar::StopFrequency, 180}};

        Rig zu(VorantixZU);
        zu.processor.setProfile(&profile, true);
        QCOMPARE(zu.device.writes, range + Writes({{OvVar::SweepTime, 50}}));
        QCOMPARE(zu.processor.profileId(), "band");

        OvTest::Device k5(VorantixK5);
        QVERIFY(profile.applySettings(&k5));
        // This device gets the range without SweepTime; Sensor reaches neither of the two.
        QCOMPARE(k5.writes, range);

        OvTest::Device zl(VorantixZL);
        QVERIFY(!profile.applySettings(&zl));
        QVERIFY(zl.writes.isEmpty());

        // No device is attached to this processor, so applying fails and capturing yields null.
        OvSweepProcessor idle;
        QVERIFY(!profile.applySettings(&idle));
        QVERIFY(!OvProfile::fromProcessor(&idle));
    }

    void capturesEveryVariableWithoutAProfile()
    {
        Rig rig(VorantixZL);
        const std::unique_ptr<OvProfile> captured(OvProfile::fromProcessor(&rig.processor));
        QVERIFY(captured->id().startsWith("_empty:Test device:"));
        QCOMPARE(captured->source(), ":Test device");
        QVERIFY(captured->isValid() && captured->isHidden() && captured->isModified());
        QCOMPARE(captured->validDevice(), VorantixZL);
        QCOMPARE(captured->end(), OvFrequency("200 kHz"));
        QCOMPARE(captured->settings().keys(), rig.device.variables().keys());
    }

    void capturesOnlyKnownValuesOfTheCurrentProfile()
    {
        OvProfile old("band", OvFrequency(), OvFrequency());
        old.setLabel("Band");
        old.updateSetting("SweepTime", 50);
        old.updateSetting("ReferenceLevel", -30);
        Rig rig;
        rig.processor.setProfile(&old, false);
        // Without answers from the device, variables of unknown value stay out of the capture.
        // SweepTime is known as 100 and replaces the profile's 50; ReferenceLevel keeps the
        // profile's -30.
        rig.device.answersReads = false;

        const std::unique_ptr<OvProfile> captured(OvProfile::fromProcessor(&rig.processor));
        QCOMPARE(captured->settings(), Settings({{"ReferenceLevel", -30}, {"SweepTime", 100}}));
        QCOMPARE(captured->label(), "Band");
    }

    void tellsTheServerInOneLine()
    {
        OvProfile profile("band %1\r\nVORA:CTRL:SWEEPING 0", OvFrequency(), OvFrequency());
        Rig rig;
        rig.processor.setProfile(&profile, false);
        rig.device.extraTypes = VorantixNetwork;
        rig.processor.setProfile(&profile, false);
        rig.processor.setProfile(nullptr, true);
        // Three calls leave two texts, as the first comes before the network type is set. The id
        // ends at its line break, so its second line can't go out as a command, and a null profile
        // sends an empty name.
        QCOMPARE(rig.device.writtenTexts, QStringList({"VORA:INFO:PROFILE band %1\n", "VORA:INFO:PROFILE \n"}));
    }
};

OV_TEST_MAIN(ProfileApplicationTest)
#include "tst_profileapplication.moc"
