#pragma once

#include <QImage>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

class OvColorLookupTable;
class OvPoolWork;
class QBrush;

/// The counters of a histogram and their picture, one pixel for each. Row 0 is at the top.
///
/// Draining every counter with every sweep would cost a pass over all cells. Since a drain stops at
/// zero, drains of d1 .. dk leave max(c - d1 - .. - dk, 0). So the cells keep count of all drains
/// since they were last brought up to date, each stores its counter plus the drains up to its last
/// hit, and catches up when it is next hit or shown.
///
/// The cells belong to one thread. While a report replays, they hand batches of hits to threads of
/// the global pool and wait for them before the counters are next used.
class OvHistogramCells
{
public:
    /// How the counters rise and fall.
    struct Rates
    {
        int bufferSize = 5000;
        int raise = 500;
        int drain = 80;
        bool weakHits = false; ///< a hit counts a fifth

        bool operator==(const Rates &other) const
        {
            return bufferSize == other.bufferSize && raise == other.raise && drain == other.drain
                   && weakHits == other.weakHits;
        }
        bool operator!=(const Rates &other) const { return !(*this == other); }
    };

    /// \a colors must outlive the cells.
    explicit OvHistogramCells(const OvColorLookupTable &colors);
    /// Waits for the threads that may be hitting the cells.
    ~OvHistogramCells();
    Q_DISABLE_COPY(OvHistogramCells)

    /// Makes empty cells; none if \a size is empty. False when there is no memory for them, and then
    /// there are none.
    bool reset(const QSize &size, const QBrush &background);
    const QImage &image() const { return m_image; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    /// Call before the hits of a sweep, if drainAndFade() is to follow.
    void rememberCounts();
    // Heights count rows from the top. They may lie outside the cells, or be NaN, which hits nothing.
    /// Hits the cells at height \a y in the columns \a from up to \a to.
    void hitRow(double y, int from, int to);
    /// Hits the cells of \a column at the heights \a top up to \a bottom.
    void hitColumn(int column, double top, double bottom);
    /// Notes that the cells of \a column from height \a top down to the bottom are to be hit.
    void addArea(int column, double top)
    {
        // Here, since a curve notes one for every column that it crosses.
        if (column < 0 || column >= m_width || std::isnan(top))
            return;
        const int row = int(qBound(0.0, top, double(m_height)));
        if (row < m_height)
            m_areas.emplace_back(column, row);
    }
    /// Hits the cells of all areas noted since the last call, or lets them wait until the counters
    /// are next used, which comes to the same. Meanwhile threads of the global pool may be hitting
    /// earlier ones.
    void hitAreas();

    /// Drains the counters and leaves the picture as it is.
    void drain();
    /// Colours the pixels of the counters as they are. Empty cells vanish at once.
    void color();
    /// Likewise, but the blue of empty cells dims by \a fadeStep, a share of full brightness.
    void drainAndFade(double fadeStep);

    void markAllChanged() { m_changed = m_image.rect(); }
    bool hasChanges() const { return !m_changed.isEmpty(); }
    /// The part of the picture that has changed since the last call.
    QRect takeChanges();

    Rates rates;

private:
    class Hits;
    class AreaBatch;
    enum class Hurry { Now, InTheBackground };

    /// What one hit makes of \a count.
    int hitCount(int count) const;
    Hits prepareHits();
    /// Hits the rounds of areas that wait, in the order they were noted, after those under way.
    void hitPendingAreas(Hurry hurry = Hurry::Now);
    /// Waits until the hits under way are done.
    void finishHits();
    /// Whether the counters may fall \a moreDrain further behind.
    bool keepsDrainsBehind(int moreDrain) const;
    /// Brings every counter up to date with the drains.
    void settle();
    int drained(int count) const;
    QRgb colorOf(int count) const;
    template<typename Recolor>
    void recolor(Recolor newColor);

    const OvColorLookupTable &m_colors;
    int m_width = 0;
    int m_height = 0;
    /// While m_drainedSoFar is 0 the counters themselves, else each plus what had been drained when
    /// it was last hit. The hits under way write to it until finishHits().
    std::vector<int> m_counts;
    /// What has been drained since the counters were last brought up to date.
    int m_drainedSoFar = 0;
    /// No counter is higher.
    int m_highestCount = 0;
    /// Some counter may lie below -1.
    bool m_belowFading = false;
    std::vector<int> m_previousCounts;
    /// What a hit makes of the counts from -1 on, for m_hitRates; empty for rates with no table.
    std::vector<int> m_hitTable;
    int m_lowestHit = 0;
    int m_highestHit = 0;
    Rates m_hitRates;
    bool m_hitTableValid = false;
    std::vector<std::pair<int, int>> m_areas; ///< column and top row
    /// Rounds of areas waiting to be hit; none without cells.
    std::shared_ptr<AreaBatch> m_pendingAreas;
    /// The threads that may be hitting an earlier batch, if any.
    std::shared_ptr<OvPoolWork> m_hitsUnderway;
    QImage m_image;
    QRect m_changed;
};
