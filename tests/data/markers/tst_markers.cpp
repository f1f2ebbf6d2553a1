/*
 * Tests spectrum markers and their list: the texts they show, how they are numbered, which sweep
 * values they pick up and how a setup is stored and restored. Most tests add markers to a list,
 * feed it a short synthetic sweep and check where the markers ended up. The numbering is also run
 * against a slow but simple model, which goes through the same random steps and must give the same
 * display order, traces and indexes after each one.
 */
#include "core/sweep/processor/ovsweepprocessor.h"
#include "data/markers/ovspectrummarkerlist.h"
#include "tests/support/ovtestchild.h"
#include "tests/support/ovtestmain.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSettings>

#include <algorithm>
#include <map>
#include <tuple>

using Marker = OvSpectrumMarker;

namespace {

OvFrequency mhz(double value)
{
    return OvFrequency(value, OvFrequency::MHz);
}

/// Shows \a levels on trace 0, at 100 MHz, 101 MHz and so on.
int showLevels(OvSpectrumMarkerList &list, const QVector<double> &levels, int unit = EMU_DBM, double stop = 200)
{
    QList<OvMeasurementValue> sweep;
    // The count is taken before the value is appended, so the levels lie at 100, 101, 102 MHz and
    // so on.
    for (const double level : levels)
        sweep.append(OvMeasurementValue(level, unit, mhz(100 + sweep.count())));
    // The return value counts the markers whose value changed, or is -1 if the list has no
    // markers. The default stop of 200 MHz lies far beyond the sweeps used here; a lower one cuts
    // them off.
    return list.updateMarkerValues(sweep, 0, mhz(100), mhz(stop), unit, OvFrequency());
}

QStringList describe(const OvSpectrumMarkerList &list)
{
    QStringList texts;
    // Gives name and trace in display order, such as "Max 1/0" for the first maximum on trace 0.
    for (int i = 0; i < list.listcount(); ++i)
        texts.append(QStringLiteral("%1/%2").arg(list.at(i)->name()).arg(list.at(i)->trace()));
    return texts;
}

// Peaks lie at 102, 104 and 106 MHz with -40, -20 and -30. The dips between them are at 103 MHz
// with -70 and at 105 MHz with -90.
const QVector<double> threePeaks = {-80, -80, -40, -70, -20, -90, -30, -80};

/// Long enough for a slow machine under the sanitizers; numbering anew on every change takes many times longer.
constexpr int ManyMarkersTimeoutMs = 60'000;

/// The numbering that the list promises, worked out the plain way: each change sorts every trace and the display
/// order anew. It keeps type, trace and index apart from the markers, which only serve as names.
class PlainNumbering
{
public:
    void add(Marker *marker, int type, int trace)
    {
        // inGroup() still counts without the new marker here, because m_display is rebuilt only by
        // renumber(). With two markers in the group it starts at index 3, behind the regular
        // indexes 0 and 1, and renumber() then closes the gap.
        m_fields.insert(marker, {type, trace, inGroup(type) + 1});
        m_traces[trace].append(marker);
        renumber(type);
    }
    void remove(Marker *marker)
    {
        // take() needs the trace from m_fields, so it runs before the entry is dropped. The
        // pointer is only a key and is not dereferenced, so the marker itself may already be
        // deleted.
        take(marker);
        renumber(m_fields.take(marker).type);
    }
    void move(Marker *marker, int trace)
    {
        // The marker keeps its index on the way to the new trace. Where it meets an equal one of
        // its type there, it comes second, since it is appended and the sort is stable.
        take(marker);
        m_fields[marker].trace = trace;
        m_traces[trace].append(marker);
        renumber(m_fields[marker].type);
    }
    void retype(Marker *marker, int type)
    {
        take(marker);
        // The old type closes its gap first. This also rebuilds m_display without the marker, so
        // that inGroup() below does not count it if both types share a group.
        renumber(m_fields[marker].type);
        m_fields[marker] = {type, m_fields[marker].trace, inGroup(type) + 1};
        m_traces[m_fields[marker].trace].append(marker);
        renumber(type);
    }
    // Stores the number without renumbering, so duplicates and gaps stay until the next change to
    // a marker of that type.
    void setIndex(Marker *marker, int index) { m_fields[marker].index = index; }
    QList<Marker *> markers() const { return m_display; }

