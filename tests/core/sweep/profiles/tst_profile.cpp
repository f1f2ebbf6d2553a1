/*
 * Checks a profile on its way from XML to an object, through changes, and back to XML or a file.
 * Most tests start from one shared sample text, whose oddities the expected values rely on, and
 * two helpers turn text into an element and an element back into comparable text. Parsing is tried
 * both from memory and from files, including input that must be refused; the heaviest of it runs
 * in a child process. The other tests cover when a profile counts as modified, when its element is
 * rebuilt, and what survives saving and loading.
 */
#include "core/sweep/profiles/ovprofile.h"
#include "core/values/ovxml.h"
#include "tests/support/ovtestchild.h"
#include "tests/support/ovtestdom.h"
#include "tests/support/ovtestmain.h"

#include <QDomDocument>
#include <QFile>
#include <QLoggingCategory>
#include <QTextStream>

#include <memory>

namespace {

// The irregular parts are needed: an unknown element, two labels without a language, two devices,
// a setting inside another element, mixed frequency units and a comment among the channels.
// Cutting off the last 20 characters removes the closing tag of the profile and breaks the one
// before it, which other tests use as a damaged file.
const QByteArray WlanProfile = R"(<profile id="wlan"><foreign/>
    <group hide="1">radio</group><validdevice>ZL, ZU</validdevice>
    <label>old</label><label>WLAN</label><label lang="de">Funknetz</label><description>b/g</description>
    <begin>2.4 GHz</begin><end>2500 MHz</end>
    <nested><setting variable="ReferenceLevel">-30</setting></nested>
    <overlaydata><!-- by hand --><channel label="1">2412 MHz</channel></overlaydata>
</profile>)";

QDomElement elementOf(const QByteArray &xml)
{
    QDomDocument document;
    document.setContent(xml);
    return document.documentElement();
}

// An indent of -1 writes no white space between elements, so two elements can be compared as plain
// strings.
QString textOf(const QDomElement &element)
{
    QString text;
    QTextStream stream(&text);
    element.save(stream, -1);
    return text.remove('\n'); // comments get a line of their own
}

} // namespace

class ProfileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsXml();
    void readsASubProfile();
    void rejectsWhatIsNoProfile();
    void refusesFilesNestedTooDeeply();
    void refusesFilesThatBuildTooMuch();
    void tracksChanges();
    void rebuildsItsElementOnceChanged();
    void keepsChannelDataBeyondItsSource();
    void comparesChannelData_data();
    void comparesChannelData();
    void savesToFile();
    void savesEveryTypedText_data();
    void savesEveryTypedText();
    void loadsADirectoryTree();
};

void ProfileTest::readsXml()
{
    const OvProfile profile(WlanProfile);
    QCOMPARE(profile.id(), "wlan");
    QCOMPARE(profile.groupId(), "radio");
    QCOMPARE(profile.flags(), uint(OvProfile::Hidden));
    // The sample lists ZL and ZU; the last one named is the one that counts.
    QCOMPARE(profile.validDevice(), VorantixZU);
    QCOMPARE(profile.label("de"), "Funknetz");
    // A language without a label falls back to the label that has none, and of the two of those
    // the later replaces "old". Descriptions have no such fallback, as the empty result for the
    // same language shows.
    QCOMPARE(profile.label("fr"), "WLAN");
    QCOMPARE(profile.description(), "b/g");
    QCOMPARE(profile.description("fr"), "");
    QCOMPARE(profile.begin(), OvFrequency(2400, OvFrequency::MHz));
    // Found although the setting sits inside a nested element.
    QCOMPARE(profile.settings().value("ReferenceLevel"), -30.0f);
    QVERIFY(profile.showInChannelList());
}

// An element inside a profile becomes a profile of its own: its id is the parent's id, a colon and
// its tag name, and the parent's id becomes its group.
void ProfileTest::readsASubProfile()
{
    const QDomElement parent = elementOf(R"(<profile id="gsm"><uplink><end>915 MHz</end></uplink></profile>)");
    OvProfile profile;
    profile.parseXml(parent.firstChildElement());
    QCOMPARE(profile.id(), "gsm:uplink");
    QCOMPARE(profile.groupId(), "gsm");
    QVERIFY(!profile.showInChannelList());
}

