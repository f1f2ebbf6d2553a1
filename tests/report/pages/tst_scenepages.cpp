/*
 * Renders five kinds of report page from synthetic recordings and checks the images, the error
 * texts, the state of the scene behind the page and the templates that pages write or generate.
 * Most tests pass page markup to run(), which sets the template, plays the sweeps, updates the
 * page and takes the image. Whatever needs the live scene is checked in the inspect callback,
 * since run() detaches the processor afterwards. Limits and channels are registered once in
 * initTestCase and looked up by name in the markup, so renaming one there breaks the rows that use
 * it.
 */
#include "graphics/scenes/plots/ovgraphicschannelpowerscene.h"
#include "graphics/scenes/plots/ovgraphicsdaylogscene.h"
#include "graphics/scenes/plots/ovgraphicshistogramscene.h"
#include "graphics/scenes/plots/ovgraphicsspectrumscene.h"
#include "graphics/widgets/channels/ovchannelpowerbar.h"
#include "graphics/widgets/channels/ovgraphicschannelpowerwidget.h"
#include "graphics/widgets/channels/ovgraphicschannelwidget.h"
#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget.h"
#include "graphics/widgets/traces/ovspectrumtrace.h"
#include "report/pages/ovzrtchannelpowerpage.h"
#include "report/pages/ovzrtdaylogpage.h"
#include "report/pages/ovzrthistogrampage.h"
#include "report/pages/ovzrtspectrumpage.h"
#include "report/pages/ovzrtwaterfallpage.h"
#include "tests/report/pagefixture.h"
#include "tests/support/ovtestchild.h"
#include "tests/support/ovtestimages.h"
#include "tests/support/ovtestmain.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace OvTest;

namespace {

// Chooses the class by the first characters of the markup, so the text must start with its root
// tag, without blanks or an XML declaration. Whatever matches none of the prefixes becomes a day
// log page. The template itself is not set here.
std::unique_ptr<OvZrtScenePage> createPage(const QString &text)
{
    if (text.startsWith("<spectrum"))
        return std::make_unique<OvZrtSpectrumPage>();
    if (text.startsWith("<waterfall"))
        return std::make_unique<OvZrtWaterfallPage>();
    if (text.startsWith("<histogram"))
        return std::make_unique<OvZrtHistogramPage>();
    if (text.startsWith("<channelpower"))
        return std::make_unique<OvZrtChannelpowerPage>();
    return std::make_unique<OvZrtDaylogPage>();
}

/// The longest side that a page may have.
constexpr int MaxSide = 32767;
/// The address space of the host in which a page, however large, must end with an error at worst.
constexpr int HostMemoryMiB = 6 * 1024;
// Half a minute for each row that runs in a child process.
constexpr int PatienceMs = 30'000;

QList<OvSweep> twentySweeps()
{
    QList<OvSweep> sweeps;
    // The level at 120 MHz cycles through -40 to -36 dBm, so the maximum is -36, the minimum -40,
    // and the last sweep, with 19 % 5 = 4, is at -36 again. The level at 160 MHz stays at -50 dBm.
    for (int i = 0; i < 20; ++i)
        sweeps.append(sweepWith(i, {{120, -40 + i % 5}, {160, -50}}));
    return sweeps;
}

/// The pixels that are no shade of grey, outside the legends at the top.
int colouredPixels(const QImage &image)
{
    const int legendHeight = 100;
    // Saturation alone would also let nearly black pixels through, because it is relative to
    // brightness. The second condition keeps those out.
    return countPixels(image.copy(0, legendHeight, image.width(), image.height() - legendHeight),
                       [](const QColor &color) { return color.saturation() > 100 && color.value() > 50; });
}

} // namespace

// QtTest calls initTestCase before the tests and fills the rows of a test from the slot with the
// same name plus _data. The tests share the data manager and m_folder, so whatever they register
// or write there stays for the tests that follow.
class ScenePagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void drawsTheRecording_data();
    void drawsTheRecording();
    void survivesOddNumbers_data();
    void survivesOddNumbers();
    void sizesTheImage_data();
    void sizesTheImage();
    void survivesPagesOfAnySize_data();
    void survivesPagesOfAnySize();
    void writesBack_data();
    void writesBack();
    void keepsTheLevelsOfAScene();
    void showsAndGeneratesTraces();
    void reportsWhatThePlotLacks();
    void waterfallRestsAfterTheRun();
    void showsTheNamedChannelsOnly();
    void choosesTheDaylogWindow_data();
    void choosesTheDaylogWindow();
    void showsAPeakOfTheLastSweep_data();
    void showsAPeakOfTheLastSweep();
    void histogramShowsEveryRowOfItsCounters_data();
    void histogramShowsEveryRowOfItsCounters();
    void generatesOptions();
    void keepsTheLegendLegibleOnPaper_data();
    void keepsTheLegendLegibleOnPaper();
    void keepsTheTextsLegibleOnPaper_data();
    void keepsTheTextsLegibleOnPaper();
    void keepsTheLabelsApartOnPaper_data();
    void keepsTheLabelsApartOnPaper();

