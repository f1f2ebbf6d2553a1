/*
 * Loads limit files into an editable model, saves them and checks what was written. Saved files
 * are mostly judged through OvLimit::readAll(), so they must mean the same but need not match byte
 * for byte. Faulty files must leave the loaded rows alone and report through loadError, and a
 * failed save must leave the old file intact. Tests with hostile files run themselves again in a
 * child process, so that a crash or a memory limit stays there.
 */
#include "core/sweep/limits/ovlimit.h"
#include "core/values/ovxml.h"
#include "data/models/ovlimitmodel.h"
#include "tests/support/ovtestchild.h"
#include "tests/support/ovtestdisk.h"
#include "tests/support/ovtestdom.h"
#include "tests/support/ovtestmain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

// The digits exceed what the cells display, the description exists both as attribute and as
// element, and the section stands between two levels. The second limit leaves nearly all to the
// defaults.
const QByteArray Limits = R"(<data>
  <limit name="Site &amp; roof" begin="123456789" end="2400000001" color="#ff0000" description="hidden">
    <description>Two
lines</description>
    <level frequency="2000000001" interpolation="2">0.123456789</level>
    <section beginFrequency="0" endFrequency="400000000.5" beginValue="87" endValue="27.5123456"/>
    <level frequency="4100000">61</level>
  </limit>
  <limit name="Bare" measureunit="15"/>
</data>)";

/// All that a measurement sees of the limits of a file.
QStringList limitsIn(const QString &path)
{
    QList<const OvLimit *> limits;
    OvLimit::readAll(path, limits);
    QStringList facts;
    for (const OvLimit *limit : qAsConst(limits)) {
        facts << limit->name() << limit->description() << limit->color() << QString::number(limit->measureUnit());
        // Seventeen significant digits tell any two doubles apart, so a value that changes in its
        // last bit on saving is noticed.
        for (const OvFrequency &frequency : limit->checkPointFrequencies())
            facts << QString::asprintf("%.17g: %.17g", frequency.floatValue(), limit->value(frequency));
    }
    // readAll() fills the list with objects that the caller has to delete.
    qDeleteAll(limits);
    return facts;
}

QString rowText(const QAbstractItemModel &model, int row, const QModelIndex &parent = {})
{
    QStringList cells;
    for (int column = 0; column < model.columnCount(parent); ++column)
        cells << model.index(row, column, parent).data().toString();
    return cells.join('|');
}

} // namespace

class LimitModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row, so tests are free to overwrite m_file.
    void init() { OvTest::writeFile(m_file, Limits); }
    void showsAFile();
    void savesTheSameLimits_data();
    void savesTheSameLimits();
    void savesEdits();
    void savesEveryTypedText_data();
    void savesEveryTypedText();
    void reportsLoadErrors();
    void refusesDeepFilesBehindFaults();
    void refusesFilesThatBuildTooMuch();
    void keepsTheFileWhenWritingFails();

private:
    QTemporaryDir m_dir;
    // Initialised from m_dir, which therefore has to be declared first.
    QString m_file = m_dir.filePath("limits.xml");
};

void LimitModelTest::showsAFile()
{
    OvLimitModel model;
    const QAbstractItemModelTester tester(&model);
    QCOMPARE(model.unitLabels().value(9), "V/m");
    QVERIFY(model.loadFromFile(m_file));
    // Cells show rounded text: 123456789 Hz appears as 123.457 MHz. The description comes from the
    // element, not from the attribute "hidden", and the absent unit becomes 9.
    QCOMPARE(rowText(model, 0), "Site & roof|123.457|2400|9|Two\nlines|#ff0000|||||");
    QCOMPARE(rowText(model, 1), "Bare|0|30000|15|||||||");
    // The section gets row 0 although a level precedes it in the file. Frequencies here have seven
    // decimals, padded to 15 characters, so the half hertz of 400000000.5 still shows.
    QCOMPARE(rowText(model, 0, model.index(0, 0)), "||||||      0.0000000|    400.0000005|87|27.5123|1");
    // A level has no start, so its frequency and value stand in the end columns.
    QCOMPARE(rowText(model, 2, model.index(0, 0)), "|||||||      4.1000000||61|0");
}

