#pragma once

#include "report/pages/ovzrtpage.h"
#include "report/template/ovzrttokenattributes.h"

class OvSpectrumMarkerList;
class OvVorantixVariablesCache;
class OvZrtMarker;
struct emu_entry;

/// The table of markers below the plot of a spectrum page, which owns and drives it.
///
/// \code{.xml}
/// <markerpage>
///     <title>Markers</title>
///     <scaling unit="9" scale="auto"/>
///     <marker type="max"/>
/// </markerpage>
/// \endcode
/// "scaling" gives the unit and the SI prefix of the rows that have none of their own; see OvZrtMarker.
class OVREPORT_EXPORT OvZrtMarkerPage : public OvZrtPage
{
    Q_OBJECT

public:
    explicit OvZrtMarkerPage(QObject *parent = nullptr);

    /// The plot markers stay in their list.
    void reset() override;
    bool isNull() const override;
    /// A null element changes nothing.
    void setTemplate(const QDomElement &element) override;
    QDomNode rewriteTemplateNode(QDomElement element) override;
    OvZrtHtmlContent *mainContent(QMap<QString, QImage> &images) override;

    /// Replaces all markers in \a list by one for each definition. They must live until updateContent().
    void setMarkerList(OvSpectrumMarkerList *list);
    /// Builds the table from the present values of the plot markers.
    void updateContent() override;

    /// Fills \a element, which already stands in its spectrum page, with the markers of \a list.
    /// \a cache may be null; see OvZrtMarker::createTemplateFromMarker().
    static void createTemplateFromMarkerList(OvSpectrumMarkerList *list, QDomElement &element,
                                             OvVorantixVariablesCache *cache);

private:
    const emu_entry *m_unit = nullptr;
    int m_scale;
    OvZrtTokenAttributes m_scalingTokens;
    QList<OvZrtMarker *> m_markers;
    OvZrtHtmlContent *const m_content;
};
