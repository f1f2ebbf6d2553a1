#include "graphics/widgets/axes/ovmeasurementrasteraxis.h"

#include "graphics/widgets/base/ovgraphicswidget.h"

OvMeasurementRasterAxis::OvMeasurementRasterAxis(Qt::Alignment alignment, QObject *parent)
    : OvGenericRasterAxis(alignment, parent)
{
}

void OvMeasurementRasterAxis::setupFromScene(OvGraphicsWidget *widget)
{
    if (!widget)
        return;
    setBoundaries(widget->reference(), widget->reference() + widget->dynamic());

    const bool staysUntitled = label().isEmpty() && !label().isNull();
    if (staysUntitled)
        return;
    // Without a unit the title must become null, or it would stay empty for good.
    const QString unit = widget->unitLabel();
    setLabel(unit.isEmpty() ? QString() : unit);
}

#include "moc_ovmeasurementrasteraxis.cpp"
