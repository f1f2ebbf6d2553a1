/*
 * Keeps hand-placed ticks through changes of range, tick count and scaling mode, because the
 * updateItems() that these call does nothing here.
 */
#include "graphics/widgets/axes/ovmanualrasteraxis.h"

OvManualRasterAxis::OvManualRasterAxis(Qt::Alignment alignment, QObject *parent)
    : OvGenericRasterAxis(alignment, parent)
{
    setAutoScalingEnabled(false);
}

void OvManualRasterAxis::setItem(double position, double value, const QString &label)
{
    OvRasterItem *item = createRasterItem(position, value);
    // Must follow createRasterItem(), which fills the label with the number.
    item->setLabel(label);
    appendItem(item);
}

void OvManualRasterAxis::clearItems()
{
    replaceItems({});
}

void OvManualRasterAxis::updateItems() {}

#include "moc_ovmanualrasteraxis.cpp"
