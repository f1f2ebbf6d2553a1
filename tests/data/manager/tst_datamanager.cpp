/*
 * Exercises the singleton data manager with real files: profiles, the channel tree built from
 * them, and limits. A test slot writes small XML files into a temporary directory, loads them
 * through the manager, then edits, replaces or removes them on disk and waits in the event loop
 * until the store has caught up. The manager and the directory are both renewed between test
 * slots, so no state passes from one to the next. QPointer watches show whether an object was
 * replaced or survived.
 */
#include "core/sweep/limits/ovlimiticnirppopulation.h"
#include "core/values/ovfileio.h"
#include "core/values/units/emconv.h"
#include "data/channels/ovchannelinfo.h"
#include "data/manager/ovdatamanager.h"
#include "tests/support/ovtestmain.h"

#include <QPointer>
#include <QSignalSpy>

#include <optional>

using OvTest::readFile;
using OvTest::writeFile;

namespace {

QByteArray profileXml(const QByteArray &id, const QByteArray &label)
{
    return "<profile id='" + id + "'><label>" + label + "</label><begin>1 MHz</begin><end>2 MHz</end></profile>";
}

QByteArray limitXml(const QByteArray &name)
{
    return "<data><limit name='" + name + "'/></data>";
}

OvDataManager *manager()
{
    return OvDataManager::instance();
}

} // namespace

class DataManagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // emplace() destroys the previous directory, with its files, before it creates a new one. By
    // then cleanup() has already deleted the manager that was following those files.
    void init() { m_dir.emplace(); }
    // The next manager() call gets an instance with empty stores, which loadsLimitTrees() also
    // checks.
    void cleanup() { delete manager(); }

    void userProfilesReplaceShippedOnes();
    void profilesFollowTheirFiles();
    void savesProfiles_data();
    void savesProfiles();
    void failedSaveKeepsTheProfileModified();
    void channelsFollowProfiles();
    void loadsLimitTrees();
    void limitsFollowTheirFiles();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Optional because a QTemporaryDir cannot be assigned anew; it is empty until the first
    // init().
    std::optional<QTemporaryDir> m_dir;
};

void DataManagerTest::userProfilesReplaceShippedOnes()
{
    writeFile(path("shipped/a"), profileXml("a", "Shipped"));
    writeFile(path("shipped/sub/b"), profileXml("b", "Mobile Radio"));
    const QString junk = writeFile(path("shipped/junk"), "junk");
    writeFile(path("user/a"), profileXml("a", "Mine"));
    QSignalSpy changed(manager(), &OvDataManager::profilesChanged);
    // Three files lie below this path, one of them in a subdirectory, but the result counts only
    // the two that gave a profile.
    QCOMPARE(manager()->addProfilePath(path("shipped"), OvProfile::SystemProfile), 2);
    const QPointer<OvProfile> shipped = manager()->getProfileForId("a");
    QCOMPARE(manager()->addProfilePath(path("user"), OvProfile::UserProfile), 1);
    // The signal comes once for a path, not once for a profile: two paths with three profiles
    // between them give two signals.
    QCOMPARE(changed.count(), 2);
    // The user's profile has the same id "a", so it takes the shipped one's place. The old object
    // is already deleted here, while its SystemProfile flag lives on in the new one.
    QVERIFY(!shipped);
    QCOMPARE(manager()->getProfileForLabel("Mine", true)->flags(), OvProfile::SystemProfile | OvProfile::UserProfile);
    // With false, a part of the label in any case is enough, so "RADIO" finds "Mobile Radio". With
    // true the whole label must match.
    QCOMPARE(manager()->getProfileForLabel("RADIO", false), manager()->getProfiles().last());
    QVERIFY(!manager()->getProfileForLabel("Radio", true));

    QSignalSpy errors(manager(), &OvDataManager::error);
    QVERIFY(!manager()->addProfileFile(junk));
    QCOMPARE(errors.value(0).value(0), "Could not create profile from file '" + junk + "'");

    // A profile without an id is no error, but it is not taken.
    changed.clear();
    QVERIFY(!manager()->addProfileFile(writeFile(path("user/anonymous"), "<profile><label>No id</label></profile>")));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!manager()->getProfileForLabel("No id", true));

    const QPointer<OvProfile> cleared = manager()->getProfileForId("a");
    manager()->clearProfiles();
    // clearProfiles() defers the deletion: the object is still alive right after the call and goes
    // once the event loop runs.
    QVERIFY(cleared);
    QTRY_VERIFY(!cleared);
}

