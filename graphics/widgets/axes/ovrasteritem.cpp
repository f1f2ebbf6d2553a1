/*
 * Keeps a tick's text in step with its value and decimals, and signals only real changes.
 */
#include "graphics/widgets/axes/ovrasteritem.h"

#include <QLocale>

OvRasterItem::OvRasterItem(QObject *parent)
    : QObject(parent)
{
    // The class is named because a virtual call in a constructor cannot reach an override. A new
    // tick thus starts with the text of 0, not an empty one.
    OvRasterItem::updateLabelFromValue();
}

OvRasterItem::OvRasterItem(const OvRasterItem &other)
    : OvRasterItem(other.parent())
{
    setPosition(other.position());
    setLabel(other.label());
    setValue(other.value());
}

void OvRasterItem::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    Q_EMIT labelChanged(label);
}

void OvRasterItem::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    // Comes before the signal, so listeners of valueChanged() already read the new text.
    updateLabelFromValue();
    Q_EMIT valueChanged(value);
}

void OvRasterItem::setPosition(double position)
{
    if (position == m_position)
        return;
    m_position = position;
    Q_EMIT positionChanged(position);
}

void OvRasterItem::setDisplayPrecision(int decimals)
{
    if (decimals == m_displayPrecision)
        return;
    m_displayPrecision = decimals;
    updateLabelFromValue();
}

void OvRasterItem::updateLabelFromValue()
{
    // Follows the default locale: US English shows 1234.5 with three decimals as 1,234.500.
    setLabel(QLocale().toString(m_value, 'f', m_displayPrecision));
}

#include "moc_ovrasteritem.cpp"
