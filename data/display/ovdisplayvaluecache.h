#pragma once

#include "core/values/ovmeasurementvalue.h"
#include "data/ovdata_export.h"

#include <QList>
#include <QObject>

#include <memory>

class OvDisplayValueCachePrivate;

/// Reduces a sweep to one point per pixel column, keeping the strongest so that narrow peaks survive.
class OVDATA_EXPORT OvDisplayValueCache : public QObject
{
    Q_OBJECT

public:
    explicit OvDisplayValueCache(QObject *parent = nullptr);
    /// Starts with \a count columns of empty points.
    explicit OvDisplayValueCache(int count, QObject *parent = nullptr);
    ~OvDisplayValueCache() override;

    /// Sets the number of columns. Existing columns keep their points, new ones are empty.
    void resize(int count);
    int count() const;

    /// The point of \a column, which must be below count().
    const OvMeasurementValue &at(int column) const;
    OvMeasurementValue &operator[](int column) const;

    /// Refreshes the columns on which the points \a first to \a last of the sweep \a values fall.
    /// A point on the boundary of two columns counts for both. A sweep with fewer points than
    /// there are columns changes nothing.
    void update(const QList<OvMeasurementValue> &values, int first, int last);

    /// The points of all columns, from left to right.
    QList<OvMeasurementValue> data() const;

private:
    const std::unique_ptr<OvDisplayValueCachePrivate> d;
};
