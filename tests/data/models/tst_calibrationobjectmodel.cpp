/*
 * Checks the tree model of calibration curves against the files behind it. A fixture registers
 * four cables with the data manager singleton, puts a model over them and logs its structural
 * signals. The tests edit, rename or remove through model indexes, then compare that log and read
 * the points back from disk. The singleton and the user directory are shared state, which
 * cleanup() wipes after each test.
 */
#include "core/values/ovstoragelocation.h"
#include "data/manager/ovdatamanager.h"
#include "data/models/ovcalibrationobjectmodel.h"
#include "tests/support/ovtestmain.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QLineEdit>
#include <QTreeView>

namespace {

using Model = OvCalibrationObjectModel;
constexpr auto Cable = OvCalibrationData::Cable;
const QString Untouched = QStringLiteral("100:1 200:2 400:6");

QString userDirectory()
{
    return OvStorageLocation::calibrationPath(OvStorageLocation::UserStorage, Cable);
}

QString fileOf(const QString &label)
{
    return userDirectory() + '/' + label + ".xml";
}

// Serves both as file content and as the search key for indexForObject(). The key must still find
// a cable whose gains were edited, so the lookup may not depend on the points.
OvCalibrationData curve(const QString &label)
{
    OvCalibrationData curve;
    curve.setLabel(label);
    curve.setType(Cable);
    curve.setLevel({{OvFrequency("100 MHz"), 1.0}, {OvFrequency("200 MHz"), 2.0}, {OvFrequency("400 MHz"), 6.0}});
    return curve;
}

/// What the file of a curve holds, as "MHz:gain" pairs.
QString savedPoints(const QString &label)
{
    QList<OvCalibrationData> curves;
    OvCalibrationData::readAll(fileOf(label), curves, Cable);
    QStringList points;
    // If nothing was read, value(0) yields a default curve, so the comparison fails rather than
    // the access. The local copy keeps begin() and end() on one container.
    const auto level = curves.value(0).level();
    for (auto point = level.begin(); point != level.end(); ++point)
        points << QString("%1:%2").arg(point.key().floatValue(OvFrequency::MHz)).arg(point.value());
    return points.join(' ');
}

/// The model over four cables, under the tester, with a log of its structural changes.
struct Fixture
{
    Fixture()
    {
        // The first two labels have the same hash.
        for (const char *label : {"Aa", "BB", "C", "D"})
            OvDataManager::instance()->addCalibrationData(curve(label), fileOf(label));
        // Connected after the cables are added, so signals raised by adding them stay out of the
        // log.
        QObject::connect(&model, &Model::rowsInserted, [this] { log << "insert"; });
        QObject::connect(&model, &Model::rowsRemoved, [this] { log << "remove"; });
        QObject::connect(&model, &Model::rowsMoved, [this] { log << "move"; });
        QObject::connect(&model, &Model::modelReset, [this] { log << "reset"; });
    }

    // Searches anew on each call: edits end in a model reset, which invalidates plain indexes, so
    // an index must be fetched again after an edit.
    QModelIndex object(const QString &label) const { return model.indexForObject(curve(label)); }

    Model model;
    QAbstractItemModelTester tester{&model};
    QStringList log;
};

} // namespace

class CalibrationObjectModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void showsTheTree();
    void editsPoints_data();
    void editsPoints();
    void keepsTheGainUnderADecimalComma();
    void renames();
    void removesRows();
};

// Runs after each test function and each data row, when the local Fixture is already gone. Without
// it, edited curves and files would carry over into the next row.
void CalibrationObjectModelTest::cleanup()
{
    delete OvDataManager::instance();
    QDir(userDirectory()).removeRecursively();
}

void CalibrationObjectModelTest::showsTheTree()
{
    Fixture f;
    const QModelIndex object = f.object("BB");
    QCOMPARE(f.model.rowCount(f.model.index(0, 0)), 4);
    QCOMPARE(object.parent().data().toString(), "Cable");
    QCOMPARE(f.model.getCalObject(object).label(), "BB");
    QVERIFY(f.model.getCalObject(object.parent()).isEmpty());
    QVERIFY(!f.model.indexForObject({}).isValid());

    const QModelIndex point = f.model.index(1, Model::FrequencyColumn, object);
    QCOMPARE(point.parent(), object);
    QCOMPARE(point.data(Model::LevelRole).toInt(), 3);
    QCOMPARE(point.data().toString(), "200.000 MHz");
    QCOMPARE(point.data(Qt::EditRole).toLongLong(), 200'000'000);
    QCOMPARE(point.siblingAtColumn(Model::GainColumn).data().toString(), "2 dB");
    // The three points take rows 0 to 2; row 3 is the extra row for typing a new point.
    QCOMPARE(point.siblingAtRow(3).data().toString(), "-- add value --");
}

