/*
 * Checks how the manager loads calibration curves, shows them in lookups and writes edits back to
 * XML files. Files are prepared in the shared and user folders, the store is changed through the
 * manager, and the result is compared twice: as lookups show it and as a separate read of the file
 * shows it. Both sides are reduced to short texts such as "A=1 B=2". The recurring rule is that
 * store and file agree: an edit that cannot be written is reported and changes neither.
 */
#include "core/values/ovfileio.h"
#include "core/values/ovstoragelocation.h"
#include "data/manager/ovdatamanager.h"
#include "tests/support/ovtestmain.h"

#include <QSignalSpy>

using OvTest::readFile;
using OvTest::writeFile;

namespace {

constexpr auto Antenna = OvCalibrationData::Antenna;
// The helpers put their levels at this frequency and describe() reads the gain there, so one
// number stands for a whole curve.
const OvFrequency frequency(1000, OvFrequency::Hz);

/// A calibration file from texts such as "A=1": one curve with one gain each.
QByteArray curvesXml(const QByteArrayList &curves)
{
    QByteArray xml = "<calibration>";
    for (const QByteArray &curve : curves) {
        // "A=1" splits into the label "A" and the gain "1". Both go into the XML as they are, so a
        // label must hold neither an equals sign nor a quote.
        const QByteArrayList parts = curve.split('=');
        xml += "<object label='" + parts[0] + "'><level frequency='1000' gain='" + parts[1] + "'/></object>";
    }
    return xml + "</calibration>";
}

QString describe(const QList<OvCalibrationData> &curves)
{
    // A curve labelled A with gain 1 at 1000 Hz becomes "A=1", and several are joined by blanks in
    // list order. A curve without levels reads as 0.
    QStringList texts;
    for (const OvCalibrationData &curve : curves)
        texts.append(QStringLiteral("%1=%2").arg(curve.label()).arg(curve.valueAt(frequency, true)));
    return texts.join(' ');
}

QString onDisk(const QString &file)
{
    // Reads the file without going through the manager, so the result shows what was really
    // written and not what the store believes.
    QList<OvCalibrationData> curves;
    OvCalibrationData::readAll(file, curves, Antenna);
    return describe(curves);
}

OvDataManager *manager()
{
    return OvDataManager::instance();
}

QString inStore(OvCalibrationData::CalibrationType type = Antenna)
{
    // Goes through names and lookups, so curves hidden by another of the same label do not appear.
    // getCalibrationsForType() is the way to see those too.
    QList<OvCalibrationData> curves;
    for (const QString &label : manager()->getCalibrationNames(type))
        curves.append(manager()->getCalibrationForName(label, type));
    return describe(curves);
}

OvCalibrationData antenna(const QString &label, double gain)
{
    OvCalibrationData curve;
    curve.setLabel(label);
    curve.setType(Antenna);
    curve.addLevel(frequency, gain);
    return curve;
}

} // namespace

class CalibrationStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void loadingWritesNothing();
    void keepsTypesApart();
    void followsItsFiles();
    void editsOfSharedCurvesGoToTheUser();
    void renamesAndRemovesUserCurves();
    void editsOnlyTheCurveThatLookupsShow();
    void renamingDisplacesNoCurve();
    void editsKeepTheRestOfAHandMadeFile();
    void leavesSiblingDirectoriesAlone();
    void neverOverwritesABrokenFile();
    void reportsFailedWrites();
    void saysWhyALabelCannotBeWritten();
    void refusedEditsLeaveTheStoreAsTheFile();
    void editsKeepObjectsOfEveryShape();

private:
    QString m_shared;
    QString m_user;
};

void CalibrationStoreTest::initTestCase()
{
    // The shared folder is looked for around the executable, so it lies in the build tree. Making it the
    // first candidate keeps the test away from the data of an installed application.
    QVERIFY(QDir(QCoreApplication::applicationDirPath()).mkpath("data"));
    // Both paths are asked for once and used by all tests; cleanup() removes the two folders with
    // their contents.
    m_shared = OvStorageLocation::calibrationPath(OvStorageLocation::SharedStorage, Antenna);
    m_user = OvStorageLocation::calibrationPath(OvStorageLocation::UserStorage, Antenna);
}

void CalibrationStoreTest::cleanup()
{
    // The manager follows its files, so it goes first; otherwise it would still be there to react
    // while the folders are removed.
    delete manager();
    QDir(m_shared).removeRecursively();
    QDir(m_user).removeRecursively();
}

