/*
 * Writes a tick's seconds as text in the default locale; a new format rewrites the label at once.
 */
#include "graphics/widgets/axes/ovtimerasteritem.h"

#include "core/values/ovnumeric.h"

#include <QDateTime>
#include <QLocale>

OvTimeRasterItem::OvTimeRasterItem(QObject *parent)
    : OvRasterItem(parent)
{
}

QString OvTimeRasterItem::defaultDateFormat()
{
    return QStringLiteral("hh:mm:ss");
}

void OvTimeRasterItem::setDateFormat(const QString &format)
{
    m_dateFormat = format;
    updateLabelFromValue();
}

void OvTimeRasterItem::updateLabelFromValue()
{
    // The cast to quint32 limits labels to times from 1970 to early 2106.
    setLabel(QLocale().toString(QDateTime::fromSecsSinceEpoch(Ov::saturatingCast<quint32>(value())), m_dateFormat));
}

#include "moc_ovtimerasteritem.cpp"
