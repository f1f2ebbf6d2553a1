#include "report/pages/ovzrthistogrampage.h"

#include "graphics/scenes/plots/ovgraphicshistogramscene.h"
#include "graphics/widgets/images/ovgraphicshistogramwidget.h"
#include "report/pages/ovzrtpagetools_p.h"

#include <algorithm>

using namespace OvZrt;

namespace {

using Plot = OvGraphicsHistogramWidget;

/// With the side of a cell in pixels.
constexpr Word Resolutions[] = {
    {"full", 1},     {"100%", 1},      {"100 %", 1},              //
    {"half", 2},     {"50%", 2},       {"50 %", 2},               //
    {"low", 4},      {"25%", 4},       {"25 %", 4},               //
    {"verylow", 10}, {"very low", 10}, {"10%", 10},  {"10 %", 10} //
};

constexpr Word DisplayModes[] = {{"filled", Plot::AreaMode}, {"lines", Plot::LineMode}, {"points", Plot::StepMode}};

int resolutionForWord(const QString &text)
{
    for (const Word &word : Resolutions) {
        if (text == QLatin1String(word.text))
            return word.value;
    }
    return Resolutions[0].value;
}

int displayModeForWord(const QString &text)
{
    if (text.startsWith(QLatin1String("line")))
        return Plot::LineMode;
    return text.startsWith(QLatin1String("point")) ? Plot::StepMode : Plot::AreaMode;
}

} // namespace

OvZrtHistogramPage::Options::Options()
    : displayMode(Plot::AreaMode)
{
}

Attributes OvZrtHistogramPage::Options::counterAttributes() const
{
    return {{QStringLiteral("gauss"), QString::number(gaussRadius)},
            {QStringLiteral("raise"), QString::number(raise)},
            {QStringLiteral("drain"), QString::number(drain)},
            {QStringLiteral("max"), QString::number(bufferSize)}};
}

Attributes OvZrtHistogramPage::Options::lookAttributes() const
{
    return {{QStringLiteral("resolution"), wordFor(Resolutions, resolution)},
            {QStringLiteral("mode"), wordFor(DisplayModes, displayMode)}};
}

OvZrtHistogramPage::OvZrtHistogramPage(QObject *parent)
    : OvZrtScenePage(parent)
    , m_scene(new OvGraphicsHistogramScene(this))
{
    setScene(m_scene);
}

void OvZrtHistogramPage::reset()
{
    OvZrtScenePage::reset();
    m_options = Options();
}

void OvZrtHistogramPage::setTemplate(const QDomElement &element)
{
    OvZrtScenePage::setTemplate(element);

    const QDomElement options = element.firstChildElement(QStringLiteral("options"));
    const auto number = [&options](const QString &name, int fallback) {
        return integerOrAuto(options, name, fallback, fallback);
    };
    const Options defaults;
    m_options.raise = number(QStringLiteral("raise"), defaults.raise);
    m_options.drain = number(QStringLiteral("drain"), defaults.drain);
    m_options.bufferSize = std::max(number(QStringLiteral("max"), defaults.bufferSize), 1);
    m_options.gaussRadius = std::max(number(QStringLiteral("gauss"), defaults.gaussRadius), 0);
    m_options.resolution = resolutionForWord(options.attribute(QStringLiteral("resolution")).toLower());
    m_options.displayMode = displayModeForWord(options.attribute(QStringLiteral("mode")).toLower());
}

QDomNode OvZrtHistogramPage::rewriteTemplateNode(QDomElement element)
{
    OvZrtScenePage::rewriteTemplateNode(element);
    Attributes attributes = m_options.lookAttributes();
    attributes.insert(m_options.counterAttributes());
    appendOptions(element, attributes);
    return element;
}

bool OvZrtHistogramPage::createTemplateFromScene(OvGraphicsScene *scene, QDomElement &page)
{
    const auto *histogram = qobject_cast<OvGraphicsHistogramScene *>(scene);
    if (!histogram)
        return false;

    Options options;
    options.raise = histogram->raise();
    options.drain = histogram->drain();
    options.bufferSize = histogram->bufferSize();
    options.gaussRadius = histogram->gaussRadius();
    options.resolution = histogram->resolution();
    options.displayMode = histogram->displayMode();

    Attributes attributes = options.lookAttributes();
    const Attributes counters = options.counterAttributes();
    const Attributes defaults = Options().counterAttributes();
    for (auto it = counters.cbegin(); it != counters.cend(); ++it) {
        if (it.value() != defaults.value(it.key()))
            attributes.insert(it.key(), it.value());
    }

    OvZrtScenePage::createTemplateFromScene(scene, page);
    appendEmptyElement(page, QStringLiteral("options"), attributes);
    return true;
}

void OvZrtHistogramPage::setupScene()
{
    // First, so that the cells are sized for the same layout in every run.
    m_scene->histogramWidget()->setScrollBarEnabled(false);
    // Before the levels and the size, whose changes make new cells, so that those have the resolution
    // they keep.
    m_scene->setBufferSize(m_options.bufferSize);
    m_scene->setDrain(m_options.drain);
    m_scene->setRaise(m_options.raise);
    m_scene->setDisplayMode(m_options.displayMode);
    m_scene->setResolution(m_options.resolution);
    m_scene->setGaussRadius(0);
    m_scene->setFadeoutMaxtime(0);
    OvZrtScenePage::setupScene();
    m_scene->setAutoAdjustOnce(fitsLevels());
    // A new size alone leaves the cells as they are, so they are made anew for the graph as it plays.
    m_scene->reset();
}

QSize OvZrtHistogramPage::playingSize() const
{
    // The cells are sized for the graph as it is while the recording plays. In a square as wide as
    // a wide picture they would take far more memory than the picture, for detail it cannot show.
    return imageSize();
}

bool OvZrtHistogramPage::sceneLacksMemory() const
{
    return m_scene->histogramWidget()->lacksMemory();
}

void OvZrtHistogramPage::restoreLevels()
{
    // Any change of the levels would clear the counters.
}

void OvZrtHistogramPage::prepareSceneRender()
{
    m_scene->setGaussRadius(m_options.gaussRadius);
    m_scene->advance();
}

#include "moc_ovzrthistogrampage.cpp"
