/*
 * Drives the mouse strategies of the spectrum plot with real window events and checks what reaches
 * the device, the plot and the undo stack. Window builds a visible view with a known sweep, and
 * its helpers turn fractions of the graph into presses, moves and wheel turns. Without a call to
 * install() the scene keeps its spectrum strategy, which retunes the device; the marker and zoom
 * strategies are put in by the tests that need them. The undo stack outlives a single Window, so
 * its constructor empties it to let the tests count commands from zero.
 */
#include "core/device/base/ovvorantixvariablescache.h"
#include "data/markers/ovspectrummarkerlist.h"
#include "graphics/scenes/mouse/ovmarkermousestrategy.h"
#include "graphics/scenes/mouse/ovspectrummousestrategy.h"
#include "graphics/scenes/mouse/ovzoommousestrategy.h"
#include "graphics/scenes/undo/ovundocommand.h"
#include "graphics/widgets/base/ovgraphicsrubberbanditem.h"
#include "tests/support/ovtestimages.h"
#include "tests/support/ovtestmain.h"
#include "tests/support/ovtestspectrum.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QUndoStack>

/// Compares what was picked with the mouse, to within a pixel or two of a range of 100.
#define COMPARE_PICKED(actual, expected) \
    QVERIFY2(qAbs((actual) - (expected)) < 0.3, qPrintable(QString::number(actual)))

namespace {

/// A spectrum of 100 to 200 MHz in a window, with a peak of -40 dBm at 150 MHz.
struct Window : OvTest::Spectrum
{
    Window()
        : view(&scene)
    {
        // Keeps right clicks from opening a menu that would take over the following mouse events.
        // Tests about the menu switch it on again.
        scene.setContextMenuEnabled(false);
        // Without a frame, and with the view as large as the scene, a window position equals a
        // scene position. The helpers pass scene points straight to the window and rely on this.
        view.setFrameShape(QFrame::NoFrame);
        view.setFixedSize(scene.sceneRect().size().toSize());
        view.show();
        // The mouse helpers address the window handle, so the window has to be on screen before
        // the first event is sent.
        if (!QTest::qWaitForWindowExposed(&view))
            qFatal("The window does not show");
        sweepPeak(50, -40.0);
        // The stack is shared by all windows, so commands from an earlier test would spoil the
        // counts.
        stack.clear();
    }

    template<typename Strategy>
    Strategy *install()
    {
        auto *strategy = new Strategy(&scene, &plot);
        scene.setMouseStrategy(strategy);
        return strategy;
    }

    void press(QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(view.windowHandle(), button, {}, pos);
    }
    void move(QPoint pos, Qt::KeyboardModifiers modifiers = {})
    {
        // QTest::mouseMove takes no keyboard modifiers, hence the general call with no button of
        // its own.
        QTest::mouseEvent(QTest::MouseMove, view.windowHandle(), Qt::NoButton, modifiers, pos);
    }
    void release(QPoint pos) { QTest::mouseRelease(view.windowHandle(), Qt::LeftButton, {}, pos); }
    void click(QPoint pos, Qt::MouseButton button) { QTest::mouseClick(view.windowHandle(), button, {}, pos); }
    void doubleClick(QPoint pos) { QTest::mouseDClick(view.windowHandle(), Qt::LeftButton, {}, pos); }
    void drag(QPoint from, QPoint to)
    {
        press(from);
        move(to);
        release(to);
    }
    void wheel(QPoint pos, QPoint notches, Qt::KeyboardModifiers modifiers = {})
    {
        // Qt counts wheel angles in eighths of a degree, and a usual notch is 15 degrees, or 120.
        // One notch up, (0, 1), thus becomes an angle of (0, 120).
        QWheelEvent event(pos, view.mapToGlobal(pos), {}, notches * 120, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false);
        // Sent straight to the viewport, so the turn has been handled when this returns.
        QApplication::sendEvent(view.viewport(), &event);
    }

    // Reads what the device holds, not what the plot shows. Zooming changes shownFrom() and
    // shownTo() but leaves these values alone.
    double variable(vid_t id) const { return rig.device.values.value(id); }
    double shownFrom() const { return plot.visibleFrequencyRange().first.floatValue(OvFrequency::MHz); }
    double shownTo() const { return plot.visibleFrequencyRange().second.floatValue(OvFrequency::MHz); }
    // A scene point used as a window position, which works because the two coincide.
    QPoint inLegend() const { return plot.mapToScene(plot.traceLegendRect().center()).toPoint(); }