void CalibrationStoreTest::loadingWritesNothing()
{
    const QString own = writeFile(m_user + "/a.xml", curvesXml({"A=1"}));
    const QString other = writeFile(m_user + "/sub/b.caldata", curvesXml({"B=2", "A=3"}));
    // Only this file is skipped for its ending; .xml, .caldata and .offsets files are read, also
    // in subdirectories.
    writeFile(m_user + "/ignored.txt", curvesXml({"C=4"}));
    const QString broken = writeFile(m_user + "/z.offsets", "<broken");
    QSignalSpy errors(manager(), &OvDataManager::error);

    // Given a file in place of a directory, the call returns no labels.
    QVERIFY(manager()->addCalibrationPath(own, Antenna).isEmpty());
    // The result lists the labels as they were loaded, repeats included: A from a.xml, then B and
    // A from sub/b.caldata.
    QCOMPARE(manager()->addCalibrationPath(m_user, Antenna), QStringList({"A", "B", "A"}));
    // Of two curves with the same label, lookups show the one loaded later, here A=3 over A=1. The
    // next line shows that the hidden one is still held.
    QCOMPARE(inStore(), "A=3 B=2");
    QCOMPARE(describe(manager()->getCalibrationsForType(Antenna)), "A=1 B=2 A=3");
    QCOMPARE(readFile(own), curvesXml({"A=1"}));
    QCOMPARE(readFile(other), curvesXml({"B=2", "A=3"}));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors[0][0], "Could not read calibration data from file '" + broken + "'");
}

void CalibrationStoreTest::keepsTypesApart()
{
    manager()->addCalibrationFile(writeFile(m_user + "/a.xml", curvesXml({"A=1"})), Antenna);
    manager()->addCalibrationFile(writeFile(m_user + "/c.xml", curvesXml({"A=2"})), OvCalibrationData::Cable);
    QCOMPARE(inStore(), "A=1");
    // Asking for all types brings both curves named A into one lookup, and the one added later
    // shows.
    QCOMPARE(inStore(OvCalibrationData::AllTypes), "A=2");
    // A failed lookup returns a curve with an empty label, which is how a caller can tell.
    QVERIFY(manager()->getCalibrationForName("A", OvCalibrationData::Probe).label().isEmpty());

    OvCalibrationData untyped;
    untyped.setLabel("any");
    // A curve whose type was not set answers lookups for a specific type as well. With "-" in
    // place of a file name it stays in memory only.
    manager()->addCalibrationData(untyped, "-");
    QCOMPARE(manager()->getCalibrationForName("any", Antenna).label(), "any");
    QVERIFY(!QFile::exists("-"));

    manager()->clearCalibrationData(OvCalibrationData::Cable);
    // With the cable curve gone, the antenna curve of the same label shows again. The untyped
    // curve is not touched by clearing another type.
    QCOMPARE(inStore(OvCalibrationData::AllTypes), "A=1 any=0");
}

void CalibrationStoreTest::followsItsFiles()
{
    const QString file = m_user + "/a.xml";
    // The file was not loaded before; adding a curve with its name is enough for the store to
    // follow it.
    manager()->addCalibrationData(antenna("A", 1), file);
    writeFile(file, curvesXml({"B=2"}));
    QTRY_COMPARE(inStore(), "B=2");
    // Two replacements in a row show that the file is still followed after the first one took its
    // place.
    for (const QByteArray curve : {"B=3", "C=4"}) {
        Ov::writeFileAtomically(file, curvesXml({curve}));
        QTRY_COMPARE(inStore(), curve);
    }
    QFile::remove(file);
    QTRY_COMPARE(inStore(), "");
}

void CalibrationStoreTest::editsOfSharedCurvesGoToTheUser()
{
    const QString shared = writeFile(m_shared + "/a.xml", curvesXml({"A=1", "B=2"}));
    // This user file has the same name as the shared one but has not been loaded when the edit
    // arrives.
    const QString unread = writeFile(m_user + "/a.xml", curvesXml({"Mine=9"}));
    manager()->addCalibrationPath(m_shared, Antenna);

    // The edit goes to the user file of the same name. That file is read first, so its curve
    // "Mine" enters the store and stays in the file ahead of the new one.
    manager()->updateCalibrationData(antenna("A", 5));
    // Updating a label that the store does not hold adds nothing, neither here nor in a file.
    manager()->updateCalibrationData(antenna("Unknown", 5));
    // B leaves the store only; the shared file keeps both curves.
    manager()->removeCalibrationData("B", Antenna, true);
    QCOMPARE(inStore(), "A=5 Mine=9");
    QCOMPARE(onDisk(unread), "Mine=9 A=5");
    QCOMPARE(readFile(shared), curvesXml({"A=1", "B=2"}));
}

