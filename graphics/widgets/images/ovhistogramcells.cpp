#include "graphics/widgets/images/ovhistogramcells_p.h"

#include "core/values/ovnumeric.h"
#include "data/display/ovcolorlookuptable.h"
#include "graphics/widgets/images/ovpoolwork_p.h"

#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace {

/// The count of an empty cell that still shows.
constexpr int Fading = -1;
constexpr QRgb Transparent = 0;

constexpr int WeakHitsPerHit = 5;
/// The columns of areas are hit in blocks this wide, and by threads in spans of blocks; wide spans
/// keep threads from sharing the cache lines of the counters where they meet.
constexpr int AreaBlockWidth = 32;
constexpr int BlocksPerSpan = 2;
/// The rows of a block that all waiting areas hit before the next rows, while they are in the cache.
constexpr int RowsPerTile = 16;
/// Rounds of areas that may wait to be hit together.
constexpr size_t MostPendingRounds = 64;
/// Fewer cells than this to hit per thread cost more to hand out than they take to hit.
constexpr qint64 CellsPerThread = 16384;
/// Larger buffer sizes do without a table of hits.
constexpr int MostTabledCounts = 1 << 20;
// A hit also makes up for this many sweeps' drain: the most in an empty cell, fewer as it fills.
constexpr double DrainsPerHit = 2.0;
constexpr double FewestDrainsPerHit = 0.5;
constexpr double MostDrainsPerHit = 3.0;

} // namespace

/// What the inner loops of the hits need, in locals that no store to a counter can change.
class OvHistogramCells::Hits
{
public:
    explicit Hits(OvHistogramCells &cells)
        : m_cells(cells)
        , m_counts(cells.m_counts.data())
        , m_drainedSoFar(cells.m_drainedSoFar)
        , m_table(cells.m_hitTable.data())
        , m_tableSize(unsigned(cells.m_hitTable.size()))
        , m_bufferSize(cells.rates.bufferSize)
        , m_allBehindAndTabled(m_drainedSoFar != 0 && qint64(cells.m_highestCount) + 1 < qint64(m_tableSize))
    {
    }

    void hit(size_t cell) const
    {
        int count = m_counts[cell];
        if (m_drainedSoFar != 0)
            count = std::max(count - m_drainedSoFar, 0);
        // The table begins with the count of a fading cell, -1.
        if (const unsigned entry = unsigned(count) + 1U; entry < m_tableSize)
            count = m_table[entry];
        else if (count < m_bufferSize)
            count = m_cells.hitCount(count);
        m_counts[cell] = count + m_drainedSoFar;
    }

    /// Whether hitBehindIf() may be used: the counters are behind, and every count is in the table.
    bool allBehindAndTabled() const { return m_allBehindAndTabled; }
    /// Hits the cell if \a hit is set, without a branch, as it was when \a drained had been drained.
    void hitBehindIf(size_t cell, bool hit, int drained) const
    {
        const int stored = m_counts[cell];
        const int count = std::max(stored - drained, 0);
        const int next = m_table[count + 1] + drained;
        // A mask, since compilers tend to branch on the condition, which flips all along a row.
        m_counts[cell] = stored + ((next - stored) & -int(hit));
    }

private:
    const OvHistogramCells &m_cells;
    int *const m_counts;
    const int m_drainedSoFar;
    const int *const m_table;
    const unsigned m_tableSize;
    const int m_bufferSize;
    const bool m_allBehindAndTabled;
};

/// Rounds of areas for cells of one size, each with at most one area per column.
class OvHistogramCells::AreaBatch
{
public:
    AreaBatch(int width, int height)
        : width(width)
        , height(height)
    {
    }

    size_t rounds() const { return drains.size(); }
    int blocks() const { return (width + AreaBlockWidth - 1) / AreaBlockWidth; }
    int spans() const { return (blocks() + BlocksPerSpan - 1) / BlocksPerSpan; }

