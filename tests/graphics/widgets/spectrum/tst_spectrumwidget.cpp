/*
 * Checks the spectrum plot inside its scene: processor traces, triggers, limits, references,
 * channels, markers, legends and repainting. Most tests build a fresh Spectrum, feed sweeps to the
 * processor of its rig, and compare the state of the plot or the pixels of a rendered scene.
 * Settings and the data manager are shared by the whole run; the limit that initTestCase registers
 * there serves several later tests. Where a test brings its own rig, device or trace, the order of
 * lifetimes is often what it is about.
 */
#include "core/sweep/limits/ovlimituserdefined.h"
#include "core/sweep/profiles/ovprofile.h"
#include "core/values/ovsettings.h"
#include "data/channels/ovchannelinfo.h"
#include "data/manager/ovdatamanager.h"
#include "data/markers/ovspectrummarkerlist.h"
#include "graphics/widgets/axes/ovgenericrasteraxis.h"
#include "graphics/widgets/channels/ovgraphicschannelwidget.h"
#include "graphics/widgets/traces/ovspectrumreferencetrace.h"
#include "tests/support/ovtestimages.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestspectrum.h"

#include <QGraphicsView>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalSpy>

using OvTest::Spectrum;

namespace {

OvFrequency mhz(double value)
{
    return OvFrequency(value, OvFrequency::MHz);
}

/// The bounds of the pixels in which \a channel clearly outshines the other two.
QRect boundsOf(const QImage &image, int (*channel)(QRgb))
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The sum counts the channel itself once, so this is the channel minus the other two.
            // Orange (255, 140, 0) gives 115 as red and passes, while any grey gives zero or less,
            // which keeps axes and white text out.
            if (2 * channel(pixel) - qRed(pixel) - qGreen(pixel) - qBlue(pixel) > 40)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

/// Remembers what it was asked to repaint.
class WatchedView : public QGraphicsView
{
public:
    using QGraphicsView::QGraphicsView;
    QRect repainted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // Adds up the bounding rectangles of the events, so two far apart repaints count as one
        // wide one.
        repainted |= event->rect();
        QGraphicsView::paintEvent(event);
    }
};

} // namespace

class SpectrumWidgetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void switchesProcessorTraces();
    void drawsVisiblePensWithoutSettings_data();
    void drawsVisiblePensWithoutSettings();
    void keepsTheLegendInStep();
    void forgetsADeletedTrace();
    void followsTheTriggers();
    void restoresLimitsAndReferences();
    void showsAxisTracesInThreeAxisMode();
    void followsAChangeOfProcessorAndDevice();
    void choosesTheChannelDefinition();
    void centresTheProfileLabel();
    void linesUpTraceMarkerAndOverlay_data();
    void linesUpTraceMarkerAndOverlay();
    void sizesTheMarkerLegend();
    void zoomsTheCompactLevelAxis();
    void showsUntickedBoxesOnBlack();
    void keepsLabelsApart();
    void outlivesItsProcessor();
    void repaintsOnlyTheSweptStripe();
};

void SpectrumWidgetTest::initTestCase()
{
    // QSignalSpy keeps arguments as QVariant, which takes a registered type for pointers such as
    // these.
    qRegisterMetaType<OvSpectrumTrace *>();
    // The colon belongs to the name on purpose: restoresLimitsAndReferences reads entries that end
    // in a colon and a number, and must not split this name at its own colon.
    auto *limit = new OvLimitUserdefined("site: north", "", mhz(100), mhz(200), EMU_DBM);
    limit->addSection(mhz(100), mhz(200), -40.0, -40.0, OvLimitUserdefined::NoInterpolation);
    QVERIFY(OvDataManager::instance()->addInternalLimit(limit));
}