private:
    /// Traces of \a count recordings in the folder of this test, as pages name them.
    QString referenceTraces(int count);

    // Lives as long as the test object, so the paths that a _data slot puts into its rows are
    // still valid when the test reads them. The directory is removed with the object.
    QTemporaryDir m_folder;
};

void ScenePagesTest::initTestCase()
{
    addFlatLimit("flat", -45, EMU_DBM);

    OvChannelInfo *root = OvDataManager::instance()->getChannelInfoRoot();
    // The channels enclose one peak of twentySweeps() each: A holds 120 MHz and B holds 160 MHz.
    // The gap from 130 to 150 MHz belongs to the band but to neither channel.
    auto *band = new OvChannelInfo(root, OvChannelInfo::Generic, mhz(110), mhz(170), "Band");
    band->appendChild(new OvChannelInfo(band, OvChannelInfo::Channel, mhz(110), mhz(130), "A"));
    band->appendChild(new OvChannelInfo(band, OvChannelInfo::Channel, mhz(150), mhz(170), "B"));
    root->appendChild(band);

    // Only 2 dB below the upper end of a scale from -100 to 0 dBm, which leaves hardly any room
    // for a label above the line.
    addFlatLimit("near the top", -2, EMU_DBM);
    // Gives -20, -30, -40 and -50 dBm. Together with the limit at -45 dBm, three lines lie just 5
    // dB apart, so their labels compete for the same space.
    for (int i = 0; i < 4; ++i)
        addFlatLimit(QString("limit %1").arg(i), -20 - 10 * i, EMU_DBM);
}

QString ScenePagesTest::referenceTraces(int count)
{
    QString traces;
    // Recording i has a single peak at 110 + 20 * i MHz with -60 + 3 * i dBm, for example 190 MHz
    // and -48 dBm for i = 4. From i = 5 on the peak would fall beyond the 200 MHz at which a sweep
    // ends, leaving a flat trace.
    for (int i = 0; i < count; ++i) {
        QFile file(m_folder.filePath(QString("reference %1.zdr").arg(i)));
        // Several _data slots ask for traces, and a file from an earlier call is reused, which
        // works because its content depends on i alone. The file is closed, and thereby flushed,
        // when it goes out of scope at the end of each pass, before a page reads it.
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.write(zdrRecording({sweepWith(0, {{110 + 20 * i, -60 + 3 * i}})}));
        traces += QString("<trace type='static' src='%1' label='reference %2'/>").arg(file.fileName()).arg(i);
    }
    return traces;
}

void ScenePagesTest::drawsTheRecording_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("spectrum") << "<spectrumpage width='500'><trace color='red'/><trace type='min'/></spectrumpage>";
    QTest::newRow("waterfall") << "<waterfallpage width='500'><options lines='20'/></waterfallpage>";
    QTest::newRow("histogram") << "<histogrampage width='500'><options resolution='low'/></histogrampage>";
    // Only the reference is given, so the upper end of the scale is left to the page.
    QTest::newRow("histogram with one fixed level")
        << "<histogrampage width='500'><scaling reflevel='-120'/><options resolution='low'/></histogrampage>";
    // The strongest level, -36 dBm, is about 3.5 mV at 50 ohm and so lies within a range of 5 mV.
    QTest::newRow("histogram with fixed levels")
        << "<histogrampage width='500'><scaling unit='5' reflevel='0' dynamic='5' scale='0'/>"
           "<options resolution='low'/></histogrampage>";
    QTest::newRow("channel power") << "<channelpowerpage width='500'><options mode='peak' channelprofile='Band'/>"
                                      "<trace enabled='1'/></channelpowerpage>";
    QTest::newRow("day log") << "<daylogpage width='500'/>";
}

void ScenePagesTest::drawsTheRecording()
{
    QFETCH(QString, text);
    const auto page = createPage(text);
    const PageResult first = run(*page, text, twentySweeps());
    QCOMPARE(first.errors, QStringList());
    QCOMPARE(first.images.size(), 1);

    // This overload of run() leaves the template alone, so the page draws the same plot without
    // data. Axes and texts appear in both images, and the surplus of more than 200 coloured pixels
    // has to come from the recording.
    const PageResult empty = run(*page, QList<OvSweep>());
    QVERIFY(colouredPixels(first.image()) > colouredPixels(empty.image()) + 200);

    const PageResult again = run(*page, twentySweeps());
    // Images are keyed by name, so a page that is rendered twice must not use the same name again.
    // The picture itself has to be equal, which also shows that neither earlier run left traces in
    // the page.
    QVERIFY(again.images.keys() != first.images.keys());
    QCOMPARE(again.image(), first.image());
}

void ScenePagesTest::survivesOddNumbers_data()
{
    QTest::addColumn<QString>("text");
    // Five pages times three numbers make fifteen rows. The largest int is there because adding
    // one to it, or doubling it, overflows. As a width it is beyond the permitted range, so the
    // page falls back to its default size.
    for (const char *tag : {"spectrum", "waterfall", "histogram", "channelpower", "daylog"}) {
        for (const char *number : {"-7", "1", "2147483647"}) {
            QTest::addRow("%s %s", tag, number)
                << QString("<%1page width='%2' height='%2'><scaling reflevel='%2' dynamic='%2' scale='%2'/>"
                           "<options lines='%2' gauss='%2' max='%2' raise='%2' drain='%2' timeframe='%2' "
                           "resolution='verylow'/></%1page>")
                       .arg(tag, number);
        }
    }
}

