/*
 * Feeds made-up sweeps to a limit page and checks the HTML rows, images and errors that come back.
 * A test typically gives an OvZrtLimitPage a template, has run() play the sweeps into it, and
 * reads the PageResult; two others compare templates that are written back or generated from a
 * scene. The limits are looked up by name among those registered in initTestCase(), so that has to
 * come first. A recurring rule is that a level which cannot be judged, or which the bars miss,
 * shows up as a red notice along the bottom of the image.
 */
#include "graphics/scenes/plots/ovgraphicslimitscene.h"
#include "graphics/scenes/plots/ovgraphicsspectrumscene.h"
#include "report/limits/ovzrtlimit.h"
#include "report/limits/ovzrtlimitpage.h"
#include "tests/report/pagefixture.h"
#include "tests/support/ovtestfields.h"
#include "tests/support/ovtestimages.h"
#include "tests/support/ovtestmain.h"

using namespace OvTest;

namespace {

// The time as a table row shows it. It depends on the default locale, so expected rows are built
// with it instead of fixed text.
QString minute(int minutes)
{
    return QLocale().toString(recordingEpoch().addSecs(60 * minutes), QLocale::ShortFormat);
}

/// One sweep a minute. The strongest peak comes with the very last.
QList<OvSweep> threeSweeps()
{
    // The first argument is in seconds after the epoch, so these sweeps match minute(0), minute(1)
    // and minute(2). 120 MHz occurs twice, which lets a test tell a list of unique frequencies
    // from a full one.
    return {sweepWith(0, {{120, -10}}), sweepWith(60, {{120, -20}}), sweepWith(120, {{150, 10}})};
}

/// The red of a notice, as opposed to the paler one of a bar.
int noticePixels(const QImage &image)
{
    // The notice is searched for in the bottom 20 rows. Pale bars do not count, as their green is
    // well above 40.
    return countPixels(image.copy(0, image.height() - 20, image.width(), 20),
                       [](const QColor &color) { return color.red() > 200 && color.green() < 40; });
}

} // namespace

// Qt Test runs the private slots in the order of declaration, with initTestCase() before the rest.
// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row.
class LimitPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void listsPeaks_data();
    void listsPeaks();
    void comparesFieldStrengths();
    void neverCallsTheUnknownSafe_data();
    void neverCallsTheUnknownSafe();
    void warnsOfPeaksBeforeARestart();
    void warnsOfLevelsThatAreNoPeaks();
    void warnsOfALevelThatRisesLate_data();
    void warnsOfALevelThatRisesLate();
    void sizesAndNumbersImages();
    void startsEveryRunAfresh();
    void writesBack_data();
    void writesBack();
    void generatesFromScene();
    void keepsTheCaptionsInTheImage_data();
    void keepsTheCaptionsInTheImage();
    void keepsTheTextsLegibleOnPaper_data();
    void keepsTheTextsLegibleOnPaper();
};

void LimitPageTest::initTestCase()
{
    // The templates below refer to these names. 0.001 W is 1 mW or 0 dBm, so against "power" a
    // level of 10 dBm is 1000 % and -10 dBm is 10 %.
    addFlatLimit("power", 0.001, EMU_WATT);
    addFlatLimit("voltage", 0.5, EMU_VOLT);
    addFlatLimit("decibel", -10, EMU_DBM);
    addFlatLimit("field", 0.5, EMU_VM);
    addFlatLimit("current", 100, EMU_AMPERE);
    // These two are registered but cannot be compared with the sweeps: one applies to other
    // frequencies, the other has a unit number that the page does not know.
    addFlatLimit("elsewhere", 0, EMU_DBM, 500);
    addFlatLimit("no unit", 1000, 99);
}

