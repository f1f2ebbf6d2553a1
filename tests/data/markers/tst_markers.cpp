#include "data/markers/ovspectrummarkerlist.h"
#include "tests/support/ovtestmain.h"

#include <QSettings>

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
    for (const double level : levels)
        sweep.append(OvMeasurementValue(level, unit, mhz(100 + sweep.count())));
    return list.updateMarkerValues(sweep, 0, mhz(100), mhz(stop), unit, OvFrequency());
}

QStringList describe(const OvSpectrumMarkerList &list)
{
    QStringList texts;
    for (int i = 0; i < list.listcount(); ++i)
        texts.append(QStringLiteral("%1/%2").arg(list.at(i)->name()).arg(list.at(i)->trace()));
    return texts;
}

const QVector<double> threePeaks = {-80, -80, -40, -70, -20, -90, -30, -80};

} // namespace

class MarkersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valueTexts();
    void deltaTexts();
    void numbersByTypeAndTrace();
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
    marker.setIndex(0);
    QCOMPARE(marker.label(true), "Max 1: - ");

    marker.setValue({-62.346, EMU_DBM, mhz(1234)});
    QCOMPARE(marker.label(true), "Max 1: -62.35 dBm @ 1234.000 MHz ");
    QCOMPARE(marker.label(false), "Max 1: -62.35 dBm ");
    QCOMPARE(marker.valueAsString({-30, EMU_DBM, mhz(1)}, emu_find(EMU_WATT), emsi_find_scale(2e-6, 1)), "1.00 μW");
    QCOMPARE(marker.valueAsString({5, 99, mhz(1)}, nullptr, nullptr), "5.00 ");

    const OvTest::ScopedLocale german(QLocale::German);
    QCOMPARE(marker.label(true), "Max 1: -62,35 dBm @ 1234,000 MHz ");
}

void MarkersTest::deltaTexts()
{
    const emu_entry *dBm = emu_find(EMU_DBM);
    Marker reference(Marker::Std);
    reference.setIndex(0);
    reference.setTargetFrequency(mhz(1501.5));
    Marker marker(Marker::Max);
    marker.setIndex(1);
    marker.setValue({-40, EMU_DBM, mhz(1500)});
    QCOMPARE(marker.deltaAsString(dBm, nullptr), "-");

    marker.setReferenceMarker(&reference);
    QCOMPARE(marker.labelItems(dBm).join('|'), "Max 2|-||@|-1500.000|kHz|(Δ Std 1)");
    reference.setValue({-43.21, EMU_DBM, mhz(1300)});
    QCOMPARE(marker.labelItems(dBm).join('|'), "Max 2|+3.21|dBm|@|+200.000|MHz|(Δ Std 1)");
    QCOMPARE(marker.label(false, dBm), "Max 2: +3.21 dBm (Δ Std 1)");
    reference.setValue(marker.value());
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
    QCOMPARE(describe(list), QStringList({"Max 1/0", "Max 2/0", "Max 3/1", "Min 1/0", "Std 1/0"}));

    fixed->setReferenceMarker(first);
    QCOMPARE(list.removeMarker(first), 0);
    QVERIFY(!fixed->referenceMarker());
    QCOMPARE(second->index(), 0);

    list.changeMarkerType(second, Marker::Std);
    list.changeMarkerTrace(onTrace1, 0);
    QCOMPARE(describe(list), QStringList({"Max 1/0", "Min 1/0", "Std 1/0", "Std 2/0"}));
    QCOMPARE(list.trace(0)->last(), second);
    QVERIFY(!list.hasTrace(1));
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
    QCOMPARE(between->value().value, -70.0);
    QCOMPARE(between->value().frequency, mhz(101.25));
    QCOMPARE(exact->value().value, -80.0);
    QVERIFY(uncovered->value().isEmpty());

    showLevels(list, threePeaks, EMU_DBM, 105);
    QVERIFY(exact->value().isEmpty());
    QCOMPARE(list.findCenterFrequency(), mhz(102.5));
}

void MarkersTest::findsNeighbouringPeaks()
{
    OvSpectrumMarkerList list;
    QCOMPARE(list.findPeakFrequency(0, mhz(104), Qt::LeftToRight), OvFrequency());
    QCOMPARE(showLevels(list, threePeaks), -1);
    QCOMPARE(list.findPeakFrequency(0, mhz(104), Qt::LeftToRight), mhz(106));
    QCOMPARE(list.findPeakFrequency(0, mhz(104), Qt::RightToLeft), mhz(102));
    QCOMPARE(list.findPeakFrequency(0, mhz(104), Qt::LayoutDirectionAuto), mhz(106));
    QCOMPARE(list.findPeakFrequency(0, mhz(100), Qt::LeftToRight, false), mhz(105));
    QCOMPARE(list.findPeakFrequency(0, mhz(106), Qt::LeftToRight), OvFrequency());
}

void MarkersTest::sumsMaxima_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("sum");
    QTest::newRow("field strength") << int(EMU_VM) << 5.0;
    QTest::newRow("power density") << int(EMU_WM2) << 7.0;
    QTest::newRow("power") << int(EMU_WATT) << 7.0;
}

void MarkersTest::sumsMaxima()
{
    QFETCH(int, unit);
    OvSpectrumMarkerList list;
    QVERIFY(list.getMarkerSum(0, emu_find(unit)).isEmpty());
    list.addMarker(Marker::Max, 0)->setEnabled(false);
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
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue("Setups/A/stale", 1);
        settings.setValue("unrelated", 1);
        stored.storeSetup(&settings, "Setups/A");
        stored.storeSetup(&settings, "");
    }

    QSettings settings(file, QSettings::IniFormat);
    QVERIFY(!settings.contains("Setups/A/stale"));
    QVERIFY(settings.contains("unrelated"));
    OvSpectrumMarkerList list;
    list.loadSetup(&settings, "Setups/A");
    list.loadSetup(&settings, "-");
    QCOMPARE(list.setupName(), "Setups/A");
    QCOMPARE(describe(list), describe(stored));
    QVERIFY(!list.at(0)->isEnabled());
    QCOMPARE(list.at(0)->displayOptions(), maximum->displayOptions());
    QCOMPARE(list.at(0)->referenceMarker(), list.at(1));
    QCOMPARE(list.at(1)->targetFrequency(), mhz(5800));
    QVERIFY(!list.at(1)->referenceMarker());
    QCOMPARE(list.at(2)->referenceMarker(), list.at(0));
}

void MarkersTest::skipsRefusedSetupEntries()
{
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
    QCOMPARE(list.at(0)->displayOptions(), Marker::ShowSymbol | Marker::LegendSymbol);
    QVERIFY(!list.at(0)->referenceMarker());
    QVERIFY(!list.at(1)->referenceMarker());
    QCOMPARE(list.at(2)->referenceMarker(), list.at(0));
}

OV_TEST_MAIN(MarkersTest)
#include "tst_markers.moc"