    /// Shows 150 to 200 MHz and -50 to 0 dBm.
    void zoomToTopRight()
    {
        const QRectF graph = plot.graphRect();
        plot.setZoomRect(QRectF(QPointF(graph.center().x(), graph.top()), graph.size() / 2));
    }

    QGraphicsView view;
    QUndoStack &stack = *OvUndoCommand::undoStack();
};

constexpr QPoint Up(0, 1);
constexpr QPoint Down(0, -1);
constexpr QPoint Sideways(1, 0);

} // namespace

// Each test builds its own Window, so zoom, markers and device values start afresh. Expected
// frequencies follow from the fractions: 0.4 of the width of 100 to 200 MHz is 140 MHz.
class MouseStrategiesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rubberBandRetunesTheDevice_data();
    void rubberBandRetunesTheDevice();
    void rubberBandFitsTheLevelsToTheNewRange();
    void rubberBandNeedsAPlainIntent();
    void rubberBandEndsOverTheLegend();
    void controlsKeepTheirEvents();
    void doubleClickSelectsZeroSpan();
    void doubleClickOnTheMarkerLegendOpensTheEditor();
    void gripsDragTheAxes();
    void wheelStepsTheLevels_data();
    void wheelStepsTheLevels();
    void wheelStepsTheCentre();
    void gesturesWaitForUnknownVariables();
    void gesturesNeedADevice();
    void reportsWhatIsUnderThePointer();

    void editsMarkers();
    void dropsMarkersDeletedMeanwhile();
    void rightClickRemovesAMarkerOrOpensTheMenu();

    void zoomsToARubberBand();
    void zoomsWithWheelAndDoubleClick();
    void rightClickResetsTheZoomOrOpensTheMenu();
    void clicksCountRightAfterTheWheel();
};

// The same drag from 0.8 to 0.4 of the width means other frequencies in each row. The logarithmic
// axis spans one octave, so 0.4 is 100 * 2^0.4, about 132 MHz. Zoomed to 150 to 200 MHz, 0.4 is
// 150 + 0.4 * 50 = 170 MHz.
void MouseStrategiesTest::rubberBandRetunesTheDevice_data()
{
    QTest::addColumn<bool>("logarithmic");
    QTest::addColumn<bool>("zoomed");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("stop");
    QTest::newRow("plain") << false << false << 140.0 << 180.0;
    QTest::newRow("logarithmic") << true << false << 100 * std::exp2(0.4) << 100 * std::exp2(0.8);
    QTest::newRow("zoomed") << false << true << 170.0 << 190.0;
}

void MouseStrategiesTest::rubberBandRetunesTheDevice()
{
    QFETCH(bool, logarithmic);
    QFETCH(bool, zoomed);
    QFETCH(double, start);
    QFETCH(double, stop);

    Window w;
    w.scene.setFrequencyScalingLogarithmic(logarithmic);
    if (zoomed)
        w.zoomToTopRight();
    // Drawn from right to left: the start must still be the lower frequency.
    w.drag(w.at(0.8, 0.5), w.at(0.4, 0.7));
    COMPARE_PICKED(w.variable(OvVar::StartFrequency), start);
    COMPARE_PICKED(w.variable(OvVar::StopFrequency), stop);
    QVERIFY(!w.plot.rubberBand()->isVisible());
    // Start, stop and levels form one command, so the single undo below has to bring all of them
    // back.
    QCOMPARE(w.stack.count(), 1);

    w.stack.undo();
    QCOMPARE(w.variable(OvVar::StartFrequency), 100.0);
    QCOMPARE(w.variable(OvVar::StopFrequency), 200.0);
    QCOMPARE(w.scene.reference(), -100.0);
    QCOMPARE(w.scene.dynamic(), 100.0);
    w.stack.redo();
    COMPARE_PICKED(w.variable(OvVar::StopFrequency), stop);
}