void SpectrumWidgetTest::switchesProcessorTraces()
{
    Spectrum s;
    QCOMPARE(s.plot.processorTraceMask(), 1u);
    s.plot.setProcessorTraceMask(0xFFFF);
    // Each bit stands for a trace id: 0x21F is the ids 0 to 4 and 9, the six traces there are.
    // Bits without a trace are dropped.
    QCOMPARE(s.plot.processorTraceMask(), 0x21Fu);

    s.sweepPeak(10, -20.0);
    // Lower than the sweep before, so that the held maximum of -20 differs from the current -60,
    // and clearing visibly starts again from the latest sweep.
    s.sweepPeak(10, -60.0);
    QCOMPARE(s.rig.processor.trace(OvSweepProcessor::MaximumTrace).at(10).value, -20.0);
    s.plot.clearAllTraces();
    QCOMPARE(s.rig.processor.trace(OvSweepProcessor::MaximumTrace).at(10).value, -60.0);

    const QSignalSpy removed(&s.plot, &OvGraphicsSpectrumWidget::traceRemoved);
    // A processor trace is merely switched off: bit 1 goes from the mask, but the trace stays in
    // the list and no removal is signalled.
    s.plot.removeTrace(s.plot.traceById(OvSweepProcessor::MaximumTrace));
    QCOMPARE(s.plot.processorTraceMask(), 0x21Du);
    QCOMPARE(s.plot.traces().size(), 6);
    QVERIFY(removed.isEmpty());
}

void SpectrumWidgetTest::drawsVisiblePensWithoutSettings_data()
{
    QTest::addColumn<int>("traceId");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QColor>("color");
    const QVariant none;
    QTest::newRow("clear write") << 0 << "headPen" << none << QColor(0, 224, 0);
    QTest::newRow("max hold") << 1 << "maximumPen" << none << QColor(255, 48, 48);
    QTest::newRow("dyn. max hold") << 9 << "dynamicMaximumPen" << none << QColor(255, 140, 0);
    QTest::newRow("average") << 2 << "averagePen" << none << QColor(240, 192, 64);
    QTest::newRow("min hold") << 3 << "minimumPen" << none << QColor(208, 0, 208);
    QTest::newRow("shadow") << 4 << "shadowPen" << none << QColor(150, 150, 170);
    QTest::newRow("a stored pen wins") << 1 << "maximumPen" << QVariant(QPen(Qt::blue)) << QColor(Qt::blue);
}

void SpectrumWidgetTest::drawsVisiblePensWithoutSettings()
{
    QFETCH(int, traceId);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    const QString fullKey = "OvGraphicsSpectrumWidget/" + key;
    if (stored.isValid())
        OvSettings::setValue(fullKey, stored);
    OvTest::Rig rig;
    OvGraphicsSpectrumScene scene;
    // Removed after the scene is built and before the processor brings the traces, so a stored pen
    // must have been read during construction. It also keeps the key from reaching later tests.
    OvSettings::applicationSettings()->remove(fullKey);
    scene.setProcessor(&rig.processor);

    const OvSpectrumTrace *trace = scene.spectrumWidget()->traceById(traceId);
    QVERIFY(trace);
    QTEST(trace->linePen().color(), "color");
    QCOMPARE(trace->linePen().width(), 1);
    QTEST(trace->legendItem()->foreground().color(), "color");
}

void SpectrumWidgetTest::keepsTheLegendInStep()
{
    Spectrum s;
    OvSpectrumReferenceTrace trace{OvSweep()};
    const QSignalSpy added(&s.plot, &OvGraphicsSpectrumWidget::traceAdded);
    s.plot.addTrace(&trace);
    s.plot.addTrace(&trace);
    QCOMPARE(added.size(), 1);
    QCOMPARE(s.plot.traceById(OvSweepProcessor::SecondaryTrace), &trace);

    // Rows 0 to 5 belong to the processor traces, so the added trace has row 6. Ticking the row
    // activates the trace, and deactivating the trace unticks the row.
    QListWidgetItem *row = s.plot.traceLegendWidget()->item(6);
    row->setCheckState(Qt::Checked);
    QVERIFY(trace.isActive());
    trace.setActive(false);
    QCOMPARE(row->checkState(), Qt::Unchecked);
    const QImage before = OvTest::renderScene(s.scene);
    trace.rename("Yesterday");
    QCOMPARE(row->text(), "Yesterday");
    QVERIFY(OvTest::renderScene(s.scene) != before);

    s.plot.removeTrace(&trace);
    QCOMPARE(s.plot.traceLegendWidget()->count(), 6);
    QCOMPARE(s.plot.traceById(OvSweepProcessor::SecondaryTrace), nullptr);
}

void SpectrumWidgetTest::forgetsADeletedTrace()
{
    Spectrum s;
    {
        // Dies at the end of this block while still in the plot. The sweep that follows must not
        // reach it, and its legend row has to go as well.
        OvSpectrumReferenceTrace trace(s.rig.points({-50, -50}));
        s.plot.addTrace(&trace);
        trace.setActive(true);
    }
    s.sweepPeak(10, -20.0);
    QCOMPARE(s.plot.traces().size(), 6);
    QCOMPARE(s.plot.traceLegendWidget()->count(), 6);
}

