/*
 * Sets up a plot of channel powers from a template, and writes such a template from the page or
 * from an existing scene. The settings are a value mode, the name of a channel definition and a
 * list of trace elements. These are kept as they were read, so several of them may name the same
 * trace; combined() merges them when the plot is set up or the template is written. setupScene()
 * finally passes the settings to the widget, and needs the scene's processor if the channels are
 * to come from the profile.
 */
#include "report/pages/ovzrtchannelpowerpage.h"

#include "core/values/ovxml.h"
#include "data/manager/ovdatamanager.h"
#include "graphics/scenes/plots/ovgraphicschannelpowerscene.h"
#include "graphics/widgets/channels/ovgraphicschannelpowerwidget.h"
#include "report/pages/ovzrtpagetools_p.h"

#include <QRegularExpression>

#include <algorithm>

using namespace OvZrt;

namespace {

using Plot = OvGraphicsChannelPowerWidget;

/// In the order in which templates list them.
constexpr int Traces[] = {OvSweepProcessor::MaximumTrace, OvSweepProcessor::MinimumTrace,
                          OvSweepProcessor::AverageTrace, OvSweepProcessor::HeadTrace};

// The words that are written to templates. Each must be matched by a pattern in ModePatterns that
// leads to the same mode, or a written template would be read back differently.
constexpr Word ModeWords[] = {
    {"weighted average", Plot::WeightedAverage},
    {"agilent channelpower", Plot::ChannelPower},
    {"average", Plot::Average},
    {"absolute peaks", Plot::AbsolutePeak},
};

/// The first that matches counts.
constexpr Word ModePatterns[] = {
    {"^weight", Plot::WeightedAverage},
    {"^(agilent|acp|channel)", Plot::ChannelPower},
    {"average|avg", Plot::Average},
    {"peak|absolute", Plot::AbsolutePeak},
};

// Searches without regard to case, and anywhere in the text unless the pattern is anchored.
// "Weighted average" also contains "average", so the anchored pattern for it has to stand first;
// "avg" passes the first two and matches the third. Text that matches nothing, also an empty one,
// gives the weighted average, the same mode as after reset().
int modeForText(const QString &text)
{
    for (const Word &pattern : ModePatterns) {
        if (text.contains(QRegularExpression(QLatin1String(pattern.text), QRegularExpression::CaseInsensitiveOption)))
            return pattern.value;
    }
    return Plot::WeightedAverage;
}

// Used for rewriting and for creating a template alike, so that both write the same attributes.
Attributes optionAttributes(int mode, const QString &channelProfile)
{
    return {{QStringLiteral("mode"), wordFor(ModeWords, mode)}, {QStringLiteral("channelprofile"), channelProfile}};
}

/// The channels of the profile that the processor of \a scene measures with, or null.
const OvChannelInfo *profileChannels(const OvGraphicsScene &scene)
{
    const OvProfile *profile = scene.processor() ? scene.processor()->profile() : nullptr;
    return profile ? OvDataManager::instance()->getChannelInfoForProfile(profile) : nullptr;
}

// Missing channels get an empty name, which lets callers compare two definitions without testing
// either for null.
QString nameOf(const OvChannelInfo *channels)
{
    return channels ? channels->name() : QString();
}

} // namespace

OvZrtChannelpowerPage::OvZrtChannelpowerPage(QObject *parent)
    : OvZrtScenePage(parent)
    , m_scene(new OvGraphicsChannelPowerScene(this))
    , m_valueMode(Plot::WeightedAverage)
{
    setScene(m_scene);
}

void OvZrtChannelpowerPage::reset()
{
    OvZrtScenePage::reset();
    m_valueMode = Plot::WeightedAverage;
    m_channelProfile.clear();
    m_traces.clear();
}

bool OvZrtChannelpowerPage::isNull() const
{
    // A trace with a token counts even if it shows nothing at present, since the token may still
    // switch it on. Mode and channel definition alone do not keep the page from being null.
    const auto mayShow = [](const Trace &trace) { return trace.bars || trace.line || !trace.tokens.isEmpty(); };
    return OvZrtScenePage::isNull() && std::none_of(m_traces.cbegin(), m_traces.cend(), mayShow);
}

// A flag is set if at least one element with this id sets it. Two elements for the maximum, one
// with only the bars and one with only the line, give a trace with both. Without a matching
// element both flags stay false. Tokens are not carried over into the result.
OvZrtChannelpowerPage::Trace OvZrtChannelpowerPage::combined(const QList<Trace> &traces, int id)
{
    Trace sum{id};
    for (const Trace &trace : traces) {
        if (trace.id == id) {
            sum.bars |= trace.bars;
            sum.line |= trace.line;
        }
    }
    return sum;
}