// A retune also fits the reference and dynamic, but only when the first sweep of the new range
// arrives. Undoing the retune must also end that fitting, or the next sweep of the old range would
// shift the restored levels. The second pass shows that the first leaves nothing behind.
void MouseStrategiesTest::rubberBandFitsTheLevelsToTheNewRange()
{
    Window w;
    // The wait() calls below need an emission that comes while they wait. They succeed only
    // because the new boundary is announced from the event loop, after the drag or undo has
    // returned.
    QSignalSpy announced(&w.rig.processor, &OvSweepProcessor::boundaryChanged);
    QVector<double> levels(101, -20.0);
    levels[50] = 0.0;
    for (int retune = 0; retune < 2; ++retune) {
        w.drag(w.at(0.8, 0.5), w.at(0.4, 0.7));
        // The new range has no sweep yet: the levels wait for one.
        QCOMPARE(w.scene.reference(), -100.0);
        QCOMPARE(w.scene.dynamic(), 100.0);
        QVERIFY(announced.wait());
        w.rig.sweep(levels);
        // The scale now runs from -24 to 28 dBm, which takes in both the floor at -20 and the peak
        // at 0.
        QCOMPARE(w.scene.reference(), -24.0);
        QCOMPARE(w.scene.dynamic(), 52.0);

        w.stack.undo();
        QCOMPARE(w.variable(OvVar::StartFrequency), 100.0);
        QCOMPARE(w.variable(OvVar::StopFrequency), 200.0);
        QCOMPARE(w.scene.reference(), -100.0);
        QCOMPARE(w.scene.dynamic(), 100.0);
        QVERIFY(announced.wait());
        w.rig.sweep(levels); // the old range again, which the undone retune leaves alone
        QCOMPARE(w.scene.reference(), -100.0);
        w.stack.clear();
    }
}

void MouseStrategiesTest::rubberBandNeedsAPlainIntent()
{
    Window w;
    // A click without a drag selects nothing; the empty stack further down covers it.
    w.click(w.at(0.5, 0.5), Qt::LeftButton);

    w.press(w.at(0.5, 0.5));
    w.move(w.at(0.8, 0.6), Qt::ControlModifier);
    QVERIFY(w.plot.rubberBand()->isVisible());
    // With Control held the band takes the full height of the graph, whatever the height of the
    // drag. The band has whole pixels, hence the truncation.
    QCOMPARE(w.plot.rubberBand()->rect().height(), std::trunc(w.plot.graphRect().height()));

    // Leaving the graph far behind calls the selection off.
    w.move({20, 400});
    QVERIFY(!w.plot.rubberBand()->isVisible());
    w.release({20, 400});
    QCOMPARE(w.stack.count(), 0);

    // A short drag selects once the button has been held for a while.
    w.press(w.at(0.5, 0.5));
    int step = 0;
    // Runs the comma expression again and again until the band shows. The step alternates between
    // one and zero pixels, so that each try is a real movement.
    QTRY_VERIFY((w.move(w.at(0.55, 0.55) + QPoint(0, ++step % 2)), w.plot.rubberBand()->isVisible()));
    w.release(w.at(0.55, 0.55));
    // From 0.5 to 0.55 of 100 MHz makes a span of 5 MHz.
    COMPARE_PICKED(w.variable(OvVar::SpanFrequency), 5.0);
}

// The button may be let go over the legend, which handles mouse events itself. The strategy must
// still see the end of its drag, or the band would stay on screen.
void MouseStrategiesTest::rubberBandEndsOverTheLegend()
{
    Window w;
    w.press(w.at(0.9, 0.9));
    w.move(w.at(0.5, 0.5));
    w.release(w.inLegend());
    QVERIFY(!w.plot.rubberBand()->isVisible());
    // The left edge stays where the last move over the graph put it, at 0.5 of the width.
    COMPARE_PICKED(w.variable(OvVar::StartFrequency), 150.0);

    w.install<OvZoomMouseStrategy>();
    w.drag(w.at(0.9, 0.9), w.inLegend());
    QVERIFY(!w.plot.rubberBand()->isVisible());
    QVERIFY(w.plot.isZoomed());
}