    /// Notes the first area of each column in \a areas, and leaves the others there.
    void add(std::vector<std::pair<int, int>> &areas, int drainedSoFar)
    {
        const int none = height;
        const size_t round = rounds();
        // Rounds that wait for each other come by the dozen, and would otherwise move the tops many times.
        if (round == 0 && behind) {
            tops.reserve(MostPendingRounds * size_t(width));
            rows.reserve(MostPendingRounds * size_t(blocks()));
        }
        drains.push_back(drainedSoFar);
        tops.resize((round + 1) * size_t(width), none);
        int *roundTops = tops.data() + round * size_t(width);
        size_t later = 0;
        for (const auto &area : areas) {
            const auto [column, row] = area;
            if (roundTops[column] != none)
                areas[later++] = area;
            else
                roundTops[column] = row;
        }
        areas.resize(later);

        // Each block of columns keeps the rows where its highest area begins and where its lowest
        // does, below which every column of the block is hit.
        for (int first = 0; first < width; first += AreaBlockWidth) {
            const int end = std::min(first + AreaBlockWidth, width);
            const auto [top, full] = std::minmax_element(roundTops + first, roundTops + end);
            rows.push_back({*top, *full});
            for (int column = first; column < end; ++column)
                cells += height - roundTops[column];
        }
    }

    /// Hits the cells of the rounds in the columns of \a span, round after round, by \a hitIf with
    /// the cell's index, whether it is hit and the drains up to the round.
    template<typename HitIf>
    void hitSpan(int span, HitIf hitIf) const
    {
        // A block takes all rounds a few rows at a time, so that its cells stay in the cache between
        // rounds. In each round come first the rows where only some of its columns are hit, then
        // those where all are.
        const int blockCount = blocks();
        for (int block = span * BlocksPerSpan, last = std::min(block + BlocksPerSpan, blockCount); block < last;
             ++block) {
            const int firstColumn = block * AreaBlockWidth;
            const int endColumn = std::min(firstColumn + AreaBlockWidth, width);
            int firstRow = height;
            for (size_t round = 0; round < rounds(); ++round)
                firstRow = std::min(firstRow, rows[round * size_t(blockCount) + size_t(block)].topRow);
            for (int tileRow = firstRow; tileRow < height; tileRow += RowsPerTile) {
                const int tileEnd = std::min(tileRow + RowsPerTile, height);
                for (size_t round = 0; round < rounds(); ++round) {
                    const Rows blockRows = rows[round * size_t(blockCount) + size_t(block)];
                    const int *roundTops = tops.data() + round * size_t(width);
                    const int drained = drains[round];
                    int row = std::max(tileRow, blockRows.topRow);
                    for (const int end = std::min(blockRows.fullRow, tileEnd); row < end; ++row) {
                        const size_t rowStart = size_t(row) * size_t(width);
                        for (int column = firstColumn; column < endColumn; ++column)
                            hitIf(rowStart + size_t(column), roundTops[column] <= row, drained);
                    }
                    for (; row < tileEnd; ++row) {
                        const size_t rowStart = size_t(row) * size_t(width);
                        for (int column = firstColumn; column < endColumn; ++column)
                            hitIf(rowStart + size_t(column), true, drained);
                    }
                }
            }
        }
    }

    const int width;
    const int height;
    /// Noted while the counters are behind, for Hits::hitBehindIf().
    bool behind = false;
    /// How many cells the rounds hit.
    qint64 cells = 0;

private:
    /// Of a block of columns in a round.
    struct Rows
    {
        int topRow;  ///< where the highest area of the block begins
        int fullRow; ///< where the lowest begins
    };

    std::vector<int> drains; ///< for each round, the drains up to it
    std::vector<int> tops;   ///< for each round and column, where its area begins, or the height
    std::vector<Rows> rows;  ///< for each round and block of columns
};

OvHistogramCells::OvHistogramCells(const OvColorLookupTable &colors)
    : m_colors(colors)
{
}

OvHistogramCells::~OvHistogramCells()
{
    finishHits();
}

bool OvHistogramCells::reset(const QSize &size, const QBrush &background)
{
    finishHits();
    // The old cells go first, so that the new ones may have their memory.
    m_image = QImage();
    m_counts = std::vector<int>();
    m_previousCounts = std::vector<int>();
    if (!size.isEmpty())
        m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (!m_image.isNull()) {
        try {
            m_counts.assign(size_t(m_image.width()) * size_t(m_image.height()), 0);
        } catch (const std::bad_alloc &) {
            m_image = QImage();
        }
    }
    m_width = m_image.width();
    m_height = m_image.height();
    m_drainedSoFar = 0;
    m_highestCount = 0;
    m_belowFading = false;
    m_areas.clear();
    m_pendingAreas = m_image.isNull() ? nullptr : std::make_shared<AreaBatch>(m_width, m_height);
    markAllChanged();
    if (m_image.isNull())
        return size.isEmpty();
    m_image.fill(Transparent);
    QPainter(&m_image).fillRect(m_image.rect(), background);
    return true;
}

void OvHistogramCells::rememberCounts()
{
    settle();
    m_previousCounts = m_counts;
}

