#pragma once

#include "graphics/widgets/axes/ovgenericrasteraxis.h"

/// An axis whose ticks its plot places one by one.
class OVGRAPHICS_EXPORT OvManualRasterAxis : public OvGenericRasterAxis
{
    Q_OBJECT

public:
    explicit OvManualRasterAxis(Qt::Alignment alignment, QObject *parent = nullptr);

    /// Adds a tick at \a position, a fraction of the axis length.
    void setItem(double position, double value, const QString &label);
    void clearItems();

public Q_SLOTS:
    /// Leaves the ticks as they are.
    void updateItems() override;
};