void CalibrationStoreTest::renamesAndRemovesUserCurves()
{
    const QString file = writeFile(m_user + "/a.xml", curvesXml({"A=1", "B=2"}));
    manager()->addCalibrationFile(file, Antenna);
    // The second argument names the curve to replace. The new one takes its place in the file,
    // ahead of B, and the old label disappears.
    manager()->updateCalibrationData(antenna("C", 1), "A");
    QCOMPARE(onDisk(file), "C=1 B=2");
    manager()->removeCalibrationData("B", Antenna, true);
    QCOMPARE(onDisk(file), "C=1");
    manager()->updateCalibrationData(antenna("D", 1), "C");
    QCOMPARE(onDisk(file), "D=1");
    QCOMPARE(inStore(), "D=1");

    // With false the curve leaves the store but not the file, so updateFile() brings it back. With
    // true it is removed from the file as well.
    manager()->removeCalibrationData("D", Antenna, false);
    QCOMPARE(inStore(), "");
    manager()->updateFile(file);
    QCOMPARE(inStore(), "D=1");
    manager()->removeCalibrationData("D", Antenna, true);
    // D was the last curve, so the file itself is deleted instead of being left without curves.
    QVERIFY(!QFile::exists(file));
}

void CalibrationStoreTest::editsOnlyTheCurveThatLookupsShow()
{
    // Loaded in this order, lookups show A=4, the last of three curves named A, and B=2 from the
    // first file.
    const QString hidden = writeFile(m_user + "/a.xml", curvesXml({"A=1", "B=2"}));
    const QString shown = writeFile(m_user + "/b.xml", curvesXml({"A=3", "A=4"}));
    manager()->addCalibrationPath(m_user, Antenna);

    manager()->updateCalibrationData(antenna("A", 5));
    manager()->updateCalibrationData(antenna("B", 6));
    // Reading the first file again must not move its A=1 in front of the edited curve in the
    // second.
    manager()->updateFile(hidden);
    QCOMPARE(inStore(), "A=5 B=6");
    // Only the second A changed, since it was the one shown; its twin in the same file keeps its
    // gain.
    QCOMPARE(onDisk(shown), "A=3 A=5");

    manager()->removeCalibrationData("A", Antenna, true);
    // Removing the shown curve uncovers the one before it, A=3, and leaves A=1 in the other file
    // alone.
    QCOMPARE(inStore(), "A=3 B=6");
    QCOMPARE(onDisk(shown), "A=3");
    QCOMPARE(onDisk(hidden), "A=1 B=6");
}

void CalibrationStoreTest::renamingDisplacesNoCurve()
{
    const QString unread = writeFile(m_user + "/a.xml", curvesXml({"Mine=9"}));
    manager()->addCalibrationFile(writeFile(m_shared + "/a.xml", curvesXml({"A=1"})), Antenna);
    QSignalSpy errors(manager(), &OvDataManager::error);

    QSignalSpy changes(manager(), &OvDataManager::calibrationDataChanged);

    // Renaming A to "Mine" would have to go to the user file, which already holds a curve of that
    // name. The edit is refused with one error, and "Mine" becomes visible since the file had to
    // be read to find out.
    manager()->updateCalibrationData(antenna("Mine", 1), "A");
    QCOMPARE(errors.count(), 1);
    QCOMPARE(inStore(), "A=1 Mine=9");
    QCOMPARE(onDisk(unread), "Mine=9");
    // The signal comes once, for the curve that was read, although the edit itself failed.
    QCOMPARE(changes, QList<QVariantList>{{QVariant::fromValue(Antenna)}});

    // The file read for the refused edit is the store's now, and followed like any other.
    Ov::writeFileAtomically(unread, curvesXml({"Mine=9", "Extra=3"}));
    QTRY_COMPARE(inStore(), "A=1 Extra=3 Mine=9");
    manager()->updateCalibrationData(antenna("A", 5));
    // An edit that displaces nothing is accepted and appended behind the curves already there.
    QCOMPARE(onDisk(unread), "Mine=9 Extra=3 A=5");
}