    /// The display order and then each trace: name, type, trace and index of every marker, a trace led by -1.
    QList<int> describe(const QHash<Marker *, int> &names) const
    {
        QList<int> numbers;
        const auto add = [&](Marker *marker) {
            const Fields &f = m_fields[marker];
            numbers << names.value(marker) << f.type << f.trace << f.index;
        };
        for (Marker *marker : m_display)
            add(marker);
        // The map runs through the traces in ascending order, the order in which
        // describeNumbering() asks for them.
        for (const auto &[trace, markers] : m_traces) {
            numbers << -1 << trace;
            for (Marker *marker : markers)
                add(marker);
        }
        return numbers;
    }

private:
    struct Fields
    {
        int type;
        int trace;
        int index;
    };

    // Types 0 to 5 fall into two groups by parity: 0, 2 and 4 give 1, while 1, 3 and 5 give 2.
    // Types 6 and 7 have groups of their own, 3 and 4.
    static int group(int type) { return type < 6 ? 1 + type % 2 : type - 3; }
    int inGroup(int type) const
    {
        // Counts in m_display, which is as of the last renumber(); add() and retype() rely on
        // that.
        return int(std::count_if(m_display.cbegin(), m_display.cend(),
                                 [&](Marker *marker) { return group(m_fields[marker].type) == group(type); }));
    }
    void take(Marker *marker)
    {
        QList<Marker *> &markers = m_traces[m_fields[marker].trace];
        markers.removeOne(marker);
        // An empty trace is erased, as describe() would otherwise list one for which the list's
        // hasTrace() says no. The reference above is invalid from then on.
        if (markers.isEmpty())
            m_traces.erase(m_fields[marker].trace);
    }
    void renumber(int type)
    {
        // Rebuilds the display order and numbers one type from 0. The count runs on from trace to
        // trace: two markers on trace 0 get 0 and 1, and the next on trace 1 gets 2.
        m_display.clear();
        int count = 0;
        for (auto &[trace, markers] : m_traces) {
            std::stable_sort(markers.begin(), markers.end(), [&](Marker *a, Marker *b) {
                const Fields &fa = m_fields[a];
                const Fields &fb = m_fields[b];
                // Indexes count only for the type being numbered. Markers of another type compare
                // as equal among themselves, so the stable sort keeps their order even if their
                // indexes were set from outside.
                return std::make_pair(fa.type, fa.type == type ? fa.index : 0)
                       < std::make_pair(fb.type, fb.type == type ? fb.index : 0);
            });
            for (Marker *marker : markers) {
                if (m_fields[marker].type == type)
                    m_fields[marker].index = count++;
            }
            m_display += markers;
        }
        // Types that share a group are numbered separately, so two markers can tie on group, trace
        // and index. The stable sort then leaves them in the order in which the traces listed
        // them.
        std::stable_sort(m_display.begin(), m_display.end(), [&](Marker *a, Marker *b) {
            const Fields &fa = m_fields[a];
            const Fields &fb = m_fields[b];
            return std::make_tuple(group(fa.type), fa.trace, fa.index)
                   < std::make_tuple(group(fb.type), fb.trace, fb.index);
        });
    }

    QHash<Marker *, Fields> m_fields;
    // Ordered by trace number, on which the running count in renumber() depends.
    std::map<int, QList<Marker *>> m_traces;
    QList<Marker *> m_display;
};

/// What PlainNumbering::describe() tells, of \a list.
QList<int> describeNumbering(const OvSpectrumMarkerList &list, const QHash<Marker *, int> &names)
{
    QList<int> numbers;
    const auto add = [&](const Marker *marker) {
        // The cast only serves the lookup, as the hash is keyed by non-const pointers; the marker
        // is not changed.
        numbers << names.value(const_cast<Marker *>(marker)) << int(marker->type()) << marker->trace()
                << marker->index();
    };
    for (int i = 0; i < list.listcount(); ++i)
        add(list.at(i));
    for (int trace = 0; trace < OvSweepProcessor::TraceCount; ++trace) {
        if (!list.hasTrace(trace))
            continue;
        numbers << -1 << trace;
        for (const Marker *marker : *list.trace(trace))
            add(marker);
    }
    return numbers;
}

} // namespace

class MarkersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valueTexts();
    void deltaTexts();
    void numbersByTypeAndTrace();
    void numbersAsSortingAnew_data();
    void numbersAsSortingAnew();
    void numbersManyMarkersQuickly();
    void refusesUnusableMarkers();
    void followsPeaksAndDips();
    void interpolatesAtTheTarget();
    void findsNeighbouringPeaks();
    void sumsMaxima_data();
    void sumsMaxima();
    void restoresASetup();
    void skipsRefusedSetupEntries();
};

