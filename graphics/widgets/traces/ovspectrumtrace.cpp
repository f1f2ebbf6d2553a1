/*
 * Turns the points of a sweep into line segments in the graph's coordinates. _updateLines()
 * fetches the points, cuts static sweeps to the visible window, thins long ones to one point per
 * column, sorts them by frequency and lets Projection place them. The display cache outlives the
 * call, so a later update need refresh only the points that changed; reset() or another column
 * count makes it start afresh.
 */
#include "graphics/widgets/traces/ovspectrumtrace.h"

#include "core/device/base/ovvorantixvariablescache.h"
#include "core/sweep/processor/ovsweepprocessor.h"
#include "data/display/ovdisplayvaluecache.h"
#include "graphics/ovgraphicslogging_p.h"
#include "graphics/widgets/base/ovgraphicsrasterwidget.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

using Points = std::vector<const OvMeasurementValue *>;

/// What placing the points needs of a plot and its processor, read once for all of them.
class Projection
{
public:
    // Dereferences the widget's processor, so _updateLines() checks isProcessorReady() before it
    // builds one.
    explicit Projection(const OvGraphicsRasterWidget &widget)
        : m_scale(widget.frequencyScale())
        , m_size(widget.graphRect().size())
        , m_unitId(widget.displayUnitId())
        , m_reference(widget.reference() * widget.unitScalingFactor())
        , m_dynamic(widget.dynamic() * widget.unitScalingFactor())
        , m_learning(widget.processor()->isLearning())
        , m_window(widget.visibleFrequencyRange())
    {
        const OvFrequency span = widget.processor()->cache()->frequency(OvVar::SpanFrequency);
        // A span of 0 makes horizontal() spread the points evenly, as any count exceeds it.
        m_spanHertz = isTimeDomain() ? 0 : span.intValue();
        // Static fields, which are measured at 0 Hz, have a sign and so no noise floor.
        if (!m_scale.start().isNull() || !span.isNull())
            m_noise = widget.noise();
    }

    bool isTimeDomain() const { return m_scale.kind() == OvFrequencyScale::TimeDomain; }

    /// The points within the visible frequencies, and the nearest one beyond either edge.
    QList<OvMeasurementValue> cutToWindow(const QList<OvMeasurementValue> &points) const
    {
        // The neighbours outside are kept so that the lines run on to the edges of the graph.
        // Neighbours are taken in list order. For a window from 100 to 200, the points 50, 90,
        // 150, 250, 300 leave 90, 150, 250; the points 90 and 250 alone are both kept.
        const auto &[start, stop] = m_window;
        QList<OvMeasurementValue> kept;
        const OvMeasurementValue *previous = nullptr;
        for (const OvMeasurementValue &point : points) {
            if (point.frequency >= start) {
                if (previous && previous->frequency < start)
                    kept.append(*previous);
                if (point.frequency <= stop || (previous && previous->frequency <= stop))
                    kept.append(point);
            }
            previous = &point;
        }
        return kept;
    }

    QVector<QLineF> linesThrough(const Points &points) const
    {
        const auto &[start, stop] = m_window;
        const int count = int(points.size());
        QVector<QLineF> lines;
        lines.reserve(count);

        QPointF from;
        int placed = -1; // the index of the point at `from`
        for (int i = 0; i + 1 < count; ++i) {
            // Skips a segment only if it lies wholly beyond one edge, which relies on points
            // sorted by frequency. In the time domain the frequency says nothing about the place.
            if (!isTimeDomain() && (points[i]->frequency > stop || points[i + 1]->frequency < start))
                continue;
            // The end of one segment is reused as the start of the next; only the first segment
            // and one after a gap need their start placed.
            if (placed != i)
                from = place(*points[i], i, count);
            const QPointF to = place(*points[i + 1], i + 1, count);
            // Two first points at the same x give a dot halfway instead of an upright stroke: (0,
            // 10) and (0, 30) become (0, 20).
            if (i == 0 && from.x() == to.x())
                lines.append(QLineF((from + to) / 2.0, (from + to) / 2.0));
            else
                lines.append(QLineF(from, to));
            from = to;
            placed = i + 1;
        }
        return lines;
    }

private:
    QPointF place(const OvMeasurementValue &point, int index, int count) const
    {
        return {horizontal(point, index, count), vertical(point)};
    }

    double horizontal(const OvMeasurementValue &point, int index, int count) const
    {
        // Frequencies serve only if the span has at least 1 Hz per point: 500 points over 1000 Hz
        // do, 2000 do not. While the processor learns, the even spread divides by a fixed count,
        // so a point keeps its place as others arrive. Otherwise the last point lands on the right
        // edge; linesThrough() places nothing below two points, so count - 1 is not 0.
        if (count <= m_spanHertz)
            return m_scale.position(point.frequency, m_size.width());
        // The frequencies cannot tell the points apart, so they are spread evenly.
        return index * m_size.width() / (m_learning ? OvSweepProcessor::TimeDomainPointCount : count - 1);
    }

