#pragma once

#include "core/values/triggers/ovtriggeraction.h"
#include "data/ovdata_export.h"

#include <QAbstractListModel>
#include <QList>

/// Shows and edits the actions of a trigger, in a list that belongs to the caller.
class OVDATA_EXPORT OvTriggerActionListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Column : int {
        TypeColumn, ///< one of OvTriggerAction::actionNames(); setting another text keeps the type
        TextColumn,
        ColumnCount
    };

    explicit OvTriggerActionListModel(QObject *parent = nullptr);

    /// \a actions may be null and must outlive its use here. Without a list every edit fails.
    void setTriggerActions(QList<OvTriggerAction> *actions);
    QList<OvTriggerAction> *triggerActions() const { return m_actions; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    /// Appends \a count new actions, whatever \a row is.
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    /// Rows outside the list are ignored.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    bool hasAction(const QModelIndex &index) const;

    QList<OvTriggerAction> *m_actions = nullptr;
};