void MarkersTest::valueTexts()
{
    Marker marker(Marker::Max);
    // Indexes start at 0 and names at 1, so index 0 reads as "Max 1".
    marker.setIndex(0);
    QCOMPARE(marker.label(true), "Max 1: - ");

    marker.setValue({-62.346, EMU_DBM, mhz(1234)});
    QCOMPARE(marker.label(true), "Max 1: -62.35 dBm @ 1234.000 MHz ");
    QCOMPARE(marker.label(false), "Max 1: -62.35 dBm ");
    // -30 dBm is one millionth of a watt, shown as 1.00 with the micro prefix: the value is
    // converted to the unit asked for and then scaled.
    QCOMPARE(marker.valueAsString({-30, EMU_DBM, mhz(1)}, emu_find(EMU_WATT), emsi_find_scale(2e-6, 1)), "1.00 μW");
    // For a unit number that is not known the text ends after the blank, without a unit.
    QCOMPARE(marker.valueAsString({5, 99, mhz(1)}, nullptr, nullptr), "5.00 ");

    // The texts are made anew on each call, so a changed locale shows at once in a marker that
    // already has its value.
    const OvTest::ScopedLocale german(QLocale::German);
    QCOMPARE(marker.label(true), "Max 1: -62,35 dBm @ 1234,000 MHz ");
}

void MarkersTest::deltaTexts()
{
    const emu_entry *dBm = emu_find(EMU_DBM);
    Marker reference(Marker::Std);
    reference.setIndex(0);
    // The reference has a target but no measured value at first, which makes the level difference
    // unknown while the frequency difference is not.
    reference.setTargetFrequency(mhz(1501.5));
    Marker marker(Marker::Max);
    marker.setIndex(1);
    marker.setValue({-40, EMU_DBM, mhz(1500)});
    QCOMPARE(marker.deltaAsString(dBm, nullptr), "-");

    marker.setReferenceMarker(&reference);
    // 1500 less 1501.5 is -1.5 MHz, shown as -1500.000 kHz.
    QCOMPARE(marker.labelItems(dBm).join('|'), "Max 2|-||@|-1500.000|kHz|(Δ Std 1)");
    reference.setValue({-43.21, EMU_DBM, mhz(1300)});
    // A measured value at 1300 MHz now takes precedence over the target of 1501.5, giving +200
    // MHz. The levels differ by -40 less -43.21, which is +3.21.
    QCOMPARE(marker.labelItems(dBm).join('|'), "Max 2|+3.21|dBm|@|+200.000|MHz|(Δ Std 1)");
    QCOMPARE(marker.label(false, dBm), "Max 2: +3.21 dBm (Δ Std 1)");
    reference.setValue(marker.value());
    // Equal values give a zero without the plus sign that a positive difference has.
    QCOMPARE(marker.deltaAsString(dBm, nullptr, false), "0.00");
}

void MarkersTest::numbersByTypeAndTrace()
{
    OvSpectrumMarkerList list;
    Marker *fixed = list.addMarker(Marker::Std, 0, mhz(1));
    Marker *onTrace1 = list.addMarker(Marker::Max, 1);
    list.addMarker(Marker::Min, 0);
    Marker *first = list.addMarker(Marker::Max, 0);
    Marker *second = list.addMarker(Marker::Max, 0);
    // The maximum on trace 1 was added before the other two but becomes Max 3, as numbers follow
    // the trace first and the order of adding second.
    QCOMPARE(describe(list), QStringList({"Max 1/0", "Max 2/0", "Max 3/1", "Min 1/0", "Std 1/0"}));

    fixed->setReferenceMarker(first);
    QCOMPARE(list.removeMarker(first), 0);
    // Removing a marker clears the references to it, so the one that pointed there is not left
    // with a dangling pointer.
    QVERIFY(!fixed->referenceMarker());
    QCOMPARE(second->index(), 0);

    list.changeMarkerType(second, Marker::Std);
    list.changeMarkerTrace(onTrace1, 0);
    QCOMPARE(describe(list), QStringList({"Max 1/0", "Min 1/0", "Std 1/0", "Std 2/0"}));
    QCOMPARE(list.trace(0)->last(), second);
    // Its only marker has moved to trace 0, and a trace without markers no longer counts as
    // present.
    QVERIFY(!list.hasTrace(1));
}