void LimitPageTest::listsPeaks_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QStringList>("rows");

    // Rows are ordered by level, not by time: the peak of minute 2 leads. The cells are rank,
    // time, frequency, measured level, level in the unit of the limit, limit and percentage.
    const QString strongest = "1|" + minute(2) + "|150 MHz|10.0 dBm|";
    const QString second = "2|" + minute(0) + "|120 MHz|-10.0 dBm|";
    QTest::newRow("10 mW, 100 uW and 10 uW against 1 mW")
        << "<limit src='power'><list peaks='10'/></limit>"
        << QStringList{strongest + "10000.0 μW[limit-unsafe]|1000.0 μW|1000.0 %[limit-unsafe]",
                       second + "100.0 μW[limit-safe]|1000.0 μW|10.0 %[limit-safe]",
                       "3|" + minute(1) + "|120 MHz|-20.0 dBm|10.0 μW[limit-safe]|1000.0 μW|1.0 %[limit-safe]"};
    // 10 dBm is 0.01 W, and sqrt(0.01 * 50) is 0.707 V, or 141.4 % of 0.5 V. The -20 dBm peak
    // drops out because 120 MHz is already listed with -10 dBm.
    QTest::newRow("U = sqrt(P * 50 ohm), each frequency once")
        << "<limit src='voltage'><list peaks='10' unique-frequencies='yes'/></limit>"
        << QStringList{strongest + "707.1 mV[limit-unsafe]|500.0 mV|141.4 %[limit-unsafe]",
                       second + "70.7 mV[limit-safe]|500.0 mV|14.1 %[limit-safe]"};
    // For a limit in dBm the percentage is a ratio of powers, not of the dB figures: 10 dBm is 20
    // dB above -10 dBm, hence a factor of 100 or 10000 %. A level equal to the limit gives 100 %
    // and already counts as unsafe.
    QTest::newRow("at the limit is unsafe")
        << "<limit src='decibel'><list peaks='2'/></limit>"
        << QStringList{strongest + "10.0 dBm[limit-unsafe]|-10.0 dBm|10000.0 %[limit-unsafe]",
                       second + "-10.0 dBm[limit-unsafe]|-10.0 dBm|100.0 %[limit-unsafe]"};
    QTest::newRow("no list") << "<limit src='power'/>" << QStringList();
}

void LimitPageTest::listsPeaks()
{
    QFETCH(QString, limit);
    OvZrtLimitPage page;
    const PageResult result = run(page, "<limitpage>" + limit + "</limitpage>", threeSweeps());
    QTEST(result.rows(), "rows");
    // Here the strongest level is a proper peak, so the bars cover it and no notice is due, even
    // without a list.
    QCOMPARE(noticePixels(result.image()), 0);
}

void LimitPageTest::comparesFieldStrengths()
{
    OvZrtLimitPage page;
    const PageResult result =
        run(page, "<limitpage><limit src='field'><list peaks='1'/></limit></limitpage>", {sweepWith(0, {{150, -10}})});

    // value(0) yields an empty string if there is no row, so the size check fails cleanly before
    // the cells are indexed.
    const QStringList cells = result.rows().value(0).split('|');
    QCOMPARE(cells.size(), 7);
    const double field = fieldStrength(-10, 150);
    // The limit is 0.5 V/m but the cell shows mV/m, hence the factor of 1000. The numbers are
    // compared with a tolerance since the cells hold rounded text.
    OV_COMPARE_CLOSE(cells[4].section(' ', 0, 0).toDouble(), field * 1000);
    QVERIFY(cells[4].endsWith(" mV/m[limit-safe]"));
    OV_COMPARE_CLOSE(cells[6].section(' ', 0, 0).toDouble(), field / 0.5 * 100);
}

void LimitPageTest::neverCallsTheUnknownSafe_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<QStringList>("errors");
    // Five ways to end up without a verdict. Of these, only the missing limit is reported as an
    // error; the others have to be visible from the notice alone.
    QTest::newRow("empty recording") << "power" << false << QStringList();
    QTest::newRow("missing limit") << "missing" << true << QStringList("could not find limit: missing");
    QTest::newRow("no conversion") << "current" << true << QStringList();
    QTest::newRow("other frequencies") << "elsewhere" << true << QStringList();
    QTest::newRow("unknown unit") << "no unit" << true << QStringList();
}

void LimitPageTest::neverCallsTheUnknownSafe()
{
    QFETCH(QString, limit);
    QFETCH(bool, recorded);
    OvZrtLimitPage page;
    const PageResult result = run(page, "<limitpage><limit src='" + limit + "'><list peaks='5'/></limit></limitpage>",
                                  recorded ? threeSweeps() : QList<OvSweep>());

    // The whole block is searched, not just the rows, so the class may not turn up in any other
    // element either. The heading and the notice must still be there, so that the reader learns
    // which limit went unjudged.
    QVERIFY2(!result.block.toString().contains("limit-safe"), qPrintable(result.rows().join('\n')));
    QCOMPARE(result.block.elementsByTagName("h2").at(0).toElement().text(), limit);
    QVERIFY(noticePixels(result.image()) > 0);
    QTEST(result.errors, "errors");
}