// The rows name no expected result: each file is compared with its own saved copy.
void LimitModelTest::savesTheSameLimits_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("many digits") << Limits;
    QTest::newRow("no name, empty name") << QByteArray("<data><limit/><limit name=''/></data>");
    QTest::newRow("negative range") << QByteArray("<data><limit name='A' begin='-7' end='-5'/></data>");
    QTest::newRow("first of another tag")
        << QByteArray("<data><Limit name='A'><level frequency='5'>2</level></Limit><limit name='B'/></data>");
}

void LimitModelTest::savesTheSameLimits()
{
    QFETCH(QByteArray, xml);
    OvTest::writeFile(m_file, xml);
    // Under a decimal comma the saved numbers must still be readable as XML values.
    const OvTest::ScopedLocale german(QLocale::German);
    // Neither folder exists yet, so saving has to create the path.
    const QString copy = m_dir.filePath("new/folder/copy.xml");
    OvLimitModel model;
    QVERIFY(model.loadFromFile(m_file));
    QVERIFY(model.saveToFile(copy));
    // Without this check, two files that both yield no limits would count as equal.
    QVERIFY(!limitsIn(copy).isEmpty());
    QCOMPARE(limitsIn(copy), limitsIn(m_file));
}

void LimitModelTest::savesEdits()
{
    OvLimitModel model;
    const QAbstractItemModelTester tester(&model);
    QVERIFY(model.loadFromFile(m_file));
    const QModelIndex limit = model.index(0, 0);
    model.setData(limit.siblingAtColumn(OvLimitModel::BeginColumn), 4.1);
    QCOMPARE(limit.siblingAtColumn(OvLimitModel::BeginColumn).data().toString(), "      4.1000000");
    // Setting the text of an item directly has to reach the file just as setData() does: "8.2" is
    // saved as 8200000 Hz.
    model.item(0, OvLimitModel::EndColumn)->setText("8.2");
    model.setData(model.index(0, OvLimitModel::EndValueColumn, limit), 28.0);

    const QModelIndex bare = model.index(1, 0);
    QVERIFY(model.insertRows(0, 2, bare));
    // A start frequency turns the new row into a section, whose missing end is saved as 0.
    model.setData(model.index(0, OvLimitModel::BeginFrequencyColumn, bare), 4.1);
    // With only an end frequency the row becomes a level. 1.0000004 MHz is 1000000.4 Hz and is
    // saved as 1000000.
    model.setData(model.index(1, OvLimitModel::EndFrequencyColumn, bare), 1.0000004);
    QVERIFY(model.insertRow(2)); // without any items
    QVERIFY(model.saveToFile(m_file));

    const QByteArray saved = OvTest::readFile(m_file);
    for (const char *expected : {R"(begin="4100000" end="8200000")", R"(beginValue="87" endValue="28")",
                                 R"(<section beginFrequency="4100000" endFrequency="0")",
                                 R"(<level frequency="1000000" interpolation="0">0</level>)"})
        QVERIFY2(saved.contains(expected), expected);
}

void LimitModelTest::savesEveryTypedText_data()
{
    OvTest::addUncarriedCharacterRows();
}

void LimitModelTest::savesEveryTypedText()
{
    QFETCH(QString, text);
    OvLimitModel model;
    QVERIFY(model.loadFromFile(m_file));
    for (const OvLimitModel::Column column :
         {OvLimitModel::NameColumn, OvLimitModel::DescriptionColumn, OvLimitModel::ColorColumn})
        model.item(0, column)->setText(text);
    QVERIFY(model.saveToFile(m_file));

    const QString replaced = OvTest::replacedCharacterText();
    const QStringList limits = limitsIn(m_file);
    // limitsIn() lists name, description and colour first. Whatever text the row typed, all three
    // must come back as the same replacement.
    QCOMPARE(limits.mid(0, 3), QStringList({replaced, replaced, replaced}));
    // The second limit is still found, so the typed text did not break the markup after it.
    QCOMPARE(limits.filter("Bare").size(), 1);
}