void MarkersTest::numbersAsSortingAnew_data()
{
    // The seed fixes the sequence, so a failing row fails in the same way when run again. Numbers
    // are set from outside only where moving is also true.
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("moving");
    QTest::addColumn<bool>("numberingFromOutside");
    QTest::newRow("adds and removes") << 1u << false << false;
    QTest::newRow("moves to other traces and types") << 2u << true << false;
    QTest::newRow("numbers set from outside") << 3u << true << true;
}

void MarkersTest::numbersAsSortingAnew()
{
    QFETCH(quint32, seed);
    QFETCH(bool, moving);
    QFETCH(bool, numberingFromOutside);
    constexpr int steps = 1500;
    constexpr int traces = 4;
    const Marker::Type creatable[] = {Marker::Max, Marker::Min, Marker::Std, Marker::Cal};

    QRandomGenerator random(seed);
    OvSpectrumMarkerList list;
    PlainNumbering expected;
    QHash<Marker *, int> names;
    for (int step = 0; step < steps; ++step) {
        // A copy, taken before the step changes the model.
        const QList<Marker *> held = expected.markers();
        Marker *some = held.isEmpty() ? nullptr : held.at(random.bounded(held.count()));
        const int choice = random.bounded(100);
        if (choice < 55 || !some) {
            const Marker::Type type = creatable[random.bounded(4)];
            const int trace = random.bounded(traces);
            Marker *marker = list.addMarker(type, trace, type >= Marker::Std ? mhz(1) : OvFrequency());
            QVERIFY(marker);
            // The step serves as a name. Memory of a removed marker may be given to a new one, and
            // then insert() replaces the old name under that address.
            names.insert(marker, step);
            expected.add(marker, type, trace);
        } else if (choice < 75 || !moving) {
            QCOMPARE(list.removeMarker(some), 0);
            expected.remove(some);
        } else if (choice < 85) {
            const int trace = random.bounded(traces);
            list.changeMarkerTrace(some, trace);
            expected.move(some, trace);
        } else if (choice < 95 || !numberingFromOutside) {
            // The obsolete types share their groups with the others.
            const auto type = Marker::Type(random.bounded(Marker::Cal + 1));
            list.changeMarkerType(some, type);
            expected.retype(some, type);
        } else {
            // As a report's marker table does with the numbers of its rows.
            const int index = random.bounded(held.count() + 2);
            some->setIndex(index);
            expected.setIndex(some, index);
        }
        const QList<int> actual = describeNumbering(list, names);
        const QList<int> plain = expected.describe(names);
        if (actual != plain)
            qWarning("after step %d", step);
        QCOMPARE(actual, plain);
    }
}

void MarkersTest::numbersManyMarkersQuickly()
{
    // The parent only starts this same test in a child process and waits, so a numbering that
    // takes far too long ends as a failure at the time limit.
    if (!OvTest::isChild()) {
        QVERIFY(OvTest::passesInChild("numbersManyMarkersQuickly", ManyMarkersTimeoutMs));
        return;
    }
    // As a report template creates them whose rows list every kind of marker, trace by trace.
    constexpr int count = 50'000;
    constexpr int traces = 4;
    const Marker::Type types[] = {Marker::Max, Marker::Min, Marker::Std, Marker::Cal};
    OvSpectrumMarkerList list;
    for (int i = 0; i < count; ++i)
        QVERIFY(list.addMarker(types[i % 4], i * traces / count, mhz(1)));

    constexpr int perType = count / 4;
    QCOMPARE(list.listcount(), count);
    // There are 12,500 markers of each type. The maxima fill positions 0 to 12,499, so the next
    // one is the first minimum, and the last of all is Cal 12500 on trace 3.
    QCOMPARE(list.at(perType)->name(), "Min 1");
    QCOMPARE(list.at(perType)->trace(), 0);
    QCOMPARE(list.at(count - 1)->name(), QStringLiteral("Cal %1").arg(perType));
    QCOMPARE(list.at(count - 1)->trace(), traces - 1);
}

void MarkersTest::refusesUnusableMarkers()
{
    OvSpectrumMarkerList list;
    QVERIFY(!list.addMarker(Marker::Max, 10));
    QVERIFY(!list.addMarker(Marker::Max, -1));
    QVERIFY(!list.addMarker(Marker::pMax, 0));
    QVERIFY(!list.addMarker(Marker::Type(8), 0));
    QVERIFY(list.isEmpty());

    Marker foreign(Marker::Max);
    // A marker that is not in the list gives -1, as does a null pointer, whereas a successful
    // removal gives 0.
    QCOMPARE(list.removeMarker(&foreign), -1);
    QCOMPARE(list.removeMarker(nullptr), -1);
}