void OvZrtChannelpowerPage::appendTrace(const QDomElement &page, const Trace &trace)
{
    // The attributes are in place before the tokens are restored, so the plain values cannot
    // overwrite them.
    trace.tokens.restore(appendEmptyElement(page, QStringLiteral("trace"),
                                            {{QStringLiteral("type"), traceWord(trace.id)},
                                             {QStringLiteral("enabled"), flagText(trace.bars)},
                                             {QStringLiteral("background-trace"), flagText(trace.line)}}));
}

void OvZrtChannelpowerPage::setTemplate(const QDomElement &element)
{
    OvZrtScenePage::setTemplate(element);

    const QDomElement options = element.firstChildElement(QStringLiteral("options"));
    m_valueMode = modeForText(options.attribute(QStringLiteral("mode")));
    m_channelProfile = options.attribute(QStringLiteral("channelprofile"));

    for (const QDomElement &trace : Ov::descendants(element, QStringLiteral("trace"))) {
        const auto flag = [&trace](const char *name) { return testBoolean(trace, QLatin1String(name), false); };
        // Either spelling of the background attribute is enough to show the line.
        m_traces.append({traceForWord(trace.attribute(QStringLiteral("type"))), flag("enabled"),
                         flag("background-trace") || flag("background"), OvZrtTokenAttributes(trace)});
    }
}

QDomNode OvZrtChannelpowerPage::rewriteTemplateNode(QDomElement element)
{
    OvZrtScenePage::rewriteTemplateNode(element);
    appendOptions(element, optionAttributes(m_valueMode, m_channelProfile));

    // What an element with a token asks for is still open, so it cannot be merged with the others.
    QList<Trace> settled;
    QList<Trace> open;
    for (const Trace &trace : qAsConst(m_traces))
        (trace.tokens.isEmpty() ? settled : open).append(trace);
    // Writes one element for each known trace, even for those that are switched off. Two settled
    // elements for the maximum thus become one, and a third with a token follows unchanged after
    // these four.
    for (const int traceId : Traces)
        appendTrace(element, combined(settled, traceId));
    for (const Trace &trace : qAsConst(open))
        appendTrace(element, trace);
    return element;
}

bool OvZrtChannelpowerPage::createTemplateFromScene(OvGraphicsScene *scene, QDomElement &page)
{
    const auto *powerScene = qobject_cast<OvGraphicsChannelPowerScene *>(scene);
    if (!powerScene)
        return false;

    const Plot *plot = powerScene->widget();
    const QString channelName = nameOf(plot->channelInfo());
    // An empty name in the template means the channels of the recording's profile. If the plot
    // shows just those, the name is left out, so that the template adapts to the profile of
    // another recording. Two missing definitions both have an empty name and count as equal.
    const bool followsProfile = channelName == nameOf(profileChannels(*scene));

    OvZrtScenePage::createTemplateFromScene(scene, page);
    appendEmptyElement(page, QStringLiteral("options"),
                       optionAttributes(plot->mode(), followsProfile ? QString() : channelName));
    for (const int traceId : Traces)
        appendTrace(page, {traceId, plot->isTraceEnabled(traceId), plot->isTraceLineEnabled(traceId)});
    return true;
}

void OvZrtChannelpowerPage::setupScene()
{
    OvZrtScenePage::setupScene();

    Plot *plot = m_scene->widget();
    // The cast is valid because m_valueMode is only set from the mode constants, by modeForText()
    // or as the default.
    plot->setMode(Plot::ValueMode(m_valueMode));
    plot->setScrollBarEnabled(false);
    // The names and values stand on bands and bars of any colour, and the paper shows through them.
    plot->setBackdropColor(Qt::white);
    plot->setChannelInfo(m_channelProfile.isEmpty()
                             ? profileChannels(*m_scene)
                             : OvDataManager::instance()->getChannelInfoForName(m_channelProfile));
    // Goes through the known traces rather than the elements, so that a trace the template does
    // not mention is switched off explicitly.
    for (const int traceId : Traces) {
        const Trace trace = combined(m_traces, traceId);
        plot->setTraceEnabled(traceId, trace.bars, trace.line);
    }
    // Called last, when mode, channels and traces are in place.
    plot->updateChannels();
}

#include "moc_ovzrtchannelpowerpage.cpp"
