#include "graphics/widgets/images/ovhistogramcells_p.h"

#include "core/values/ovnumeric.h"
#include "data/display/ovcolorlookuptable.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

/// The count of an empty cell that still shows.
constexpr int Fading = -1;
constexpr QRgb Transparent = 0;

constexpr int WeakHitsPerHit = 5;
// A hit also makes up for this many sweeps' drain: the most in an empty cell, fewer as it fills.
constexpr double DrainsPerHit = 2.0;
constexpr double FewestDrainsPerHit = 0.5;
constexpr double MostDrainsPerHit = 3.0;

} // namespace

OvHistogramCells::OvHistogramCells(const OvColorLookupTable &colors)
    : m_colors(colors)
{
}

void OvHistogramCells::reset(const QSize &size, const QBrush &background)
{
    m_image = size.isEmpty() ? QImage() : QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_counts.assign(size_t(width()) * size_t(height()), 0);
    markAllChanged();
    if (m_image.isNull())
        return;
    m_image.fill(Transparent);
    QPainter(&m_image).fillRect(m_image.rect(), background);
}

void OvHistogramCells::hit(int &count) const
{
    if (rates.bufferSize < 1 || count >= rates.bufferSize)
        return;
    const int half = count / 2;
    const double room = double(rates.bufferSize - half) / rates.bufferSize;
    int gain = Ov::saturatingCast<int>(rates.raise * room);
    int refund =
        Ov::saturatingCast<int>(qBound(FewestDrainsPerHit, DrainsPerHit * room, MostDrainsPerHit) * rates.drain);
    if (rates.weakHits && gain >= 1) {
        gain /= WeakHitsPerHit;
        refund /= WeakHitsPerHit;
    }
    count = Ov::saturatingAdd(count, Ov::saturatingAdd(gain, refund));
}

void OvHistogramCells::hitRow(double y, int from, int to)
{
    const double row = std::trunc(y);
    if (!(row >= 0.0 && row < height()))
        return;
    int *counts = m_counts.data() + size_t(row) * size_t(width());
    for (int column = std::max(from, 0); column < std::min(to, width()); ++column)
        hit(counts[column]);
}

void OvHistogramCells::hitColumn(int column, double top, double bottom)
{
    if (column < 0 || column >= width() || std::isnan(top) || std::isnan(bottom))
        return;
    const auto rowAt = [this](double y) { return size_t(qBound(0.0, y, double(height()))); };
    for (size_t row = rowAt(top), end = rowAt(bottom); row < end; ++row)
        hit(m_counts[row * size_t(width()) + size_t(column)]);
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
    for (int &count : m_counts)
        count = drained(count);
}

void OvHistogramCells::color()
{
    recolor([this](size_t cell, QRgb) {
        const int count = m_counts[cell];
        return count > 0 ? colorOf(count) : Transparent;
    });
}

void OvHistogramCells::drainAndFade(double fadeStep)
{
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
