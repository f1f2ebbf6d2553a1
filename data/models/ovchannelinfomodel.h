#pragma once

#include "data/ovdata_export.h"

#include <QAbstractItemModel>

#include <memory>

class OvChannelInfo;

/// Shows and edits a tree of channel definitions: a row per node, with the columns of OvChannelInfo::Columns.
///
/// Frequencies are texts with a unit. The root is not shown, and edits change the nodes directly.
class OVDATA_EXPORT OvChannelInfoModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    /// Takes ownership of \a root; without one the model starts an empty tree.
    explicit OvChannelInfoModel(QObject *parent = nullptr, const OvChannelInfo *root = nullptr);
    ~OvChannelInfoModel() override;

    /// Takes ownership of \a root and hands the previous root to the caller; null if they are the same.
    OvChannelInfo *setModelRoot(OvChannelInfo *root);
    /// The node of \a index; the root for an invalid one.
    OvChannelInfo *getItem(const QModelIndex &index) const;

    /// Appends a node that spans the range of \a parent. Returns its index, which is invalid on failure.
    QModelIndex addItem(const QModelIndex &parent, const QString &label);
    /// Destroys a node. One that has children is refused unless \a force is set.
    bool removeItem(const QModelIndex &index, bool force = false);

    using QObject::parent;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    /// Reorders the nodes themselves, on all levels.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    std::unique_ptr<OvChannelInfo> m_root;
};
