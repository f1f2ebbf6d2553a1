/*
 * Checks the settings store and the search for data files, using real files below the home folder.
 * Settings, files and the working folder outlast a slot, so one slot can influence those after it;
 * Qt Test runs them in order of declaration.
 */
#include "core/values/ovsettings.h"
#include "core/values/ovstoragelocation.h"
#include "core/values/ovsysinfo.h"
#include "tests/support/ovtestmain.h"

#include <QDir>

class SettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resetRestoresExactlyTheDefaults()
    {
        OvSettings::setValue("Own/deep/key", 1);
        OvSettings::resetSettings();
        QVERIFY(!OvSettings::contains("Own/deep/key"));
        QCOMPARE(OvSettings::value("Application/locale").toString(), "en_US");
    }

    void fixedNamesSelectAnotherStore()
    {
        // Written first, so that its absence under the fixed names proves a separate store and its
        // return afterwards proves that nothing was lost.
        OvSettings::setValue("key", 1);
        OvSettings::useDefaultApplicationForSettings(true);
        QCOMPARE(OvSettings::applicationSettings()->organizationName(), "Ovrenta AG");
        QVERIFY(!OvSettings::contains("key"));
        OvSettings::useDefaultApplicationForSettings(false);
        QVERIFY(OvSettings::contains("key"));
    }

    void findsTheLanguage()
    {
        // A prefix up to the dot and the region after the underscore are both dropped: "app.fr_FR"
        // gives "fr".
        const std::pair<const char *, const char *> cases[] = {{"", "en"}, {"de_DE", "de"}, {"app.fr_FR", "fr"}};
        for (const auto &[locale, language] : cases) {
            OvSettings::setValue("Application/locale", locale);
            QCOMPARE(OvSettings::language(), language);
        }
    }

    void ownFilesHideSharedOnes()
    {
        const QString own = QDir::home().filePath("Zyn/data/a.xml");
        QCOMPARE(OvStorageLocation::dataFilename("a.xml", false), own);
        QCOMPARE(OvStorageLocation::dataFilename("a.xml", true), OvStorageLocation::findPath("data") + "/a.xml");
        // The file's existence decides, not its content: the same call gave the shared path before
        // this line.
        OvTest::writeFile(own, "");
        QCOMPARE(OvStorageLocation::dataFilename("a.xml", true), own);
        QCOMPARE(OvStorageLocation::calibrationPath(OvStorageLocation::UserStorage, OvCalibrationData::NoType),
                 QDir::home().filePath("Zyn/data/calibration"));
    }

    void searchEndsInTheWorkingFolder()
    {
        // Has to come before the file is written, to see the fallback to the application's folder.
        QCOMPARE(OvStorageLocation::findPath("rare"), QCoreApplication::applicationDirPath() + "/rare");
        const QString path = OvTest::writeFile(QDir::home().filePath("rare"), "");
        QVERIFY(QDir::setCurrent(QDir::homePath()));
        QCOMPARE(OvStorageLocation::findPath("rare"), path);
    }

    void describesThePlatform() { QVERIFY(OvSysInfo::platform().startsWith("Linux")); }
};

OV_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