void DataManagerTest::profilesFollowTheirFiles()
{
    const QString file = writeFile(path("a"), profileXml("a", "First"));
    QVERIFY(manager()->addProfileFile(file));
    const QPointer<OvProfile> first = manager()->getProfileForId("a");
    // Looks the profile up anew on each call, so that the waiting macros see the current object
    // even if a reload has replaced it.
    const auto label = [] { return manager()->getProfileForId("a")->label(); };

    writeFile(file, profileXml("a", "In place"));
    QTRY_COMPARE(label(), "In place");
    // A reload after writing in place leaves the existing object alive, so pointers held elsewhere
    // stay valid.
    QVERIFY(first);

    QSignalSpy errors(manager(), &OvDataManager::error);
    Ov::writeFileAtomically(file, "<broken");
    QTRY_VERIFY(!errors.isEmpty());
    // A file that no longer parses is reported, and the last good contents stay in the store.
    QCOMPARE(label(), "In place");

    // The new file carries another id, yet label() still finds the profile under "a": a reload
    // takes the label but keeps the id under which the profile was first loaded.
    Ov::writeFileAtomically(file, profileXml("other id", "By rename"));
    QTRY_COMPARE(label(), "By rename");

    QSignalSpy changed(manager(), &OvDataManager::profilesChanged);
    QFile::remove(file);
    QTRY_VERIFY(manager()->getProfiles().isEmpty());
    QCOMPARE(changed.count(), 2);
}

void DataManagerTest::savesProfiles_data()
{
    // The last two columns are the prefix passed to saveProfile() and the file expected to hold
    // the result, both relative to the temporary directory. A user's profile goes back to its own
    // file unless that lies below the prefix; a shipped one goes to the output directory.
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<uint>("flag");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("written");
    QTest::newRow("own file") << QByteArray("a") << uint(OvProfile::UserProfile) << "elsewhere"
                              << "in/source";
    QTest::newRow("shipped") << QByteArray("a") << uint(OvProfile::SystemProfile) << "elsewhere"
                             << "out/a.profile";
    QTest::newRow("below the prefix") << QByteArray("a") << uint(OvProfile::UserProfile) << "in"
                                      << "out/a.profile";
    // The slash in the id becomes an underscore, so "../x" gives the file name ".._x.profile" and
    // the file stays inside the output directory.
    QTest::newRow("id with a path") << QByteArray("../x") << 0u << "in"
                                    << "out/.._x.profile";
}

void DataManagerTest::savesProfiles()
{
    QFETCH(QByteArray, id);
    QFETCH(uint, flag);
    QFETCH(QString, prefix);
    QFETCH(QString, written);
    manager()->addProfileFile(writeFile(path("in/source"), profileXml(id, "Old")), OvProfile::Flag(flag));
    // A freshly loaded profile has no changes, so there is nothing to save and the result is
    // false.
    QVERIFY(!manager()->saveProfile(QString(id), path("out"), path(prefix)));

    OvProfile *profile = manager()->getProfileForId(id);
    profile->setLabel("Edited");
    QVERIFY(manager()->saveProfile(QString(id), path("out"), path(prefix)));
    QVERIFY(!profile->isModified());
    QVERIFY(readFile(path(written)).contains("Edited"));
    // The source file may change only in the row that names it as the target; in the others it
    // must still hold the old label.
    QCOMPARE(readFile(path("in/source")).contains("Edited"), written == "in/source");
}

void DataManagerTest::failedSaveKeepsTheProfileModified()
{
    OvProfile profile("a", {}, {});
    // The output directory is a regular file here, so no profile file can be created below it.
    QVERIFY(!manager()->saveProfile(&profile, writeFile(path("no directory"), "x"), QString()));
    QVERIFY(profile.isModified());
}

