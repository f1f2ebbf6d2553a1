/*
 * Plays three sweeps of known levels to the marker table of a spectrum page and compares the
 * rendered rows, cell by cell, with literal texts. Two further tests need no recording: one
 * compares what a marker page writes back after reading a template, the other the template made
 * from a marker list. The table rows name reference limits that initTestCase registers, so they
 * depend on it having run first, as QtTest arranges.
 */
#include "data/markers/ovspectrummarkerlist.h"
#include "report/markers/ovzrtmarkerpage.h"
#include "report/pages/ovzrtspectrumpage.h"
#include "tests/report/pagefixture.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestrig.h"

using namespace OvTest;

namespace {

PageResult runMarkers(const QString &markers, const QList<OvSweep> &sweeps)
{
    OvZrtSpectrumPage page;
    return run(page, "<spectrumpage width='400'><markerpage>" + markers + "</markerpage></spectrumpage>", sweeps);
}

} // namespace

class MarkerPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void tabulates_data();
    void tabulates();
    void judgesNothingWithoutSweeps();
    void writesBack();
    void generatesFromMarkers();
};

void MarkerPageTest::initTestCase()
{
    // The markers under test read -10 dBm, so these three limits lie above, on and below that
    // level: 100 mV against 70.711 mV, then -10 dBm, then -13 dBm.
    addFlatLimit("voltage", 0.1, EMU_VOLT);
    addFlatLimit("decibel", -10, EMU_DBM);
    addFlatLimit("strict", -13, EMU_DBM);
    addFlatLimit("current", 100, EMU_AMPERE);
    // Begins at 500 MHz while the sweeps end at 200 MHz, so the limit is found but has no value at
    // the marker.
    addFlatLimit("elsewhere", 0, EMU_DBM, 500);
    addFlatLimit("broken", qQNaN(), EMU_DBM);
}

void MarkerPageTest::tabulates_data()
{
    QTest::addColumn<QString>("markers");
    QTest::addColumn<QStringList>("rows");

    // The unlisted marker still uses up number 2, which is why the second row starts with 3. Only
    // one sweep dips to -95 dBm at 180 MHz, and the min trace keeps that dip.
    QTest::newRow("kinds, and a gap for the unlisted")
        << "<marker>Top</marker><marker list='0'/><marker type='min' trace='min' unit='0'/>"
        << QStringList{"1|Top|max|max|120.000 MHz|-10.000 ", "3|Min 4|min|min|180.000 MHz|-95.000 dBm"};
    // Markers without a type walk down the peaks: the first takes -10 dBm at 120 MHz, the next -30
    // dBm at 150 MHz. All sweeps agree at 150 MHz, so the average is -30 dBm whichever way it is
    // formed.
    QTest::newRow("traces") << "<scaling unit='0'/><marker type='Fixed' frequency='120000000' trace='end'>a</marker>"
                               "<marker type='fix' frequency='120000000' trace='min'>b</marker>"
                               "<marker type='fix' frequency='150000000' trace='Average'>c</marker><marker/><marker/>"
                            << QStringList{"1|a|fix|end|120.000 MHz|-20.000 dBm", "2|b|fix|min|120.000 MHz|-40.000 dBm",
                                           "3|c|fix|avg|150.000 MHz|-30.000 dBm",
                                           "4|Max 5|max|max|120.000 MHz|-10.000 dBm",
                                           "5|Max 6|max|max|150.000 MHz|-30.000 dBm"};

    // -10 dBm are 100 uW, or 70.711 mV at 50 ohm.
    const QString top = "1|Max 2|max|max|120.000 MHz|";
    const auto row = [&](const char *name, const QString &markers, const QString &cells) {
        QTest::newRow(name) << markers << QStringList(top + cells);
    };
    row("prefix by level", "<scaling unit='5'/><marker/>", "70.711 mV");
    row("prefix of the page", "<scaling unit='5' scale='2'/><marker/>", "0.071 V");
    row("unit and prefix of the row", "<scaling unit='5' scale='2'/><marker unit='4' scale='0'/>", "0.100 mW");
    row("decibels take no prefix", "<scaling unit='0' scale='5'/><marker/>", "-10.000 dBm");
    // The last cell is limit minus level in the unit of the limit: 100 mV - 70.711 mV = 29.289 mV.
    // A margin of zero still counts as safe, while -13 - (-10) = -3 does not.
    row("below", "<marker unit='0' reflimit='voltage'/>", "-10.000 dBm|voltage|100.000 mV|29.289 mV[limit-safe]");
    row("equal", "<marker unit='0' reflimit='decibel'/>", "-10.000 dBm|decibel|-10.000 dBm|0.000 dBm[limit-safe]");
    row("above", "<marker unit='0' reflimit='strict'/>", "-10.000 dBm|strict|-13.000 dBm|-3.000 dBm[limit-unsafe]");
    row("unknown limit", "<marker unit='0' reflimit='missing'/>", "-10.000 dBm");
    row("other frequencies", "<marker unit='0' reflimit='elsewhere'/>", "-10.000 dBm|elsewhere|out of range");
    row("no conversion", "<marker unit='6' reflimit='current'/>", "-|current|100.000 A|incompatible unit");
    row("limit without a value", "<marker unit='0' reflimit='broken'/>", "-10.000 dBm|broken|-|-");

    // 900 MHz was not swept, so frequency and level are dashes, yet the flat limit reaches up to 1
    // GHz and still shows its value.
    QTest::newRow("not measured") << "<marker type='fix' frequency='900000000' unit='5' reflimit='voltage'>a</marker>"
                                  << QStringList("1|a|fix|max|-|-|voltage|100.000 mV|-");
}

