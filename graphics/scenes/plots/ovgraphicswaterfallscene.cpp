/*
 * Builds a scene around one waterfall plot and passes on to it what is set on the scene. The
 * constructor wires levels and the logarithmic frequency flag to the plot, and a full scene also
 * sends the levels to a legend. The Gauss radius is kept in the plot alone; the scene reads it
 * from there and announces changes.
 */
#include "graphics/scenes/plots/ovgraphicswaterfallscene.h"

#include "graphics/scenes/plots/ovgraphicswaterfalllegendwidget.h"
#include "graphics/widgets/images/ovgraphicswaterfallwidget.h"

#include <QGraphicsLinearLayout>

namespace {

constexpr double LegendHeight = 50.0;
constexpr const char *SessionKeys[] = {"gaussRadius", "visibleAxes"};

} // namespace

OvGraphicsWaterfallScene::OvGraphicsWaterfallScene(QObject *parent, bool compact)
    : OvGraphicsLayoutScene(parent)
    , m_widget(new OvGraphicsWaterfallWidget(compact))
{
    m_widget->setScrollBarEnabled(!compact);
    forwardLevelsTo(m_widget);
    connect(this, &OvGraphicsScene::freqLogScalingChanged, m_widget, &OvGraphicsWidget::setFrequencyScalingLogarithmic);

    if (!compact) {
        auto *legend = new OvGraphicsWaterfallLegendWidget;
        legend->setMaximumHeight(LegendHeight);
        legend->setColorLookupTable(m_widget->colorLookupTable());
        forwardLevelsTo(legend);
        layout()->setOrientation(Qt::Vertical);
        // Added before setup() takes the plot, so that the legend comes first in the vertical
        // layout.
        layout()->addItem(legend);
    }
    setup(m_widget);

    for (const char *key : SessionKeys)
        registerSessionProperty(QLatin1String(m_widget->metaObject()->className()), QLatin1String(key));
}

OvGraphicsWaterfallScene::~OvGraphicsWaterfallScene() = default;

OvGraphicsWaterfallWidget *OvGraphicsWaterfallScene::waterfall() const
{
    return m_widget;
}

int OvGraphicsWaterfallScene::gaussRadius() const
{
    return m_widget->gaussRadius();
}

void OvGraphicsWaterfallScene::setGaussRadius(int radius)
{
    // An unchanged radius ends here, so controls connected both ways do not signal each other
    // forever.
    if (radius == gaussRadius())
        return;
    m_widget->setGaussRadius(radius);
    Q_EMIT gaussRadiusChanged(radius);
}

void OvGraphicsWaterfallScene::reset()
{
    m_widget->clear();
}

#include "moc_ovgraphicswaterfallscene.cpp"
