#pragma once

#include "graphics/widgets/axes/ovgenericrasteraxis.h"

#include <QDateTime>

/// An axis of clock times, whose values count seconds since 1970. Its display precision is the
/// number of seconds to which the ticks are rounded; less than 1 acts as 1.
class OVGRAPHICS_EXPORT OvTimeRasterAxis : public OvGenericRasterAxis
{
    Q_OBJECT

public:
    /// An axis over the next six minutes.
    explicit OvTimeRasterAxis(Qt::Alignment alignment, QObject *parent = nullptr);

    QString dateFormat() const { return m_dateFormat; }
    void setDateFormat(const QString &format);

    void setReferenceDates(const QDateTime &start, const QDateTime &end);
    /// Shows that many \a seconds from \a start on.
    void setReferenceDateOffset(const QDateTime &start, int seconds);

    bool isMovingRaster() const override;

public Q_SLOTS:
    void updateItems() override;

protected:
    OvRasterItem *createRasterItem(double position, double value) override;

private:
    QString m_dateFormat;
    QDateTime m_start;
    QDateTime m_end;
};
