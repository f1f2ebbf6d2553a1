#pragma once

#include "core/values/ovfrequency.h"
#include "data/ovdata_export.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <memory>

class OvProfile;
class QDomDocument;
class QDomElement;
class QIODevice;

/// A node in a tree of frequency ranges: directions, providers and channels. A node owns its children.
class OVDATA_EXPORT OvChannelInfo
{
public:
    enum RangeType : int {
        Generic = 2, ///< only groups other ranges
        Direction = 4,
        Provider = 8,
        Channel = 16,
        AutoChannel = 32, ///< generated from a channel definition
        AnyChannel = Channel | AutoChannel,
    };

    /// The values of a node, for data() and setData().
    ///
    /// Frequencies read as whole hertz. They are set from an integer (hertz), a double (megahertz)
    /// or a text with a unit suffix.
    enum Columns : int {
        NameColumn,
        QualifiedNameColumn, ///< read-only
        StartFrequencyColumn,
        StopFrequencyColumn,
        TypeColumn,
        SelectableColumn,
        ColorColumn, ///< a QColor or a colour name, as it was set
        ProfileIdColumn,
        CommentColumn,
        ChannelDefinitionsColumn, ///< a QVariantList of maps, see channelDefinitions()
        MirrorFrequencyColumn,    ///< where a mirrored copy of the range begins; 0 for none
        ColumnCount
    };

    /// The most channels that one run of processChannelDefinitions(), or one read of a range element, generates:
    /// more than a view can show, fewer than would take the memory of a host.
    static constexpr qint64 MaximumGeneratedChannels = 1'000'000;

    /// Nodes, each with its depth or its row.
    using NodeList = QList<QPair<OvChannelInfo *, int>>;

    /// Points to a node without owning it, and expires when the node is destroyed.
    using Guard = std::weak_ptr<const OvChannelInfo>;

    /// Only records \a parent: the node becomes its child through appendChild().
    explicit OvChannelInfo(OvChannelInfo *parent = nullptr, RangeType type = Generic,
                           const OvFrequency &begin = OvFrequency(), const OvFrequency &end = OvFrequency(),
                           const QString &label = QString(), bool selectable = false);
    /// Copies \a other with all its descendants. The copy has no parent.
    OvChannelInfo(const OvChannelInfo &other);
    OvChannelInfo &operator=(const OvChannelInfo &) = delete;
    /// Leaves the parent and destroys the descendants.
    ~OvChannelInfo();

    /// A guard for \a node, which may be null. Locking it does not keep the node alive.
    static Guard guard(const OvChannelInfo *node);

    /// Compares whole trees, but not the order of children, the selectable flags or the profile ids.
    /// A channel definition equals the channels it generates.
    bool operator==(const OvChannelInfo &other) const;
    bool operator!=(const OvChannelInfo &other) const { return !(*this == other); }

    OvChannelInfo *parent() const { return m_parent; }
    /// The child at \a row, or null.
    OvChannelInfo *child(int row) { return m_children.value(row); }
    const OvChannelInfo *child(int row) const { return m_children.value(row); }
    int childCount() const { return m_children.count(); }
    /// The position among the parent's children: 0 for a root, -1 before appendChild(). Kept by every change of
    /// the children, so it costs no search.
    int row() const { return m_parent ? m_row : 0; }
    /// Takes ownership of \a child, which must not be the child of another node. Ignores one it already has.
    void appendChild(OvChannelInfo *child);
    /// Whether any descendant has a bit of \a type.
    bool hasChildsWithType(RangeType type) const;
    /// Sorts all levels below this node by the text of \a column; start and stop sort by value.
    void sortChildren(int column, Qt::SortOrder order = Qt::AscendingOrder);

    OvFrequency beginFrequency() const { return m_begin; }
    OvFrequency endFrequency() const { return m_end; }
    QString label() const { return m_label; }
    QString comment() const { return m_comment; }
    RangeType type() const { return m_type; }
    bool selectable() const { return m_selectable; }
    /// Invalid when the node has no colour.
    QColor color() const;
    /// The labels from the root down to this node, optionally followed by the range, as in
    /// "Net A 5 (935 MHz - 960 MHz)". A node from a "default..." profile is left out with its ancestors.
    QString name(bool withRange = false) const;
    static QString mapTypeToString(int type);

