/*
 * Fills a grid with a plot for each scene type the factory lists, all fed by one processor and
 * advanced by one timer. The scenes are created first, as children of one parent object, and the
 * later setup steps find theirs there by type. Those steps add traces and a marker, attach the
 * limit to the bars, divide a band into channels and set the time span of the day log.
 */
#include "common/plotgrid.h"

#include "data/channels/ovchannelinfo.h"
#include "data/markers/ovspectrummarkerlist.h"
#include "graphics/scenes/base/ovgraphicsscenefactory.h"
#include "graphics/scenes/plots/ovgraphicschannelpowerscene.h"
#include "graphics/scenes/plots/ovgraphicsdaylogscene.h"
#include "graphics/scenes/plots/ovgraphicslimitscene.h"
#include "graphics/scenes/plots/ovgraphicsspectrumscene.h"
#include "graphics/widgets/channels/ovgraphicschannelpowerwidget.h"
#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget.h"

#include <QGraphicsView>
#include <QGridLayout>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

/// Keeps its scene as large as itself.
class PlotView : public QGraphicsView
{
public:
    explicit PlotView(QGraphicsScene *scene)
        : QGraphicsView(scene)
    {
        // A graphics view derives its size hint from the scene rectangle, which here follows the
        // view. Ignoring the hint stops the two from driving each other through the layout.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // A visible scroll bar would shrink the viewport, and with it the scene.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The viewport rectangle is in pixels, so an untransformed view shows one scene unit per
        // pixel.
        scene()->setSceneRect(viewport()->rect());
        QGraphicsView::resizeEvent(event);
    }
};

OvFrequency megahertz(int value)
{
    return OvFrequency(value, OvFrequency::MHz);
}

} // namespace

PlotGrid::PlotGrid(OvSweepProcessor *processor, std::chrono::seconds logTime)
    : m_limit(EMU_VM)
{
    // Has to come first: the calls below dereference what scene() finds, which is null until the
    // scenes exist.
    createScenes(processor);
    setUpSpectrum();
    setUpLimitBars();
    setUpChannels();
    scene<OvGraphicsDaylogScene>()->setSeconds(int(logTime.count()));
}

QList<OvGraphicsScene *> PlotGrid::scenes() const
{
    return m_scenes.findChildren<OvGraphicsScene *>();
}

void PlotGrid::createScenes(OvSweepProcessor *processor)
{
    constexpr int Columns = 2;
    auto *grid = new QGridLayout(this);
    auto *frames = new QTimer(this);
    // One timer for all scenes, so they advance together, 25 times a second.
    frames->start(40ms);

    const QList<OvGraphicsSceneInfo> types = OvGraphicsSceneFactory::sceneInfoList();
    for (const OvGraphicsSceneInfo &type : types) {
        OvGraphicsScene *plot = OvGraphicsSceneFactory::create(type.id, &m_scenes);
        plot->setObjectName(type.label);
        plot->setName(OvGraphicsSceneFactory::findLabel(*plot));
        plot->setBackgroundColor(Qt::black);
        plot->setProcessor(processor);
        // The levels come after setProcessor(), which sets the device's defaults.
        plot->setReference(-110.0);
        plot->setDynamic(100.0);
        connect(frames, &QTimer::timeout, plot, &QGraphicsScene::advance);
        // The count is taken before the view is added: the third plot sees 2 and lands in row 1,
        // column 0.
        grid->addWidget(new PlotView(plot), grid->count() / Columns, grid->count() % Columns);
    }
}

void PlotGrid::setUpSpectrum()
{
    auto *spectrum = scene<OvGraphicsSpectrumScene>();
    spectrum->spectrumWidget()->enableProcessorTrace(OvSweepProcessor::MaximumTrace);
    spectrum->spectrumWidget()->markerList()->addMarker(OvSpectrumMarker::Max, OvSweepProcessor::HeadTrace);

    // The header drops the changes that follow a refresh too closely; this catches up on them.
    auto *header = new QTimer(this);
    connect(header, &QTimer::timeout, spectrum, &OvGraphicsSpectrumScene::updateHeaderItems);
    header->start(500ms);
}

void PlotGrid::setUpLimitBars()
{
    auto *bars = scene<OvGraphicsLimitScene>();
    // The bars get an address. m_limit is declared before m_scenes, so it is destroyed after the
    // scenes.
    bars->setLimit(&m_limit);
    bars->setScale(1.0);
}

void PlotGrid::setUpChannels()
{
    OvChannelInfo band(nullptr, OvChannelInfo::Generic, megahertz(915), megahertz(965));
    // Gives five adjoining channels, 915 to 925 up to 955 to 965 MHz. Their names run from 1 to 5,
    // as the children are counted before each new one is appended.
    for (int start = 915; start < 965; start += 10) {
        band.appendChild(new OvChannelInfo(&band, OvChannelInfo::Provider, megahertz(start), megahertz(start + 10),
                                           QString::number(band.childCount() + 1)));
    }
    scene<OvGraphicsChannelPowerScene>()->widget()->setChannelInfo(&band);
}
