// Shows a simulated analyser live, in all types of plot side by side. It stands in for the host
// application: it owns the window and the event loop, embeds the default settings, and advances the scenes.

#include "common/plotgrid.h"
#include "common/simulation.h"
#include "core/device/base/ovvorantixdevice.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/values/ovsettings.h"
#include "graphics/scenes/mouse/ovmarkermousestrategy.h"
#include "graphics/scenes/mouse/ovspectrummousestrategy.h"
#include "graphics/scenes/mouse/ovzoommousestrategy.h"
#include "graphics/scenes/plots/ovgraphicsspectrumscene.h"
#include "graphics/scenes/undo/ovundocommand.h"
#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget.h"

#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>
#include <QToolBar>
#include <QUndoStack>

using namespace std::chrono_literals;

namespace {

// Adds a checkable action that gives the scene a new Strategy each time it is triggered. The scene
// is also the context of the connection, so the handler goes when the scene does.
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
    // An action group is exclusive by default, so checking one mode unchecks the others.
    auto *modes = new QActionGroup(toolBar);
    // setChecked() does not emit triggered(), so this marks the button without installing a
    // strategy.
    addMouseMode<OvSpectrumMouseStrategy>(modes, QObject::tr("Tune"), scene)->setChecked(true);
    addMouseMode<OvZoomMouseStrategy>(modes, QObject::tr("Zoom"), scene);
    addMouseMode<OvMarkerMouseStrategy>(modes, QObject::tr("Markers"), scene);
    toolBar->addActions(modes->actions());
    toolBar->addSeparator();

    // These actions follow the undo stack: they enable and disable themselves and take their text
    // from the next command. The stack is shared through OvUndoCommand, so other code that pushes
    // to it shows up here as well.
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

    // The order of declaration matters: the window with its plots is destroyed first, then the
    // processor, then the device, so none of them outlives what it was given.
    const auto device = createSimulatedAnalyser();
    OvSweepProcessor processor;
    processor.setDevice(device.get());

    QMainWindow window;
    // Created without a parent, as setCentralWidget() takes ownership.
    auto *plots = new PlotGrid(&processor, 1min);
    window.setCentralWidget(plots);

    auto *spectrum = plots->scene<OvGraphicsSpectrumScene>();
    fillToolBar(window.addToolBar(QObject::tr("Mouse")), spectrum);
    // Connected before sweeping starts, so title changes caused by the sweeps reach the window.
    QObject::connect(spectrum, &OvGraphicsScene::sceneTitleChanged, &window, &QWidget::setWindowTitle);
    window.resize(1840, 1000);
    window.show();

    device->setSweeping(true);
    return QApplication::exec();
}
