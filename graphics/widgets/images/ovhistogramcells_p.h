#pragma once

#include <QImage>

#include <vector>

class OvColorLookupTable;
class QBrush;

/// The counters of a histogram and their picture, one pixel for each. Row 0 is at the top.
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
    };

    /// \a colors must outlive the cells.
    explicit OvHistogramCells(const OvColorLookupTable &colors);

    /// Makes empty cells; none if \a size is empty.
    void reset(const QSize &size, const QBrush &background);
    const QImage &image() const { return m_image; }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

    /// Call before the hits of a sweep, if drainAndFade() is to follow.
    void rememberCounts() { m_previousCounts = m_counts; }
    // Heights count rows from the top. They may lie outside the cells, or be NaN, which hits nothing.
    /// Hits the cells at height \a y in the columns \a from up to \a to.
    void hitRow(double y, int from, int to);
    /// Hits the cells of \a column at the heights \a top up to \a bottom.
    void hitColumn(int column, double top, double bottom);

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
    void hit(int &count) const;
    int drained(int count) const;
    QRgb colorOf(int count) const;
    template<typename Recolor>
    void recolor(Recolor newColor);

    const OvColorLookupTable &m_colors;
    std::vector<int> m_counts;
    std::vector<int> m_previousCounts;
    QImage m_image;
    QRect m_changed;
};