void MouseStrategiesTest::controlsKeepTheirEvents()
{
    Window w;
    const QListWidget *legend = w.plot.traceLegendWidget();
    const QRect maxHold = legend->visualItemRect(legend->item(1));
    // Eight pixels in from the left edge of the legend, at the height of its second row, lies the
    // check box of the maximum trace.
    const QPointF checkBox = w.plot.traceLegendRect().topLeft() + QPointF(8, maxHold.center().y());
    w.click(w.plot.mapToScene(checkBox).toPoint(), Qt::LeftButton);
    QVERIFY(w.plot.isTraceEnabled(OvSweepProcessor::MaximumTrace));
    // A wheel turn over the legend belongs to the legend and must not step the levels.
    w.wheel(w.inLegend(), Up);
    QCOMPARE(w.stack.count(), 0);

    // The slider is let go over the graph.
    QScrollBar *scrollBar = w.plot.scrollBar();
    // This reference puts the handle under the centre of the scroll bar, where the press goes. The
    // check of isSliderDown() confirms that the handle was hit.
    w.scene.setReference(-35.0);
    w.press(scrollBar->graphicsProxyWidget()->sceneBoundingRect().center().toPoint());
    QVERIFY(scrollBar->isSliderDown());
    w.move({60, 400});
    w.release({60, 400});
    // The scroll bar has to get the release although the pointer has left it, or the handle would
    // go on following the mouse.
    QVERIFY(!scrollBar->isSliderDown());
    QVERIFY(w.scene.reference() < -60.0);
}

void MouseStrategiesTest::doubleClickSelectsZeroSpan()
{
    Window w;
    // Drops the writes made while the window was set up, so that the first entry below comes from
    // the double click.
    w.rig.device.writes.clear();
    w.doubleClick(w.at(0.8, 0.5));
    // The span goes to zero before any other value is written; the centre follows from the
    // position, 180 MHz at 0.8 of the width.
    QCOMPARE(w.rig.device.writes.first(), qMakePair(vid_t(OvVar::SpanFrequency), 0.0f));
    COMPARE_PICKED(w.variable(OvVar::CenterFrequency), 180.0);
    QCOMPARE(w.stack.count(), 1);

    w.stack.undo();
    QCOMPARE(w.variable(OvVar::StartFrequency), 100.0);
    QCOMPARE(w.variable(OvVar::StopFrequency), 200.0);
}

void MouseStrategiesTest::doubleClickOnTheMarkerLegendOpensTheEditor()
{
    Window w;
    const QSignalSpy editor(&w.plot, &OvGraphicsSpectrumWidget::openMarkerEditor);
    w.plot.markerList()->addMarker(OvSpectrumMarker::Max, 0);
    OvTest::renderScene(w.scene);
    // Ten pixels inside the top right corner of the graph lies the marker legend. The empty stack
    // shows that the double click did not select zero span as well.
    w.doubleClick(w.at(1, 0) + QPoint(-10, 10));
    QCOMPARE(editor.size(), 1);
    QCOMPARE(w.stack.count(), 0);
}

// The grips lie outside the graph, ten pixels left of it for the levels and ten below it for the
// frequencies. Only a drag that stays along the axis counts.
void MouseStrategiesTest::gripsDragTheAxes()
{
    Window w;
    const auto *strategy = qobject_cast<OvSpectrumMouseStrategy *>(w.scene.mouseStrategy());
    const QPoint left(-10, 0);
    const QPoint below(0, 10);

    w.press(w.at(0, 0.9) + left);
    QVERIFY(strategy->isGrepVisible());
    // Moves away from the axis into the graph, so letting go there changes nothing.
    w.move(w.at(0.7, 0.4));
    w.release(w.at(0.7, 0.4));
    QVERIFY(!strategy->isGrepVisible());
    QCOMPARE(w.stack.count(), 0);

    // Half the height of the graph adds half of the 100 dB, which gives 150.
    w.drag(w.at(0, 0.9) + left, w.at(0, 0.4) + left);
    COMPARE_PICKED(w.scene.dynamic(), 150.0);
    w.drag(w.at(0.2, 1) + below, w.at(0.9, 1) + below);
    // 0.7 of the width is 70 MHz, so dragging to the right takes the centre from 150 to 80 MHz.
    COMPARE_PICKED(w.variable(OvVar::CenterFrequency), 80.0);
    w.drag(w.at(0.2, 1) + below, w.at(0.9, 1) + below);
    // Another 70 MHz would put the centre at 10 and the start at -40 MHz. The start stops at zero
    // instead.
    QVERIFY(qAbs(w.variable(OvVar::StartFrequency)) < 0.001);

    // Undoes all drags in one go.
    w.stack.setIndex(0);
    QCOMPARE(w.scene.dynamic(), 100.0);
    QCOMPARE(w.variable(OvVar::CenterFrequency), 150.0);
}