    int columnCount() const { return ColumnCount; }
    /// Invalid for an unknown \a column.
    QVariant data(int column) const;
    void setData(Columns column, QVariant value);

    /// Runs of equally spaced channels. Each map has the frequency texts "start", "width" and "space",
    /// the integers "count", "first" and "step" (the latter two number the channels), and a "color".
    QList<QVariantMap> channelDefinitions() const { return m_definitions; }
    void setChannelDefinitions(QList<QVariantMap> definitions);
    /// Generates the AutoChannel children of every definition in this tree. \a clearExpanded removes those of
    /// an earlier run first; \a clearDefinitions drops the definitions afterwards.
    ///
    /// A definition yields no channel that begins at or above the end of its node, and one run yields at most
    /// MaximumGeneratedChannels in all; a definition cut short is logged as a warning. So is one whose frequencies
    /// OvFrequency cannot hold, which yields nothing.
    void processChannelDefinitions(bool clearDefinitions, bool clearExpanded);
    /// Destroys the direct AutoChannel children and returns their number.
    int clearExpandedAutoChannels();

    /// This node at depth \a level, then all descendants in pre-order.
    NodeList channels(int level = 0);
    QList<QPair<const OvChannelInfo *, int>> channels(int level = 0) const;
    /// This node in row \a level, then its descendants in rows chosen so that siblings do not overlap.
    /// Siblings that would need more than 49 rows are left out.
    NodeList stackedChannels(int level = 0) const;

    /// This tree as a "Range" element of \a document; the caller inserts it.
    QDomElement toDomNode(QDomDocument *document) const;
    /// Reads the range \a element into a new child of \a parent; a range outside its parent is dropped.
    /// \a expandMirrors turns mirror entries into shifted copies, \a processDefinitions turns channel
    /// definitions into channels. Returns the new children of \a parent, the copies first.
    ///
    /// Refused with a warning: an element nested deeper than Ov::MaxXmlDepth, which yields nothing; a range with an
    /// edge that OvFrequency cannot hold, which is dropped; and a mirror or a channel definition with such a
    /// frequency, which is left out. All definitions of one read share the bound of MaximumGeneratedChannels.
    static QList<OvChannelInfo *> processXmlElement(QDomElement *element, OvChannelInfo *parent, bool selectable,
                                                    bool expandMirrors, bool processDefinitions);
    /// Adds the range and channel data of \a profile to \a parent. False for a null or invalid profile.
    static bool fromProfile(OvProfile *profile, OvChannelInfo *parent, bool expandMirrors, bool processDefinitions);
    /// Adds to \a root the allocations of an EFIS export that are valid today. False if there are none.
    static bool fromEfisCSV(QIODevice *io, OvChannelInfo *root);

private:
    class XmlReader;

    /// processChannelDefinitions() with the channels that may still be generated in \a budget.
    void expandDefinitions(bool clearDefinitions, bool clearExpanded, qint64 &budget);
    void expandDefinition(const QVariantMap &definition, qint64 &budget);
    void stackInto(NodeList &rows, int level) const;
    bool hasEqualContents(const OvChannelInfo &other) const;
    /// Tells the children from \a first on their rows again.
    void renumberChildren(int first = 0);

    OvChannelInfo *m_parent = nullptr;
    int m_row = -1; ///< in the parent's children; -1 while not among them
    QList<OvChannelInfo *> m_children;
    OvFrequency m_begin;
    OvFrequency m_end;
    OvFrequency m_mirrorBegin;
    RangeType m_type = Generic;
    bool m_selectable = false;
    QString m_label;
    QString m_comment;
    QString m_profileId;
    QVariant m_color = QColor();
    QList<QVariantMap> m_definitions;
    mutable std::shared_ptr<const OvChannelInfo> m_guarded; ///< this node, not owned; made by the first guard()
};

Q_DECLARE_METATYPE(OvChannelInfo::RangeType)