void DataManagerTest::channelsFollowProfiles()
{
    manager()->addProfileFile(writeFile(path("a"), profileXml("a", "Alpha")));
    // Loading a profile creates no channel by itself; that starts with
    // createChannelInfoFromProfiles().
    QVERIFY(!manager()->getChannelInfoForProfile("a"));
    manager()->createChannelInfoFromProfiles();
    const OvChannelInfo *alpha = manager()->getChannelInfoForName("Alpha");
    QVERIFY(alpha);
    QCOMPARE(manager()->getChannelInfoForProfile("a"), alpha);

    OvProfile captured("a:2", {}, {});
    QVERIFY(!manager()->getChannelInfoForProfile(&captured));
    // Only this flag makes ":2" count as a suffix. Without it "a:2" is an id of its own and
    // matches no channel.
    captured.setFlags(OvProfile::SuffixedId);
    QCOMPARE(manager()->getChannelInfoForProfile(&captured), alpha);

    QSignalSpy changed(manager(), &OvDataManager::channelInfoDataChanged);
    // Once the channels have been created, later profiles get theirs without another call, and the
    // root gains no second child for it.
    manager()->addProfileFile(writeFile(path("b"), profileXml("b", "Beta")));
    QCOMPARE(changed.count(), 2);
    QVERIFY(manager()->getChannelInfoForName("Beta"));
    QCOMPARE(manager()->getChannelInfoRoot()->childCount(), 1);
}

void DataManagerTest::loadsLimitTrees()
{
    const auto *builtIn = new OvLimitIcnirpPopulation(EMU_VM);
    // The file gets the same name as the built-in limit, to see which of the two a lookup returns.
    writeFile(path("a.xml"), limitXml(builtIn->name().toUtf8()));
    writeFile(path("sub/b"), limitXml("B"));
    writeFile(path("sub/junk"), "junk");
    // The link leads back to the top of the tree. Following it would load the same files again or
    // descend without end, but the count stays at 2.
    QVERIFY(QFile::link(m_dir->path(), path("sub/up")));

    QSignalSpy errors(manager(), &OvDataManager::error);
    QCOMPARE(manager()->addLimitPath(m_dir->path()), 2);
    QCOMPARE(errors.count(), 1);
    manager()->addInternalLimit(builtIn);
    // A shared name is listed twice, as neither limit displaces the other; the lookup below
    // returns the built-in one, although it was added last.
    QCOMPARE(manager()->getLimitNames(), QStringList({builtIn->name(), builtIn->name(), "B"}));
    QCOMPARE(manager()->getLimitForName(builtIn->name()), builtIn);

    delete manager();
    QVERIFY(manager()->getLimitNames().isEmpty());
}

void DataManagerTest::limitsFollowTheirFiles()
{
    const QString file = writeFile(path("limit.xml"), limitXml("First"));
    QCOMPARE(manager()->addLimitPath(file), 1);
    const QPointer<const OvLimit> first = manager()->getLimitForName("First");

    QSignalSpy errors(manager(), &OvDataManager::error);
    Ov::writeFileAtomically(file, "<broken");
    QTRY_VERIFY(!errors.isEmpty());
    QVERIFY(first);

    // The second round shows that the file is still followed after it has been replaced once.
    for (const QByteArray name : {"Second", "Third"}) {
        // While a reader holds the replaced file open, the system does not report its removal.
        QFile reader(file);
        QVERIFY(reader.open(QIODevice::ReadOnly));
        Ov::writeFileAtomically(file, limitXml(name));
        QTRY_COMPARE(manager()->getLimitNames(), QStringList(name));
    }
    // Unlike the broken file, a valid replacement does away with the old limit object.
    QVERIFY(!first);

    QFile::remove(file);
    QTRY_VERIFY(manager()->getLimitNames().isEmpty());
}

OV_TEST_MAIN(DataManagerTest)
#include "tst_datamanager.moc"