// The expected values are those after two notches. A plain notch moves the reference by 1 dB and
// Shift makes it 0.1 dB. Control draws both ends together by 1 dB, so -100 to 0 becomes -98 to -2,
// a dynamic of 96. With Meta added, only the dynamic grows.
void MouseStrategiesTest::wheelStepsTheLevels_data()
{
    QTest::addColumn<QPoint>("turn");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<double>("reference");
    QTest::addColumn<double>("dynamic");
    QTest::newRow("up") << Up << 0 << -98.0 << 100.0;
    QTest::newRow("down") << Down << 0 << -102.0 << 100.0;
    QTest::newRow("fine") << Up << int(Qt::ShiftModifier) << -99.8 << 100.0;
    QTest::newRow("compress") << Up << int(Qt::ControlModifier) << -98.0 << 96.0;
    QTest::newRow("dynamic") << Up << int(Qt::ControlModifier | Qt::MetaModifier) << -100.0 << 102.0;
}

void MouseStrategiesTest::wheelStepsTheLevels()
{
    QFETCH(QPoint, turn);
    QFETCH(int, modifiers);
    QFETCH(double, reference);

    Window w;
    w.wheel(w.at(0.6, 0.6), turn, Qt::KeyboardModifiers(modifiers));
    w.wheel(w.at(0.6, 0.6), turn, Qt::KeyboardModifiers(modifiers));
    QVERIFY(qAbs(w.plot.reference() - reference) < 0.025); // the scroll bar cuts to hundredths
    QTEST(w.plot.dynamic(), "dynamic");

    // One undo takes back both notches: successive level steps join into a single command, unlike
    // the steps of the centre frequency.
    w.stack.undo();
    QCOMPARE(w.plot.reference(), -100.0);
    QCOMPARE(w.plot.dynamic(), 100.0);
}

void MouseStrategiesTest::wheelStepsTheCentre()
{
    Window w;
    // A sideways notch moves the centre by 1 MHz and is a command of its own, so the undo below
    // goes from 152 to 151 and not back to 150.
    w.wheel(w.at(0.6, 0.6), Sideways);
    w.wheel(w.at(0.6, 0.6), Sideways);
    QCOMPARE(w.variable(OvVar::CenterFrequency), 152.0);
    QCOMPARE(w.stack.undoText(), "Set Center Frequency");
    w.stack.undo();
    QCOMPARE(w.variable(OvVar::CenterFrequency), 151.0);
}

void MouseStrategiesTest::gesturesWaitForUnknownVariables()
{
    Window w;
    // Reads go unanswered before the cache is emptied, so nothing can fill it again. The gestures
    // then find no present start, stop or centre to work from and must leave the undo stack alone.
    w.rig.device.answersReads = false;
    w.rig.device.cache()->clear();

    w.drag(w.at(0.8, 0.5), w.at(0.4, 0.7));
    w.drag(w.at(0.2, 1) + QPoint(0, 10), w.at(0.9, 1) + QPoint(0, 10));
    w.doubleClick(w.at(0.8, 0.5));
    w.wheel(w.at(0.6, 0.6), Sideways);
    QCOMPARE(w.stack.count(), 0);
}

void MouseStrategiesTest::gesturesNeedADevice()
{
    Window w;
    w.rig.processor.setDevice(nullptr);
    // Run once for each strategy. The spy is made inside because every install() brings a new
    // strategy object. A failing check returns from the lambda only; the test goes on, with the
    // failure recorded.
    const auto tryEverything = [&w] {
        const QSignalSpy reports(w.scene.mouseStrategy(), &OvMouseStrategy::mouseOverFrequency);
        w.drag(w.at(0.8, 0.5), w.at(0.4, 0.7));
        w.doubleClick(w.at(0.8, 0.5));
        w.wheel(w.at(0.6, 0.6), Sideways);
        QVERIFY(reports.isEmpty());
        QVERIFY(!w.plot.rubberBand()->isVisible());
    };

    tryEverything();
    w.install<OvMarkerMouseStrategy>();
    tryEverything();
    w.install<OvZoomMouseStrategy>();
    tryEverything();
    QCOMPARE(w.stack.count(), 0);
    QVERIFY(w.plot.markerList()->isEmpty());
}

