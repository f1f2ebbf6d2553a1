#include "graphics/widgets/images/ovhistogramcells_p.h"

#include "core/values/ovnumeric.h"
#include "data/display/ovcolorlookuptable.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <utility>

namespace {

/// The count of an empty cell that still shows.
constexpr int Fading = -1;
constexpr QRgb Transparent = 0;

constexpr int WeakHitsPerHit = 5;
/// The columns of areas are hit in blocks this wide, and by threads in spans of blocks.
constexpr int AreaBlockWidth = 32;
constexpr int BlocksPerSpan = 2;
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

/// Spans of columns for any number of threads to hit. Every cell lies in one span, so that no two
/// threads touch the same counter. The caller hits spans too and waits for spans, never for
/// threads, which a busy pool may start late or not at all.
class ColumnSpans
{
public:
    /// Runs \a hitSpan for the spans 0 .. \a spans - 1, on idle threads of the global pool as
    /// well when the \a cells to hit are worth it, and returns when all are done.
    static void hit(int spans, qint64 cells, const std::function<void(int)> &hitSpan)
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        const qint64 worthwhile = cells / CellsPerThread;
        const int idleThreads = pool->maxThreadCount() - pool->activeThreadCount();
        const int threads = int(std::min<qint64>({worthwhile, spans, idleThreads, QThread::idealThreadCount()}));
        if (threads <= 1) {
            for (int span = 0; span < spans; ++span)
                hitSpan(span);
            return;
        }
        const auto queue = std::make_shared<ColumnSpans>(spans, hitSpan);
        for (int helper = 1; helper < threads; ++helper)
            pool->start([queue] { queue->work(); });
        queue->work();
        queue->m_allDone.wait();
    }

    ColumnSpans(int spans, const std::function<void(int)> &hitSpan)
        : m_spans(spans)
        , m_hitSpan(hitSpan)
    {
    }

private:
    /// A thread that comes after the last span touches nothing but the queue.
    void work()
    {
        for (int span = m_nextSpan++; span < m_spans; span = m_nextSpan++) {
            m_hitSpan(span);
            if (++m_doneSpans == m_spans)
                m_done.set_value();
        }
    }

    const int m_spans;
    /// Refers to the caller's data, which lives until every span is done.
    const std::function<void(int)> &m_hitSpan;
    std::atomic<int> m_nextSpan = 0;
    std::atomic<int> m_doneSpans = 0;
    std::promise<void> m_done;
    const std::future<void> m_allDone = m_done.get_future();
};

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

OvHistogramCells::OvHistogramCells(const OvColorLookupTable &colors)
    : m_colors(colors)
{
}