void LimitPageTest::warnsOfPeaksBeforeARestart()
{
    // The second sweep has another range, with which the bars and their peaks start afresh.
    OvSweep retuned = recordedSweep(1, 101, 300);
    // A weak peak in the new range. It is the one row left in the list, while the 10 dBm from
    // before the restart survives only through the notice.
    retuned[50].value = -20;

    OvZrtLimitPage page;
    const PageResult result = run(page, "<limitpage><limit src='power'><list peaks='5'/></limit></limitpage>",
                                  {sweepWith(0, {{150, 10}}), retuned});
    // -3 dBm is about half of the 1 mW limit, yet the notice is still due because the bars no
    // longer show that peak. This run reuses the template that the page already holds.
    QCOMPARE(result.rows().size(), 1);
    QVERIFY(noticePixels(result.image()) > 0);

    // Below the limit as well.
    QVERIFY(noticePixels(run(page, {sweepWith(0, {{150, -3}}), retuned}).image()) > 0);
}

void LimitPageTest::warnsOfLevelsThatAreNoPeaks()
{
    OvZrtLimitPage page;
    page.setTemplate(Xml("<limitpage><limit src='power'/></limitpage>").root);
    const auto warns = [&page](const QMap<int, double> &levels) {
        return noticePixels(run(page, {sweepWith(0, levels)}).image()) > 0;
    };
    // Two equal neighbours form a plateau and 200 MHz is the edge of the sweep, so neither counts
    // as a peak although 10 dBm is ten times the limit. At -1 dBm, about 79 % of it, the missed
    // edge needs no notice. The peak at 120 MHz gives the bars something to show in each case.
    QVERIFY(warns({{120, -10}, {150, 10}, {151, 10}}));
    QVERIFY(warns({{120, -10}, {200, 10}}));
    QVERIFY(!warns({{120, -10}, {200, -1}}));
}

void LimitPageTest::warnsOfALevelThatRisesLate_data()
{
    // A peak at 120 MHz, 55 % of the field limit, and the edge, which the bars miss, at 200 MHz: -15 dBm is 52 %
    // there, 10 dBm 918 %.
    const auto sweeps = [](const QList<double> &edgeLevels) {
        QList<OvSweep> sweeps;
        // The current size serves as the time, which puts the sweeps one second apart.
        for (const double level : edgeLevels)
            sweeps.append(sweepWith(sweeps.size(), {{120, -10}, {200, level}}));
        return sweeps;
    };
    QTest::addColumn<QList<OvSweep>>("sweeps");
    QTest::addColumn<bool>("warns");
    QTest::newRow("from the noise") << sweeps({-80, -80, -80, 10}) << true;
    // Here the edge first stays below the 55 % of the peak and repeats a value before it jumps in
    // the last sweep. A check that stops looking once the edge has proved harmless would miss it.
    QTest::newRow("from below the highest") << sweeps({-80, -20, -15, -15, 10}) << true;
    QTest::newRow("below the limit") << sweeps({-80, -20, -15, -15}) << false;
}

void LimitPageTest::warnsOfALevelThatRisesLate()
{
    QFETCH(QList<OvSweep>, sweeps);
    OvZrtLimitPage page;
    page.setTemplate(Xml("<limitpage><limit src='field'/></limitpage>").root);
    QTEST(noticePixels(run(page, sweeps).image()) > 0, "warns");
}

void LimitPageTest::sizesAndNumbersImages()
{
    OvZrtLimitPage page;
    // A width of 40000 and a height that is no number come out as 1000 x 250. In the second limit
    // the empty check has no effect, while the one nested in the options, with its capital letter,
    // still switches a bar off: the image shrinks by 36 to 214. The third is found inside a div
    // and keeps its own size.
    page.setTemplate(Xml("<limitpage><limit src='power' width='40000' height='nan'/>"
                         "<limit src='power'><check/><options><check type='End' enabled='no'/></options></limit>"
                         "<div><limit src='power' width='640' height='300'/></div></limitpage>")
                         .root);
    // Numbering starts at 2 and three limits take 2, 3 and 4, so 5 is the next free number. The
    // names of the images below depend on this call coming before the run.
    QCOMPARE(page.reserveImageNumbers(2), 5);

    const PageResult result = run(page, threeSweeps());
    QCOMPARE(result.images.keys(), QStringList({"limit_2.png", "limit_3.png", "limit_4.png"}));
    QCOMPARE(result.image(0).size(), QSize(1000, 250));
    QCOMPARE(result.image(1).size(), QSize(1000, 214));
    QCOMPARE(result.image(2).size(), QSize(640, 300));

    // Pale red: green and blue are equal and clearly weaker than red, but not dark. More than
    // 50000 such pixels are a fifth of the 1000 x 250 image.
    const auto isRedBar = [](const QColor &color) {
        return color.red() - color.green() > 60 && color.green() > 90 && color.green() == color.blue();
    };
    QVERIFY(countPixels(result.image(0), isRedBar) > 50000);
}