void SpectrumWidgetTest::followsTheTriggers()
{
    Spectrum s;
    const QSignalSpy removed(&s.plot, &OvGraphicsSpectrumWidget::traceRemoved);
    const OvTrigger first;
    const OvTrigger second;
    s.rig.processor.insertTrigger(first);
    s.rig.processor.insertTrigger(second);
    QCOMPARE(s.plot.traces().size(), 8);
    QVERIFY(s.plot.traces().last()->isActive());

    // A trigger at a fixed level is a limit trace without a limit.
    s.plot.setLimitTraces({"site: north"});
    // The two triggers and the limit. The plot now holds nine traces: six of the processor, the
    // triggers at 6 and 7, and the limit at 8.
    QCOMPARE(s.plot.limitTraces().size(), 3);

    // Removal works from both sides: taking the trace from the plot removes the first trigger from
    // the processor, and removing the second trigger from the processor takes its trace. Each way
    // signals once.
    s.plot.removeTrace(s.plot.traces().at(6));
    QCOMPARE(s.rig.processor.triggers(), QList<OvTrigger>{second});
    QCOMPARE(removed.size(), 1);

    s.rig.processor.removeTrigger(second);
    QCOMPARE(s.plot.traces().size(), 7);
    QCOMPARE(removed.size(), 2);
}

void SpectrumWidgetTest::restoresLimitsAndReferences()
{
    Spectrum s;
    // An unknown name, an empty entry and a lone colon are skipped. The second entry for the same
    // limit is a duplicate, so the 0 of the first one stands.
    s.plot.setLimitTraces({"unknown:1", "site: north:0", "site: north:1", "", ":"});
    QCOMPARE(s.plot.limitTraces(), QStringList{"site: north:0"});

    const QString path = QDir::home().filePath("roof.2.zdr");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(OvSweep(s.rig.points({-50, -40, -30})).serialize(&file));
    // Closing writes out what is still buffered, before the plot reads the file by its path.
    file.close();

    // Without a number the entry counts as 1, the repeated path is dropped, and so is the missing
    // file. The label takes the file name up to its first dot: "roof.2.zdr" gives "roof".
    s.plot.setReferenceTraceFiles({path, path + ":0", "/no/such/file:1"});
    QCOMPARE(s.plot.referenceTraceFiles(), QStringList{path + ":1"});
    QCOMPARE(s.plot.traceLegendWidget()->item(7)->text(), "Reference roof");
    QCOMPARE(s.plot.traces().last()->lineData().size(), 2);
}

void SpectrumWidgetTest::showsAxisTracesInThreeAxisMode()
{
    Spectrum s(VorantixZL);
    QCOMPARE(s.plot.traces().size(), 6);

    s.rig.set(OvVar::Dimension, OvDimension::ThreeAxes);
    QCOMPARE(s.plot.traces().size(), 9);
    s.plot.enableProcessorTrace(OvSweepProcessor::AxisYTrace);
    // Three values come for each frequency, one per axis, so six values make two points, and the
    // second axis gets 2 and 2.
    s.rig.sweep({1, 2, 3, 1, 2, 3});
    QCOMPARE(OvTest::levelsOf(s.plot.traceById(OvSweepProcessor::AxisYTrace)->sweepData()), QVector<double>({2, 2}));

    s.rig.set(OvVar::Dimension, OvDimension::OneAxis);
    QCOMPARE(s.plot.traceLegendWidget()->count(), 6);
    QVERIFY(!s.plot.isTraceEnabled(OvSweepProcessor::AxisYTrace));
}

void SpectrumWidgetTest::followsAChangeOfProcessorAndDevice()
{
    // Both are declared before the Spectrum, so they are still alive when its scene is destroyed.
    OvTest::Device replacement;
    OvTest::Rig other;
    other.device.extraTypes = VorantixSwitch;
    Spectrum s;
    s.plot.setLimitTraces({"site: north"});

    s.scene.setProcessor(nullptr);
    // Without a processor the limit trace goes along with the others, and it does not return with
    // the next processor, which brings just its six.
    QVERIFY(s.plot.traces().isEmpty());
    QCOMPARE(s.plot.traceLegendWidget()->count(), 0);
    QCOMPARE(s.plot.traceAverageBufferSize(), 20u);

    s.scene.setProcessor(&other.processor);
    QCOMPARE(s.plot.traces().size(), 6);
    QVERIFY(s.plot.isIndicatorEnabled());

    other.processor.setDevice(&replacement);
    // Spied on after the change of device, so that updates from the change itself do not count.
    // Neither the first rig nor the replaced device may then reach the header; the replacement
    // must.
    const QSignalSpy header(&s.plot, &OvGraphicsSpectrumWidget::updateSceneHeader);
    s.rig.set(OvVar::SweepTime, 300.0f);
    other.device.setVariable(OvVar::SweepTime, 300.0f);
    QVERIFY(header.isEmpty());
    replacement.setVariable(OvVar::SweepTime, 300.0f);
    QVERIFY(!header.isEmpty());
}