void LimitModelTest::reportsLoadErrors()
{
    OvLimitModel model;
    const QAbstractItemModelTester tester(&model);
    QSignalSpy errors(&model, &OvLimitModel::loadError);
    QVERIFY(model.loadFromFile(m_file));

    // The "%2" in the path looks like a placeholder of QString::arg() and must appear unchanged in
    // the message.
    QVERIFY(!model.loadFromFile("/no/%2"));
    QCOMPARE(errors.takeFirst().first().toString(), "File '/no/%2' does not exist");
    QVERIFY(!model.loadFromFile(m_dir.path()));
    QVERIFY(errors.takeFirst().first().toString().startsWith("Could not read file"));
    QVERIFY(!model.loadFromFile(OvTest::writeFile(m_file, "<data>\n<limit")));
    QVERIFY(errors.takeFirst().first().toString().contains("(line 2, col "));
    // The outer element comes on top of the nesting by MaxXmlDepth, which takes the file over the
    // limit.
    QVERIFY(!model.loadFromFile(
        OvTest::writeFile(m_file, "<data>" + OvTest::nestedIn("<a/>", Ov::MaxXmlDepth) + "</data>")));
    QVERIFY(errors.takeFirst().first().toString().contains(Ov::xmlDepthMessage()));
    // The rows of the first load survive all the failed ones.
    QCOMPARE(model.rowCount(), 2);

    // A file without limits is valid: it replaces the rows with none, and the column headers
    // remain.
    QVERIFY(model.loadFromFile(OvTest::writeFile(m_file, "<data><note/></data>")));
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.headerData(OvLimitModel::InterpolationColumn, Qt::Horizontal).toString(), "Interpolation");
}

void LimitModelTest::refusesFilesThatBuildTooMuch()
{
    if (!OvTest::isChild()) {
        // The child runs the function of this name, so the string has to follow a renaming of the
        // test. The parent returns before the memory limit, which would otherwise hold for all
        // later tests.
        QVERIFY(OvTest::passesInChild("refusesFilesThatBuildTooMuch", OvTest::HostileFilesTimeoutMs));
        return;
    }
    OvTest::limitAddressSpace(OvTest::HostileFilesMemoryMiB);
    OvLimitModel model;
    QVERIFY(model.loadFromFile(OvTest::writeFile(m_file, "<data><limit name='kept' end='1'/></data>")));
    QSignalSpy errors(&model, &OvLimitModel::loadError);
    for (const auto &[name, xml] : OvTest::filesThatBuildTooMuch("data")) {
        QVERIFY2(!model.loadFromFile(OvTest::writeFile(m_file, xml)), name);
        // The expected message is worked out from the same text, so the model must report the
        // excess that findXmlExcess() finds.
        QVERIFY2(errors.takeFirst().first().toString().contains(Ov::findXmlExcess(xml)->message()), name);
    }
    QCOMPARE(model.rowCount(), 1);
}

void LimitModelTest::refusesDeepFilesBehindFaults()
{
    if (!OvTest::isChild()) {
        QVERIFY(OvTest::passesInChild("refusesDeepFilesBehindFaults"));
        return;
    }
    OvLimitModel model;
    QSignalSpy errors(&model, &OvLimitModel::loadError);
    for (const auto &[name, head] : OvTest::faultsTheDomReadsPast()) {
        // Both depths must give the depth message, even though a fault precedes the nesting.
        for (const int depth : {101, 100'000}) {
            QVERIFY2(!model.loadFromFile(OvTest::writeFile(m_file, OvTest::deepBehind(head, depth))), name);
            QVERIFY2(errors.takeFirst().first().toString().contains(Ov::xmlDepthMessage()), name);
        }
    }
}

void LimitModelTest::keepsTheFileWhenWritingFails()
{
    OvLimitModel model;
    QSignalSpy errors(&model, &OvLimitModel::saveError);
    QVERIFY(model.loadFromFile(m_file));

    {
        // A disk that is full after a few bytes.
        const OvTest::FileSizeLimit tiny(16);
        QVERIFY(!model.saveToFile(m_file));
    }
    // The size limit ended with the block above. The failure is reported once, and the file still
    // holds its old bytes, so saving may not truncate it before the new content is complete.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(OvTest::readFile(m_file), Limits);
}

OV_TEST_MAIN(LimitModelTest)
#include "tst_limitmodel.moc"
