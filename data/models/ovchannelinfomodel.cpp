/*
 * Presents a tree of channel nodes to Qt views and edits it in place. Each valid index carries its
 * node as internal pointer, so getItem() needs no search, and an invalid index stands for the
 * hidden root that the model owns. cellValue() and setData() are two directions of one conversion:
 * hertz in the node, text with a unit in the view. Structural changes sit between Qt's begin and
 * end calls, while sort() moves the nodes first and then corrects the persistent indexes.
 */
#include "data/models/ovchannelinfomodel.h"

#include "data/channels/ovchannelinfo.h"

#include <QBrush>

namespace {

// headerData() picks a text by column number, so the order here must be that of the columns.
constexpr const char *Headers[OvChannelInfo::ColumnCount] = {
    QT_TRANSLATE_NOOP("OvChannelInfoModel", "Name"),
    QT_TRANSLATE_NOOP("OvChannelInfoModel", "Qualified name"),
    QT_TRANSLATE_NOOP("OvChannelInfoModel", "Start Freq"),
    QT_TRANSLATE_NOOP("OvChannelInfoModel", "Stop Freq"),
    QT_TRANSLATE_NOOP("OvChannelInfoModel", "Type"),
    QT_TRANSLATE_NOOP("OvChannelInfoModel", "Selectable"),
    QT_TRANSLATE_NOOP("OvChannelInfoModel", "Color"),
    QT_TRANSLATE_NOOP("OvChannelInfoModel", "Profile ID"),
    QT_TRANSLATE_NOOP("OvChannelInfoModel", "Comment"),
    QT_TRANSLATE_NOOP("OvChannelInfoModel", "Auto Channel Definition"),
    QT_TRANSLATE_NOOP("OvChannelInfoModel", "Mirror Entry Freq"),
};

constexpr qreal BackgroundOpacity = 0.5;

bool holdsFrequency(int column)
{
    return column == OvChannelInfo::StartFrequencyColumn || column == OvChannelInfo::StopFrequencyColumn
           || column == OvChannelInfo::MirrorFrequencyColumn;
}

QVariant cellValue(const OvChannelInfo &node, int column)
{
    if (!holdsFrequency(column))
        return node.data(column);
    return OvFrequency(node.data(column).toLongLong(), OvFrequency::Hz).formatString(QStringLiteral("%1 %2"));
}

QVariant cellBackground(const OvChannelInfo &node, int column)
{
    const bool tinted = column == OvChannelInfo::NameColumn || column == OvChannelInfo::QualifiedNameColumn
                        || column == OvChannelInfo::ColorColumn;
    QColor color = node.color();
    if (!tinted || !color.isValid())
        return {};
    color.setAlphaF(BackgroundOpacity);
    return QBrush(color);
}

} // namespace

// The model edits and deletes the nodes, hence the cast: a root passed as const must still be a
// modifiable heap object that nobody else deletes.
OvChannelInfoModel::OvChannelInfoModel(QObject *parent, const OvChannelInfo *root)
    : QAbstractItemModel(parent)
    , m_root(root ? const_cast<OvChannelInfo *>(root) : new OvChannelInfo)
{
}

// Defined here because the unique_ptr needs the complete OvChannelInfo, which the header just
// declares.
OvChannelInfoModel::~OvChannelInfoModel() = default;

OvChannelInfo *OvChannelInfoModel::setModelRoot(OvChannelInfo *root)
{
    // Without this check the caller would get back a pointer that the model still owns, and the
    // tree would be deleted twice.
    if (root == m_root.get())
        return nullptr;
    beginResetModel();
    OvChannelInfo *previous = m_root.release();
    m_root.reset(root);
    endResetModel();
    return previous;
}

OvChannelInfo *OvChannelInfoModel::getItem(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<OvChannelInfo *>(index.internalPointer()) : m_root.get();
}

