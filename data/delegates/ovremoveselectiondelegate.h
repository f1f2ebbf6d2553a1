#pragma once

#include "data/ovdata_export.h"

#include <QStyledItemDelegate>

/// Paints selected cells without the selection fill, so that their own colours stay visible.
class OVDATA_EXPORT OvRemoveSelectionDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    /// With \a frame a selected cell gets an outline instead.
    explicit OvRemoveSelectionDelegate(bool frame, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool m_frame;
};
