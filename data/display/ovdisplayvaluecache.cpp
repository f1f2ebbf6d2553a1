/*
 * Holds one measurement point per pixel column and refreshes only the columns that a changed range
 * of the sweep touches. update() picks the strongest point for each column when the sweep has more
 * points than there are columns, and copies them one to one when the counts match.
 */
#include "data/display/ovdisplayvaluecache.h"

#include <QVector>

class OvDisplayValueCachePrivate
{
public:
    void copy(const QList<OvMeasurementValue> &values, int first, int last);
    void reduce(const QList<OvMeasurementValue> &values, int first, int last);

    QVector<OvMeasurementValue> columns;
};

// Does not check its range: update() ensures that first is not negative, last is below the number
// of columns and both lists are equally long.
void OvDisplayValueCachePrivate::copy(const QList<OvMeasurementValue> &values, int first, int last)
{
    for (int i = first; i <= last; ++i)
        columns[i] = values.at(i);
}

void OvDisplayValueCachePrivate::reduce(const QList<OvMeasurementValue> &values, int first, int last)
{
    const double scale = double(columns.count()) / values.count();
    const int lastColumn = qMin(int(last * scale), columns.count() - 1);
    const int lastValue = qMin(last, values.count() - 1);
    const OvMeasurementValue none;

    for (int column = int(first * scale); column <= lastColumn; ++column) {
        const OvMeasurementValue *best = &none;
        // With 10 points on 4 columns the scale is 0.4, and column 1 covers points 2 to 4. The
        // scan starts at the column's own first point, not at the changed one, so an update from
        // point 4 onwards still weighs points 2 and 3.
        for (int i = int(column / scale); i <= lastValue && int(i * scale) <= column; ++i) {
            const OvMeasurementValue &candidate = values.at(i);
            // The isEmpty() test lets a point replace the empty start value even if its level is
            // not higher. Of equal levels the earlier point stays.
            if (candidate.value > best->value || best->isEmpty())
                best = &candidate;
        }
        columns[column] = *best;
    }
}

OvDisplayValueCache::OvDisplayValueCache(QObject *parent)
    : OvDisplayValueCache(0, parent)
{
}

OvDisplayValueCache::OvDisplayValueCache(int count, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<OvDisplayValueCachePrivate>())
{
    resize(count);
}

OvDisplayValueCache::~OvDisplayValueCache() = default;

void OvDisplayValueCache::resize(int count)
{
    // A plot that is narrower than its margins asks for a negative number of columns.
    d->columns.resize(qMax(count, 0));
}

int OvDisplayValueCache::count() const
{
    return d->columns.count();
}

const OvMeasurementValue &OvDisplayValueCache::at(int column) const
{
    return d->columns.at(column);
}

OvMeasurementValue &OvDisplayValueCache::operator[](int column) const
{
    return d->columns[column];
}

void OvDisplayValueCache::update(const QList<OvMeasurementValue> &values, int first, int last)
{
    if (d->columns.isEmpty())
        return;
    first = qMax(first, 0);
    if (values.count() > count())
        d->reduce(values, first, last);
    else if (values.count() == count() && last < count())
        d->copy(values, first, last);
}

QList<OvMeasurementValue> OvDisplayValueCache::data() const
{
    return d->columns.toList();
}

#include "moc_ovdisplayvaluecache.cpp"