void CalibrationStoreTest::editsKeepTheRestOfAHandMadeFile()
{
    // Besides two ordinary curves the file holds a foreign element, an object without a label, an
    // extra attribute and a level without a gain. An edit may not drop these.
    const QString file = writeFile(
        m_user + "/a.xml", "<calibration><meta by='me'/><object><level frequency='1000' gain='7'/></object>"
                           "<object label='A' note='x'><level frequency='1000' gain='1'/><level frequency='2'/>"
                           "</object><object label='B'><level frequency='1000' gain='2'/></object></calibration>");
    manager()->addCalibrationFile(file, Antenna);

    manager()->updateCalibrationData(antenna("A", 5));
    manager()->removeCalibrationData("B", Antenna, true);
    manager()->updateCalibrationData(antenna("R", 5), "A");
    // Only the label and the changed gain of the edited object differ; the gain is written with
    // three decimals. The object without a label stays in the file but does not show up in the
    // store.
    QCOMPARE(readFile(file), "<calibration><meta by='me'/><object><level frequency='1000' gain='7'/></object>"
                             "<object label='R' note='x'><level frequency='1000' gain='5.000'/><level frequency='2'/>"
                             "</object></calibration>");
    QCOMPARE(inStore(), "R=5");
}

void CalibrationStoreTest::leavesSiblingDirectoriesAlone()
{
    // The path starts with the same characters as the user folder but lies beside it, so a plain
    // comparison of the beginnings would take it for a user file.
    const QString file = writeFile(m_user + "_old/a.xml", curvesXml({"A=1"}));
    manager()->addCalibrationFile(file, Antenna);
    manager()->removeCalibrationData("A", Antenna, true);
    QCOMPARE(inStore(), "");
    // The file is not in the user folder, so removal ends in the store even though the argument
    // asks for the file too.
    QCOMPARE(onDisk(file), "A=1");
}

void CalibrationStoreTest::neverOverwritesABrokenFile()
{
    const QString unread = writeFile(m_user + "/unread.xml", "<broken");
    const QString loaded = writeFile(m_user + "/loaded.xml", curvesXml({"A=1"}));
    manager()->addCalibrationFile(loaded, Antenna);
    const QSignalSpy readErrors(manager(), &OvDataManager::error);
    Ov::writeFileAtomically(loaded, "<broken");
    QTRY_VERIFY(!readErrors.isEmpty());
    // The file can no longer be parsed, so the removal cannot be written and the curve stays in
    // the store as well.
    manager()->removeCalibrationData("A", Antenna, true);
    QCOMPARE(inStore(), "A=1");

    // The rule holds for a file the store has not seen and for one that it loaded while it was
    // still valid.
    for (const QString &file : {unread, loaded}) {
        QSignalSpy errors(manager(), &OvDataManager::error);
        manager()->addCalibrationData(antenna("B", 2), file);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(readFile(file), "<broken");
    }
    Ov::writeFileAtomically(loaded, curvesXml({"A=3"}));
    // The file is still followed after all the refusals, so a valid version replaces the old
    // contents.
    QTRY_COMPARE(inStore(), "A=3");
}

void CalibrationStoreTest::reportsFailedWrites()
{
    const QString file = writeFile(m_user + "/a.xml", curvesXml({"A=1", "B=2"}));
    manager()->addCalibrationFile(file, Antenna);
    // Unlike permissions, a directory in the file's place also stops root.
    QVERIFY(QFile::remove(file) && QDir().mkdir(file));

    QSignalSpy errors(manager(), &OvDataManager::error);
    // An update, a rename, a removal and an addition, all aimed at the blocked file. They give one
    // error apiece that names the file, and the store stays as it was.
    manager()->updateCalibrationData(antenna("A", 5));
    manager()->updateCalibrationData(antenna("C", 5), "A");
    manager()->removeCalibrationData("B", Antenna, true);
    manager()->addCalibrationData(antenna("D", 5), file);
    QCOMPARE(inStore(), "A=1 B=2");
    QCOMPARE(errors.count(), 4);
    for (const QVariantList &error : qAsConst(errors))
        QVERIFY(error[0].toString().contains(file));
}

