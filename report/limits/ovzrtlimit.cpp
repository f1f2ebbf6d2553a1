// The limit check's template element, and the scene that it configures.

#include "report/limits/ovzrtlimit.h"

#include "core/values/ovxml.h"
#include "graphics/scenes/plots/ovgraphicslimitscene.h"
#include "graphics/widgets/bars/ovgraphicslimitwidget.h"
#include "graphics/widgets/bars/ovlimitlevelbounds_p.h"
#include "report/limits/ovzrtlimitbar.h"
#include "report/pages/ovzrtpagetools_p.h"

#include <algorithm>

using namespace OvZrt;

namespace {

// Has to be negative, since appendScaling() writes "auto" for values below 0 and setupScene()
// scales automatically for whatever is not above 0.
constexpr double AutoScale = -1.0;
// createTemplateFromScene() writes this count into "list" without asking the scene for one.
constexpr int GeneratedReportCount = 10;

/// The screen's grey texts and dark bars do not read on paper: there the texts are black, and the bars
/// pale enough to carry black captions from end to end.
void applyPrintLook(OvGraphicsLimitScene &scene)
{
    const QGradientStops safe = {{0.0, QColor(90, 180, 90)}, {1.0, QColor(170, 230, 170)}};
    const QGradientStops unsafe = {{0.0, QColor(240, 100, 100)}, {1.0, QColor(255, 175, 175)}};
    scene.setFontColor(Qt::black);
    scene.widget()->setBarColors(safe, unsafe, Qt::black);
}

// A missing attribute, a word such as "auto", a number below 1 and one above MaxImageSide all give
// 0, which stands for automatic. A side that is too large is therefore dropped and not cut down to
// the maximum.
int readImageSide(const QDomElement &limit, const QString &name)
{
    const int side = limit.attribute(name).toInt();
    return side >= 1 && side <= MaxImageSide ? side : 0;
}

QDomElement appendList(const QDomElement &limit, int reportCount, bool uniqueFrequencies)
{
    return appendEmptyElement(limit, QStringLiteral("list"),
                              {{QStringLiteral("peaks"), QString::number(reportCount)},
                               {QStringLiteral("unique-frequencies"), flagText(uniqueFrequencies)}});
}

// A scale of 100.0 is written as "100", and -1.0 as "auto".
QDomElement appendScaling(const QDomElement &limit, double scale, bool logarithmic)
{
    return appendEmptyElement(
        limit, QStringLiteral("scaling"),
        {{QStringLiteral("dynamic"), scale < 0.0 ? QStringLiteral("auto") : QString::number(scale)},
         {QStringLiteral("mode"), scalingWord(logarithmic)}});
}

QDomElement appendOptions(const QDomElement &limit, int timeFrame, int peakCount)
{
    return appendEmptyElement(limit, QStringLiteral("options"),
                              {{QStringLiteral("timeframe"), QString::number(timeFrame)},
                               {QStringLiteral("peaks"), QString::number(peakCount)}});
}

} // namespace

OvZrtLimit::OvZrtLimit(QObject *parent)
    : OvZrtObject(parent)
    , m_scene(new OvGraphicsLimitScene(this))
    , m_levelBounds(std::make_unique<OvLimitLevelBounds>())
{
}

// Defined here because the header merely declares OvLimitLevelBounds, and std::unique_ptr needs
// the complete type to delete it.
OvZrtLimit::~OvZrtLimit() = default;

OvGraphicsLimitScene *OvZrtLimit::scene() const
{
    return m_scene;
}

void OvZrtLimit::reset()
{
    OvZrtObject::reset();
    m_settings = Settings();
    // The list is emptied before its bars are deleted, so setupScene() finds no dangling pointers
    // in it.
    qDeleteAll(std::exchange(m_bars, {}));
    setupScene();
    // With null this returns before its own setupScene(), which is why reset() calls that itself.
    setProcessor(nullptr);
}

bool OvZrtLimit::isNull() const
{
    return m_settings.limitName.isEmpty() && m_bars.isEmpty();
}

