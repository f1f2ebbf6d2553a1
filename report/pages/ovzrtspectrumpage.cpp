/*
 * Turns a report template into a spectrum plot with a marker table, and a live spectrum scene back
 * into a template. setTemplate() stores the options and makes an OvZrtSpectrumTrace for each
 * "trace" element; setupScene() later applies all of it to the plot, which needs a processor for
 * everything but the look. When the picture is due, prepareSceneRender() adjusts the texts and
 * hands over to the base class, and updateExtraContent() puts the marker table behind the image.
 * The page, its traces and its marker page share the one plot widget of m_scene, so the order in
 * which they touch it matters.
 */
#include "report/pages/ovzrtspectrumpage.h"

#include "core/values/ovxml.h"
#include "data/channels/ovchannelinfo.h"
#include "data/manager/ovdatamanager.h"
#include "data/markers/ovspectrummarkerlist.h"
#include "graphics/scenes/plots/ovgraphicsspectrumscene.h"
#include "graphics/widgets/channels/ovgraphicschannelwidget.h"
#include "graphics/widgets/spectrum/ovgraphicsspectrumwidget.h"
#include "graphics/widgets/traces/ovspectrumtrace.h"
#include "report/markers/ovzrtmarkerpage.h"
#include "report/pages/ovzrtpagetools_p.h"
#include "report/pages/ovzrtspectrumtrace.h"

#include <QListWidget>

using namespace OvZrt;

