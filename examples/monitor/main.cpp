// Shows a simulated analyser live, in all types of plot side by side. It stands in for the host
// application: it owns the window and the event loop, embeds the default settings, and advances the scenes.

#include "core/device/virtual/ovpreviewvorantixdevice.h"
#include "core/sweep/limits/ovlimiticnirppopulation.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/values/ovsettings.h"
#include "data/channels/ovchannelinfo.h"
#include "data/markers/ovspectrummarkerlist.h"
#include "graphics/scenes/base/ovgraphicsscenefactory.h"
#include "graphics/scenes/mouse/ovmarkermousestrategy.h"
#include "graphics/scenes/mouse/ovspectrummousestrategy.h"
#include "graphics/scenes/mouse/ovzoommousestrategy.h"
#include "graphics/scenes/plots/ovgraphicschannelpowerscene.h"
#include "graphics/scenes/plots/ovgraphicsdaylogscene.h"
#include "graphics/scenes/plots/ovgraphicslimitscene.h"
#include "graphics/scenes/plots/ovgraphicsspectrumscene.h"
#include "graphics/scenes/undo/ovundocommand.h"
#include "graphics/widgets/channels/ovgraphicschannelpowerwidget.h"
#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget.h"

#include <QActionGroup>
#include <QApplication>
#include <QGraphicsView>
#include <QGridLayout>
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
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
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

/// Creates one scene of every type as children of \a owner, and a grid of views on them.
QWidget *createPlots(QObject *owner, OvSweepProcessor *processor)
{
    constexpr int Columns = 3;
    auto *plots = new QWidget;
    auto *grid = new QGridLayout(plots);
    const QList<OvGraphicsSceneInfo> types = OvGraphicsSceneFactory::sceneInfoList();
    for (const OvGraphicsSceneInfo &type : types) {
        OvGraphicsScene *scene = OvGraphicsSceneFactory::create(type.id, owner);
        scene->setName(OvGraphicsSceneFactory::findLabel(*scene));
        scene->setBackgroundColor(Qt::black);
        scene->setProcessor(processor);
        scene->setReference(-110.0);
        scene->setDynamic(90.0);

        auto *frames = new QTimer(scene);
        QObject::connect(frames, &QTimer::timeout, scene, &QGraphicsScene::advance);
        frames->start(40ms);
        grid->addWidget(new PlotView(scene), grid->count() / Columns, grid->count() % Columns);
    }
    return plots;
}

OvFrequency megahertz(int value)
{
    return OvFrequency(value, OvFrequency::MHz);
}

void showChannels(OvGraphicsChannelPowerWidget *plot)
{
    OvChannelInfo band(nullptr, OvChannelInfo::Generic, megahertz(915), megahertz(965));
    for (int start = 915; start < 965; start += 10) {
        band.appendChild(new OvChannelInfo(&band, OvChannelInfo::Provider, megahertz(start), megahertz(start + 10),
                                           QString::number(band.childCount() + 1)));
    }
    plot->setChannelInfo(&band);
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
    device.setSignal(megahertz(940), -40.0, megahertz(6));
    device.setVariable(OvVar::SweepTime, 200.0f);
    device.setVariable(OvVar::SweepFrequencyPoints, 400.0f);

    OvSweepProcessor processor;
    processor.setDevice(&device);

    const OvLimitIcnirpPopulation limit(EMU_VM);
    QObject scenes;
    QMainWindow window;
    window.setCentralWidget(createPlots(&scenes, &processor));

    auto *spectrum = scenes.findChild<OvGraphicsSpectrumScene *>();
    spectrum->spectrumWidget()->enableProcessorTrace(OvSweepProcessor::MaximumTrace);
    spectrum->spectrumWidget()->markerList()->addMarker(OvSpectrumMarker::Max, OvSweepProcessor::HeadTrace);
    auto *limitBars = scenes.findChild<OvGraphicsLimitScene *>();
    limitBars->setLimit(&limit);
    limitBars->setScale(1.0);
    scenes.findChild<OvGraphicsDaylogScene *>()->setSeconds(120);
    showChannels(scenes.findChild<OvGraphicsChannelPowerScene *>()->widget());

    fillToolBar(window.addToolBar(QObject::tr("Mouse")), spectrum);
    QObject::connect(spectrum, &OvGraphicsScene::sceneTitleChanged, &window, &QWidget::setWindowTitle);
    window.resize(1800, 960);
    window.show();

    // The header drops the changes that follow a refresh too closely; this catches up on them.
    QTimer header;
    QObject::connect(&header, &QTimer::timeout, spectrum, &OvGraphicsSpectrumScene::updateHeaderItems);
    header.start(500ms);

    device.setSweeping(true);
    return QApplication::exec();
}