void OvZrtLimit::setTemplate(const QDomElement &element)
{
    if (element.isNull())
        return;
    // Without this, the bars of an earlier template would stay in m_bars beside the new ones. It
    // also takes the processor away, so setProcessor() has to come after setTemplate().
    reset();

    // The words "default" and "detault" are no numbers, and so give the default.
    const auto number = [](const QDomElement &owner, const QString &name, int fallback) {
        return integerOrAuto(owner, name, fallback, fallback);
    };
    const Settings defaults;

    m_settings.limitName = element.attribute(QStringLiteral("src"));
    m_settings.width = readImageSide(element, QStringLiteral("width"));
    m_settings.height = readImageSide(element, QStringLiteral("height"));
    m_settings.limitTokens = OvZrtTokenAttributes(element);

    const QDomElement list = element.firstChildElement(QStringLiteral("list"));
    // A negative count becomes 0, and with 0 appendPeakTable() writes no table.
    m_settings.reportCount = std::max(number(list, QStringLiteral("peaks"), defaults.reportCount), 0);
    m_settings.uniqueFrequencies = testBoolean(list, QStringLiteral("unique-frequencies"), false);
    m_settings.listTokens = OvZrtTokenAttributes(list);

    const QDomElement scaling = element.firstChildElement(QStringLiteral("scaling"));
    m_settings.scale = numericOrAuto(scaling, QStringLiteral("dynamic"), AutoScale, defaults.scale);
    m_settings.logarithmic = isLogarithmic(scaling);
    m_settings.scalingTokens = OvZrtTokenAttributes(scaling);

    const QDomElement options = element.firstChildElement(QStringLiteral("options"));
    m_settings.timeFrame = number(options, QStringLiteral("timeframe"), defaults.timeFrame);
    // Both 0 and -3 become 1, so the scene is asked for at least one peak.
    m_settings.peakCount = std::max(number(options, QStringLiteral("peaks"), defaults.peakCount), 1);
    m_settings.optionTokens = OvZrtTokenAttributes(options);

    // The bars keep the order of their elements, and setupScene() applies them in that order. Of
    // two elements with the same type, the later one therefore decides whether the bar is enabled.
    for (const QDomElement &check : Ov::descendants(element, QStringLiteral("check"))) {
        m_bars.append(new OvZrtLimitBar(this));
        m_bars.last()->setTemplate(check);
    }
    setupScene();
}

// Writes m_settings back in the form that setTemplate() reads. An automatic width or height is
// left out, as a missing attribute reads as 0 again, while "list", "scaling" and "options" are
// written even when they hold defaults.
QDomNode OvZrtLimit::rewriteTemplateNode(QDomElement element)
{
    clearDomElement(element);
    if (!m_settings.limitName.isEmpty())
        element.setAttribute(QStringLiteral("src"), m_settings.limitName);
    if (m_settings.width > 0)
        element.setAttribute(QStringLiteral("width"), m_settings.width);
    if (m_settings.height > 0)
        element.setAttribute(QStringLiteral("height"), m_settings.height);
    // On this element, as on the children below, the tokens are restored after the plain values
    // have been set.
    m_settings.limitTokens.restore(element);

    m_settings.listTokens.restore(appendList(element, m_settings.reportCount, m_settings.uniqueFrequencies));
    m_settings.scalingTokens.restore(appendScaling(element, m_settings.scale, m_settings.logarithmic));
    m_settings.optionTokens.restore(appendOptions(element, m_settings.timeFrame, m_settings.peakCount));
    for (OvZrtLimitBar *bar : qAsConst(m_bars))
        bar->rewriteTemplateNode(appendElement(element, QStringLiteral("check")));
    return element;
}

// Sets no width or height, so a check made from the result gets an automatic size.
void OvZrtLimit::createTemplateFromScene(OvGraphicsLimitScene *scene, QDomElement &limit)
{
    if (!scene->limit())
        return;
    limit.setAttribute(QStringLiteral("src"), scene->limitName());
    OvZrtLimitBar::createTemplateFromScene(scene, limit);
    appendScaling(limit, scene->scale(), scene->isLogarithmicScalingEnabled());
    appendOptions(limit, scene->timeFrame(), scene->peakCount());
    appendList(limit, GeneratedReportCount, true);
}

// Clears the extremes together with the scene, because caveat() compares the two and would
// otherwise report the highest level of an earlier run.
void OvZrtLimit::setupScene()
{
    m_extremes = Extremes();
    applyPrintLook(*m_scene);
    m_scene->setLimitByName(m_settings.limitName);
    m_scene->setEnableLogarithmicScaling(m_settings.logarithmic);
    m_scene->setPeakCount(m_settings.peakCount);
    m_scene->setPeakReportCount(m_settings.reportCount, m_settings.uniqueFrequencies);
    // A scale of 100 is set as it is; 0 and AutoScale both lead to automatic adjustment.
    if (m_settings.scale > 0.0)
        m_scene->setScale(m_settings.scale);
    else
        m_scene->setAutoAdjustLevel(true);
    m_scene->setTimeFrame(m_settings.timeFrame);
    for (const OvZrtLimitBar *bar : qAsConst(m_bars))
        bar->apply(m_scene);
}

void OvZrtLimit::setProcessor(OvSweepProcessor *processor)
{
    // Comes before the null check, so that a processor that is replaced or taken away no longer
    // reaches noteExtremes(). Before the first connection this does nothing.
    disconnect(m_sweepWatch);
    m_scene->setProcessor(processor);
    if (!processor)
        return;

    // Looks the limit up by name again and starts the extremes from 0. The return above skips this
    // for null, so that updateContent() can still show what was gathered.
    setupScene();
    // Connected after the scene, which has therefore seen the sweep.
    m_sweepWatch = connect(processor, &OvSweepProcessor::sweepFinished, this, &OvZrtLimit::noteExtremes);
}

#include "moc_ovzrtlimit.cpp"