void ScenePagesTest::survivesOddNumbers()
{
    QFETCH(QString, text);
    // Any picture will do here: the errors are not compared, and three sweeps are enough to run
    // the drawing code with each number.
    QVERIFY(!run(*createPage(text), text, twentySweeps().mid(0, 3)).image().isNull());
}

void ScenePagesTest::sizesTheImage_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QSize>("size");
    // Without a height the page is 1.3 times as high as wide: 1024 * 1.3 = 1331.2, cut to 1331.
    QTest::newRow("portrait") << "" << QSize(1024, 1331);
    // The page is laid out 1024 wide and 716 high and then turned by a quarter, which swaps the
    // sides of the image.
    QTest::newRow("landscape is turned") << "landscape='yes'" << QSize(716, 1024);
    // The fraction is cut, and a height of 0 counts as not given, so it follows from the width:
    // 600 * 1.3 = 780.
    QTest::newRow("width") << "width='600.9' height='0'" << QSize(600, 780);
    QTest::newRow("both") << "width='600' height='200'" << QSize(600, 200);
    // 32768 is one more than the longest side allowed, and inf is no usable number. Both
    // attributes are ignored rather than clamped.
    QTest::newRow("unreadable") << "width='32768' height='inf'" << QSize(1024, 1331);
}

void ScenePagesTest::sizesTheImage()
{
    QFETCH(QString, attributes);
    OvZrtDaylogPage page;
    QTEST(run(page, "<daylogpage " + attributes + "/>", {}).image().size(), "size");
}

void ScenePagesTest::survivesPagesOfAnySize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size"); ///< invalid for a page that lacks the memory
    // An invalid size stands for the expected error, any other for the size of the finished image,
    // with the sides already swapped in landscape. Options and landscape go into the row name
    // because the test addresses a single row by that name.
    const auto addRow = [](const char *tag, const QSize &page, const QSize &size, const char *options = "",
                           const char *landscape = "0") {
        QTest::addRow("%s %d x %d%s%s%s", tag, page.width(), page.height(), *options ? ", " : "", options,
                      *landscape == '1' ? ", landscape" : "")
            << QString("<%1page width='%2' height='%3' landscape='%4'><title>Wide</title><options %5/></%1page>")
                   .arg(QLatin1String(tag), QString::number(page.width()), QString::number(page.height()),
                        QLatin1String(landscape), QLatin1String(options))
            << size;
    };
    for (const char *tag : {"spectrum", "waterfall", "histogram", "channelpower", "daylog"}) {
        // Extreme in one direction only: 32767 x 100 pixels at four bytes each are about 13 MB, so
        // these pages have to succeed.
        addRow(tag, {MaxSide, 100}, {MaxSide, 100});
        addRow(tag, {100, MaxSide}, {100, MaxSide});
    }
    // The same width as the failing page of 16000 x 16000 below, which shows that the area is what
    // exhausts the memory there.
    addRow("histogram", {16000, 100}, {16000, 100});
    // The cells, and then the blur, lack the memory.
    addRow("histogram", {MaxSide, MaxSide}, QSize());
    addRow("histogram", {16000, 16000}, QSize(), "mode='points' gauss='3'");
    // Turned, the picture needs its memory twice over.
    addRow("spectrum", {MaxSide, 16000}, {16000, MaxSide}, "", "1");
    // Here one image takes almost 4 GiB, so the second one needed for turning goes beyond the 6
    // GiB.
    for (const char *tag : {"spectrum", "waterfall", "channelpower", "daylog"})
        addRow(tag, {MaxSide, MaxSide}, QSize(), "", "1");
}

void ScenePagesTest::survivesPagesOfAnySize()
{
    QFETCH(QString, text);
    QFETCH(QSize, size);
    // The parent process draws nothing. It starts this program again for just the current row,
    // named as function:tag, and takes over the verdict, so a crash or a bound on memory affects
    // the child alone.
    if (!OvTest::isChild()) {
        const QByteArray row = QByteArray(QTest::currentTestFunction()) + ':' + QTest::currentDataTag();
        QVERIFY(OvTest::passesInChild(row.constData(), PatienceMs));
        return;
    }
    // The bound has to be in place before the page allocates anything. Rows that expect an image
    // can run without it, but rows that expect an error would then really claim the memory.
    if (!OvTest::limitAddressSpace(HostMemoryMiB) && !size.isValid())
        QSKIP("Without a bound on memory the page would take all there is");

    const PageResult result = run(*createPage(text), text, twentySweeps().mid(0, 3));
    if (size.isValid()) {
        QCOMPARE(result.errors, QStringList());
        QCOMPARE(result.image().size(), size);
    } else {
        // The title in the message comes from the markup of the row. No image may be left in the
        // result, not even an empty one.
        QCOMPARE(result.errors, QStringList("not enough memory for the image of page 'Wide'"));
        QVERIFY(result.images.isEmpty());
    }
}

