/*
 * Shows a histogram plot with a legend of its count colours and passes the plot's settings
 * through. The plot alone stores the settings, and the legend takes its colours and range from the
 * plot's lookup table. Setters compare with the plot, change it and then signal, so a listener
 * that asks the scene already reads the new state.
 */
#include "graphics/scenes/plots/ovgraphicshistogramscene.h"

#include "data/display/ovcolorlookuptable.h"
#include "graphics/scenes/plots/ovgraphicshistogramlegendwidget.h"
#include "graphics/widgets/images/ovgraphicshistogramwidget.h"

#include <QGraphicsLinearLayout>

namespace {

constexpr double LegendHeight = 25.0;
// Settings of the plot itself, registered one by one under its class name.
constexpr const char *SessionKeys[] = {"raise", "drain", "bufferSize", "gaussRadius", "displayMode", "visibleAxes"};

// The legend has no parent until the constructor adds it to the layout. Range and colours are set
// here at once, because colorsChanged reports later changes only.
OvGraphicsHistogramLegendWidget *createLegend(OvColorLookupTable *colors)
{
    auto *legend = new OvGraphicsHistogramLegendWidget;
    legend->setMaximumHeight(LegendHeight);
    legend->setDynamic(colors->dynamic());
    legend->setColorLookupTable(colors);
    // The table spans the buffer size, whoever sets it: a restored session goes past the scene.
    QObject::connect(colors, &OvColorLookupTable::colorsChanged, legend,
                     [legend, colors] { legend->setDynamic(colors->dynamic()); });
    return legend;
}

} // namespace

OvGraphicsHistogramScene::OvGraphicsHistogramScene(QObject *parent)
    : OvGraphicsLayoutScene(parent)
    , m_widget(new OvGraphicsHistogramWidget)
{
    m_widget->setScrollBarEnabled(true);
    forwardLevelsTo(m_widget);
    connect(this, &OvGraphicsScene::freqLogScalingChanged, m_widget, &OvGraphicsWidget::setFrequencyScalingLogarithmic);

    layout()->setOrientation(Qt::Vertical);
    // Added ahead of setup(), the legend takes the upper place in the vertical layout.
    layout()->addItem(createLegend(m_widget->colorLookupTable()));
    setup(m_widget);

    for (const char *key : SessionKeys)
        registerSessionProperty(QLatin1String(m_widget->metaObject()->className()), QLatin1String(key));
}

OvGraphicsHistogramScene::~OvGraphicsHistogramScene() = default;

OvGraphicsHistogramWidget *OvGraphicsHistogramScene::histogramWidget() const
{
    return m_widget;
}

void OvGraphicsHistogramScene::reset()
{
    m_widget->reset();
}

int OvGraphicsHistogramScene::raise() const
{
    return m_widget->raise();
}

void OvGraphicsHistogramScene::setRaise(int raise)
{
    if (raise == m_widget->raise())
        return;
    m_widget->setRaise(raise);
    Q_EMIT raiseChanged(raise);
}

int OvGraphicsHistogramScene::drain() const
{
    return m_widget->drain();
}

void OvGraphicsHistogramScene::setDrain(int drain)
{
    if (drain == m_widget->drain())
        return;
    m_widget->setDrain(drain);
    Q_EMIT drainChanged(drain);
}

int OvGraphicsHistogramScene::bufferSize() const
{
    return m_widget->bufferSize();
}

void OvGraphicsHistogramScene::setBufferSize(int size)
{
    // The check uses the value the plot holds, not the one last asked for. Should a plot turn 5
    // into 4, a second call with 5 would compare 5 with 4, pass, and signal 5 again.
    if (size == m_widget->bufferSize())
        return;
    m_widget->setBufferSize(size);
    Q_EMIT bufferSizeChanged(size);
}

int OvGraphicsHistogramScene::gaussRadius() const
{
    return m_widget->gaussRadius();
}

void OvGraphicsHistogramScene::setGaussRadius(int radius)
{
    if (radius == m_widget->gaussRadius())
        return;
    m_widget->setGaussRadius(radius);
    Q_EMIT gaussRadiusChanged(radius);
}

int OvGraphicsHistogramScene::displayMode() const
{
    return m_widget->displayMode();
}

void OvGraphicsHistogramScene::setDisplayMode(int mode)
{
    if (mode == m_widget->displayMode())
        return;
    m_widget->setDisplayMode(mode);
    Q_EMIT displayModeChanged(mode);
}

// The plot calls this its resolution factor. A larger value means larger cells and so fewer of
// them.
int OvGraphicsHistogramScene::resolution() const
{
    return m_widget->resolutionFactor();
}

void OvGraphicsHistogramScene::setResolution(int factor)
{
    if (factor == m_widget->resolutionFactor())
        return;
    m_widget->setResolutionFactor(factor);
    Q_EMIT resolutionChanged(factor);
}

int OvGraphicsHistogramScene::fadeoutMaxtime() const
{
    return m_widget->fadeoutMaxtime();
}

// This value is not among SessionKeys, so the scene registers no session property for it; the same
// goes for the resolution.
void OvGraphicsHistogramScene::setFadeoutMaxtime(int seconds)
{
    if (seconds == m_widget->fadeoutMaxtime())
        return;
    m_widget->setFadeoutMaxtime(seconds);
    Q_EMIT fadeoutMaxtimeChanged(seconds);
}

#include "moc_ovgraphicshistogramscene.cpp"