void ProfileTest::rejectsWhatIsNoProfile()
{
    QTest::ignoreMessage(QtWarningMsg, "Warning: attempting to create profile from unregistered element type <limit>");
    QCOMPARE(OvProfile(elementOf("<limit/>")).id(), "_invalid");
    // The tag name in the message is empty because the damaged text yields no root element.
    QTest::ignoreMessage(QtWarningMsg, "Warning: attempting to create profile from unregistered element type <>");
    QVERIFY(!OvProfile(WlanProfile.chopped(20)).isValid());
    QVERIFY(OvProfile(QByteArray("<profile/>")).isHidden());

    QTest::ignoreMessage(QtWarningMsg, "Profile a has itself as group, ignoring inheritance");
    QTest::ignoreMessage(QtWarningMsg, "setting without variable name in profile a!");
    // Both faults cost just the faulty part: the profile stays valid, without a group and without
    // settings.
    const OvProfile faulty(QByteArray(R"(<profile id="a"><group>a</group><setting>1</setting></profile>)"));
    QVERIFY(faulty.isValid() && faulty.groupId().isEmpty() && faulty.settings().isEmpty());
}

void ProfileTest::refusesFilesThatBuildTooMuch()
{
    if (!OvTest::isChild()) {
        // The child runs this same function, found by its name, and goes past this block. The
        // address space is limited there, so the limit does not stay in force for the remaining
        // tests.
        QVERIFY(OvTest::passesInChild("refusesFilesThatBuildTooMuch", OvTest::HostileFilesTimeoutMs));
        return;
    }
    OvTest::limitAddressSpace(OvTest::HostileFilesMemoryMiB);
    for (const auto &[name, xml] : OvTest::filesThatBuildTooMuch("profile")) {
        QVERIFY2(!OvProfile(xml).isValid(), name);
        QVERIFY2(!OvProfile::fromFile(OvTest::writeFile(QDir::home().filePath("built.profile"), xml)), name);
    }
}