void ScenePagesTest::writesBack_data()
{
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("written");

    // The nested trace is found inside the div and written without it. A dynamic of 0 is dropped,
    // src is kept for the limit but not for the min trace, and missing switches such as filled and
    // enabled are written with their defaults. The marker page is not part of what this page
    // writes.
    QTest::newRow("spectrum")
        << "<spectrumpage width='600.5' height='auto'><markerpage/>"
           "<scaling mode='logarithmic' unit='9' reflevel='0.5' dynamic='0' scale='4'/>"
           "<options smooth='on' channelprofile='Band'/><trace type='MIN' src='x' legend='l'/>"
           "<div><trace type='limit' src='flat' enabled='0' color='red'/></div></spectrumpage>"
        << "<spectrumpage landscape='0' width='600' height='auto'>"
           "<scaling mode='log10' unit='9' reflevel='0.5' scale='4'/>"
           "<options smooth='1' filled='0' channelprofile='Band'/><trace type='min' enabled='1' legend='l'/>"
           "<trace type='limit' src='flat' enabled='0' color='red'/></spectrumpage>";
    // Lines are raised to at least 1 and the radius to at least 0, while the unit 18 and the level
    // nan disappear altogether. Log10 in this spelling comes out as linear.
    QTest::newRow("waterfall")
        << "<waterfallpage><scaling mode='Log10' unit='18' reflevel='nan'/><options lines='0' "
           "gauss='-2'/></waterfallpage>"
        << "<waterfallpage landscape='0'><scaling mode='linear'/><options lines='1' gauss='0'/></waterfallpage>";
    // Names are matched without regard to case and blanks, so Very Low becomes verylow. Values
    // that are not given, here drain and gauss, are written with their defaults of 80 and 3.
    QTest::newRow("histogram")
        << "<histogrampage><options max='-1' raise='9.9' resolution='Very Low' mode='Points'/></histogrampage>"
        << "<histogrampage landscape='0'><scaling mode='linear'/>"
           "<options max='1' raise='9' drain='80' gauss='3' resolution='verylow' mode='points'/></histogrampage>";
    // The four traces are always written, in the order max, min, avg, end. Traces without a type
    // are matched by position, so the first one read switches on max and the second one sets min.
    // The attribute background is read as background-trace.
    QTest::newRow("channel power")
        << "<channelpowerpage><options mode='Channel Average'/><trace enabled='1'/><trace enabled='0'/>"
           "<trace type='average' background='1'/><trace type='end' background-trace='1'/></channelpowerpage>"
        << "<channelpowerpage landscape='0'><scaling mode='linear'/>"
           "<options mode='agilent channelpower' channelprofile=''/><trace type='max' enabled='1' "
           "background-trace='0'/>"
           "<trace type='min' enabled='0' background-trace='0'/><trace type='avg' enabled='0' background-trace='1'/>"
           "<trace type='end' enabled='0' background-trace='1'/></channelpowerpage>";
    // A trace with a token in its type or its enabled attribute cannot be merged into the four
    // fixed ones, as its value is not known yet. It is written after them, which is why min
    // appears twice.
    QTest::newRow("channel power with tokens")
        << "<channelpowerpage><trace type='%WHICH%' enabled='yes'/><trace type='min' enabled='%SHOW#%'/>"
           "</channelpowerpage>"
        << "<channelpowerpage landscape='0'><scaling mode='linear'/><options mode='weighted average' "
           "channelprofile=''/>"
           "<trace type='max' enabled='0' background-trace='0'/><trace type='min' enabled='0' background-trace='0'/>"
           "<trace type='avg' enabled='0' background-trace='0'/><trace type='end' enabled='0' background-trace='0'/>"
           "<trace type='%WHICH%' enabled='1' background-trace='0'/>"
           "<trace type='min' enabled='%SHOW#%' background-trace='0'/></channelpowerpage>";
    QTest::newRow("day log")
        << "<daylogpage><options timeframe='0'/></daylogpage>"
        << "<daylogpage landscape='0'><scaling mode='linear'/><options timeframe='auto'/></daylogpage>";
    // Tokens have to pass through unchanged even where a number or a switch is expected, so the
    // same text serves as input and as expected output.
    const QString tokens = "<daylogpage landscape='%TURN%' width='%WIDE#%'><scaling mode='linear' reflevel='%LOW#%'/>"
                           "<options timeframe='%time10%'/></daylogpage>";
    QTest::newRow("tokens") << tokens << tokens;
}

void ScenePagesTest::writesBack()
{
    QFETCH(QString, read);
    QFETCH(QString, written);
    const auto page = createPage(read);
    QCOMPARE(rewritten(*page, read), canonical(Xml(written).root));
    // Reading the written form again must change nothing. The same page object is used, so this
    // also fails if something of the first template lingers.
    QCOMPARE(rewritten(*page, written), canonical(Xml(written).root));
}

