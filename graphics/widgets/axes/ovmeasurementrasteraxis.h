#pragma once

#include "graphics/widgets/axes/ovgenericrasteraxis.h"

class OvGraphicsWidget;

/// An axis whose values are levels in a plot's display unit.
class OVGRAPHICS_EXPORT OvMeasurementRasterAxis : public OvGenericRasterAxis
{
    Q_OBJECT

public:
    explicit OvMeasurementRasterAxis(Qt::Alignment alignment, QObject *parent = nullptr);

    /// Takes the level range and the unit title from \a widget. A title that was set to an empty,
    /// non-null text stays empty.
    void setupFromScene(OvGraphicsWidget *widget);
};