void ProfileTest::refusesFilesNestedTooDeeply()
{
    // The profile element comes on top of the allowed number of nested levels.
    const QByteArray deep = "<profile id='deep'>" + OvTest::nestedIn("<a/>", Ov::MaxXmlDepth) + "</profile>";
    QTest::ignoreMessage(QtWarningMsg, "Warning: attempting to create profile from unregistered element type <>");
    QVERIFY(!OvProfile(deep).isValid());
    QVERIFY(!OvProfile::fromFile(OvTest::writeFile(QDir::home().filePath("deep.profile"), deep)));

    if (!OvTest::isChild()) {
        // The much deeper input below is left to the child, so that running out of stack there
        // fails this test instead of ending the whole run.
        QVERIFY(OvTest::passesInChild("refusesFilesNestedTooDeeply"));
        return;
    }
    const QByteArray deeper = "<profile id='deeper'>" + OvTest::nestedIn("<a/>", 100'000) + "</profile>";
    QVERIFY(!OvProfile::fromFile(OvTest::writeFile(QDir::home().filePath("deeper.profile"), deeper)));
    for (const auto &[name, head] : OvTest::faultsTheDomReadsPast()) {
        for (const int depth : {101, 100'000}) {
            const QByteArray broken = OvTest::deepBehind(head, depth);
            QVERIFY2(!OvProfile(broken).isValid(), name);
            QVERIFY2(!OvProfile::fromFile(OvTest::writeFile(QDir::home().filePath("broken.profile"), broken)), name);
        }
    }
}

// The first calls set what the profile already yields, so none may count as a change. The French
// label equals the one the fallback gives, and the unset value is cleared again. A new id does not
// count as a change either.
void ProfileTest::tracksChanges()
{
    OvProfile profile(WlanProfile);
    profile.setBegin(profile.begin());
    profile.setGroupId("radio");
    profile.setLabel("WLAN", "fr");
    profile.setDescription("b/g");
    profile.updateSetting("ReferenceLevel", -30.0f);
    profile.updateSetting("Unset", -999.0f);
    profile.clearSetting("Unset");
    profile.setProfileID("renamed");
    QVERIFY(!profile.isModified());

    // A host hears of each change only once it turns on the debug messages.
    static QStringList messages;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { messages += text; });
    profile.updateSetting("ReferenceLevel", -20.0f);
    // Restored before the comparisons, so that a failure among them is reported as usual and not
    // swallowed.
    qInstallMessageHandler(previous);
    QCOMPARE(messages, QStringList());
    QVERIFY(profile.isModified());

    QLoggingCategory::setFilterRules(QStringLiteral("ov.core.debug=true"));
    QTest::ignoreMessage(QtDebugMsg, "renamed modified by void OvProfile::setLabel(const QString&, const QString&)");
    // An empty text takes the German label away, so the fallback answers for it afterwards.
    profile.setLabel(QString(), "de");
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(profile.label("de"), "WLAN");
}

// An unchanged profile hands out the element it was read from, with the unknown part. After a
// change the element is built from the known values: the unknown element and the replaced label
// are gone, the nested setting moves to the top level, and the settings come sorted by name.
void ProfileTest::rebuildsItsElementOnceChanged()
{
    OvProfile profile(WlanProfile);
    QVERIFY(textOf(profile.toElement()).contains("<foreign/>"));

    profile.updateSetting("Attenuation", 0.1f);
    profile.setFlags(0); // as after a save
    const QDomElement rebuilt = profile.toElement();
    // A DOM node has one parent, so appending the channel data itself to a second element would
    // move it out of the first; it has to be copied.
    profile.toElement(); // must not take the channel data away from the first
    QCOMPARE(textOf(rebuilt),
             R"(<profile id="wlan"><group hide="0">radio</group><validdevice>zu</validdevice>)"
             R"(<label lang="de">Funknetz</label><label>WLAN</label><description>b/g</description>)"
             R"(<begin>2400 MHz</begin><end>2500 MHz</end><setting variable="Attenuation">0.100000</setting>)"
             R"(<setting variable="ReferenceLevel">-30.000000</setting>)"
             R"(<overlaydata><!-- by hand --><channel label="1">2412 MHz</channel></overlaydata></profile>)");
}

void ProfileTest::keepsChannelDataBeyondItsSource()
{
    OvProfile profile("copy", OvFrequency(), OvFrequency());
    // The profile that owns this data is gone at the end of the statement, as is the document in
    // the block below, so the channel data must stay usable without its source.
    profile.setChannelData(OvProfile(WlanProfile).channelData());
    QCOMPARE(profile.toElement().text(), "2412 MHz");
    {
        QDomDocument document;
        QDomElement loose = document.createElement("overlaydata");
        loose.appendChild(document.createTextNode("loose"));
        profile.setChannelData(loose);
    }
    QCOMPARE(profile.toElement().text(), "loose");
}

// Rows with false differ in ways that count as equal: case, blanks around a text, zero decimals,
// colour and order. The others guard against comparing too loosely. Dropping ".00" wherever it
// occurs would turn 2.005 into 25, and blanks in an attribute value do matter.
void ProfileTest::comparesChannelData_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("modified");
    QTest::newRow("case and blanks") << "<a k='X'> B </a>"
                                     << "<A k='x'>b</A>" << false;
    QTest::newRow("zero decimals") << "<a>10.00 MHz</a>"
                                   << "<a>10 MHz</a>" << false;
    QTest::newRow("colour") << "<a color='red'/>"
                            << "<a color='blue'/>" << false;
    QTest::newRow("order") << "<a/><b>1</b><b>2</b>"
                           << "<b>2</b><a/><b>1</b>" << false;
    QTest::newRow("zeros before a digit") << "<a>2.005</a>"
                                          << "<a>25</a>" << true;
    QTest::newRow("one zero fewer") << "<a>2.005</a>"
                                    << "<a>2.05</a>" << true;
    QTest::newRow("attribute value") << "<a k='1'/>"
                                     << "<a k=' 1'/>" << true;
    QTest::newRow("attribute added") << "<a/>"
                                     << "<a k='1'/>" << true;
    QTest::newRow("child added") << "<a/>"
                                 << "<a/><a/>" << true;
    // Both sides have two children, and each new one finds an equal among the old. The difference
    // shows only if a child once matched is not used again.
    QTest::newRow("child used twice") << "<a/><b/>"
                                      << "<a/><a/>" << true;
}

void ProfileTest::comparesChannelData()
{
    QFETCH(QString, before);
    QFETCH(QString, after);

    OvProfile profile(QByteArray("<profile id='p'><overlaydata>" + before.toUtf8() + "</overlaydata></profile>"));
    profile.setChannelData(elementOf("<overlaydata>" + after.toUtf8() + "</overlaydata>"));
    QTEST(profile.isModified(), "modified");
}