void MarkerPageTest::tabulates()
{
    QFETCH(QString, markers);
    const QList<OvSweep> sweeps = {sweepWith(0, {{120, -40}, {150, -30}}),
                                   sweepWith(1, {{120, -10}, {150, -30}, {180, -95}}),
                                   sweepWith(2, {{120, -20}, {150, -30}})};
    const PageResult result = runMarkers(markers, sweeps);
    QTEST(result.rows(), "rows");
    // The quoted name in the markup singles out the one row that has to report an error.
    QCOMPARE(result.errors,
             markers.contains("'missing'") ? QStringList("could not find marker limit: missing") : QStringList());
}

void MarkerPageTest::judgesNothingWithoutSweeps()
{
    QCOMPARE(runMarkers("<marker unit='0' reflimit='decibel'>a</marker>", {}).rows(),
             QStringList("1|a|max|max|-|-|decibel|-10.000 dBm|-"));
}

void MarkerPageTest::writesBack()
{
    OvZrtMarkerPage page;
    // Fractions are cut towards zero (3.9 to 3, -2.5 to -2), units 18 and 99 are dropped, minimum
    // and peak come out as max, and the frequency of a marker that is not fixed is lost. The
    // marker in the div is written without its wrapper, and the frequency token stays as it is.
    QCOMPARE(rewritten(page, "<markerpage><title>T</title><scaling scale='3.9' unit='18'/>"
                             "<div><marker type='minimum' trace='peak' frequency='2.4e9' unit='99'/></div>"
                             "<marker type='fix' frequency='2400000000' trace='avg' list='no' reflimit='L' unit='9' "
                             "scale='-2.5'>a</marker>"
                             "<marker type='fix' frequency='%VORANTIX_FREQUENCY_START#%'/></markerpage>"),
             canonical(Xml("<markerpage><title>T</title><scaling scale='3'/><marker type='max' trace='max' list='1'/>"
                           "<marker type='fix' frequency='2400000000' trace='avg' list='0' reflimit='L' unit='9' "
                           "scale='-2'>a</marker>"
                           "<marker type='fix' frequency='%VORANTIX_FREQUENCY_START#%' trace='max' list='1'/>"
                           "</markerpage>")
                           .root));
}

void MarkerPageTest::generatesFromMarkers()
{
    Rig rig; // 100 to 200 MHz
    OvSpectrumMarkerList list;
    list.addMarker(OvSpectrumMarker::Min, OvSweepProcessor::LastFinishedTrace);
    // The first three lie within 1 MHz of the start, stop and centre and come out as tokens. The
    // last is 123456789.4 Hz and is written in whole hertz.
    for (const double megahertz : {100.9, 199.5, 150.0, 123.4567894})
        list.addMarker(OvSpectrumMarker::Std, OvSweepProcessor::HeadTrace, mhz(megahertz));

    const Xml page("<spectrumpage><title>Spectrum</title><markerpage/></spectrumpage>");
    QDomElement element = page.root.lastChildElement();
    OvZrtMarkerPage::createTemplateFromMarkerList(&list, element, rig.processor.cache());
    QCOMPARE(
        canonical(element),
        canonical(Xml("<markerpage><title>Spectrum Markers</title><marker type='min' list='1'>Min 1</marker>"
                      "<marker type='fix' trace='end' list='1' frequency='%VORANTIX_FREQUENCY_START#%'>Std 1</marker>"
                      "<marker type='fix' trace='end' list='1' frequency='%VORANTIX_FREQUENCY_STOP#%'>Std 2</marker>"
                      "<marker type='fix' trace='end' list='1' frequency='%VORANTIX_FREQUENCY_CENTER#%'>Std 3</marker>"
                      "<marker type='fix' trace='end' list='1' frequency='123456789'>Std 4</marker></markerpage>")
                      .root));
}

OV_TEST_MAIN(MarkerPageTest)
#include "tst_markerpage.moc"