// The zoomed plot shows 150 to 200 MHz and -50 to 0 dBm, so 0.6 of the width reads 180 MHz, and
// 0.5 and 0.8 of the height read -25 and -40 dBm. The first pass uses the spectrum strategy, the
// second the zoom strategy.
void MouseStrategiesTest::reportsWhatIsUnderThePointer()
{
    Window w;
    w.zoomToTopRight();
    for (const double y : {0.5, 0.8}) {
        const QSignalSpy reports(w.scene.mouseStrategy(), &OvMouseStrategy::mouseOverFrequency);
        // Emptied so that a tool tip left by the first pass cannot satisfy the second.
        w.plot.setToolTip(QString());
        w.move(w.at(0.6, y));
        QVERIFY(!reports.isEmpty());
        COMPARE_PICKED(reports.last().at(0).value<OvFrequency>().floatValue(OvFrequency::MHz), 180.0);
        COMPARE_PICKED(reports.last().at(1).toDouble(), -50.0 * y);
        QVERIFY(w.plot.toolTip().contains(" dBm</td>"));
        w.install<OvZoomMouseStrategy>();
    }
}

// Takes one marker through its life: added by a double click, lit up under the pointer, dragged to
// another trace and removed by a right click. None of this goes on the undo stack.
void MouseStrategiesTest::editsMarkers()
{
    Window w;
    w.install<OvMarkerMouseStrategy>();
    w.plot.enableProcessorTrace(OvSweepProcessor::MaximumTrace);
    const OvSpectrumMarkerList *list = w.plot.markerList();

    w.doubleClick(w.at(0.7, 0.9)); // the minimum trace is off
    w.scene.advance();
    QCOMPARE(list->listcount(), 1);
    const OvSpectrumMarker *marker = list->at(0);
    QCOMPARE(marker->trace(), int(OvSweepProcessor::HeadTrace));
    COMPARE_PICKED(marker->value().frequency.floatValue(OvFrequency::MHz), 170.0);

    // A marker is caught within 30 pixels to the side: 29 pixels away its line shows, 31 pixels
    // away it does not.
    w.move(w.at(0.7, 0.5) + QPoint(29, 0));
    QVERIFY(marker->displayOptions().testFlag(OvSpectrumMarker::ShowLine));
    w.move(w.at(0.7, 0.5) + QPoint(31, 0));
    QVERIFY(!marker->displayOptions().testFlag(OvSpectrumMarker::ShowLine));

    // The grab works at any height near the line. The height of the release picks the trace, and
    // 0.1 from the top is nearest to the maximum trace.
    w.drag(w.at(0.7, 0.5), w.at(0.6, 0.1));
    QCOMPARE(marker->trace(), int(OvSweepProcessor::MaximumTrace));
    COMPARE_PICKED(marker->targetFrequency().floatValue(OvFrequency::MHz), 160.0);

    w.click(w.at(0.6, 0.5), Qt::RightButton);
    QVERIFY(list->isEmpty());
    QCOMPARE(w.stack.count(), 0);
}

void MouseStrategiesTest::dropsMarkersDeletedMeanwhile()
{
    Window w;
    w.install<OvMarkerMouseStrategy>();
    w.doubleClick(w.at(0.7, 0.5));
    w.press(w.at(0.7, 0.5));
    // Deletes the marker while the button still holds it. The strategy must forget it, as the
    // following move and release would otherwise reach a marker that is gone.
    w.plot.markerList()->clear();
    w.move(w.at(0.5, 0.5));
    w.release(w.at(0.5, 0.5));
    QVERIFY(w.plot.markerList()->isEmpty());
}

void MouseStrategiesTest::rightClickRemovesAMarkerOrOpensTheMenu()
{
    Window w;
    w.scene.setContextMenuEnabled(true);
    const QMenu *menu = w.scene.contextMenu();
    w.install<OvMarkerMouseStrategy>();
    w.doubleClick(w.at(0.7, 0.5));
    QCOMPARE(w.plot.markerList()->listcount(), 1);

    // With a marker under the pointer the right click is used up by removing it. The next one at
    // the same place finds none and opens the menu.
    w.click(w.at(0.7, 0.5), Qt::RightButton);
    QVERIFY(w.plot.markerList()->isEmpty());
    QVERIFY(!menu->isVisible());

    w.click(w.at(0.7, 0.5), Qt::RightButton);
    QTRY_VERIFY(menu->isVisible());
}