    double vertical(const OvMeasurementValue &point) const
    {
        const double height = m_size.height();
        // The reference is the bottom edge, and reference plus dynamic the top. With height 400,
        // reference -100 and dynamic 80, a level of -60 lies 40 above and gives y = 200. Levels
        // outside are pinned to the edges, and one that is not a number goes to the bottom.
        const double aboveReference = std::max(point.convertTo(m_unitId).value, m_noise) - m_reference;
        return aboveReference > 0.0 ? qBound(0.0, height - aboveReference * height / m_dynamic, height) : height;
    }

    OvFrequencyScale m_scale;
    QSizeF m_size;
    int m_unitId;
    double m_reference;
    double m_dynamic;
    bool m_learning;
    QPair<OvFrequency, OvFrequency> m_window; // the visible frequencies
    qint64 m_spanHertz = 0;
    // Minus infinity leaves levels unchanged in vertical() where no noise floor applies.
    double m_noise = -std::numeric_limits<double>::infinity();
};

/// The graph's width in pixels, times the whole zoom factor.
int columnCount(const OvGraphicsRasterWidget &widget)
{
    constexpr double RoundingError = 1e-9; // a zoom in level only must count as the factor 1
    // Only whole zoom factors count: a graph 800 wide that shows a part 320 wide has the factor
    // 2.5, taken as 2, and so 1600 columns.
    const double width = widget.graphRect().width();
    return Ov::saturatingCast<int>(std::trunc(width / widget.zoomedGraphRect().width() + RoundingError) * width);
}

/// The last of \a count points that falls into the same column as the point \a index. A column that is
/// refreshed only up to the head of the sweep would lose the peaks beyond it.
int endOfColumn(int index, int count, int columns)
{
    // With 10 points in 4 columns the scale is 0.4: index 3 moves on to 4, as both fall into
    // column 1, while 5 starts column 2.
    const double scale = double(columns) / count;
    const int column = int(index * scale);
    while (index + 1 < count && int((index + 1) * scale) == column)
        ++index;
    return index;
}

template<typename Container>
Points addressesOf(const Container &container)
{
    // The pointers lead into the container, which must stay alive and unchanged while they are
    // used.
    Points points(container.count());
    for (int i = 0; i < int(points.size()); ++i)
        points[i] = &container.at(i);
    return points;
}

void sortByFrequency(Points &points)
{
    const auto before = [](const OvMeasurementValue *a, const OvMeasurementValue *b) { return valueLessThan(*a, *b); };
    if (!std::is_sorted(points.begin(), points.end(), before))
        std::stable_sort(points.begin(), points.end(), before);
}

} // namespace

bool valueLessThan(const OvMeasurementValue &a, const OvMeasurementValue &b)
{
    return a.frequency != b.frequency ? a.frequency < b.frequency : a.timestamp < b.timestamp;
}

OvSpectrumTrace::OvSpectrumTrace(QObject *parent)
    : OvTraceInterface(parent)
    , m_displayCache(std::make_unique<OvDisplayValueCache>())
{
}

OvSpectrumTrace::~OvSpectrumTrace() = default;

void OvSpectrumTrace::reset()
{
    // An empty cache differs from any usable column count, so the next thinned update refills it
    // whole.
    m_displayCache->resize(0);
    OvTraceInterface::reset();
}

void OvSpectrumTrace::_updateLines(OvGraphicsRasterWidget *widget, int from, int to)
{
    if (!widget || !widget->isProcessorReady())
        return;
    const int columns = widget->graphRect().isValid() ? columnCount(*widget) : 0;
    if (columns < 1) {
        clearLines();
        return;
    }
    if (!widget->measureUnit())
        qCWarning(lcOvGraphics, "warning: converting to null-pointer unit is undefined");

    const Projection projection(*widget);
    QList<OvMeasurementValue> values = sweepData();
    // Only full updates are cut, since from and to count in the uncut sweep. Cutting before
    // thinning spends the columns on visible points.
    if (from == 0 && to == LastPoint && isStatic() && !projection.isTimeDomain())
        values = projection.cutToWindow(values);

    const bool thinned = values.size() >= columns;
    if (thinned) {
        const bool allChanged = widget->processor()->isLearning();
        updateDisplayCache(values, columns, allChanged ? 0 : from, allChanged ? LastPoint : to);
    }

    Points points = thinned ? addressesOf(*m_displayCache) : addressesOf(values);
    if (!projection.isTimeDomain())
        sortByFrequency(points);
    setLines(projection.linesThrough(points));
}

void OvSpectrumTrace::updateDisplayCache(const QList<OvMeasurementValue> &points, int columns, int from, int to)
{
    // Not negative, since the caller thins only when there are at least as many points as columns,
    // and at least one column.
    const int last = points.size() - 1;
    // The marker has to become a real index before it is compared with from below.
    if (to == LastPoint)
        to = last;
    if (m_displayCache->count() != columns || to < from) {
        m_displayCache->resize(columns);
        from = 0;
        to = last;
    }
    m_displayCache->update(points, qBound(0, from, last), endOfColumn(qBound(0, to, last), points.size(), columns));
}

#include "moc_ovspectrumtrace.cpp"
