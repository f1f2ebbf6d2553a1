#include "graphics/widgets/traces/ovlabelplacement_p.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// The places tried form a grid: every column a label may take against every top it may take. A label
// taken covers the places of a block of that grid, contiguous once columns and tops are sorted, so the
// search sweeps the columns outward from the wanted one and keeps, per top, how many labels cover it.
// Each column then finds its nearest free top in a few steps, instead of trying every top against every
// label, and the sweep stops where the columns lie farther off than the best place found.

namespace {

/// Distances within this share of each other may come out of std::hypot in either order; places that
/// near are compared exactly. It lies far below a pixel and far above the rounding.
constexpr double DistanceTolerance = 1e-9;

/// A column or top that the label may take, with the rank that breaks ties between places equally near.
struct Candidate
{
    double value;
    int rank;
};

/// Where a rectangle reaches along one axis, read as QRectF::intersects() reads it.
struct Span
{
    double low;
    double high;

    static Span of(double position, double extent)
    {
        return extent < 0 ? Span{position + extent, position} : Span{position, position + extent};
    }
    /// A rectangle of no extent along an axis covers nothing.
    bool isEmpty() const { return low == high; }
};

/// The values that keep a label of \a extent within [\a low, \a high], ascending, each once with its first rank.
std::vector<Candidate> withinGraph(const std::vector<double> &values, double extent, double low, double high)
{
    std::vector<Candidate> kept;
    for (int rank = 0; rank < int(values.size()); ++rank) {
        const double value = values[size_t(rank)];
        if (value >= low && value + extent <= high)
            kept.push_back({value, rank});
    }
    std::sort(kept.begin(), kept.end(), [](const Candidate &a, const Candidate &b) {
        return a.value < b.value || (a.value == b.value && a.rank < b.rank);
    });
    kept.erase(std::unique(kept.begin(), kept.end(),
                           [](const Candidate &a, const Candidate &b) { return a.value == b.value; }),
               kept.end());
    return kept;
}

/// The block [first, last) of \a candidates, sorted, at which a label of \a extent reaches into \a other.
/// Candidates at which the label has no extent are in the block too; the caller sets them apart.
std::pair<int, int> coveredBlock(const std::vector<Candidate> &candidates, double extent, const Span &other)
{
    // Both ends of the label's span grow with its position, so each test fails on a prefix only.
    const auto first = std::partition_point(candidates.cbegin(), candidates.cend(), [&](const Candidate &c) {
        return other.low >= Span::of(c.value, extent).high;
    });
    const auto last = std::partition_point(
        first, candidates.cend(), [&](const Candidate &c) { return !(Span::of(c.value, extent).low >= other.high); });
    return {int(first - candidates.cbegin()), int(last - candidates.cbegin())};
}

/// How many labels taken cover each top of the column at hand, and the nearest tops that none covers.
class CoverCounts
{
public:
    /// \a alwaysFree marks the tops at which the label has no height, which nothing covers.
    explicit CoverCounts(const std::vector<bool> &alwaysFree)
        : m_size(int(alwaysFree.size()))
        , m_least(4 * size_t(std::max(m_size, 1)), 0)
        , m_added(m_least.size(), 0)
    {
        if (m_size > 0)
            build(1, 0, m_size, alwaysFree);
    }

    /// Adds \a delta to the counts of tops [\a first, \a last).
    void add(int first, int last, int delta)
    {
        if (first < last)
            add(1, 0, m_size, first, last, delta);
    }
    /// The first free top at \a from or after it; -1 for none.
    int firstFree(int from) const { return from < m_size ? firstFree(1, 0, m_size, from, 0) : -1; }
    /// The last free top at \a to or before it; -1 for none.
    int lastFree(int to) const { return to >= 0 ? lastFree(1, 0, m_size, to, 0) : -1; }

private:
    void build(size_t node, int low, int high, const std::vector<bool> &alwaysFree)
    {
        if (high - low == 1) {
            // Lower than any count can raise it.
            m_least[node] = alwaysFree[size_t(low)] ? std::numeric_limits<int>::min() / 2 : 0;
            return;
        }
        const int middle = (low + high) / 2;
        build(2 * node, low, middle, alwaysFree);
        build(2 * node + 1, middle, high, alwaysFree);
        m_least[node] = std::min(m_least[2 * node], m_least[2 * node + 1]);
    }

    void add(size_t node, int low, int high, int first, int last, int delta)
    {
        if (last <= low || high <= first)
            return;
        if (first <= low && high <= last) {
            m_least[node] += delta;
            m_added[node] += delta;
            return;
        }
        const int middle = (low + high) / 2;
        add(2 * node, low, middle, first, last, delta);
        add(2 * node + 1, middle, high, first, last, delta);
        m_least[node] = std::min(m_least[2 * node], m_least[2 * node + 1]) + m_added[node];
    }