void MarkersTest::followsPeaksAndDips()
{
    OvSpectrumMarkerList list;
    const Marker *highest = list.addMarker(Marker::Max, 0);
    const Marker *second = list.addMarker(Marker::Max, 0);
    const Marker *third = list.addMarker(Marker::Max, 0);
    const Marker *lowest = list.addMarker(Marker::Min, 0);

    // The maxima take the peaks in order of level, 104, 106 and 102 MHz, and the minimum takes the
    // deepest dip. Four markers change; the same sweep again changes none.
    QCOMPARE(showLevels(list, threePeaks), 4);
    QCOMPARE(highest->value().frequency, mhz(104));
    QCOMPARE(second->value().frequency, mhz(106));
    QCOMPARE(third->value().frequency, mhz(102));
    QCOMPARE(lowest->value().frequency, mhz(105));
    QCOMPARE(showLevels(list, threePeaks), 0);

    // One peak is left, of the same level but elsewhere.
    showLevels(list, {-80, -80, -80, -20, -80, -80, -80, -80});
    QCOMPARE(highest->value().frequency, mhz(103));
    QVERIFY(second->value().isEmpty());
    // The flat stretches at -80 next to the peak do not count as dips, so the minimum ends up
    // without a value.
    QVERIFY(lowest->value().isEmpty());

    showLevels(list, {});
    QVERIFY(highest->value().isEmpty());
}

void MarkersTest::interpolatesAtTheTarget()
{
    OvSpectrumMarkerList list;
    const Marker *between = list.addMarker(Marker::Std, 0, mhz(101.25));
    const Marker *exact = list.addMarker(Marker::Cal, 0, mhz(107));
    const Marker *uncovered = list.addMarker(Marker::Std, 0, mhz(150));
    showLevels(list, threePeaks);
    // A quarter of the way from -80 at 101 MHz to -40 at 102 MHz gives -70.
    QCOMPARE(between->value().value, -70.0);
    QCOMPARE(between->value().frequency, mhz(101.25));
    QCOMPARE(exact->value().value, -80.0);
    // 150 MHz lies inside the range of 100 to 200 MHz, but the sweep ends at 107 MHz and is not
    // extended.
    QVERIFY(uncovered->value().isEmpty());

    showLevels(list, threePeaks, EMU_DBM, 105);
    // The sweep still has a point at 107 MHz, but the range now stops at 105 MHz, so the earlier
    // value is cleared. The centre is that of the range, halfway from 100 to 105 MHz.
    QVERIFY(exact->value().isEmpty());
    QCOMPARE(list.findCenterFrequency(), mhz(102.5));
}

void MarkersTest::findsNeighbouringPeaks()
{
    OvSpectrumMarkerList list;
    QCOMPARE(list.findPeakFrequency(0, mhz(104), Qt::LeftToRight), OvFrequency());
    // The list has no markers, hence -1, but it keeps the sweep and can still be searched for
    // peaks.
    QCOMPARE(showLevels(list, threePeaks), -1);
    QCOMPARE(list.findPeakFrequency(0, mhz(104), Qt::LeftToRight), mhz(106));
    QCOMPARE(list.findPeakFrequency(0, mhz(104), Qt::RightToLeft), mhz(102));
    QCOMPARE(list.findPeakFrequency(0, mhz(104), Qt::LayoutDirectionAuto), mhz(106));
    // With false the search is for dips. From 100 MHz it gives the one at 105 MHz with -90, not
    // the nearer but shallower one at 103 MHz with -70.
    QCOMPARE(list.findPeakFrequency(0, mhz(100), Qt::LeftToRight, false), mhz(105));
    // No peak lies to the right of 106 MHz, and the result is then a default frequency, as it is
    // before the first sweep.
    QCOMPARE(list.findPeakFrequency(0, mhz(106), Qt::LeftToRight), OvFrequency());
}

void MarkersTest::sumsMaxima_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("sum");
    // The enabled maxima read 4 and 3. Field strengths add as the root of the sum of squares, 16
    // plus 9 giving 5, while power and power density add directly to 7.
    QTest::newRow("field strength") << int(EMU_VM) << 5.0;
    QTest::newRow("power density") << int(EMU_WM2) << 7.0;
    QTest::newRow("power") << int(EMU_WATT) << 7.0;
}