void LimitPageTest::startsEveryRunAfresh()
{
    OvZrtLimitPage page;
    page.setTemplate(Xml("<limitpage><limit src='late'><list peaks='9'/></limit></limitpage>").root);
    // Registered after the template was set, so the rows below also show that a limit is looked up
    // at the run and not when the template is read.
    addFlatLimit("late", 0, EMU_DBM);

    QCOMPARE(run(page, threeSweeps()).rows().size(), 3);
    // Nothing of the first run may remain: the rank restarts at 1 and the stronger 10 dBm is gone.
    // 3 dB below the limit is a factor of 0.501, hence 50.1 %.
    QCOMPARE(run(page, {sweepWith(0, {{130, -3}})}).rows(),
             QStringList("1|" + minute(0) + "|130 MHz|-3.0 dBm|-3.0 dBm[limit-safe]|0.0 dBm|50.1 %[limit-safe]"));
    QCOMPARE(run(page, QList<OvSweep>()).rows(), QStringList());
}

void LimitPageTest::writesBack_data()
{
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("written");

    // A width with a unit is dropped, a limit without src vanishes, and absent settings are
    // written out with their defaults.
    QTest::newRow("defaults, and a null check")
        << "<limit src='a' width='640px'/><limit/>"
        << "<limit src='a'><list peaks='0' unique-frequencies='0'/><scaling dynamic='100' mode='linear'/>"
           "<options timeframe='360' peaks='1'/></limit>";
    // Names are read regardless of case, 2.7 is cut to 2, and a check without enabled counts as
    // on. The type peak comes back as timeavg, and an unreadable peak count falls back to 1.
    QTest::newRow("lenient reading")
        << "<limit src='a' width='640'><check type='peak' enabled='off'/><check type='TimeMax'/>"
           "<list peaks='2.7' unique-frequencies='on'/><scaling dynamic='AUTO' mode='logarithmic'/>"
           "<options timeframe='60' peaks='detault'/></limit>"
        << "<limit src='a' width='640'><list peaks='2' unique-frequencies='1'/><scaling dynamic='auto' mode='log10'/>"
           "<options timeframe='60' peaks='1'/><check type='timeavg' enabled='0'/><check type='timemax' enabled='1'/>"
           "</limit>";
    // Negative, non-numeric and huge values end up as the same defaults as in the first row.
    QTest::newRow("numbers that no widget could take")
        << "<limit src='a'><list peaks='-3'/><scaling dynamic='nan'/><options timeframe='1e12' peaks='-1'/></limit>"
        << "<limit src='a'><list peaks='0' unique-frequencies='0'/><scaling dynamic='100' mode='linear'/>"
           "<options timeframe='360' peaks='1'/></limit>";
    // Texts of this form stand in for numbers and must survive reading and writing unchanged,
    // unlike a width such as 640px.
    const QString tokens = "<limit src='a' width='%WIDE#%'><list peaks='%ROWS#%' unique-frequencies='0'/>"
                           "<scaling dynamic='%TOP#%' mode='linear'/><options timeframe='%TIME#%' peaks='1'/></limit>";
    QTest::newRow("tokens") << tokens << tokens;
}

void LimitPageTest::writesBack()
{
    QFETCH(QString, read);
    QFETCH(QString, written);
    OvZrtLimitPage page;
    QCOMPARE(rewritten(page, "<limitpage>" + read + "</limitpage>"),
             canonical(Xml("<limitpage>" + written + "</limitpage>").root));
}