QModelIndex OvChannelInfoModel::addItem(const QModelIndex &parent, const QString &label)
{
    OvChannelInfo *parentNode = getItem(parent);
    // Children hang on column 0, as in rowCount(). The node is null after setModelRoot() was given
    // null.
    if (!parentNode || parent.column() > 0)
        return {};

    const int row = parentNode->childCount();
    // True if the parent node has no parent itself, as at the top of a tree; nodes added further
    // down start as not selectable.
    const bool selectable = !parentNode->parent();
    beginInsertRows(parent, row, row);
    parentNode->appendChild(new OvChannelInfo(parentNode, OvChannelInfo::Generic, parentNode->beginFrequency(),
                                              parentNode->endFrequency(), label, selectable));
    endInsertRows();
    return index(row, 0, parent);
}

bool OvChannelInfoModel::removeItem(const QModelIndex &index, bool force)
{
    const OvChannelInfo *node = getItem(index);
    // An invalid index leads to the root, so it is refused here too.
    if (!node || node == m_root.get() || (node->childCount() > 0 && !force))
        return false;

    // Row and parent index are read while the node exists. The model does not detach the node
    // itself but relies on its destructor for that.
    const int row = node->row();
    beginRemoveRows(index.parent(), row, row);
    delete node;
    endRemoveRows();
    return true;
}

QModelIndex OvChannelInfoModel::index(int row, int column, const QModelIndex &parent) const
{
    return hasIndex(row, column, parent) ? createIndex(row, column, getItem(parent)->child(row)) : QModelIndex();
}

QModelIndex OvChannelInfoModel::parent(const QModelIndex &index) const
{
    OvChannelInfo *parentNode = index.isValid() ? getItem(index)->parent() : nullptr;
    if (!parentNode || parentNode == m_root.get())
        return {};
    return createIndex(parentNode->row(), 0, parentNode);
}

int OvChannelInfoModel::rowCount(const QModelIndex &parent) const
{
    // An invalid index has column -1, so it passes the test and yields the children of the root.
    return m_root && parent.column() <= 0 ? getItem(parent)->childCount() : 0;
}

int OvChannelInfoModel::columnCount(const QModelIndex &) const
{
    return OvChannelInfo::ColumnCount;
}

QVariant OvChannelInfoModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellValue(*getItem(index), index.column());
    case Qt::BackgroundRole:
        return cellBackground(*getItem(index), index.column());
    default:
        return {};
    }
}

bool OvChannelInfoModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    // Typed text becomes a number and goes through this method again; the second pass no longer
    // holds a string and reaches the node.
    if (holdsFrequency(index.column()) && value.userType() == QMetaType::QString)
        return setData(index, OvFrequency(value.toString()).intValue(), role);

    getItem(index)->setData(OvChannelInfo::Columns(index.column()), value);
    Q_EMIT dataChanged(index, index);
    return true;
}

QVariant OvChannelInfoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= OvChannelInfo::ColumnCount)
        return {};
    return tr(Headers[section]);
}

Qt::ItemFlags OvChannelInfoModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const bool readOnly = index.column() == OvChannelInfo::QualifiedNameColumn
                          || index.column() == OvChannelInfo::ChannelDefinitionsColumn;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | (readOnly ? Qt::NoItemFlags : Qt::ItemIsEditable);
}

void OvChannelInfoModel::sort(int column, Qt::SortOrder order)
{
    if (!m_root)
        return;
    Q_EMIT layoutAboutToBeChanged();
    m_root->sortChildren(column, order);

    // The old indexes still carry their node pointers, and getItem() uses nothing else of them. A
    // node that moved from row 3 to row 0 gets an index with row 0 and its old column; without
    // this, a selection would stay on the row instead of the node.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before) {
        OvChannelInfo *node = getItem(index);
        after.append(createIndex(node->row(), index.column(), node));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}

#include "moc_ovchannelinfomodel.cpp"
