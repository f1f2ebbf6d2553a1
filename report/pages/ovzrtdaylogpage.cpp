/*
 * Sets up a plot of levels over time and decides how many seconds it covers. A time frame from the
 * template takes precedence; without one, the window is derived from the length of the recording
 * when the scene is set up. Templates hold the time frame as a number of seconds or as "auto".
 */
#include "report/pages/ovzrtdaylogpage.h"

#include "core/recording/replay/ovreplayprocessor.h"
#include "graphics/scenes/plots/ovgraphicsdaylogscene.h"
#include "graphics/widgets/bars/ovgraphicsdaylogwidget.h"
#include "report/pages/ovzrtpagetools_p.h"

#include <algorithm>

using namespace OvZrt;

namespace {

/// One second for each division of the time axis.
constexpr int ShortestWindow = 6;

/// The first round number of minutes, hours or days that covers the recording of \a processor, in seconds.
std::optional<int> windowFor(const OvSweepProcessor *processor)
{
    constexpr int Minute = 60;
    constexpr int Hour = 60 * Minute;
    constexpr int Day = 24 * Hour;
    constexpr int RoundCounts[] = {1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 24, 30, 45, 60, 90};

    const auto *replay = qobject_cast<const OvReplayProcessor *>(processor);
    const int duration = replay ? replay->playbackDuration() : 0;
    if (duration <= 0)
        return std::nullopt;
    // Minutes are tried up to 90 before hours, and hours up to 90 before days. 100 seconds give 2
    // minutes, and 100 minutes give 2 hours. The first match need not be the tightest: 46 hours
    // give 60 hours, although 2 days would do. Beyond 90 days there is no result.
    for (const int unit : {Minute, Hour, Day}) {
        for (const int count : RoundCounts) {
            if (count * unit >= duration)
                return count * unit;
        }
    }
    return std::nullopt;
}

Attributes optionAttributes(std::optional<int> timeFrame)
{
    return {{QStringLiteral("timeframe"), timeFrame ? QString::number(*timeFrame) : QStringLiteral("auto")}};
}

} // namespace

OvZrtDaylogPage::OvZrtDaylogPage(QObject *parent)
    : OvZrtScenePage(parent)
    , m_scene(new OvGraphicsDaylogScene(this))
{
    setScene(m_scene);
}

void OvZrtDaylogPage::reset()
{
    OvZrtScenePage::reset();
    m_timeFrame.reset();
}

void OvZrtDaylogPage::setTemplate(const QDomElement &element)
{
    OvZrtScenePage::setTemplate(element);
    const QDomElement options = element.firstChildElement(QStringLiteral("options"));
    // A result of 0 or less sets no time frame. Small values are raised to the shortest window, so
    // "3" becomes 6 and is also written back as 6.
    if (const int seconds = integerOrAuto(options, QStringLiteral("timeframe"), 0, 0); seconds > 0)
        m_timeFrame = std::max(seconds, ShortestWindow);
}

QDomNode OvZrtDaylogPage::rewriteTemplateNode(QDomElement element)
{
    OvZrtScenePage::rewriteTemplateNode(element);
    appendOptions(element, optionAttributes(m_timeFrame));
    return element;
}

bool OvZrtDaylogPage::createTemplateFromScene(OvGraphicsScene *scene, QDomElement &page)
{
    const auto *daylog = qobject_cast<OvGraphicsDaylogScene *>(scene);
    if (!daylog)
        return false;

    OvZrtScenePage::createTemplateFromScene(scene, page);
    // The scene only knows its present length, so the new template gets a fixed number here, not
    // "auto".
    appendEmptyElement(page, QStringLiteral("options"), optionAttributes(daylog->seconds()));
    return true;
}

void OvZrtDaylogPage::setupScene()
{
    OvZrtScenePage::setupScene();
    m_scene->daylogWidget()->setScrollBarEnabled(false);
    // If the template sets no time frame and the processor is not a replay with a known duration,
    // the scene keeps the length it has. The processor must therefore be set before this runs.
    if (const std::optional<int> window = m_timeFrame ? m_timeFrame : windowFor(m_scene->processor()))
        m_scene->setSeconds(*window);
}

#include "moc_ovzrtdaylogpage.cpp"