void OvHistogramCells::reset(const QSize &size, const QBrush &background)
{
    m_image = size.isEmpty() ? QImage() : QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_width = m_image.width();
    m_height = m_image.height();
    const size_t cells = size_t(m_width) * size_t(m_height);
    m_counts.assign(cells, 0);
    m_drainedSoFar = 0;
    m_highestCount = 0;
    m_belowFading = false;
    m_areas.clear();
    clearPendingAreas();
    markAllChanged();
    if (m_image.isNull())
        return;
    m_image.fill(Transparent);
    QPainter(&m_image).fillRect(m_image.rect(), background);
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

void OvHistogramCells::addArea(int column, double top)
{
    if (column < 0 || column >= m_width || std::isnan(top))
        return;
    const int row = int(qBound(0.0, top, double(m_height)));
    if (row < m_height)
        m_areas.emplace_back(column, row);
}

void OvHistogramCells::hitAreas()
{
    const Hits hits = prepareHits();
    // While the counters are behind, a hit needs no more than the drains up to it, so the rounds
    // may wait and be hit in batches. Otherwise those that wait go first, and each round at once.
    const bool batched = hits.allBehindAndTabled();
    if (!batched)
        hitPendingAreas();
    m_pendingBehind = batched;
    while (!m_areas.empty()) {
        if (m_pendingDrains.size() >= MostPendingRounds)
            hitPendingAreas();
        noteAreaRound();
        if (!batched)
            hitPendingAreas();
    }
}

void OvHistogramCells::noteAreaRound()
{
    // A column noted more than once is hit once more for each further area, in further rounds.
    const int none = m_height;
    const size_t round = m_pendingDrains.size();
    m_pendingDrains.push_back(m_drainedSoFar);
    m_pendingTops.resize((round + 1) * size_t(m_width), none);
    int *tops = m_pendingTops.data() + round * size_t(m_width);
    size_t later = 0;
    for (size_t i = 0; i < m_areas.size(); ++i) {
        const auto [column, row] = m_areas[i];
        if (tops[column] != none)
            m_areas[later++] = m_areas[i];
        else
            tops[column] = row;
    }
    m_areas.resize(later);

    // Each block of columns keeps the rows where its highest area begins and where its lowest does,
    // below which every column of the block is hit.
    for (int first = 0; first < m_width; first += AreaBlockWidth) {
        const int end = std::min(first + AreaBlockWidth, m_width);
        const auto [top, full] = std::minmax_element(tops + first, tops + end);
        m_pendingRows.push_back({*top, *full});
        for (int column = first; column < end; ++column)
            m_pendingCells += m_height - tops[column];
    }
}

void OvHistogramCells::hitPendingAreas()
{
    const size_t rounds = m_pendingDrains.size();
    if (rounds == 0)
        return;
    const Hits hits(*this);
    const int blocks = (m_width + AreaBlockWidth - 1) / AreaBlockWidth;
    const int spans = (blocks + BlocksPerSpan - 1) / BlocksPerSpan;

    // A block takes all rounds a few rows at a time, so that its cells stay in the cache between
    // rounds. In each round come first the rows where only some of its columns are hit, then those
    // where all are.
    const auto hitSpans = [&](auto hitIf) {
        const auto hitSpan = [&](int span) {
            for (int block = span * BlocksPerSpan, last = std::min(block + BlocksPerSpan, blocks); block < last;
                 ++block) {
                const int firstColumn = block * AreaBlockWidth;
                const int endColumn = std::min(firstColumn + AreaBlockWidth, m_width);
                int firstRow = m_height;
                for (size_t round = 0; round < rounds; ++round)
                    firstRow = std::min(firstRow, m_pendingRows[round * size_t(blocks) + size_t(block)].topRow);
                for (int tileRow = firstRow; tileRow < m_height; tileRow += RowsPerTile) {
                    const int tileEnd = std::min(tileRow + RowsPerTile, m_height);
                    for (size_t round = 0; round < rounds; ++round) {
                        const AreaRows rows = m_pendingRows[round * size_t(blocks) + size_t(block)];
                        const int *tops = m_pendingTops.data() + round * size_t(m_width);
                        const int drained = m_pendingDrains[round];
                        int row = std::max(tileRow, rows.topRow);
                        for (const int end = std::min(rows.fullRow, tileEnd); row < end; ++row) {
                            const size_t rowStart = size_t(row) * size_t(m_width);
                            for (int column = firstColumn; column < endColumn; ++column)
                                hitIf(rowStart + size_t(column), tops[column] <= row, drained);
                        }
                        for (; row < tileEnd; ++row) {
                            const size_t rowStart = size_t(row) * size_t(m_width);
                            for (int column = firstColumn; column < endColumn; ++column)
                                hitIf(rowStart + size_t(column), true, drained);
                        }
                    }
                }
            }
        };
        // A round hit at once is the live picture's: it stays on the caller's thread, which would
        // wait for helpers longer than the round takes.
        ColumnSpans::hit(spans, m_pendingBehind ? m_pendingCells : 0, hitSpan);
    };
    if (m_pendingBehind) {
        hitSpans([&hits](size_t cell, bool hit, int drained) { hits.hitBehindIf(cell, hit, drained); });
    } else {
        hitSpans([&hits](size_t cell, bool hit, int) {
            if (hit)
                hits.hit(cell);
        });
    }
    clearPendingAreas();
}

void OvHistogramCells::clearPendingAreas()
{
    m_pendingDrains.clear();
    m_pendingTops.clear();
    m_pendingRows.clear();
    m_pendingCells = 0;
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