    int firstFree(size_t node, int low, int high, int from, int above) const
    {
        if (high <= from || m_least[node] + above > 0)
            return -1;
        if (high - low == 1)
            return low;
        const int middle = (low + high) / 2;
        const int found = firstFree(2 * node, low, middle, from, above + m_added[node]);
        return found >= 0 ? found : firstFree(2 * node + 1, middle, high, from, above + m_added[node]);
    }

    int lastFree(size_t node, int low, int high, int to, int above) const
    {
        if (low > to || m_least[node] + above > 0)
            return -1;
        if (high - low == 1)
            return low;
        const int middle = (low + high) / 2;
        const int found = lastFree(2 * node + 1, middle, high, to, above + m_added[node]);
        return found >= 0 ? found : lastFree(2 * node, low, middle, to, above + m_added[node]);
    }

    int m_size;
    std::vector<int> m_least; ///< per node, the least count below it, with what the node itself adds
    std::vector<int> m_added; ///< per node, what covers all of it
};

/// One search for a place: the grid of places and the best one found so far.
class Placement
{
public:
    Placement(const QRectF &wanted, const QVector<QRectF> &taken, const QRectF &graph)
        : m_wanted(wanted)
    {
        std::vector<double> lefts = {wanted.left()};
        std::vector<double> tops = {wanted.top()};
        for (const QRectF &other : taken) {
            lefts.push_back(other.right() + OvLabelSpacing);
            lefts.push_back(other.left() - OvLabelSpacing - wanted.width());
            tops.push_back(other.bottom());
            tops.push_back(other.top() - wanted.height());
        }
        m_columns = withinGraph(lefts, wanted.width(), graph.left(), graph.right());
        m_tops = withinGraph(tops, wanted.height(), graph.top(), graph.bottom());

        for (const QRectF &other : taken) {
            const Span across = Span::of(other.x(), other.width());
            const Span down = Span::of(other.y(), other.height());
            if (across.isEmpty() || down.isEmpty())
                continue;
            const auto [firstColumn, lastColumn] = coveredBlock(m_columns, wanted.width(), across);
            const auto [firstTop, lastTop] = coveredBlock(m_tops, wanted.height(), down);
            if (firstColumn < lastColumn && firstTop < lastTop)
                m_blocks.push_back({firstColumn, lastColumn, firstTop, lastTop});
        }
        for (const Candidate &top : m_tops)
            m_flatAt.push_back(Span::of(top.value, wanted.height()).isEmpty());
    }

    /// The nearest free place in the column of the wanted place.
    bool findInColumn()
    {
        if (m_tops.empty())
            return false;
        const auto column = std::lower_bound(m_columns.cbegin(), m_columns.cend(), m_wanted.left(),
                                             [](const Candidate &c, double left) { return c.value < left; });
        if (column == m_columns.cend() || column->value != m_wanted.left())
            return false;
        const int index = int(column - m_columns.cbegin());
        CoverCounts counts = countsAt(index);
        consider(index, counts);
        return m_found;
    }

    /// The nearest free place in any column.
    bool findBeside()
    {
        if (m_tops.empty() || m_columns.empty())
            return false;
        const int nearest = int(std::lower_bound(m_columns.cbegin(), m_columns.cend(), m_wanted.left(),
                                                 [](const Candidate &c, double left) { return c.value < left; })
                                - m_columns.cbegin());
        sweep(nearest, +1);
        sweep(nearest - 1, -1);
        return m_found;
    }

    QRectF place() const { return QRectF(QPointF(m_bestLeft, m_bestTop), m_wanted.size()); }

private:
    /// Labels taken that cover a block of columns and tops.
    struct Block
    {
        int firstColumn;
        int lastColumn;
        int firstTop;
        int lastTop;
    };

    CoverCounts countsAt(int column) const
    {
        CoverCounts counts(m_flatAt);
        for (const Block &block : m_blocks) {
            if (block.firstColumn <= column && column < block.lastColumn)
                counts.add(block.firstTop, block.lastTop, 1);
        }
        return counts;
    }