namespace {

Attributes optionAttributes(bool smooth, bool filled, const QString &channelProfile)
{
    // An empty profile is left out altogether, which setTemplate() reads back as an empty string,
    // meaning no channel overlay.
    Attributes options = {{QStringLiteral("smooth"), flagText(smooth)}, {QStringLiteral("filled"), flagText(filled)}};
    if (!channelProfile.isEmpty())
        options.insert(QStringLiteral("channelprofile"), channelProfile);
    return options;
}

void styleForPaper(QListWidget *legend)
{
    // A style sheet that clears the background makes the check boxes black, which hides their ticks.
    QPalette palette(Qt::white, Qt::white);
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    // The style sheet goes first, since a style sheet that is still set takes precedence over the
    // palette.
    legend->setStyleSheet(QString());
    legend->setPalette(palette);
    legend->setFrameShape(QFrame::NoFrame);
    // A printed list cannot be scrolled, so rows that do not fit are cut off without a bar beside
    // them.
    legend->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    legend->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

/// The texts of a plot are made for a dark background: the legend rows each lie on a shade, and
/// many rows and labels are pale. The pens of the traces keep their colours.
void makeTextsLegible(OvGraphicsSpectrumWidget *plot)
{
    const QListWidget *legend = plot->traceLegendWidget();
    // The row colours come from the pens, by way of OvZrtSpectrumTrace::updateLegend(), so this
    // has to run after the traces are applied.
    for (int i = 0; i < legend->count(); ++i) {
        QListWidgetItem *row = legend->item(i);
        row->setBackground(Qt::transparent);
        row->setForeground(legibleOnPaper(row->foreground().color()));
    }
    // The label colour is derived from the pen and not from the earlier label colour, so a second
    // call with the same pens gives the same result.
    const QList<OvSpectrumTrace *> traces = plot->traces();
    for (OvSpectrumTrace *trace : traces)
        trace->setLabelColor(legibleOnPaper(trace->linePen().color()));
}

} // namespace

// The scene is held twice: here with its concrete type, and through setScene() in the base class,
// whose private member has the same name. Both must point to the same object. Scene and marker
// page are children of this page, which deletes them.
OvZrtSpectrumPage::OvZrtSpectrumPage(QObject *parent)
    : OvZrtScenePage(parent)
    , m_scene(new OvGraphicsSpectrumScene(this, false))
    , m_markerPage(new OvZrtMarkerPage(this))
{
    setScene(m_scene);
    connect(m_markerPage, &OvZrtObject::error, this, &OvZrtObject::error);
}

void OvZrtSpectrumPage::reset()
{
    OvZrtScenePage::reset();
    // The list is emptied before the objects are deleted, so m_traces holds no dangling pointers
    // at any moment.
    qDeleteAll(std::exchange(m_traces, {}));
    m_smooth = false;
    m_filled = false;
    m_channelProfile.clear();
}

// The options do not count here: neither "smooth" nor "filled" nor a channel profile keeps the
// page from being null.
bool OvZrtSpectrumPage::isNull() const
{
    return OvZrtScenePage::isNull() && m_traces.isEmpty() && m_markerPage->isNull();
}

void OvZrtSpectrumPage::setTemplate(const QDomElement &element)
{
    OvZrtScenePage::setTemplate(element);

    const QDomElement options = element.firstChildElement(QStringLiteral("options"));
    m_smooth = testBoolean(options, QStringLiteral("smooth"), false);
    m_filled = testBoolean(options, QStringLiteral("filled"), false);
    // Without an "options" element this is an attribute of a null element, hence an empty string.
    m_channelProfile = options.attribute(QStringLiteral("channelprofile"));

    for (const QDomElement &traceElement : Ov::descendants(element, QStringLiteral("trace"))) {
        // Connected before it reads its element, so that an error emitted while reading would
        // reach the page as well.
        auto *trace = new OvZrtSpectrumTrace(this);
        connect(trace, &OvZrtObject::error, this, &OvZrtObject::error);
        trace->setTemplate(traceElement);
        m_traces.append(trace);
    }
    m_markerPage->setTemplate(element.firstChildElement(QStringLiteral("markerpage")));
}

// The element is a shared handle, so the caller's document changes although it is passed by value.
// The traces are written in list order, which is the order in which setupScene() applies them.
QDomNode OvZrtSpectrumPage::rewriteTemplateNode(QDomElement element)
{
    OvZrtScenePage::rewriteTemplateNode(element);
    appendOptions(element, optionAttributes(m_smooth, m_filled, m_channelProfile));
    for (OvZrtSpectrumTrace *trace : qAsConst(m_traces))
        trace->rewriteTemplateNode(appendElement(element, QStringLiteral("trace")));
    if (!m_markerPage->isNull())
        m_markerPage->rewriteTemplateNode(appendElement(element, QStringLiteral("markerpage")));
    return element;
}

bool OvZrtSpectrumPage::createTemplateFromScene(OvGraphicsScene *scene, QDomElement &page)
{
    auto *spectrumScene = qobject_cast<OvGraphicsSpectrumScene *>(scene);
    // Tested before anything is appended, so a scene of another kind leaves the page element
    // untouched.
    if (!spectrumScene)
        return false;

    OvZrtScenePage::createTemplateFromScene(scene, page);
    const OvGraphicsSpectrumWidget *plot = spectrumScene->spectrumWidget();
    // A channel definition that is set but switched off is not saved; its name becomes empty and
    // the attribute is left out.
    const OvChannelInfo *channels = plot->isChannelInfoEnabled() ? plot->channelInfo() : nullptr;
    appendEmptyElement(
        page, QStringLiteral("options"),
        optionAttributes(plot->isSmoothLines(), plot->isSmoothLinesFilled(), channels ? channels->name() : QString()));
    OvZrtSpectrumTrace::createTemplateFromScene(spectrumScene, page);

    if (!plot->markerList()->isEmpty()) {
        QDomElement markerPage = appendElement(page, QStringLiteral("markerpage"));
        // The cache is fetched through the processor, so it is passed as null while the processor
        // is not ready.
        OvZrtMarkerPage::createTemplateFromMarkerList(
            plot->markerList(), markerPage, scene->isProcessorReady() ? scene->processor()->cache() : nullptr);
    }
    return true;
}

void OvZrtSpectrumPage::setProcessor(OvReplayProcessor *processor)
{
    OvZrtScenePage::setProcessor(processor);
    m_markerPage->setProcessor(processor);
}

void OvZrtSpectrumPage::setupScene()
{
    OvZrtScenePage::setupScene();
    applyPrintLook();

    // At the end of a run there is nothing to draw, and the problems of the template have been told.
    if (!m_scene->processor())
        return;
    // The traces come before the markers: setupMarkers() looks traces up in the plot and may
    // switch on one that apply() has just switched off.
    for (OvZrtSpectrumTrace *trace : qAsConst(m_traces))
        trace->apply(m_scene);
    setupChannelOverlay();
    setupMarkers();
}

void OvZrtSpectrumPage::applyPrintLook()
{
    m_scene->setSettingsOverlayVisible(false);
    m_scene->setMarkerListVisible(false);

    OvGraphicsSpectrumWidget *plot = m_scene->spectrumWidget();
    plot->setScrollBarEnabled(false);
    plot->setSmoothLines(m_smooth);
    plot->setSmoothLinesFilled(m_filled);
    plot->setLabelsClearOfLegend(true);
    plot->channelOverlayWidget()->setBackdropColor(Qt::white);
    styleForPaper(plot->traceLegendWidget());
}

// An unknown profile emits an error and leaves the overlay as it was; the run goes on without the
// named channels.
void OvZrtSpectrumPage::setupChannelOverlay()
{
    OvGraphicsSpectrumWidget *plot = m_scene->spectrumWidget();
    if (m_channelProfile.isEmpty()) {
        plot->setChannelInfoEnabled(false);
    } else if (const OvChannelInfo *channels = OvDataManager::instance()->getChannelInfoForName(m_channelProfile)) {
        plot->useDataManager(false);
        plot->setChannelInfoEnabled(true);
        plot->setChannelInfo(channels);
    } else {
        Q_EMIT error(tr("could not find channel: %1").arg(m_channelProfile));
    }
}

void OvZrtSpectrumPage::setupMarkers()
{
    const OvGraphicsSpectrumWidget *plot = m_scene->spectrumWidget();
    // Handed over before the list is read below, so that markers which this call adds are covered
    // too.
    m_markerPage->setMarkerList(plot->markerList());

    // Only markers on active traces get values.
    const QList<OvSpectrumMarker *> markers = plot->markerList()->all();
    // This overrides the template: a trace with enabled="0" is shown after all if a marker sits on
    // it. A marker whose trace is not in the plot is passed over.
    for (const OvSpectrumMarker *marker : markers) {
        if (OvSpectrumTrace *trace = plot->traceById(marker->trace()))
            trace->setActive(true);
    }
}

// The base class comes last because it fits the levels and advances the scene, which must take in
// the changes made here.
void OvZrtSpectrumPage::prepareSceneRender()
{
    OvGraphicsSpectrumWidget *plot = m_scene->spectrumWidget();
    // Only now has every trace its last pen: the recording may have added some.
    makeTextsLegible(plot);
    plot->wrapSweep();
    OvZrtScenePage::prepareSceneRender();
}

void OvZrtSpectrumPage::updateExtraContent(QDomElement &div)
{
    if (m_markerPage->isNull())
        return;
    // The marker page has to build its content before result() can deliver it.
    m_markerPage->updateContent();

    // This page finds the files that the marker page's texts refer to in its own content.
    QMap<QString, QImage> references;
    const QDomDocument block = m_markerPage->result(references);
    // The block belongs to another document, so it is imported, with all its children, before it
    // is appended. Only the root element is taken.
    div.appendChild(div.ownerDocument().importNode(block.documentElement(), true));
}

#include "moc_ovzrtspectrumpage.cpp"
