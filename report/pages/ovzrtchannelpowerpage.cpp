#include "report/pages/ovzrtchannelpowerpage.h"

#include "data/manager/ovdatamanager.h"
#include "graphics/scenes/plots/ovgraphicschannelpowerscene.h"
#include "graphics/widgets/channels/ovgraphicschannelpowerwidget.h"
#include "report/pages/ovzrtpagetools_p.h"

#include <QRegularExpression>

using namespace OvZrt;

namespace {

using Plot = OvGraphicsChannelPowerWidget;

/// In the order in which templates list them.
constexpr int Traces[] = {OvSweepProcessor::MaximumTrace, OvSweepProcessor::MinimumTrace,
                          OvSweepProcessor::AverageTrace, OvSweepProcessor::HeadTrace};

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

int modeForText(const QString &text)
{
    for (const Word &pattern : ModePatterns) {
        if (text.contains(QRegularExpression(QLatin1String(pattern.text), QRegularExpression::CaseInsensitiveOption)))
            return pattern.value;
    }
    return Plot::WeightedAverage;
}

Attributes optionAttributes(int mode, const QString &channelProfile)
{
    return {{QStringLiteral("mode"), wordFor(ModeWords, mode)}, {QStringLiteral("channelprofile"), channelProfile}};
}

void appendTrace(const QDomElement &page, int traceId, bool bars, bool line)
{
    appendEmptyElement(page, QStringLiteral("trace"),
                       {{QStringLiteral("type"), traceWord(traceId)},
                        {QStringLiteral("enabled"), flagText(bars)},
                        {QStringLiteral("background-trace"), flagText(line)}});
}

/// The channels of the profile that the processor of \a scene measures with, or null.
const OvChannelInfo *profileChannels(const OvGraphicsScene &scene)
{
    const OvProfile *profile = scene.processor() ? scene.processor()->profile() : nullptr;
    return profile ? OvDataManager::instance()->getChannelInfoForProfile(profile) : nullptr;
}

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
    m_barTraces.clear();
    m_lineTraces.clear();
}

bool OvZrtChannelpowerPage::isNull() const
{
    return OvZrtScenePage::isNull() && m_barTraces.isEmpty() && m_lineTraces.isEmpty();
}

void OvZrtChannelpowerPage::setTemplate(const QDomElement &element)
{
    OvZrtScenePage::setTemplate(element);

    const QDomElement options = element.firstChildElement(QStringLiteral("options"));
    m_valueMode = modeForText(options.attribute(QStringLiteral("mode")));
    m_channelProfile = options.attribute(QStringLiteral("channelprofile"));

    for (const QDomElement &trace : descendants(element, QStringLiteral("trace"))) {
        const int traceId = traceForWord(trace.attribute(QStringLiteral("type")));
        if (testBoolean(trace, QStringLiteral("enabled"), false))
            m_barTraces.insert(traceId);
        if (testBoolean(trace, QStringLiteral("background-trace"), false)
            || testBoolean(trace, QStringLiteral("background"), false))
            m_lineTraces.insert(traceId);
    }
}

QDomNode OvZrtChannelpowerPage::rewriteTemplateNode(QDomElement element)
{
    OvZrtScenePage::rewriteTemplateNode(element);
    appendOptions(element, optionAttributes(m_valueMode, m_channelProfile));
    for (const int traceId : Traces)
        appendTrace(element, traceId, m_barTraces.contains(traceId), m_lineTraces.contains(traceId));
    return element;
}

bool OvZrtChannelpowerPage::createTemplateFromScene(OvGraphicsScene *scene, QDomElement &page)
{
    const auto *powerScene = qobject_cast<OvGraphicsChannelPowerScene *>(scene);
    if (!powerScene)
        return false;

    const Plot *plot = powerScene->widget();
    const QString channelName = nameOf(plot->channelInfo());
    const bool followsProfile = channelName == nameOf(profileChannels(*scene));

    OvZrtScenePage::createTemplateFromScene(scene, page);
    appendEmptyElement(page, QStringLiteral("options"),
                       optionAttributes(plot->mode(), followsProfile ? QString() : channelName));
    for (const int traceId : Traces)
        appendTrace(page, traceId, plot->isTraceEnabled(traceId), plot->isTraceLineEnabled(traceId));
    return true;
}

void OvZrtChannelpowerPage::setupScene()
{
    OvZrtScenePage::setupScene();

    Plot *plot = m_scene->widget();
    plot->setMode(Plot::ValueMode(m_valueMode));
    plot->setScrollBarEnabled(false);
    plot->setChannelInfo(m_channelProfile.isEmpty()
                             ? profileChannels(*m_scene)
                             : OvDataManager::instance()->getChannelInfoForName(m_channelProfile));
    for (const int traceId : Traces)
        plot->setTraceEnabled(traceId, m_barTraces.contains(traceId), m_lineTraces.contains(traceId));
    plot->updateChannels();
}

#include "moc_ovzrtchannelpowerpage.cpp"
