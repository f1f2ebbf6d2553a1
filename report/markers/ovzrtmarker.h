#pragma once

#include "data/markers/ovspectrummarker.h"
#include "report/template/ovzrtobject.h"
#include "report/template/ovzrttokenattributes.h"

class OvLimit;
class OvSpectrumMarkerList;
class OvVorantixVariablesCache;

/// One marker of a marker page: it puts a marker on the plot, and writes its row of the table.
///
/// \code{.xml}
/// <marker type="fix" frequency="2400000000" trace="max" list="1" reflimit="name" unit="9" scale="0">label</marker>
/// \endcode
/// "type" is "max", "min" or "fix", the last with a "frequency" in whole hertz. "trace" is "max",
/// "min", "avg" or "end". With "reflimit" the row compares the level with that limit; a level that
/// was not measured, or cannot be converted, is marked neither safe nor unsafe.
class OVREPORT_EXPORT OvZrtMarker : public OvZrtObject
{
    Q_OBJECT

public:
    explicit OvZrtMarker(QObject *parent = nullptr);

    /// The plot marker is forgotten, but stays in its list.
    void reset() override;
    /// Always false.
    bool isNull() const override;
    void setTemplate(const QDomElement &element) override;
    QDomNode rewriteTemplateNode(QDomElement element) override;

    /// The number in the ID column.
    void setIndex(int index);
    /// Whether the marker has a row in the table.
    bool isInList() const;

    /// Adds the plot marker to \a list, which owns it. It must live until generateContent().
    OvSpectrumMarker *createSpectrumMarker(OvSpectrumMarkerList *list);
    /// Appends the cells to \a row, unless there is no plot marker or it is not listed. The page's
    /// unit and prefix, which may be null, serve where the marker has none. A reference limit that
    /// the data manager does not know leaves the limit cells out and emits error().
    void generateContent(QDomElement &row, const emu_entry *pageUnit, const emsi_unit *pagePrefix);

    /// Fills \a element from \a marker. With a \a cache, a fixed marker at the start, stop or centre
    /// of the device's range gets the template variable of that frequency.
    static void createTemplateFromMarker(const OvSpectrumMarker *marker, QDomElement &element,
                                         OvVorantixVariablesCache *cache);

private:
    struct Definition
    {
        /// The defaults.
        Definition();

        OvSpectrumMarker::Type type = OvSpectrumMarker::Max;
        int trace;
        bool inList = true;
        QString refLimit;
        QString label;
        OvFrequency frequency;
        const emu_entry *unit = nullptr;
        int scale;
        OvZrtTokenAttributes tokens;
    };

    QString frequencyText() const;
    QString valueText(const emu_entry *unit, const emsi_unit *prefix) const;
    void appendLimitCells(const QDomElement &row, const OvLimit &limit) const;

    Definition m_definition;
    OvSpectrumMarker *m_spectrumMarker = nullptr;
    int m_index = 0;
};
