/*
 * Edits a caller's list of trigger actions in place through Qt's item model interface, so the
 * owner and the views work on the same data. Reading and writing a cell pass one shared index
 * check before they touch the list, while inserting and removing rows wrap the change in the begin
 * and end calls that keep views and persistent indexes in step. Code that changes the list
 * directly, past this model, leaves attached views with outdated rows.
 */
#include "data/models/ovtriggeractionlistmodel.h"

#include "data/models/ovrowrange_p.h"

OvTriggerActionListModel::OvTriggerActionListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void OvTriggerActionListModel::setTriggerActions(QList<OvTriggerAction> *actions)
{
    beginResetModel();
    m_actions = actions;
    endResetModel();
}

int OvTriggerActionListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no children.
    return m_actions && !parent.isValid() ? m_actions->size() : 0;
}

int OvTriggerActionListModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant OvTriggerActionListModel::data(const QModelIndex &index, int role) const
{
    if (!hasAction(index) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const OvTriggerAction &action = m_actions->at(index.row());
    if (index.column() == TextColumn)
        return action.data();
    // A type outside the names gives a null string, which becomes an invalid QVariant instead of a
    // text.
    const QString name = OvTriggerAction::actionNames().value(action.type());
    return name.isNull() ? QVariant() : name;
}

bool OvTriggerActionListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!hasAction(index) || role != Qt::EditRole)
        return false;
    OvTriggerAction &action = (*m_actions)[index.row()];
    // An unknown name has index -1 and leaves the type alone, yet the change is still signalled
    // and reported as successful.
    if (index.column() == TextColumn)
        action.setData(value.toString());
    else if (const int type = OvTriggerAction::actionNames().indexOf(value.toString()); type >= 0)
        action.setType(TriggerActionType(type));
    Q_EMIT dataChanged(index, index);
    return true;
}

QVariant OvTriggerActionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    switch (section) {
    case TypeColumn:
        return tr("Action Type");
    case TextColumn:
        return tr("Message Text, Command Line, Audio File or Screenshot target");
    default:
        return QStringLiteral("???");
    }
}

bool OvTriggerActionListModel::insertRows(int, int count, const QModelIndex &)
{
    if (!m_actions)
        return false;
    // With 3 actions and a count of 2, rows 3 to 4 are announced. A count of zero or less changes
    // nothing but still succeeds.
    if (count > 0) {
        beginInsertRows(QModelIndex(), m_actions->size(), m_actions->size() + count - 1);
        for (int i = 0; i < count; ++i)
            m_actions->append(OvTriggerAction()); // one by one, as copies would share their data
        endInsertRows();
    }
    return true;
}

bool OvTriggerActionListModel::removeRows(int row, int count, const QModelIndex &)
{
    if (!m_actions)
        return false;
    // In a list of 4, row 2 with count 5 is cut to rows 2 to 3, and row -1 with count 3 removes
    // rows 0 and 1.
    if (const OvRowRange rows(row, count, m_actions->size()); !rows.isEmpty()) {
        beginRemoveRows(QModelIndex(), rows.first, rows.last());
        m_actions->erase(m_actions->begin() + rows.first, m_actions->begin() + rows.end);
        endRemoveRows();
    }
    return true;
}

Qt::ItemFlags OvTriggerActionListModel::flags(const QModelIndex &index) const
{
    return QAbstractListModel::flags(index).setFlag(Qt::ItemIsEditable, index.isValid());
}

bool OvTriggerActionListModel::hasAction(const QModelIndex &index) const
{
    // Without a list rowCount() is 0, so this check also keeps data() and setData() from using a
    // null pointer.
    return index.isValid() && index.row() < rowCount();
}

#include "moc_ovtriggeractionlistmodel.cpp"