int OvHistogramCells::hitCount(int count) const
{
    if (rates.bufferSize < 1 || count >= rates.bufferSize)
        return count;
    const int half = count / 2;
    const double room = double(rates.bufferSize - half) / rates.bufferSize;
    int gain = Ov::saturatingCast<int>(rates.raise * room);
    int refund =
        Ov::saturatingCast<int>(qBound(FewestDrainsPerHit, DrainsPerHit * room, MostDrainsPerHit) * rates.drain);
    if (rates.weakHits && gain >= 1) {
        gain /= WeakHitsPerHit;
        refund /= WeakHitsPerHit;
    }
    return Ov::saturatingAdd(count, Ov::saturatingAdd(gain, refund));
}

OvHistogramCells::Hits OvHistogramCells::prepareHits()
{
    // A hit depends on nothing but the count and the rates, so a table of the counts from -1 up to
    // the most that a hit can give is exact until the rates change.
    if (!m_hitTableValid || m_hitRates != rates) {
        hitPendingAreas();
        m_hitRates = rates;
        m_hitTableValid = true;
        m_hitTable.clear();
        m_lowestHit = std::numeric_limits<int>::min();
        m_highestHit = std::numeric_limits<int>::max();
        if (rates.bufferSize >= 1 && rates.bufferSize <= MostTabledCounts) {
            m_lowestHit = m_highestHit = hitCount(Fading);
            for (int count = Fading; count < rates.bufferSize; ++count) {
                m_hitTable.push_back(hitCount(count));
                m_lowestHit = std::min(m_lowestHit, m_hitTable.back());
                m_highestHit = std::max(m_highestHit, m_hitTable.back());
            }
            // Counts that take no hits are looked up as well, which spares the loops a branch.
            const int tableEnd = int(std::min<qint64>(m_highestHit, qint64(rates.bufferSize) + MostTabledCounts));
            for (int count = rates.bufferSize; count <= tableEnd; ++count)
                m_hitTable.push_back(count);
        }
    }
    m_highestCount = std::max(m_highestCount, m_highestHit);
    m_belowFading = m_belowFading || m_lowestHit < Fading;
    if (m_drainedSoFar != 0 && !keepsDrainsBehind(0))
        settle();
    return Hits(*this);
}

bool OvHistogramCells::keepsDrainsBehind(int moreDrain) const
{
    // A counter that is behind reads as max(stored - drained, 0), so hits must give no negative count,
    // and stored counts must not overflow.
    return !m_hitTable.empty() && m_lowestHit >= 0 && !m_belowFading
           && qint64(m_drainedSoFar) + moreDrain + m_highestCount <= std::numeric_limits<int>::max();
}

void OvHistogramCells::hitRow(double y, int from, int to)
{
    const double row = std::trunc(y);
    if (!(row >= 0.0 && row < m_height))
        return;
    hitPendingAreas();
    const Hits hits = prepareHits();
    const size_t rowStart = size_t(row) * size_t(m_width);
    for (int column = std::max(from, 0), end = std::min(to, m_width); column < end; ++column)
        hits.hit(rowStart + size_t(column));
}

void OvHistogramCells::hitColumn(int column, double top, double bottom)
{
    if (column < 0 || column >= m_width || std::isnan(top) || std::isnan(bottom))
        return;
    hitPendingAreas();
    const Hits hits = prepareHits();
    const auto rowAt = [this](double y) { return size_t(qBound(0.0, y, double(m_height))); };
    for (size_t row = rowAt(top), end = rowAt(bottom); row < end; ++row)
        hits.hit(row * size_t(m_width) + size_t(column));
}

void OvHistogramCells::hitAreas()
{
    const Hits hits = prepareHits();
    // While the counters are behind, a hit needs no more than the drains up to it, so the rounds
    // may wait and be hit in batches. Otherwise those that wait go first, and each round at once.
    const bool batched = hits.allBehindAndTabled();
    if (!batched)
        hitPendingAreas();
    while (!m_areas.empty()) {
        if (m_pendingAreas->rounds() >= MostPendingRounds)
            hitPendingAreas(Hurry::InTheBackground);
        m_pendingAreas->behind = batched;
        m_pendingAreas->add(m_areas, m_drainedSoFar);
        if (!batched)
            hitPendingAreas();
    }
}