void CalibrationStoreTest::saysWhyALabelCannotBeWritten()
{
    const QByteArray latin1 = "<?xml version='1.0' encoding='ISO-8859-1'?>" + curvesXml({"A=1"});
    const QString file = writeFile(m_user + "/a.xml", latin1);
    manager()->addCalibrationFile(file, Antenna);

    QSignalSpy errors(manager(), &OvDataManager::error);
    // The character lies outside ISO-8859-1, the encoding the file declares, so the new label
    // cannot be stored there. The message has to name both the file and the encoding.
    manager()->updateCalibrationData(antenna(QString::fromUtf16(u"Antenne \U0001f4e1"), 1), "A");
    QCOMPARE(errors.count(), 1);
    const QString message = errors[0][0].toString();
    QVERIFY2(message.contains(file) && message.contains("ISO-8859-1"), qPrintable(message));
    QCOMPARE(readFile(file), latin1);
}

void CalibrationStoreTest::refusedEditsLeaveTheStoreAsTheFile()
{
    // The byte \xfc is a letter in ISO-8859-1 but not valid UTF-8 on its own, so writing the file
    // in another encoding would show in the comparison.
    const QByteArray latin1 = "<?xml version='1.0' encoding='ISO-8859-1'?>\n<calibration>\n"
                              "  <object label='Antenne' place='Z\xfcrich'>\n"
                              "    <level frequency='1000' gain='1.5'/>\n  </object>\n</calibration>\n";
    const QString file = writeFile(m_user + "/a.xml", latin1);
    manager()->addCalibrationFile(file, Antenna);
    QSignalSpy errors(manager(), &OvDataManager::error);

    manager()->updateCalibrationData(antenna(QString::fromUtf16(u"Antenne \U0001f4e1"), 1.5), "Antenne");
    auto unmeasured = antenna("Antenne", 1.5);
    // The label is fine this time; it is the added level of -150 that makes the update fail. The
    // store must not keep it either, hence the count of one level below.
    unmeasured.addLevel(OvFrequency(2000, OvFrequency::Hz), -150);
    manager()->updateCalibrationData(unmeasured);
    QCOMPARE(errors.count(), 2);
    QCOMPARE(readFile(file), latin1);
    QCOMPARE(manager()->getCalibrationNames(Antenna), QStringList{"Antenne"});
    QCOMPARE(manager()->getCalibrationForName("Antenne", Antenna).level().size(), 1);

    manager()->updateCalibrationData(antenna("Antenne X", 1.5), "Antenne");
    QCOMPARE(errors.count(), 2);
    // The accepted rename changes the label and no other byte. The gain is equal, so it stays
    // "1.5" and is not rewritten as "1.500".
    QCOMPARE(readFile(file), QByteArray(latin1).replace("'Antenne'", "'Antenne X'"));
}

void CalibrationStoreTest::editsKeepObjectsOfEveryShape()
{
    // Covers an object closed in its own tag and one nested in another. Line breaks and
    // indentation count too, since the result is compared as text.
    const QByteArray made = R"(<calibration>
  <object label="Empty"/>
  <object label="Outer">
    <level frequency="1000" gain="1"/>
    <object label="Inner" serial="2"><level frequency="1000" gain="1" note="n"/></object>
  </object>
</calibration>
)";
    const QString file = writeFile(m_user + "/a.xml", made);
    manager()->addCalibrationFile(file, Antenna);
    QSignalSpy errors(manager(), &OvDataManager::error);

    auto filled = antenna("Empty", 2);
    // Added after the level at 1000 Hz but written before it, as levels go into the file by rising
    // frequency.
    filled.addLevel(OvFrequency(5, OvFrequency::Hz), 3);
    manager()->updateCalibrationData(filled);
    manager()->removeCalibrationData("Outer", Antenna, true);
    QCOMPARE(errors.count(), 0);
    // Removing the outer object moves the inner one up into its place with all its attributes, so
    // a nested curve does not vanish with its parent.
    QCOMPARE(readFile(file), R"(<calibration>
  <object label="Empty"><level frequency="5" gain="3.000"/><level frequency="1000" gain="2.000"/></object>
  <object label="Inner" serial="2"><level frequency="1000" gain="1" note="n"/></object>
</calibration>
)");
    QCOMPARE(onDisk(file), "Empty=2 Inner=1");
}

OV_TEST_MAIN(CalibrationStoreTest)
#include "tst_datamanager_calibration.moc"
