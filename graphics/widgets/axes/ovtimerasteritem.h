#pragma once

#include "graphics/widgets/axes/ovrasteritem.h"

/// A tick whose value counts seconds since 1970 and is shown as local time.
class OVGRAPHICS_EXPORT OvTimeRasterItem : public OvRasterItem
{
    Q_OBJECT

public:
    explicit OvTimeRasterItem(QObject *parent = nullptr);

    static QString defaultDateFormat();

    QString dateFormat() const { return m_dateFormat; }
    void setDateFormat(const QString &format);

protected:
    void updateLabelFromValue() override;

private:
    QString m_dateFormat = defaultDateFormat();
};