void OvHistogramCells::hitPendingAreas(Hurry hurry)
{
    finishHits();
    if (!m_pendingAreas || m_pendingAreas->rounds() == 0)
        return;
    const std::shared_ptr<const AreaBatch> batch =
        std::exchange(m_pendingAreas, std::make_shared<AreaBatch>(m_width, m_height));

    const Hits hits(*this);
    std::function<void(int)> hitSpan;
    if (batch->behind) {
        hitSpan = [batch, hits](int span) {
            batch->hitSpan(span, [&hits](size_t cell, bool hit, int drained) { hits.hitBehindIf(cell, hit, drained); });
        };
    } else {
        hitSpan = [batch, hits](int span) {
            batch->hitSpan(span, [&hits](size_t cell, bool hit, int) {
                if (hit)
                    hits.hit(cell);
            });
        };
    }
    // A round hit at once is the live picture's: it stays on the caller's thread, which would
    // wait for helpers longer than the round takes.
    const qint64 cells = batch->behind ? batch->cells : 0;
    // Every cell lies in one span, so that no two threads touch the same counter.
    const qint64 worthwhile = cells / CellsPerThread;
    // The system is asked for its processors once: a sweep is too short to ask every time.
    static const int processors = QThread::idealThreadCount();
    const int threads = int(std::min<qint64>({worthwhile, batch->spans(), OvPoolWork::idleThreads(), processors}));
    const int callerThreads = hurry == Hurry::Now ? 1 : 0;
    m_hitsUnderway = OvPoolWork::start(batch->spans(), std::max(threads - callerThreads, 0), std::move(hitSpan));
    if (hurry == Hurry::Now)
        finishHits();
}

void OvHistogramCells::finishHits()
{
    if (m_hitsUnderway)
        std::exchange(m_hitsUnderway, nullptr)->finish();
}

void OvHistogramCells::settle()
{
    hitPendingAreas();
    if (m_drainedSoFar == 0)
        return;
    m_highestCount = 0;
    for (int &count : m_counts) {
        count = std::max(count - m_drainedSoFar, 0);
        m_highestCount = std::max(m_highestCount, count);
    }
    m_drainedSoFar = 0;
}

int OvHistogramCells::drained(int count) const
{
    return count > rates.drain ? Ov::saturatingSubtract(count, rates.drain) : 0;
}

QRgb OvHistogramCells::colorOf(int count) const
{
    return m_colors.colorAt(float(std::max(double(rates.bufferSize) - count, 1.0))).rgb();
}

/// Gives each pixel the colour that \a newColor makes of the cell's index and its present colour.
template<typename Recolor>
void OvHistogramCells::recolor(Recolor newColor)
{
    const int columns = width();
    size_t cell = 0;
    for (int row = 0; row < height(); ++row) {
        auto *pixels = reinterpret_cast<QRgb *>(m_image.scanLine(row));
        int first = columns;
        int last = -1;
        for (int column = 0; column < columns; ++column, ++cell) {
            const QRgb color = newColor(cell, pixels[column]);
            if (color == pixels[column])
                continue;
            pixels[column] = color;
            first = std::min(first, column);
            last = column;
        }
        if (first <= last)
            m_changed |= QRect(QPoint(first, row), QPoint(last, row));
    }
}

void OvHistogramCells::drain()
{
    // A drain of nothing still ends the fading of cells, and a negative one does not stop at zero.
    if (rates.drain > 0) {
        if (!keepsDrainsBehind(rates.drain))
            settle();
        if (keepsDrainsBehind(rates.drain)) {
            m_drainedSoFar += rates.drain;
            return;
        }
    }
    settle();
    m_highestCount = 0;
    for (int &count : m_counts) {
        count = drained(count);
        m_highestCount = std::max(m_highestCount, count);
    }
    m_belowFading = false;
}

void OvHistogramCells::color()
{
    settle();
    recolor([this](size_t cell, QRgb) {
        const int count = m_counts[cell];
        return count > 0 ? colorOf(count) : Transparent;
    });
}

void OvHistogramCells::drainAndFade(double fadeStep)
{
    settle();
    const double dimming = fadeStep * 255.0;
    recolor([this, dimming](size_t cell, QRgb pixel) {
        int &count = m_counts[cell];
        count = drained(count);
        if (count == m_previousCounts[cell])
            return pixel;
        if (count > 0)
            return colorOf(count);
        if (qBlue(pixel) < dimming)
            return Transparent;
        count = Fading;
        return qRgba(qRed(pixel), qGreen(pixel), qRound(qBlue(pixel) - dimming), qAlpha(pixel));
    });
}

QRect OvHistogramCells::takeChanges()
{
    return std::exchange(m_changed, QRect());
}