void ScenePagesTest::keepsTheLevelsOfAScene()
{
    OvGraphicsDaylogScene scene;
    scene.setMeasureUnitById(EMU_VOLT);
    scene.setReference(2);
    scene.setDynamic(50);

    OvZrtDaylogPage page;
    // The numbers 2 and 50 stay the same while the prefix changes, so each pass describes
    // different voltages. The page has to reproduce them from the generated template alone.
    for (const emsi_unit &prefix : emsi_table) {
        scene.setUnitScaling(&prefix);
        Xml element("<daylogpage width='100'/>");
        QVERIFY(OvZrtDaylogPage::createTemplateFromScene(&scene, element.root));
        page.setTemplate(element.root);
        run(page, {sweepWith(0, {})}, [&] {
            const OvGraphicsScene *shown = page.scene();
            QCOMPARE(shown->measureUnitId(), EMU_VOLT);
            // An entry without scaling may be replaced by another prefix in the page, so the
            // levels below are converted back before comparing. If 2 V were shown as 2000 mV, 2000
            // * 0.001 / 1 would give 2 again.
            QVERIFY(shown->unitScaling() == &prefix || !prefix.scaling);
            QCOMPARE(double(shown->reference() * shown->unitScaling()->factor / prefix.factor), 2.0);
            QCOMPARE(double(shown->dynamic() * shown->unitScaling()->factor / prefix.factor), 50.0);
        });
    }
}

