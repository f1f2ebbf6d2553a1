/*
 * Checks how a sweep is condensed into a fixed number of display columns and how levels are turned
 * into colours. The cache keeps the strongest level for each column, and the table grades the hue
 * between two end colours. Both are tested with awkward input as well: ranges beyond the data,
 * NaN, infinity, colours without a hue and a dynamic of zero.
 */
#include "data/display/ovcolorlookuptable.h"
#include "data/display/ovdisplayvaluecache.h"
#include "tests/support/ovtestmain.h"

#include <QSignalSpy>

using Levels = QVector<double>;

class DisplayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cacheKeepsTheStrongest_data();
    void cacheKeepsTheStrongest();
    void tableGradesTheHue();
    void greyEndTakesTheOtherHue();
    void colorAtStaysInsideTheTable_data();
    void colorAtStaysInsideTheTable();
};

void DisplayTest::cacheKeepsTheStrongest_data()
{
    QTest::addColumn<Levels>("levels");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<Levels>("columns");
    QTest::newRow("pairs") << Levels{-5, -3, -1, -7, -9, -8} << 0 << 5 << Levels{-3, -1, -8};
    // Ten points on three columns give 3.33 points each, so the point at index 3 straddles the
    // first boundary and its 9 appears in both columns.
    QTest::newRow("boundary counts twice") << Levels{1, 1, 1, 9, 1, 1, 1, 1, 2, 1} << 0 << 9 << Levels{9, 9, 2};
    // Columns keep their place in the whole sweep. Index 3 lies in column 1, which is taken from
    // its start at index 2 and shows 4; column 2 ends at index 4 and shows 5, not 6. Column 0 is
    // untouched.
    QTest::newRow("part of the sweep") << Levels{1, 2, 4, 3, 5, 6} << 3 << 4 << Levels{0, 4, 5};
    QTest::newRow("range beyond the sweep") << Levels{1, 2, 4, 3, 5, 6} << 0 << 99 << Levels{2, 4, 6};
    QTest::newRow("NaN never wins") << Levels{1, qQNaN(), 2, qQNaN(), 3, qQNaN()} << 0 << 5 << Levels{1, 2, 3};
    QTest::newRow("one to one") << Levels{1, 2, 3} << 1 << 2 << Levels{0, 2, 3};
    // With fewer points than columns nothing is filled in, and the initial zeros remain.
    QTest::newRow("fewer points than columns") << Levels{1, 2} << 0 << 1 << Levels{0, 0, 0};
}

void DisplayTest::cacheKeepsTheStrongest()
{
    QFETCH(Levels, levels);
    QFETCH(int, first);
    QFETCH(int, last);
    QList<OvMeasurementValue> sweep;
    for (const double level : qAsConst(levels))
        sweep.append({level, EMU_DBM, OvFrequency(sweep.count() + 1, OvFrequency::MHz)});

    OvDisplayValueCache cache(3);
    cache.update(sweep, first, last);
    Levels shown;
    for (const OvMeasurementValue &point : cache.data())
        shown.append(point.value);
    QTEST(shown, "columns");
}

void DisplayTest::tableGradesTheHue()
{
    OvColorLookupTable table(nullptr, 200, Qt::red, Qt::blue);
    QCOMPARE(table.count(), 200);
    QCOMPARE(table.at(0), QColor(Qt::red));
    // Red to blue spans hues 0 to 240, so 200 entries are 1.2 apart: entry 100 has hue 120, and
    // entry 199 has 238.8, cut to 238.
    QCOMPARE(table.at(100).rgb(), QColor(Qt::green).rgb());
    QCOMPARE(table.at(199).hue(), 238);

    QSignalSpy changed(&table, &OvColorLookupTable::colorsChanged);
    // An invalid colour keeps the previous one, here red, and the size is capped at 1000. Entry
    // 500 is then halfway to green, at hue 60.
    table.rebuild(5000, QColor(), Qt::green);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(table.count(), 1000);
    QCOMPARE(table.at(0), QColor(Qt::red));
    QCOMPARE(table.at(500).rgb(), QColor(Qt::yellow).rgb());
}

void DisplayTest::greyEndTakesTheOtherHue()
{
    // White and black have no hue, so the whole table has to use the 240 of blue, whichever end is
    // grey.
    for (const auto &[first, second] : {std::pair(Qt::white, Qt::blue), {Qt::blue, Qt::black}}) {
        const OvColorLookupTable table(nullptr, 10, first, second);
        QVERIFY(std::all_of(table.begin(), table.end(), std::mem_fn(&QColor::isValid)));
        QCOMPARE(table.at(5).hue(), 240);
    }
}

void DisplayTest::colorAtStaysInsideTheTable_data()
{
    QTest::addColumn<int>("dynamic");
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("entry");
    QTest::newRow("truncates") << 200 << 17.9f << 17;
    // The capped table has 1000 entries for a dynamic of 5000, so 2500 falls on entry 500.
    QTest::newRow("scales") << 5000 << 2500.0f << 500;
    QTest::newRow("below") << 200 << -3.0f << 0;
    // Value 1 would be entry 1, just past a table of one entry, and is held at 0.
    QTest::newRow("above") << 1 << 1.0f << 0;
    QTest::newRow("infinite") << 200 << float(qInf()) << 199;
    QTest::newRow("NaN") << 200 << float(qQNaN()) << 0;
    // Even a dynamic of zero has to leave one entry, as colorAt() returns a reference.
    QTest::newRow("no dynamic") << 0 << 5.0f << 0;
}

void DisplayTest::colorAtStaysInsideTheTable()
{
    QFETCH(int, dynamic);
    QFETCH(float, value);
    const OvColorLookupTable table(nullptr, dynamic, Qt::red, Qt::blue);
    // The reference points into the table itself, so its distance from begin() is the entry
    // number.
    QTEST(int(&table.colorAt(value) - table.begin()), "entry");
}

OV_TEST_MAIN(DisplayTest)
#include "tst_display.moc"