void MouseStrategiesTest::zoomsToARubberBand()
{
    Window w;
    w.install<OvZoomMouseStrategy>();
    // A drag of 60 by 40 pixels is too small to count as a selection.
    w.drag(w.at(0.5, 0.5), w.at(0.5, 0.5) + QPoint(60, 40));
    QVERIFY(!w.plot.isZoomed());

    w.drag(w.at(0.9, 0.9), w.at(0.4, 0.5));
    // Zooms inside the zoom. The first drag shows 140 to 190 MHz, and in those 50 MHz 0.4 and 0.8
    // mean 160 and 180 MHz.
    w.drag(w.at(0.4, 0.5), w.at(0.8, 0.9));
    COMPARE_PICKED(w.shownFrom(), 160.0);
    COMPARE_PICKED(w.shownTo(), 180.0);
    // Zooming is a matter of the view: the device keeps its full span.
    QCOMPARE(w.variable(OvVar::SpanFrequency), 100.0);

    w.click(w.at(0.5, 0.5), Qt::RightButton);
    QVERIFY(!w.plot.isZoomed());

    // The band that is left must not count as a selection for the next strategy.
    w.install<OvSpectrumMouseStrategy>();
    w.click(w.at(0.5, 0.5), Qt::LeftButton);
    QCOMPARE(w.stack.count(), 0);
}

void MouseStrategiesTest::zoomsWithWheelAndDoubleClick()
{
    Window w;
    const OvZoomMouseStrategy *strategy = w.install<OvZoomMouseStrategy>();
    // Halves the span around the pointer: 50 MHz centred on 160 MHz.
    w.doubleClick(w.at(0.6, 0.5));
    COMPARE_PICKED(w.shownFrom(), 135.0);
    COMPARE_PICKED(w.shownTo(), 185.0);
    QVERIFY(!strategy->findChild<QTimer *>()->isActive()); // it would end the next drag halfway

    w.wheel(w.at(0.5, 0.5), Up);
    COMPARE_PICKED(w.shownTo() - w.shownFrom(), 50.0 / 1.5);
    // A notch down widens by the factor 1.5. After three, 33.3 MHz would have grown to 112.5, more
    // than the full span; the others must leave the plot unzoomed.
    for (int i = 0; i < 6; ++i)
        w.wheel(w.at(0.9, 0.9), Down);
    QVERIFY(!w.plot.isZoomed());
}

void MouseStrategiesTest::rightClickResetsTheZoomOrOpensTheMenu()
{
    Window w;
    w.scene.setContextMenuEnabled(true);
    QMenu *menu = w.scene.contextMenu();
    QVERIFY(!menu->actions().isEmpty());
    w.install<OvZoomMouseStrategy>();

    // The window system follows the right press with a context menu event.
    w.drag(w.at(0.5, 0.5), w.at(0.9, 0.9));
    QVERIFY(w.plot.isZoomed());
    // Used up by resetting the zoom, so the context menu event that follows it must not open the
    // menu.
    w.click(w.at(0.5, 0.5), Qt::RightButton);
    QVERIFY(!w.plot.isZoomed());
    QVERIFY(!menu->isVisible());

    w.click(w.at(0.5, 0.5), Qt::RightButton);
    QTRY_VERIFY(menu->isVisible());
    // An open popup grabs the mouse, so the next drag would not reach the view.
    menu->close();
    w.drag(w.at(0.5, 0.5), w.at(0.9, 0.9));
    QVERIFY(w.plot.isZoomed());

    // The middle button resets the zoom too, but never leads to a menu.
    w.click(w.at(0.5, 0.5), Qt::MiddleButton);
    QVERIFY(!w.plot.isZoomed());
    QVERIFY(!menu->isVisible());
}

// A wheel turn must not leave a state behind that swallows the next press, so neither a click nor
// a drag waits here.
void MouseStrategiesTest::clicksCountRightAfterTheWheel()
{
    Window w;
    w.scene.setContextMenuEnabled(true);
    const QMenu *menu = w.scene.contextMenu();
    w.install<OvZoomMouseStrategy>();

    w.wheel(w.at(0.5, 0.5), Up);
    QVERIFY(w.plot.isZoomed());
    w.click(w.at(0.5, 0.5), Qt::RightButton);
    QVERIFY(!w.plot.isZoomed());
    QVERIFY(!menu->isVisible());

    w.wheel(w.at(0.5, 0.5), Up);
    w.drag(w.at(0.4, 0.5), w.at(0.8, 0.9));
    // The notch leaves 100 / 1.5 = 66.7 MHz in view, and the drag selects 0.4 of that, 26.7 MHz.
    COMPARE_PICKED(w.shownTo() - w.shownFrom(), 0.4 * 100.0 / 1.5);
}

OV_TEST_MAIN(MouseStrategiesTest)
#include "tst_mousestrategies.moc"
