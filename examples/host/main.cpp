// A window with a spectrum, a waterfall and limit bars over a simulated analyser.

#include "core/device/virtual/ovpreviewvorantixdevice.h"
#include "core/sweep/limits/ovlimiticnirppopulation.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "core/values/units/emconv.h"
#include "data/manager/ovdatamanager.h"
#include "data/markers/ovspectrummarkerlist.h"
#include "graphics/scenes/plots/ovgraphicslimitscene.h"
#include "graphics/scenes/plots/ovgraphicsspectrumscene.h"
#include "graphics/scenes/plots/ovgraphicswaterfallscene.h"
#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget.h"

#include <QApplication>
#include <QGraphicsView>
#include <QTimer>
#include <QVBoxLayout>

using namespace std::chrono_literals;

/// Keeps its plot as large as itself: a scene draws into its scene rectangle.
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

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    // The plots keep their pens in the settings of this application.
    QApplication::setOrganizationName(QStringLiteral("Example"));
    QApplication::setApplicationName(QStringLiteral("host"));

    OvPreviewVorantixDevice device(VorantixZUK4);
    device.setNoiseLevel(-95.0, 3.0);
    device.setSignal(OvFrequency(937, OvFrequency::MHz), -30.0, OvFrequency(12, OvFrequency::MHz));
    OvSweepProcessor processor;
    processor.setDevice(&device);

    // Registered by name, the limit serves reports too; the data manager owns it.
    OvDataManager::instance()->addInternalLimit(new OvLimitIcnirpPopulation(EMU_VM));
    const OvLimit *limit = OvDataManager::instance()->getLimitForName(QStringLiteral("ICNIRP 2010 Population E-Field"));

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *spectrum = new OvGraphicsSpectrumScene(&window);
    auto *waterfall = new OvGraphicsWaterfallScene(&window);
    auto *bars = new OvGraphicsLimitScene(&window);

    // Scenes draw what has changed when they advance.
    auto *frames = new QTimer(&window);
    frames->start(40ms);
    for (OvGraphicsScene *scene : QList<OvGraphicsScene *>{spectrum, waterfall, bars}) {
        // setProcessor() sets the device's default levels, so set your own after it.
        scene->setProcessor(&processor);
        scene->setReference(-110.0);
        scene->setDynamic(100.0);
        scene->setBackgroundColor(Qt::black);
        QObject::connect(frames, &QTimer::timeout, scene, &QGraphicsScene::advance);
        layout->addWidget(new PlotView(scene), scene == bars ? 1 : 3);
    }

    OvGraphicsSpectrumWidget *plot = spectrum->spectrumWidget();
    plot->enableProcessorTrace(OvSweepProcessor::MaximumTrace);
    plot->markerList()->addMarker(OvSpectrumMarker::Max, OvSweepProcessor::MaximumTrace);
    plot->markerList()->addMarker(OvSpectrumMarker::Std, OvSweepProcessor::HeadTrace,
                                  OvFrequency(960, OvFrequency::MHz));
    // The header leaves out changes that follow a refresh too closely; this catches up on them.
    auto *header = new QTimer(&window);
    QObject::connect(header, &QTimer::timeout, spectrum, &OvGraphicsSpectrumScene::updateHeaderItems);
    header->start(500ms);

    // The bars end at 100 % of the limit unless told otherwise; this carrier stays below 1 %.
    bars->setLimit(limit);
    bars->setScale(1.0);

    // deviceChanged is a signal and a slot of the processor: qOverload picks the signal.
    QObject::connect(&processor, qOverload<>(&OvSweepProcessor::deviceChanged), &window,
                     [&] { window.setWindowTitle(processor.device() ? processor.device()->label() : QString()); });

    window.resize(900, 800);
    window.show();
    device.setSweeping(true);
    return QApplication::exec();
}