void LimitPageTest::generatesFromScene()
{
    Xml page("<page/>");
    OvGraphicsSpectrumScene otherScene;
    // A scene of another kind is refused, and the page must then stay untouched.
    QVERIFY(!OvZrtLimitPage::createTemplateFromScene(&otherScene, page.root));
    QVERIFY(!page.root.hasChildNodes());

    OvGraphicsLimitScene scene;
    scene.setName("Bars");
    scene.setLimitByName("power");
    // The two bars switched off come out as absavg and timemax with enabled 0; the other three are
    // written as enabled. The list of 10 unique peaks is not set on the scene but added by the
    // generator.
    scene.setEnableMaximumAverage(false);
    scene.setEnableMaximum(false);
    scene.setScale(12.5);
    scene.setTimeFrame(30);
    scene.setPeakCount(3);
    QVERIFY(OvZrtLimitPage::createTemplateFromScene(&scene, page.root));
    QCOMPARE(canonical(page.root),
             canonical(Xml("<page><title>Bars</title><limit src='power'><check type='absavg' enabled='0'/>"
                           "<check type='absmax' enabled='1'/><check type='end' enabled='1'/>"
                           "<check type='timeavg' enabled='1'/><check type='timemax' enabled='0'/>"
                           "<scaling mode='linear' dynamic='12.5'/><options timeframe='30' peaks='3'/>"
                           "<list peaks='10' unique-frequencies='1'/></limit></page>")
                           .root));
}

void LimitPageTest::keepsTheCaptionsInTheImage_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("250") << 250;
    QTest::newRow("400") << 400;
}

void LimitPageTest::keepsTheCaptionsInTheImage()
{
    QFETCH(int, width);
    OvZrtLimitPage page;
    const QImage image =
        run(page, QString("<limitpage><limit src='power' width='%1'/></limitpage>").arg(width), threeSweeps()).image();
    QCOMPARE(image.width(), width);

    // No caption reaches the last pixels of the image. The captions are dark on the pale red bars,
    // and the rows that are dark right across are the edges of the bars.
    const auto isInk = [](const QColor &color) {
        // Red is not tested. The pale bars are excluded by their brighter green.
        return color.green() < 60 && std::abs(color.green() - color.blue()) < 20;
    };
    QVector<int> edges;
    for (int y = 0; y < image.height(); ++y) {
        // Only the right half is examined, and at least about 80 % of it must be ink: for a width
        // of 250, more than 100 of 125 pixels.
        if (countPixels(image.copy(width / 2, y, width / 2, 1), isInk) > width * 2 / 5)
            edges.append(y);
    }
    // Guards first() and last() against an empty list, and keeps the test from passing on an image
    // without bars.
    QVERIFY(edges.size() >= 6);
    int captionPixels = 0;
    for (int y = edges.first(); y < edges.last(); ++y) {
        // Edge rows are skipped since the outline itself may reach the last four columns, where
        // any other ink would be a caption that runs too far.
        if (!edges.contains(y))
            captionPixels += countPixels(image.copy(width - 4, y, 4, 1), isInk);
    }
    QCOMPARE(captionPixels, 0);
}

void LimitPageTest::keepsTheTextsLegibleOnPaper_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QList<OvSweep>>("sweeps");
    QTest::newRow("within the limit") << "power" << QList<OvSweep>{sweepWith(0, {{120, -3}})};
    QTest::newRow("beyond it") << "power" << threeSweeps();
    QTest::newRow("with a notice") << "elsewhere" << threeSweeps();
}

void LimitPageTest::keepsTheTextsLegibleOnPaper()
{
    QFETCH(QString, limit);
    QFETCH(QList<OvSweep>, sweeps);
    OvZrtLimitPage page;
    QPair<QImage, QImage> scene;
    // The scene belongs to the OvZrtLimit that exists during the run, so it is rendered from the
    // callback. The 1000 x 250 rectangle gives it the size of the page's image, which the
    // comparison with the finished image requires.
    const PageResult result = run(page, QString("<limitpage><limit src='%1'/></limitpage>").arg(limit), sweeps, [&] {
        OvGraphicsLimitScene *bars = page.findChild<OvZrtLimit *>()->scene();
        bars->setSceneRect(0, 0, 1000, 250);
        scene = renderWithAndWithoutTexts(*bars);
    });
    // Values, title, percentages and the captions on the bars.
    QCOMPARE(illegibleTexts(scene.first, scene.second).join("; "), QString());
    // The notice is painted over the picture of the scene.
    QCOMPARE(result.image().size(), scene.first.size());
    // The scene with its texts now serves as the background, so the difference that remains is the
    // notice.
    QCOMPARE(illegibleTexts(result.image(), scene.first).join("; "), QString());
}

// The class with Q_OBJECT is declared in a .cpp, so the output of moc has to be included after it;
// otherwise its meta-object would be undefined when linking.
OV_TEST_MAIN(LimitPageTest)
#include "tst_limitpage.moc"