void SpectrumWidgetTest::choosesTheChannelDefinition()
{
    OvDataManager *manager = OvDataManager::instance();
    OvProfile written("radio", mhz(100), mhz(200));
    written.setLabel("Radio");
    const QString path = QDir::home().filePath("radio.xml");
    QVERIFY(written.saveToFile(path));
    QVERIFY(manager->addProfileFile(path));
    manager->createChannelInfoFromProfiles();

    Spectrum s;
    s.rig.processor.setProfile(manager->getProfileForId("radio"), false);
    QVERIFY(s.plot.channelInfo());
    QCOMPARE(s.plot.channelInfo()->label(), "Radio");

    manager->createChannelInfoFromProfiles(); // frees the earlier nodes
    // The pointer given to the plot must have moved on to the new node, because the one it had
    // before is freed.
    QCOMPARE(s.plot.givenChannelInfo(), manager->getChannelInfoForProfile(QString("radio")));

    auto own = std::make_unique<OvChannelInfo>(nullptr, OvChannelInfo::Provider, mhz(120), mhz(130), "Own");
    s.plot.setChannelInfo(own.get());
    // The profile's definition wins as long as the data manager is in use. The own one shows after
    // that is switched off and the channels are updated.
    QCOMPARE(s.plot.channelInfo()->label(), "Radio");
    s.plot.useDataManager(false);
    s.plot.updateChannels();
    QCOMPARE(s.plot.channelInfo()->label(), "Own");

    // The plot has to show its copy from here on: a new reference must not lead it back to the
    // freed definition.
    own.reset();
    s.scene.setReference(-90.0);
    QCOMPARE(s.plot.channelInfo()->label(), "Own");
    s.plot.setChannelInfoEnabled(false);
    QVERIFY(!s.plot.channelOverlayWidget()->isVisible());
}

void SpectrumWidgetTest::centresTheProfileLabel()
{
    Spectrum s;
    const auto labelNamed = [&s](const QString &text) -> QGraphicsTextItem * {
        for (QGraphicsItem *item : s.scene.items()) {
            auto *label = qgraphicsitem_cast<QGraphicsTextItem *>(item);
            if (label && label->toPlainText() == text)
                return label;
        }
        return nullptr;
    };
    const auto isCentred = [&s](const QGraphicsTextItem *label) {
        const double graphCentre = s.plot.mapRectToScene(s.plot.graphRect()).center().x();
        return std::abs(label->mapRectToScene(label->boundingRect()).center().x() - graphCentre) < 1.0;
    };

    OvProfile shortName("fm", mhz(100), mhz(200));
    shortName.setLabel("FM");
    OvProfile longName("tv", mhz(100), mhz(200));
    longName.setLabel("Terrestrial television");

    OvTest::Rig other;
    other.processor.setProfile(&shortName, false);
    s.scene.setProcessor(&other.processor);
    QVERIFY(labelNamed("FM"));
    // Needs the check before it, because isCentred uses the label without a test for null.
    QVERIFY(isCentred(labelNamed("FM")));

    other.processor.setProfile(&longName, false);
    QVERIFY(isCentred(labelNamed("Terrestrial television")));
    // The scene returns to its own rig, since the other one is declared later and is destroyed
    // first.
    s.scene.setProcessor(&s.rig.processor);
    other.processor.setProfile(nullptr, false);
}