void ProfileTest::savesToFile()
{
    const QTemporaryDir folder;
    const QString path = folder.filePath("new/wlan.profile");
    OvProfile profile(WlanProfile);
    profile.setValidDevice(VorantixK5);
    // A profile read from memory has no path of its own, so an empty path fails here. The loaded
    // one further down remembers its file and is saved back to it.
    QVERIFY(!profile.saveToFile(QString()));
    // Opening this device works but writing to it fails for lack of space, so the result must
    // reflect the write and not just the opening.
    QVERIFY(!profile.saveToFile(QStringLiteral("/dev/full")));
    // The folder "new" does not exist yet and has to be created by saving.
    QVERIFY(profile.saveToFile(path));

    const std::unique_ptr<OvProfile> loaded(OvProfile::fromFile(path));
    QVERIFY(loaded);
    QCOMPARE(textOf(loaded->toElement()), textOf(profile.toElement()));

    loaded->setFlags(0);
    loaded->setValidDevice(VorantixAny);
    QVERIFY(loaded->saveToFile(QString()));
    // Without flags and with any device allowed, neither the hide attribute nor the device element
    // is written, so the label follows the group directly.
    QVERIFY(OvTest::readFile(path).contains("<group>radio</group>\n    <label"));
}

void ProfileTest::savesEveryTypedText_data()
{
    OvTest::addUncarriedCharacterRows();
}

// Puts the same text into each place a user can fill, then expects the replacement text in all of
// them after loading.
void ProfileTest::savesEveryTypedText()
{
    QFETCH(QString, text);
    const QTemporaryDir folder;
    const QString path = folder.filePath("typed.profile");
    OvProfile profile(WlanProfile);
    profile.setProfileID(text);
    profile.setGroupId("group " + text);
    profile.setLabel(text);
    profile.setDescription(text, "de");
    QDomDocument channels;
    QDomElement overlay = channels.createElement("overlaydata");
    QDomElement channel = overlay.appendChild(channels.createElement("channel")).toElement();
    channel.setAttribute("label", text);
    channel.appendChild(channels.createTextNode("2412 MHz"));
    overlay.appendChild(channels.createComment(text));
    profile.setChannelData(overlay);
    QVERIFY(profile.saveToFile(path));

    const QString replaced = OvTest::replacedCharacterText();
    const std::unique_ptr<OvProfile> loaded(OvProfile::fromFile(path));
    QVERIFY(loaded);
    QCOMPARE(loaded->id(), replaced);
    QCOMPARE(loaded->groupId(), "group " + replaced);
    QCOMPARE(loaded->label(), replaced);
    QCOMPARE(loaded->description("de"), replaced);
    QCOMPARE(loaded->channelData().firstChildElement("channel").attribute("label"), replaced);
    QCOMPARE(loaded->channelData().lastChild().nodeValue(), replaced);
    // Shows that reading went on past the replaced characters to the rest of the profile.
    QCOMPARE(loaded->settings().value("ReferenceLevel"), -30.0f);
}

void ProfileTest::loadsADirectoryTree()
{
    const QTemporaryDir folder;
    OvTest::writeFile(folder.filePath("wlan.txt"), WlanProfile);
    // This file and the next two must yield nothing: one is cut off, one has no id, and in one the
    // profile is not the first element inside the wrapper.
    OvTest::writeFile(folder.filePath("cut.profile"), WlanProfile.chopped(20));
    OvTest::writeFile(folder.filePath("anonymous.profile"), "<profile/>");
    OvTest::writeFile(folder.filePath("astray.profile"), "<all><note/><profile id='astray'/></all>");
    // Of two wrapped profiles the first alone is taken.
    OvTest::writeFile(folder.filePath("sub/wrapped"), "<all><profile id='first'/><profile id='second'/></all>");
    // A link back to the top folder: following it would load the same files again or never end.
    QVERIFY(QFile::link(folder.path(), folder.filePath("sub/up")));

    QStringList ids;
    for (OvProfile *profile : OvProfile::fromPath(folder.path())) {
        ids << profile->id();
        delete profile;
    }
    // Sorted because the order in which a folder lists its files is not fixed. The profiles belong
    // to the caller, who deletes them.
    ids.sort();
    QCOMPARE(ids, (QStringList{"first", "wlan"}));
    QVERIFY(OvProfile::fromPath(folder.filePath("missing")).isEmpty());
}

OV_TEST_MAIN(ProfileTest)

#include "tst_profile.moc"
