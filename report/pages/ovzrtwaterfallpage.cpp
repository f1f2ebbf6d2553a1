/*
 * Ties the options of a template element to a waterfall scene that the page owns. Options read
 * from the template wait in the fields until setupScene() passes them to the plot. While a
 * processor is set, a timer advances the scene twice a second; prepareSceneRender() stops it and
 * brings the plot up to date for rendering.
 */
#include "report/pages/ovzrtwaterfallpage.h"

#include "core/values/ovnumeric.h"
#include "graphics/scenes/plots/ovgraphicswaterfallscene.h"
#include "graphics/widgets/images/ovgraphicswaterfallwidget.h"
#include "report/pages/ovzrtpagetools_p.h"

#include <QTimer>

#include <algorithm>

using namespace OvZrt;

namespace {

constexpr int AdvanceIntervalMs = 500;
constexpr double SpareCacheLines = 2;

Attributes optionAttributes(int lineCount, int gaussRadius)
{
    return {{QStringLiteral("gauss"), QString::number(gaussRadius)},
            {QStringLiteral("lines"), QString::number(lineCount)}};
}

} // namespace

OvZrtWaterfallPage::OvZrtWaterfallPage(QObject *parent)
    : OvZrtScenePage(parent)
    , m_scene(new OvGraphicsWaterfallScene(this, false))
    , m_advanceTimer(new QTimer(this))
{
    setScene(m_scene);
    m_advanceTimer->setInterval(AdvanceIntervalMs);
    connect(m_advanceTimer, &QTimer::timeout, m_scene, &QGraphicsScene::advance);
}

void OvZrtWaterfallPage::reset()
{
    OvZrtScenePage::reset();
    m_lineCount = DefaultLineCount;
    m_gaussRadius = DefaultGaussRadius;
    m_advanceTimer->stop();
}

void OvZrtWaterfallPage::setTemplate(const QDomElement &element)
{
    OvZrtScenePage::setTemplate(element);
    const QDomElement options = element.firstChildElement(QStringLiteral("options"));
    // A missing, unreadable or "auto" value gives 600, and 0 or a negative number is raised to 1,
    // so at least one line is shown.
    m_lineCount = std::max(integerOrAuto(options, QStringLiteral("lines"), DefaultLineCount, DefaultLineCount), 1);
    // Unlike the line count, a radius of 0 is allowed; only negative numbers are raised.
    m_gaussRadius =
        std::max(integerOrAuto(options, QStringLiteral("gauss"), DefaultGaussRadius, DefaultGaussRadius), 0);
}

QDomNode OvZrtWaterfallPage::rewriteTemplateNode(QDomElement element)
{
    OvZrtScenePage::rewriteTemplateNode(element);
    appendOptions(element, optionAttributes(m_lineCount, m_gaussRadius));
    return element;
}

bool OvZrtWaterfallPage::createTemplateFromScene(OvGraphicsScene *scene, QDomElement &page)
{
    const auto *waterfallScene = qobject_cast<OvGraphicsWaterfallScene *>(scene);
    // A null scene fails here too, before anything has been written to the page element.
    if (!waterfallScene)
        return false;

    OvZrtScenePage::createTemplateFromScene(scene, page);
    appendEmptyElement(page, QStringLiteral("options"),
                       optionAttributes(waterfallScene->waterfall()->maxDisplayLines(), waterfallScene->gaussRadius()));
    return true;
}

void OvZrtWaterfallPage::setProcessor(OvReplayProcessor *processor)
{
    OvZrtScenePage::setProcessor(processor);
    if (processor)
        m_advanceTimer->start();
    else
        m_advanceTimer->stop();
}

void OvZrtWaterfallPage::setupScene()
{
    OvZrtScenePage::setupScene();
    OvGraphicsWaterfallWidget *plot = m_scene->waterfall();
    plot->setScrollBarEnabled(false);
    m_scene->setGaussRadius(m_gaussRadius);
    // SpareCacheLines is a double, so the sum cannot overflow int before it is limited to the int
    // range; 600 lines give a cache of 602.
    plot->setCacheSize(Ov::saturatingCast<int>(m_lineCount + SpareCacheLines));
    plot->setMaxDisplayLines(m_lineCount);
}

void OvZrtWaterfallPage::prepareSceneRender()
{
    // Keeps later ticks from moving the lines on; only setProcessor() with a processor starts the
    // timer again.
    m_advanceTimer->stop();
    m_scene->waterfall()->forceUpdate();
    OvZrtScenePage::prepareSceneRender();
    m_scene->waterfall()->finishRebuild();
}

#include "moc_ovzrtwaterfallpage.cpp"