void ScenePagesTest::showsAndGeneratesTraces()
{
    QTemporaryDir folder;
    QFile file(folder.filePath("night.1.zdr"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(zdrRecording({sweepWith(0, {{170, -45}})}));
    // Without closing, the recording could still sit in the buffer when the page opens the file by
    // its path.
    file.close();

    OvZrtSpectrumPage page;
    const QString text = QString("<spectrumpage width='400'><options filled='1' channelprofile='Band'/>"
                                 "<trace type='end' enabled='0' color='#010101'/><trace color='#020202' label='peak'/>"
                                 "<trace type='limit' src='flat'/><trace type='static' src='%1'/></spectrumpage>")
                             .arg(file.fileName());
    const QImage first = run(page, text, twentySweeps()).image();

    Xml generated("<page/>");
    const PageResult second =
        run(page, twentySweeps(), [&] { OvZrtSpectrumPage::createTemplateFromScene(page.scene(), generated.root); });
    QCOMPARE(second.errors, QStringList());
    QCOMPARE(second.image(), first);

    QCOMPARE(canonical(generated.root.firstChildElement("options")), "options(channelprofile=Band filled=1 smooth=0)");
    const QDomNodeList traces = generated.root.elementsByTagName("trace");
    // Four traces belong to the plot itself, of which the markup changes only end and max. The
    // limit and the recording follow them at positions 4 and 5.
    QCOMPARE(traces.size(), 6);
    QCOMPARE(canonical(traces.at(0)), "trace(color=#010101 enabled=0 label= type=end)");
    QCOMPARE(canonical(traces.at(1)), "trace(color=#020202 enabled=1 label=peak type=max)");
    // The markup gave this trace no label and no colour. The label is filled in with the name of
    // the limit, the colour by the plot.
    QCOMPARE(canonical(traces.at(4)), "trace(color=#0000ff enabled=1 label=flat src=flat type=limit)");
    QCOMPARE(traces.at(5).toElement().attribute("src"), file.fileName());
}

void ScenePagesTest::reportsWhatThePlotLacks()
{
    OvZrtSpectrumPage page;
    const PageResult result =
        run(page,
            "<spectrumpage width='400'><options channelprofile='x'/><trace type='limit' src='y'/><trace type='static'/>"
            "<trace type='static' src='z'/><trace type='static' src='/dev/null'/><trace type='peak'/></spectrumpage>",
            twentySweeps());
    // The traces report in the order of the markup, and the channel comes last although its
    // options stand first. The file /dev/null can be opened but holds no recording, hence a
    // different text than for the absent z. The type peak is reported as max.
    QCOMPARE(result.errors, QStringList({"could not find trace limit: y", "static trace defined without source data",
                                         "could not find static trace 'z'", "could not create trace with type 'static'",
                                         "could not create trace with type 'max'", "could not find channel: x"}));
    QVERIFY(!result.image().isNull());
}

void ScenePagesTest::waterfallRestsAfterTheRun()
{
    OvZrtWaterfallPage page;
    run(page, "<waterfallpage width='400'/>", twentySweeps());
    // Looks at direct children only, so that a timer deeper inside the page is not mistaken for
    // the one of the page.
    QVERIFY(!page.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly)->isActive());
    // The processor is a local variable of run() and no longer exists here, so a scene that still
    // pointed to it would hold a dangling pointer. The unit has to outlast it.
    QVERIFY(!page.scene()->processor());
    QVERIFY(page.scene()->measureUnit());
}

void ScenePagesTest::showsTheNamedChannelsOnly()
{
    OvZrtChannelpowerPage page;
    const auto barLevels = [&page](const QString &channels) {
        QVector<double> levels;
        run(page,
            "<channelpowerpage width='400'><options mode='peak' channelprofile='" + channels
                + "'/><trace enabled='1'/></channelpowerpage>",
            twentySweeps(), [&] {
                // Read while the processor is still attached. Bars that are switched off stay in
                // the list, so they have to be skipped.
                for (const auto &bar : qobject_cast<OvGraphicsChannelPowerScene *>(page.scene())->widget()->bars()) {
                    if (bar.enabled)
                        levels.append(bar.value.value);
                }
            });
        // The test is about which levels appear, not about the order of the bars.
        std::sort(levels.begin(), levels.end());
        return levels;
    };
    // Channel B peaks at -50 dBm, and channel A at -36 dBm, the highest level of the cycle at 120
    // MHz. An empty or unknown name must yield no bars rather than those of all channels.
    QCOMPARE(barLevels("Band"), QVector<double>({-50, -36}));
    QCOMPARE(barLevels(""), QVector<double>());
    QCOMPARE(barLevels("unknown"), QVector<double>());
}

void ScenePagesTest::choosesTheDaylogWindow_data()
{
    QTest::addColumn<QString>("timeFrame");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("window");
    // The window is the next step that holds the whole recording: 100 s fit into two minutes, and
    // exactly 3600 s still fit into one hour.
    QTest::newRow("minutes") << "auto" << 100 << 120;
    QTest::newRow("exactly an hour") << "auto" << 3600 << 3600;
    QTest::newRow("hours") << "auto" << 7000 << 7200;
    // One second more than two days does not jump to whole days but to 60 hours, which is 216000
    // s.
    QTest::newRow("hours before days") << "auto" << 2 * 86400 + 1 << 60 * 3600;
    // No step is long enough for 91 days, and the window falls back to one hour.
    QTest::newRow("beyond the ladder") << "auto" << 91 * 86400 << 3600;
    QTest::newRow("given") << "500" << 100 << 500;
    // A given time is used as it is, except that anything this short is raised to 6 s.
    QTest::newRow("too short") << "2" << 100 << 6;
}

void ScenePagesTest::choosesTheDaylogWindow()
{
    QFETCH(QString, timeFrame);
    QFETCH(int, duration);
    OvZrtDaylogPage page;
    // The number of the second sweep sets the length of the recording in seconds, so two sweeps
    // are enough for any duration.
    run(page, "<daylogpage width='400'><options timeframe='" + timeFrame + "'/></daylogpage>",
        {sweepWith(0, {}), sweepWith(duration, {})});
    QTEST(qobject_cast<OvGraphicsDaylogScene *>(page.scene())->seconds(), "window");
}

void ScenePagesTest::showsAPeakOfTheLastSweep_data()
{
    QTest::addColumn<QString>("text");
    // The fixed scale keeps both images comparable. With an automatic one the peak could shift the
    // whole scale, and the images would differ even if the peak itself were not drawn.
    const QString levels = "<scaling reflevel='-100' dynamic='80'/>";
    QTest::newRow("histogram") << "<histogrampage width='500'>" + levels
                                      + "<options resolution='low'/></histogrampage>";
    QTest::newRow("day log") << "<daylogpage width='500'>" + levels + "</daylogpage>";
    // Two hours on at most 500 pixels are more than 14 s for each pixel, so all twenty sweeps
    // share very few columns. The last sweep must not get lost when they are thinned out.
    QTest::newRow("day log, thinned") << "<daylogpage width='500'>" + levels
                                             + "<options timeframe='7200'/></daylogpage>";
}

void ScenePagesTest::showsAPeakOfTheLastSweep()
{
    QFETCH(QString, text);
    QList<OvSweep> sweeps;
    for (int i = 0; i < 20; ++i)
        sweeps.append(sweepWith(i, {}));
    const auto page = createPage(text);
    const QImage flat = run(*page, text, sweeps).image();

    // The replaced sweep keeps its number, so the two recordings differ in a single level at 180
    // MHz and in nothing else.
    sweeps.last() = sweepWith(19, {{180, -30}});
    const QImage peak = run(*page, sweeps).image();
    QVERIFY(!flat.isNull());
    QVERIFY(peak != flat);
}

void ScenePagesTest::histogramShowsEveryRowOfItsCounters_data()
{
    QTest::addColumn<QString>("size");
    // The sizes vary the height of the plot, since a row of counters could vanish when the picture
    // has fewer rows of pixels than there are counters.
    QTest::newRow("default") << "";
    QTest::newRow("shorter than wide") << "height='500'";
    QTest::newRow("short and narrow") << "width='600' height='300'";
    QTest::newRow("landscape") << "landscape='1' width='1000'";
}

void ScenePagesTest::histogramShowsEveryRowOfItsCounters()
{
    // In points, one level hits a single row of counters, one point a short dash of it.
    QFETCH(QString, size);
    const QString text = "<histogrampage " + size
                         + "><scaling reflevel='-100' dynamic='80'/><options mode='points' gauss='1'/></histogrampage>";
    const auto page = createPage(text);
    const auto picture = [&](const QMap<int, double> &levels) {
        QList<OvSweep> sweeps;
        for (int i = 0; i < 5; ++i)
            sweeps.append(sweepWith(i, levels));
        return run(*page, text, sweeps).image();
    };
    const QImage flat = picture({});
    QVERIFY(!flat.isNull());
    // Tries levels 0.1 dB apart across a whole decibel, so that a row which is skipped when
    // drawing is hit by one of them. The level is named on failure, because only some of them may
    // be affected.
    for (double level = -40.0; level < -39.0; level += 0.1)
        QVERIFY2(picture({{150, level}}) != flat, qPrintable(QString::number(level)));
}

void ScenePagesTest::generatesOptions()
{
    // The builder is a generic parameter because each page class brings its own static function. A
    // builder that returns false shows up as the text refused.
    const auto generated = [](auto builder, OvGraphicsScene &scene) {
        Xml page("<page/>");
        return builder(&scene, page.root) ? canonical(page.root.firstChildElement("options")) : "refused";
    };

    // The radius of 3 is set but does not appear in the expected options, which belong to the
    // lines mode. Resolution 4 is written by its name, low.
    OvGraphicsHistogramScene histogram;
    histogram.setGaussRadius(3);
    histogram.setDrain(70);
    histogram.setResolution(4);
    histogram.setDisplayMode(0);
    QCOMPARE(generated(OvZrtHistogramPage::createTemplateFromScene, histogram),
             "options(drain=70 mode=lines resolution=low)");
    // A builder has to turn down a scene of another kind instead of writing a template from it.
    QCOMPARE(generated(OvZrtWaterfallPage::createTemplateFromScene, histogram), "refused");

    OvGraphicsChannelPowerScene power;
    power.widget()->setMode(OvGraphicsChannelPowerWidget::Average);
    power.widget()->setChannelInfo(OvDataManager::instance()->getChannelInfoForName("Band"));
    QCOMPARE(generated(OvZrtChannelpowerPage::createTemplateFromScene, power),
             "options(channelprofile=Band mode=average)");
}

void ScenePagesTest::keepsTheLegendLegibleOnPaper_data()
{
    QTest::addColumn<QString>("traces");
    QTest::newRow("the plot's own") << "";
    // Pale green and, further down, yellow are hard to read on white paper, so the page has to
    // darken them for the labels and the legend.
    QTest::newRow("pale on screen") << "<trace type='avg' label='average'/>"
                                       "<trace type='end' label='current' color='#78d478'/>";
    // The first two digits are the opacity: black at about one half, which looks grey on white.
    QTest::newRow("translucent") << "<trace type='min' label='minimum' color='#80000000'/>";
    QTest::newRow("recordings, translucent") << referenceTraces(2);
    QTest::newRow("limit") << "<trace type='limit' src='flat' color='yellow'/>";
}

void ScenePagesTest::keepsTheLegendLegibleOnPaper()
{
    QFETCH(QString, traces);
    OvZrtSpectrumPage page;
    QStringList illegible;
    QList<QPair<QRectF, QColor>> labels;
    const PageResult result = run(page, "<spectrumpage width='500'>" + traces + "</spectrumpage>", twentySweeps(), [&] {
        const OvGraphicsSpectrumWidget *plot = qobject_cast<OvGraphicsSpectrumScene *>(page.scene())->spectrumWidget();
        const QListWidget *legend = plot->traceLegendWidget();
        // A failing check inside this lambda leaves only the lambda. The test then goes on with
        // whatever has been collected so far.
        QVERIFY(legend->count() >= 6);
        for (int i = 0; i < legend->count(); ++i) {
            const QListWidgetItem *row = legend->item(i);
            const double contrast = contrastOnWhite(row->foreground().color());
            // The contrast is reckoned against white, so it holds only if the row has no
            // background of its own, that is, one with zero opacity.
            if (contrast < 4.5 || row->background().color().alpha() != 0)
                illegible.append(QString("row %1 at %2").arg(row->text()).arg(contrast, 0, 'f', 2));
        }
        const QList<OvSpectrumTrace *> plotTraces = plot->traces();
        for (const OvSpectrumTrace *trace : plotTraces) {
            // A label without a colour of its own is judged by the colour of its line.
            const QColor color = trace->labelColor().isValid() ? trace->labelColor() : trace->linePen().color();
            const double contrast = contrastOnWhite(color);
            if (trace->isActive() && !trace->label().isEmpty() && contrast < 4.5)
                illegible.append(QString("label %1 at %2").arg(trace->label()).arg(contrast, 0, 'f', 2));
            // The places are converted to scene coordinates while the plot still exists, because
            // the image is searched only after run() has returned.
            if (!trace->labelPlace().isNull())
                labels.append({plot->mapRectToScene(trace->labelPlace()), color});
        }
    });
    QCOMPARE(illegible.join("; "), QString());
    QCOMPARE(result.errors, QStringList());

    // Drawn in that colour, where the plot says.
    for (const auto &label : qAsConst(labels)) {
        const QColor wanted = label.second;
        // The summed difference of the three channels may reach 39, which tolerates slight
        // deviations but not the blended edges of letters. More than ten such pixels have to lie
        // within the label.
        const auto isWanted = [&](const QColor &color) {
            return std::abs(color.red() - wanted.red()) + std::abs(color.green() - wanted.green())
                       + std::abs(color.blue() - wanted.blue())
                   < 40;
        };
        QVERIFY(countPixels(result.image().copy(label.first.toRect()), isWanted) > 10);
    }
}

void ScenePagesTest::keepsTheTextsLegibleOnPaper_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("spectrum with channels")
        << "<spectrumpage width='600'><options channelprofile='Band'/></spectrumpage>";
    QTest::newRow("waterfall") << "<waterfallpage width='600'/>";
    QTest::newRow("histogram") << "<histogrampage width='600'/>";
    QTest::newRow("channel power")
        << "<channelpowerpage width='600'><options mode='peak' channelprofile='Band'/>"
           "<trace type='max' enabled='1'/><trace type='avg' enabled='1'/></channelpowerpage>";
    QTest::newRow("day log") << "<daylogpage width='600'/>";
}

