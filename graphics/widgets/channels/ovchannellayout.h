#pragma once

#include "graphics/ovgraphics_export.h"
#include "graphics/widgets/channels/ovchannelinfodisplay.h"

#include <QList>
#include <QPair>

#include <memory>

/// Orders the (node, level) pairs of a stacked channel definition by ascending level.
OVGRAPHICS_EXPORT bool compareByLevelLessThan(QPair<OvChannelInfo *, int> a, QPair<OvChannelInfo *, int> b);

/// Stacks a private copy of a channel definition into rows and names and colours its bands.
///
/// The channel overlay and the channel power plot share it; each gives the bands their rectangles.
class OVGRAPHICS_EXPORT OvChannelLayout
{
public:
    /// The height in pixels that a row of bands does not exceed, unless a plot asks for more.
    static constexpr double MaximumRowHeight = 20.0;

    OvChannelLayout();
    ~OvChannelLayout();

    /// Copies \a definition, generates its channels and stacks them; null empties the layout.
    /// \a definition may be a node of the present copy. Returns false, and keeps the present copy
    /// with all pointers into it, when the definition has not changed.
    bool setDefinition(const OvChannelInfo *definition);
    /// The private copy, or null.
    OvChannelInfo *definition() const;

    /// Every node of the copy with its row, lowest row first.
    const QList<QPair<OvChannelInfo *, int>> &stacked() const;
    /// The number of rows.
    int levelCount() const;
    /// The number of rows whose first node has one of the OvChannelInfo::RangeType bits in \a types.
    int matchingLevelCount(int types) const;

    /// Whether every band of a definition without any colour gets a colour of its own, instead of
    /// the blue of its row. Off at first.
    bool dynamicColors() const;
    void setDynamicColors(bool enabled);

    /// The bands of all nodes that reach into \a start .. \a stop, in the order of stacked() and
    /// complete but for their rectangles.
    QList<OvChannelInfoDisplay> bands(const OvFrequency &start, const OvFrequency &stop) const;

    /// The part of a band or bar that its text may use.
    static QRectF textRect(const OvChannelInfoDisplay &band);
    /// The horizontal alignment and the wrapping that suit the size of \a band, as QPainter flags.
    static int textFlags(const OvChannelInfoDisplay &band);
    /// The HTML tool tip of \a node: its full name, its comment and then \a footer.
    static QString toolTip(const OvChannelInfo &node, const QString &footer = QString());

private:
    Q_DISABLE_COPY(OvChannelLayout)

    bool holds(const OvChannelInfo *definition) const;
    void stack();
    QColor bandColor(int index) const;

    std::unique_ptr<OvChannelInfo> m_given;
    std::unique_ptr<OvChannelInfo> m_expanded;
    QList<QPair<OvChannelInfo *, int>> m_stacked;
    QList<const OvChannelInfo *> m_firstOfRow;
    bool m_noColorsDefined = true;
    bool m_dynamicColors = false;
};
