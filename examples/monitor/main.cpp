// Shows the spectrum of a simulated analyser, live. It stands in for the host application: it owns
// the window and the event loop, embeds the default settings, and advances the scene.

#include "core/device/virtual/ovpreviewvorantixdevice.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/values/ovsettings.h"
#include "data/markers/ovspectrummarkerlist.h"
#include "graphics/scenes/mouse/ovmarkermousestrategy.h"
#include "graphics/scenes/mouse/ovspectrummousestrategy.h"
#include "graphics/scenes/mouse/ovzoommousestrategy.h"
#include "graphics/scenes/plots/ovgraphicsspectrumscene.h"
#include "graphics/scenes/undo/ovundocommand.h"
#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget.h"

#include <QActionGroup>
#include <QApplication>
#include <QGraphicsView>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>

#include <chrono>

using namespace std::chrono_literals;

namespace {

/// Keeps its scene as large as itself.
class PlotView : public QGraphicsView
{
public:
    explicit PlotView(QGraphicsScene *scene)
        : QGraphicsView(scene)
    {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        scene()->setSceneRect(viewport()->rect());
        QGraphicsView::resizeEvent(event);
    }
};

template<typename Strategy>
QAction *addMouseMode(QActionGroup *modes, const QString &text, OvGraphicsSpectrumScene *scene)
{
    QAction *action = modes->addAction(text);
    action->setCheckable(true);
    QObject::connect(action, &QAction::triggered, scene,
                     [scene] { scene->setMouseStrategy(new Strategy(scene, scene->spectrumWidget())); });
    return action;
}

void fillToolBar(QToolBar *toolBar, OvGraphicsSpectrumScene *scene)
{
    auto *modes = new QActionGroup(toolBar);
    addMouseMode<OvSpectrumMouseStrategy>(modes, QObject::tr("Tune"), scene)->setChecked(true);
    addMouseMode<OvZoomMouseStrategy>(modes, QObject::tr("Zoom"), scene);
    addMouseMode<OvMarkerMouseStrategy>(modes, QObject::tr("Markers"), scene);
    toolBar->addActions(modes->actions());
    toolBar->addSeparator();

    QAction *undo = OvUndoCommand::undoStack()->createUndoAction(toolBar);
    QAction *redo = OvUndoCommand::undoStack()->createRedoAction(toolBar);
    undo->setShortcut(QKeySequence::Undo);
    redo->setShortcut(QKeySequence::Redo);
    toolBar->addActions({undo, redo});
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Ovrenta"));
    QApplication::setApplicationName(QStringLiteral("monitor"));
    OvSettings::resetSettings();

    OvPreviewVorantixDevice device(VorantixZUK4);
    device.setNoiseLevel(-95.0, 3.0);
    device.setSignal(OvFrequency(940, OvFrequency::MHz), -40.0, OvFrequency(6, OvFrequency::MHz));
    device.setVariable(OvVar::SweepTime, 200.0f);
    device.setVariable(OvVar::SweepFrequencyPoints, 400.0f);

    OvSweepProcessor processor;
    processor.setDevice(&device);

    OvGraphicsSpectrumScene scene;
    scene.setBackgroundColor(Qt::black);
    scene.setProcessor(&processor);
    scene.setAutoAdjustOnce(true);
    scene.spectrumWidget()->enableProcessorTrace(OvSweepProcessor::MaximumTrace);
    scene.spectrumWidget()->markerList()->addMarker(OvSpectrumMarker::Max, OvSweepProcessor::HeadTrace);

    QMainWindow window;
    window.setCentralWidget(new PlotView(&scene));
    fillToolBar(window.addToolBar(QObject::tr("Mouse")), &scene);
    QObject::connect(&scene, &OvGraphicsScene::sceneTitleChanged, &window, &QWidget::setWindowTitle);
    window.resize(1280, 720);
    window.show();

    QTimer frames;
    QObject::connect(&frames, &QTimer::timeout, &scene, &QGraphicsScene::advance);
    frames.start(40ms);

    // The header drops the changes that follow a refresh too closely; this catches up on them.
    QTimer header;
    QObject::connect(&header, &QTimer::timeout, &scene, &OvGraphicsSpectrumScene::updateHeaderItems);
    header.start(500ms);

    device.setSweeping(true);
    return QApplication::exec();
}