void ScenePagesTest::keepsTheTextsLegibleOnPaper()
{
    QFETCH(QString, text);
    const auto page = createPage(text);
    QPair<QImage, QImage> texts;
    run(*page, text, twentySweeps(), [&] {
        QGraphicsScene &scene = *page->scene();
        // Compares two renderings of the same scene, one with its texts and one without, so that
        // whatever differs is text. The callback hides the texts that the channel widgets draw
        // themselves.
        texts = renderWithAndWithoutTexts(scene, [&scene] {
            // The names of channels and the values of channel bars.
            const QList<QGraphicsItem *> items = scene.items();
            for (QGraphicsItem *item : items) {
                // Items that are no graphics objects give a null pointer here, which qobject_cast
                // passes on as null, so they are skipped.
                if (auto *overlay = qobject_cast<OvGraphicsChannelWidget *>(item->toGraphicsObject())) {
                    // The backdrop goes along with the text, as it would otherwise remain in the
                    // second image and hide what lies behind the letters.
                    overlay->setBackdropColor(QColor());
                    overlay->setTextColor(Qt::transparent);
                } else if (auto *power = qobject_cast<OvGraphicsChannelPowerWidget *>(item->toGraphicsObject())) {
                    power->setBackdropColor(QColor());
                    power->setTextColor(Qt::transparent);
                }
            }
        });
    });
    QCOMPARE(illegibleTexts(texts.first, texts.second).join("; "), QString());
}