void CalibrationObjectModelTest::editsPoints_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("log");
    const int frequency = Model::FrequencyColumn;
    const int gain = Model::GainColumn;
    QTest::newRow("last number") << 1 << gain << "3 or -4.5 0 dB"
                                 << "100:1 200:-4.5 400:6"
                                 << "reset";
    QTest::newRow("no number") << 1 << gain << "nan"
                               << "100:1 200:0 400:6"
                               << "reset";
    // A gain typed without a frequency creates a point at 0 MHz, which sorts to the front.
    QTest::newRow("gain in add row") << 3 << gain << "7"
                                     << "0:7 " + Untouched << "insert reset";
    // The gain of a new point is read off the curve: halfway between 200:2 and 400:6 it is 2 + 0.5
    // * 4 = 4.
    QTest::newRow("new point") << 3 << frequency << "300 MHz"
                               << "100:1 200:2 300:4 400:6"
                               << "insert reset";
    QTest::newRow("move down") << 0 << frequency << "300000000"
                               << "200:2 300:4 400:6"
                               << "move reset";
    // Below the lowest point the curve yields 0. The moved point neither keeps its gain of 6 nor
    // gets 0.5 by extending the line through 100:1 and 200:2.
    QTest::newRow("move up") << 2 << frequency << "50 MHz"
                             << "50:0 100:1 200:2"
                             << "move reset";
    // The old point still counts when the new gain is read: 200:2 and 400:6 give 4 at 300 MHz,
    // whereas 100:1 and 400:6 alone would give 4.33. The order of rows stays the same, so no move
    // is signalled.
    QTest::newRow("same row") << 1 << frequency << "300 MHz"
                              << "100:1 300:4 400:6"
                              << "reset";
    QTest::newRow("same frequency") << 1 << frequency << "200 MHz" << Untouched << "reset";
    QTest::newRow("negative") << 1 << frequency << "-1"
                              << "100:1 400:6"
                              << "remove reset";
    // Another row already holds 400 MHz. The empty log stands for a refused edit, for which
    // setData() must return false.
    QTest::newRow("taken") << 1 << frequency << "400 MHz" << Untouched << "";
}

void CalibrationObjectModelTest::editsPoints()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(QString, log);
    Fixture f;
    QCOMPARE(f.model.setData(f.model.index(row, column, f.object("BB")), value), !log.isEmpty());
    QTEST(savedPoints("BB"), "points");
    // The label of this cable has the same hash as the edited one, so a lookup by hash alone could
    // change the wrong curve.
    QCOMPARE(savedPoints("Aa"), Untouched);
    QCOMPARE(f.log.join(' '), log);
}

void CalibrationObjectModelTest::keepsTheGainUnderADecimalComma()
{
    const OvTest::ScopedLocale german(QLocale::German);
    Fixture f;
    const auto gainCell = [&f] { return f.model.index(0, Model::GainColumn, f.object("C")); };
    f.model.setData(gainCell(), 2.5);

    QTreeView view;
    view.setModel(&f.model);
    view.edit(gainCell());
    auto *editor = qobject_cast<QLineEdit *>(view.indexWidget(gainCell()));
    QVERIFY(editor);
    QCOMPARE(editor->text(), "2,5 dB");
    // The first setData() has already logged a reset, which would satisfy the wait below at once.
    f.log.clear();
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits on Return through the event loop, so the change arrives later. Reading
    // "2,5 dB" back must give 2.5 although the user typed nothing.
    QTRY_VERIFY(f.log.contains("reset"));
    QCOMPARE(savedPoints("C"), "100:2.5 200:2 400:6");
}

void CalibrationObjectModelTest::renames()
{
    Fixture f;
    QVERIFY(!f.model.setData(f.object("Aa"), ""));
    QVERIFY(!f.model.setData(f.object("Aa"), "BB"));
    QVERIFY(f.log.isEmpty());

    QVERIFY(f.model.setData(f.object("Aa"), "Z"));
    QCOMPARE(f.log.join(' '), "reset");
    // Curves are sorted by label, so the renamed one goes from row 0 to row 3, announced by a
    // reset alone.
    QCOMPARE(f.object("Z").row(), 3);
    QCOMPARE(OvDataManager::instance()->getCalibrationNames(Cable).join(' '), "BB C D Z");

    // The antenna shares the file of cable C. Its label is therefore taken for C as well, although
    // the types differ.
    OvCalibrationData antenna = curve("Horn");
    antenna.setType(OvCalibrationData::Antenna);
    OvDataManager::instance()->addCalibrationData(antenna, fileOf("C"));
    QVERIFY(!f.model.setData(f.object("C"), "Horn"));
    QVERIFY(f.object("C").isValid() && f.model.indexForObject(antenna).isValid());

    // Extra attributes, exponents and a fractional frequency show whether a rename rewrites the
    // file. Only the label may change; all other bytes, including object X, must stay.
    const QByteArray handMade =
        "<calibration>\n <object label='Y' by='me'>\n  <level frequency='1e8' gain='1.2345'/>\n"
        "  <level frequency='2e8' gain='-150' note='off'/>\n </object>\n"
        " <object label='X'><level frequency='100000000.4' gain='2'/></object>\n</calibration>\n";
    const QString file = OvTest::writeFile(userDirectory() + "/hand.xml", handMade);
    OvDataManager::instance()->addCalibrationFile(file, Cable);
    QVERIFY(f.model.setData(f.object("Y"), "W"));
    QCOMPARE(OvTest::readFile(file), QByteArray(handMade).replace("label='Y'", "label='W'"));
}

void CalibrationObjectModelTest::removesRows()
{
    Fixture f;
    QVERIFY(!f.model.removeRows(0, 1));
    QVERIFY(!f.model.removeRows(0, 1, f.model.index(0, 0)));

    // Rows 1 and 2 are BB and C. Removing a curve also deletes its file.
    QVERIFY(f.model.removeRows(1, 2, f.object("Aa").parent()));
    QCOMPARE(QDir(userDirectory()).entryList(QDir::Files).join(' '), "Aa.xml D.xml");
    // The count reaches past the end and over the extra row. It is cut to the two points that
    // exist, and the call still succeeds.
    QVERIFY(f.model.removeRows(1, 9, f.object("D")));
    QCOMPARE(savedPoints("D"), "100:1");
    QCOMPARE(savedPoints("Aa"), Untouched);
    QCOMPARE(f.log.join(' '), "remove reset remove reset");
}

OV_TEST_MAIN(CalibrationObjectModelTest)
#include "tst_calibrationobjectmodel.moc"