    /// Visits the columns from \a start on in the direction \a step, until they lie too far off.
    void sweep(int start, int step)
    {
        if (start < 0 || start >= int(m_columns.size()))
            return;
        CoverCounts counts = countsAt(start);
        // The blocks that begin and end at each column, in the direction of the sweep.
        std::vector<std::vector<int>> entering(m_columns.size());
        std::vector<std::vector<int>> leaving(m_columns.size());
        for (int i = 0; i < int(m_blocks.size()); ++i) {
            const Block &block = m_blocks[size_t(i)];
            const int enter = step > 0 ? block.firstColumn : block.lastColumn - 1;
            const int leave = step > 0 ? block.lastColumn : block.firstColumn - 1;
            if (leave >= 0 && leave < int(m_columns.size()))
                leaving[size_t(leave)].push_back(i);
            if (enter >= 0 && enter < int(m_columns.size()))
                entering[size_t(enter)].push_back(i);
        }
        for (int column = start; column >= 0 && column < int(m_columns.size()); column += step) {
            if (column != start) {
                for (const int i : leaving[size_t(column)])
                    counts.add(m_blocks[size_t(i)].firstTop, m_blocks[size_t(i)].lastTop, -1);
                for (const int i : entering[size_t(column)])
                    counts.add(m_blocks[size_t(i)].firstTop, m_blocks[size_t(i)].lastTop, 1);
            }
            const double across = std::abs(m_columns[size_t(column)].value - m_wanted.left());
            if (m_found && across > m_bestDistance * (1.0 + DistanceTolerance))
                return;
            consider(column, counts);
        }
    }

    /// Takes the nearest free places of \a column, where \a counts cover its tops.
    void consider(int column, const CoverCounts &counts)
    {
        const Candidate &left = m_columns[size_t(column)];
        // A label of no width covers nothing, in any top.
        const bool flat = Span::of(left.value, m_wanted.width()).isEmpty();
        const auto freeFrom = [&](int top) {
            return flat ? (top < int(m_tops.size()) ? top : -1) : counts.firstFree(top);
        };
        const auto freeUpTo = [&](int top) { return flat ? top : counts.lastFree(top); };
        const auto distanceAt = [&](int top) {
            return std::hypot(left.value - m_wanted.left(), m_tops[size_t(top)].value - m_wanted.top());
        };

        const int middle = int(std::lower_bound(m_tops.cbegin(), m_tops.cend(), m_wanted.top(),
                                                [](const Candidate &c, double top) { return c.value < top; })
                               - m_tops.cbegin());
        const int below = freeFrom(middle);
        const int above = freeUpTo(middle - 1);
        if (below < 0 && above < 0)
            return;
        double nearest = std::numeric_limits<double>::infinity();
        if (below >= 0)
            nearest = std::min(nearest, distanceAt(below));
        if (above >= 0)
            nearest = std::min(nearest, distanceAt(above));
        // Farther tops come out farther, but for rounding; those within it compete by rank.
        const double reach = nearest * (1.0 + DistanceTolerance);
        for (int top = below; top >= 0 && distanceAt(top) <= reach; top = freeFrom(top + 1))
            offer(left, top, distanceAt(top));
        for (int top = above; top >= 0 && distanceAt(top) <= reach; top = freeUpTo(top - 1))
            offer(left, top, distanceAt(top));
    }

    void offer(const Candidate &left, int topIndex, double distance)
    {
        const Candidate &top = m_tops[size_t(topIndex)];
        const bool better =
            !m_found || distance < m_bestDistance
            || (distance == m_bestDistance
                && (left.rank < m_bestLeftRank || (left.rank == m_bestLeftRank && top.rank < m_bestTopRank)));
        if (!better)
            return;
        m_found = true;
        m_bestDistance = distance;
        m_bestLeft = left.value;
        m_bestTop = top.value;
        m_bestLeftRank = left.rank;
        m_bestTopRank = top.rank;
    }

    QRectF m_wanted;
    std::vector<Candidate> m_columns;
    std::vector<Candidate> m_tops;
    std::vector<bool> m_flatAt; ///< per top, whether the label has no height there
    std::vector<Block> m_blocks;

    bool m_found = false;
    double m_bestDistance = 0.0;
    double m_bestLeft = 0.0;
    double m_bestTop = 0.0;
    int m_bestLeftRank = 0;
    int m_bestTopRank = 0;
};

bool isFree(const QRectF &place, const QVector<QRectF> &taken, const QRectF &graph)
{
    return place.top() >= graph.top() && place.bottom() <= graph.bottom() && place.left() >= graph.left()
           && place.right() <= graph.right()
           && std::none_of(taken.cbegin(), taken.cend(), [&](const QRectF &other) { return other.intersects(place); });
}

} // namespace

QRectF ovLabelPlace(const QRectF &wanted, const QVector<QRectF> &taken, const QRectF &graph)
{
    if (isFree(wanted, taken, graph))
        return wanted;
    Placement placement(wanted, taken, graph);
    if (placement.findInColumn() || placement.findBeside())
        return placement.place();
    return wanted;
}
