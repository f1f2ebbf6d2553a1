/*
 * Builds the table of markers from the definitions in a template and keeps it in step with the
 * markers on a plot. setTemplate() creates one OvZrtMarker for each "marker" element,
 * setMarkerList() lets them place their plot markers, and updateContent() asks the listed ones for
 * their rows. The page's unit and scale are passed along with each row as a fallback.
 */
#include "report/markers/ovzrtmarkerpage.h"

#include "core/values/ovxml.h"
#include "data/markers/ovspectrummarkerlist.h"
#include "report/markers/ovzrtmarker.h"
#include "report/pages/ovzrtpagetools_p.h"
#include "report/template/ovzrthtmlcontent.h"

#include <utility>

using namespace OvZrt;

OvZrtMarkerPage::OvZrtMarkerPage(QObject *parent)
    : OvZrtPage(parent)
    , m_scale(AutoLevel)
    , m_content(new OvZrtHtmlContent(this))
{
}

void OvZrtMarkerPage::reset()
{
    OvZrtPage::reset();
    m_unit = nullptr;
    m_scale = AutoLevel;
    m_scalingTokens = OvZrtTokenAttributes();
    // The list is emptied before its markers are deleted, so the member never refers to deleted
    // objects.
    qDeleteAll(std::exchange(m_markers, {}));
}

bool OvZrtMarkerPage::isNull() const
{
    // The scaling does not count here: a page that has only a unit or a scale, but no markers, can
    // still be null.
    return OvZrtPage::isNull() && m_markers.isEmpty();
}

void OvZrtMarkerPage::setTemplate(const QDomElement &element)
{
    if (element.isNull())
        return;
    OvZrtPage::setTemplate(element);

    const QDomElement scaling = element.firstChildElement(QStringLiteral("scaling"));
    m_scale = integerOrAuto(scaling, QStringLiteral("scale"), AutoLevel, AutoLevel);
    m_unit = unitOf(scaling);
    m_scalingTokens = OvZrtTokenAttributes(scaling);

    for (const QDomElement &markerElement : Ov::descendants(element, QStringLiteral("marker"))) {
        auto *marker = new OvZrtMarker(this);
        // Has to precede setTemplate(), or an error raised while the marker is read would not be
        // passed on.
        connect(marker, &OvZrtObject::error, this, &OvZrtObject::error);
        marker->setTemplate(markerElement);
        m_markers.append(marker);
        // Set after setTemplate(), which resets the index to 0. The size after appending makes the
        // numbers start at 1. Markers that are not listed take a number as well, so with three
        // markers, the second unlisted, the table shows 1 and 3.
        marker->setIndex(m_markers.size());
    }
}

QDomNode OvZrtMarkerPage::rewriteTemplateNode(QDomElement element)
{
    OvZrtPage::rewriteTemplateNode(element);

    QDomElement scaling = appendElement(element, QStringLiteral("scaling"));
    scaling.setAttribute(QStringLiteral("scale"),
                         m_scale == AutoLevel ? QStringLiteral("auto") : QString::number(m_scale));
    if (m_unit)
        scaling.setAttribute(QStringLiteral("unit"), m_unit->id);
    m_scalingTokens.restore(scaling);

    for (OvZrtMarker *marker : qAsConst(m_markers))
        marker->rewriteTemplateNode(appendElement(element, QStringLiteral("marker")));
    return element;
}

void OvZrtMarkerPage::createTemplateFromMarkerList(OvSpectrumMarkerList *list, QDomElement &element,
                                                   OvVorantixVariablesCache *cache)
{
    const QDomElement plotTitle = element.parentNode().firstChildElement(QStringLiteral("title"));
    if (!plotTitle.isNull()) {
        // The title is cloned because appending the original would move it out of the spectrum
        // page. "Sweep" becomes "Sweep Markers", while an empty title, which has no text node to
        // extend, is copied unchanged.
        QDomText text = element.appendChild(plotTitle.cloneNode()).firstChild().toText();
        if (!text.data().isEmpty())
            text.appendData(QStringLiteral(" Markers"));
    }

    for (int i = 0; i < list->listcount(); ++i) {
        QDomElement marker = appendElement(element, QStringLiteral("marker"));
        OvZrtMarker::createTemplateFromMarker(list->at(i), marker, cache);
    }
}

void OvZrtMarkerPage::setMarkerList(OvSpectrumMarkerList *list)
{
    // The list owns its markers, so pointers from an earlier call may no longer be used after
    // this. The loop gives each definition a new one, whether it is listed in the table or not.
    list->clear();
    for (OvZrtMarker *marker : qAsConst(m_markers))
        marker->createSpectrumMarker(list);
}

void OvZrtMarkerPage::updateContent()
{
    QDomDocument document;
    const QDomElement div = document.createElement(QStringLiteral("div"));
    const QDomElement table =
        appendEmptyElement(div, QStringLiteral("table"), {{QStringLiteral("class"), QStringLiteral("marker")}});
    // The order must match the cells that OvZrtMarker::generateContent() appends: six for the
    // marker itself, then up to three for its limit.
    appendHeaderRow(table, {tr("ID"), tr("Name"), tr("Type"), tr("Trace"), tr("Frequency"), tr("Value"), tr("Limit"),
                            tr("Limit Value"), tr("Limit Delta")});

    for (OvZrtMarker *marker : qAsConst(m_markers)) {
        if (!marker->isInList())
            continue;
        QDomElement row = appendElement(table, QStringLiteral("tr"));
        marker->generateContent(row, m_unit, prefixForExponent(m_scale));
    }
    m_content->setTemplate(div);
}

OvZrtHtmlContent *OvZrtMarkerPage::mainContent(QMap<QString, QImage> &)
{
    return m_content;
}

#include "moc_ovzrtmarkerpage.cpp"