void ScenePagesTest::keepsTheLabelsApartOnPaper_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("labels");
    // Four traces of the plot, five limits and five recordings make fourteen labels in a small
    // picture.
    QTest::newRow("fourteen on 500 x 300")
        << "<spectrumpage width='500' height='300'><trace type='end' label='current'/>"
           "<trace type='max' label='maximum'/><trace type='avg' label='average'/><trace type='min' label='minimum'/>"
           "<trace type='limit' src='flat'/><trace type='limit' src='limit 0'/><trace type='limit' src='limit 1'/>"
           "<trace type='limit' src='limit 2'/><trace type='limit' src='limit 3'/>"
               + referenceTraces(5) + "</spectrumpage>"
        << 14;
    QTest::newRow("a limit near the top")
        << "<spectrumpage width='500' height='300'><scaling reflevel='-100' dynamic='100'/>"
           "<trace type='limit' src='near the top'/></spectrumpage>"
        << 1;
}

void ScenePagesTest::keepsTheLabelsApartOnPaper()
{
    QFETCH(QString, text);
    OvZrtSpectrumPage page;
    run(page, text, twentySweeps(), [&] {
        const OvGraphicsSpectrumWidget *plot = qobject_cast<OvGraphicsSpectrumScene *>(page.scene())->spectrumWidget();
        const QListWidget *legend = plot->traceLegendWidget();
        QRectF legendRows = plot->traceLegendRect();
        // The legend may be higher than its rows, and labels are free to use the empty part, so
        // the area ends at the last row. The added 1 is needed because the bottom of a QRect is
        // its top plus its height minus 1.
        legendRows.setHeight(
            std::min(legendRows.height(), legend->visualItemRect(legend->item(legend->count() - 1)).bottom() + 1.0));

        QVector<QRectF> places;
        const QList<OvSpectrumTrace *> traces = plot->traces();
        for (const OvSpectrumTrace *trace : traces) {
            if (trace->isActive() && !trace->label().isEmpty())
                places.append(trace->labelPlace());
        }
        QTEST(int(places.size()), "labels");
        for (int i = 0; i < places.size(); ++i) {
            const QRectF &place = places[i];
            QVERIFY2(plot->graphRect().contains(place), qPrintable(QString("label %1 outside").arg(i)));
            QVERIFY2(!place.intersects(legendRows), qPrintable(QString("label %1 on the legend").arg(i)));
            for (int j = 0; j < i; ++j)
                QVERIFY2(!place.adjusted(-2, 0, 2, 0).intersects(places[j]),
                         qPrintable(QString("labels %1 and %2").arg(j).arg(i)));
        }
    });
}

OV_TEST_MAIN(ScenePagesTest)
#include "tst_scenepages.moc"