void SpectrumWidgetTest::linesUpTraceMarkerAndOverlay_data()
{
    QTest::addColumn<bool>("logarithmic");
    QTest::addColumn<QRectF>("zoom");
    QTest::addColumn<QPointF>("peak"); // as shares of the graph

    const QRectF zoom(0.2, 0.1, 0.5, 0.5);
    // The peak lies at 140 MHz in a range of 100 to 200 MHz. On a logarithmic axis its share is
    // log(1.4) / log(2), about 0.485 instead of 0.4. Zooming turns the linear share into (0.4 -
    // 0.2) / 0.5 = 0.4 and the height into (0.3 - 0.1) / 0.5 = 0.4.
    const double logX = std::log2(1.4);
    QTest::newRow("linear") << false << QRectF(0, 0, 1, 1) << QPointF(0.4, 0.3);
    QTest::newRow("logarithmic") << true << QRectF(0, 0, 1, 1) << QPointF(logX, 0.3);
    QTest::newRow("zoomed") << false << zoom << QPointF(0.4, 0.4);
    QTest::newRow("logarithmic, zoomed") << true << zoom << QPointF((logX - 0.2) * 2, 0.4);
}

void SpectrumWidgetTest::linesUpTraceMarkerAndOverlay()
{
    QFETCH(bool, logarithmic);
    QFETCH(QRectF, zoom);
    QFETCH(QPointF, peak);

    Spectrum s;
    s.plot.setScrollBarEnabled(false);
    s.plot.setTraceControlsVisible(false);
    s.scene.setSettingsOverlayVisible(false);
    s.scene.setMarkerListVisible(false);
    s.scene.setFrequencyScalingLogarithmic(logarithmic);
    s.plot.markerList()->addMarker(OvSpectrumMarker::Max, 0)->setDisplayOptions(OvSpectrumMarker::ShowSymbol);
    // Starts at the frequency of the peak, so the left edge of the blue band must meet the tip of
    // the green curve and the lower end of the red marker.
    const OvChannelInfo channel(nullptr, OvChannelInfo::Channel, mhz(140), mhz(150));
    s.plot.useDataManager(false);
    s.plot.setChannelInfo(&channel);
    s.sweepPeak(40, -30.0);

    const QRectF graph = s.plot.graphRect();
    // Maps shares of the graph to its pixels: a share of 0.2 becomes the left edge of the graph
    // plus 0.2 of its width.
    s.plot.setZoomRect(QTransform(graph.width(), 0, 0, graph.height(), graph.x(), graph.y()).mapRect(zoom));
    const QPoint expected = s.at(peak.x(), peak.y());
    const QImage image = OvTest::renderScene(s.scene);

    const QRect marker = boundsOf(image, qRed);
    QVERIFY((QPoint(marker.center().x(), marker.bottom()) - expected).manhattanLength() <= 3);
    // Cuts off everything more than 30 pixels below the peak, which leaves the tip of the curve.
    // The cut starts at the origin, so the coordinates stay those of the whole image.
    const QRect tip = boundsOf(image.copy(0, 0, image.width(), expected.y() + 30), qGreen);
    QVERIFY(qAbs(tip.center().x() - expected.x()) <= 2);
    QVERIFY(qAbs(tip.top() - expected.y()) <= 4);
    QVERIFY(qAbs(boundsOf(image, qBlue).left() - expected.x()) <= 2);
}

void SpectrumWidgetTest::sizesTheMarkerLegend()
{
    Spectrum s;
    const auto legendHeight = [&s] {
        // The height is read after a new sweep and a rendering, so that marker values and legend
        // are up to date.
        s.sweepPeak(40, -30.0);
        OvTest::renderScene(s.scene);
        return s.plot.markerLegendRect().height();
    };

    s.plot.markerList()->addMarker(OvSpectrumMarker::Max, 0);
    const double oneRow = legendHeight();
    QCOMPARE(s.plot.markerLegendRect().right(), s.plot.graphRect().width() - 4);

    OvSpectrumMarker *second = s.plot.markerList()->addMarker(OvSpectrumMarker::Std, 0, mhz(150));
    const double twoRows = legendHeight();
    QVERIFY(twoRows > oneRow);
    // The peak is at 140 MHz, so a marker at 150 MHz reads the floor of the sweep.
    QCOMPARE(second->value().value, -90.0);

    second->setEnabled(false);
    QCOMPARE(legendHeight(), oneRow);
    s.scene.setMeasureUnitById(EMU_VOLT); // adds the sum
    QCOMPARE(legendHeight(), twoRows);
}

void SpectrumWidgetTest::zoomsTheCompactLevelAxis()
{
    OvGraphicsSpectrumWidget plot(true);
    plot.resize(400, 200);
    plot.setReference(-100.0);
    plot.setDynamic(100.0);
    const OvGenericRasterAxis *levelAxis = plot.rasterAxes().last();
    QVERIFY(levelAxis->label().isEmpty());

    // The upper half of -100 to 0 is -50 to 0.
    plot.setZoomRect({100.0, 0.0, 50.0, plot.graphRect().height() / 2});
    QCOMPARE(levelAxis->lowerBoundary(), -50.0);
    QCOMPARE(levelAxis->upperBoundary(), 0.0);
}