void MarkersTest::sumsMaxima()
{
    QFETCH(int, unit);
    OvSpectrumMarkerList list;
    QVERIFY(list.getMarkerSum(0, emu_find(unit)).isEmpty());
    // This first maximum takes the highest peak, 9, and is left out of the sum because it is
    // disabled.
    list.addMarker(Marker::Max, 0)->setEnabled(false);
    // Three peaks serve four maxima, so the last one has no value and adds nothing; the minimum is
    // not part of the sum either.
    for (const auto type : {Marker::Max, Marker::Max, Marker::Max, Marker::Min})
        list.addMarker(type, 0);
    showLevels(list, {1, 1, 3, 1, 9, 1, 4, 1}, unit);
    QTEST(list.getMarkerSum(0, emu_find(unit)).value, "sum");
}

void MarkersTest::restoresASetup()
{
    const QString file = QDir::home().filePath("markers.ini");
    OvSpectrumMarkerList stored;
    Marker *fixed = stored.addMarker(Marker::Std, 2, mhz(5800));
    Marker *maximum = stored.addMarker(Marker::Max, 1);
    maximum->setReferenceMarker(fixed);
    maximum->setEnabled(false);
    maximum->setDisplayOptions(Marker::ShowLine | Marker::ShowWithHiddenTrace);
    stored.addMarker(Marker::Cal, 0, mhz(1))->setReferenceMarker(maximum);
    {
        // The settings are written out when this object goes out of scope, before the second one
        // below reads the file.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue("Setups/A/stale", 1);
        settings.setValue("unrelated", 1);
        stored.storeSetup(&settings, "Setups/A");
        stored.storeSetup(&settings, "");
    }

    QSettings settings(file, QSettings::IniFormat);
    // Storing clears the setup's own group first, so leftovers of an earlier setup cannot mix with
    // the new markers. Keys outside the group are kept.
    QVERIFY(!settings.contains("Setups/A/stale"));
    QVERIFY(settings.contains("unrelated"));
    OvSpectrumMarkerList list;
    list.loadSetup(&settings, "Setups/A");
    // Loading "-" has no effect: the markers and the name of the setup loaded before both remain.
    list.loadSetup(&settings, "-");
    QCOMPARE(list.setupName(), "Setups/A");
    QCOMPARE(describe(list), describe(stored));
    QVERIFY(!list.at(0)->isEnabled());
    QCOMPARE(list.at(0)->displayOptions(), maximum->displayOptions());
    // The reference leads to a marker that stands later in the display order, so it can be
    // resolved only once both exist.
    QCOMPARE(list.at(0)->referenceMarker(), list.at(1));
    QCOMPARE(list.at(1)->targetFrequency(), mhz(5800));
    QVERIFY(!list.at(1)->referenceMarker());
    QCOMPARE(list.at(2)->referenceMarker(), list.at(0));
}

void MarkersTest::skipsRefusedSetupEntries()
{
    // The first entry has a type that is refused, while the other three have none and become
    // maxima. Reference indexes count the entries from 0 and include the refused one.
    QSettings settings(OvTest::writeFile(QDir::home().filePath("old.ini"), R"([A]
Marker\1\Type=0
Marker\2\ReferenceMarkerIndex=0
Marker\3\ReferenceMarkerIndex=2
Marker\4\ReferenceMarkerIndex=1
Marker\size=4
)"),
                       QSettings::IniFormat);
    OvSpectrumMarkerList list;
    list.loadSetup(&settings, "A");
    QCOMPARE(describe(list), QStringList({"Max 1/0", "Max 2/0", "Max 3/0"}));
    // Without stored options a marker gets its symbol and the one in the legend.
    QCOMPARE(list.at(0)->displayOptions(), Marker::ShowSymbol | Marker::LegendSymbol);
    // The second entry refers to 0, which was refused, and the third to 2, which is itself.
    // Neither gets a reference.
    QVERIFY(!list.at(0)->referenceMarker());
    QVERIFY(!list.at(1)->referenceMarker());
    // The fourth entry refers to 1, the second entry, which is now first in the list. The index
    // must therefore be resolved against the entries and not against the markers that were
    // created.
    QCOMPARE(list.at(2)->referenceMarker(), list.at(0));
}

OV_TEST_MAIN(MarkersTest)
#include "tst_markers.moc"