void SpectrumWidgetTest::showsUntickedBoxesOnBlack()
{
    Spectrum s;
    s.plot.traceById(OvSweepProcessor::MaximumTrace)->setLinePen(QPen(Qt::red));
    // With the text gone and the trace inactive, the outline of the box is what can still be red.
    s.plot.traceLegendWidget()->item(1)->setText(QString());
    QVERIFY(boundsOf(OvTest::renderScene(s.scene), qRed).width() >= 8);
}

void SpectrumWidgetTest::outlivesItsProcessor()
{
    Spectrum s;
    auto first = std::make_unique<OvTest::Rig>();
    s.scene.setProcessor(&first->processor);
    s.plot.setProcessorTraceMask(0xFFFF);
    s.plot.markerList()->addMarker(OvSpectrumMarker::Max, 0);
    first->processor.insertTrigger(OvTrigger());
    first->sweep({-80, -30, -80});
    s.scene.advance();
    // Destroys the processor while the scene still shows it. Each call up to the next setProcessor
    // must do without it, and traces().last() relies on the traces being still there.
    first.reset();

    s.scene.advance();
    s.scene.setReference(-90.0);
    s.plot.clearAllTraces();
    s.plot.removeTrace(s.plot.traces().last());
    s.plot.setProcessorTraceMask(1);
    OvTest::renderScene(s.scene);

    s.scene.setProcessor(&s.rig.processor);
    s.sweepPeak(10, -20.0);
    QCOMPARE(s.plot.traces().size(), 6);
    QCOMPARE(s.plot.traceById(OvSweepProcessor::HeadTrace)->lineData().size(), 100);
}

void SpectrumWidgetTest::repaintsOnlyTheSweptStripe()
{
    Spectrum s;
    s.scene.setSettingsOverlayVisible(false);
    WatchedView view(&s.scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setFixedSize(1000, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    s.sweepPeak(10, -20.0);
    // A flat second sweep comes in two parts over the complete first one: points 0 to 60 now, 61
    // to 75 below. The new stretch joins point 60 and runs on to the old point 76, hence the
    // shares 0.60 to 0.76.
    const QList<OvMeasurementValue> points = s.rig.points(QVector<double>(101, -50.0));
    s.rig.feed(points.mid(0, 61));
    s.scene.advance();
    for (int pass = 0; pass < 3; ++pass) // the scene hands its updates on through posted events
        QCoreApplication::processEvents();

    // Forgets what the first part repainted; without the event passes above, its late updates
    // would count here.
    view.repainted = QRect();
    s.rig.feed(points.mid(61, 15));
    s.scene.advance();
    QTRY_VERIFY(!view.repainted.isNull());
    QVERIFY(view.repainted.contains(QRect(s.at(0.60, 0.01), s.at(0.76, 0.99))));
    QVERIFY(view.repainted.width() < 300);
}

void SpectrumWidgetTest::keepsLabelsApart()
{
    Spectrum s;
    s.plot.setTraceControlsVisible(false);
    s.plot.enableProcessorTrace(OvSweepProcessor::MaximumTrace);
    s.plot.traceById(OvSweepProcessor::MaximumTrace)->setLinePen(QPen(Qt::red));
    s.sweepPeak(50, -90.0); // both curves lie on one line
    for (const int trace : {OvSweepProcessor::HeadTrace, OvSweepProcessor::MaximumTrace})
        s.plot.traceById(trace)->setLabel("A label");

    QImage image = OvTest::renderScene(s.scene);
    // Blackens seven rows around the common line at -90 dBm, so that the label texts are left as
    // green and red areas to compare.
    QPainter(&image).fillRect(0, s.at(0, 0.9).y() - 3, image.width(), 7, Qt::black);
    const QRect green = boundsOf(image, qGreen);
    const QRect red = boundsOf(image, qRed);
    QVERIFY(green.width() > 30 && red.width() > 30);
    QVERIFY2(!green.intersects(red), qPrintable(QString("%1 %2").arg(green.y()).arg(red.y())));
}

OV_TEST_MAIN(SpectrumWidgetTest)
#include "tst_spectrumwidget.moc"
