/*
 * Supplies the picture size and the repeatable sweeps for the plot benchmarks, and two baselines
 * that draw them with as little work as possible. frameFloor() turns levels into columnSpans() and
 * paints one rectangle per column; pictureFloor() colours a row of pixels and scrolls the rows
 * before it. Both prepare their levels before the timed loop and do the reduction to columns
 * within it.
 */
#include "benchmarks/support/frames.h"

#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace OvBench {

QImage frameImage()
{
    return QImage(1280, 720, QImage::Format_RGB32);
}

QVector<double> frameLevels(int points, int number)
{
    constexpr double NoiseFloor = -95.0;
    constexpr double NoiseSpread = 10.0;
    constexpr double CarrierHeight = 55.0;
    constexpr double CarrierPosition = 0.4;
    constexpr double CarrierHalfWidth = 0.02;

    // Seeded by the number alone, so the same number and length give the same sweep.
    QRandomGenerator random(quint32(number) + 1);
    QVector<double> levels(points);
    for (int i = 0; i < points; ++i) {
        // The distance from the carrier in half widths: 0 at its centre, 1 and more outside it. Of
        // 1,000 points, number 400 is raised by the full 55 dB, number 410 by 27.5 and number 420
        // by nothing.
        const double offCarrier = std::abs(double(i) / points - CarrierPosition) / CarrierHalfWidth;
        levels[i] = NoiseFloor + random.bounded(NoiseSpread) + CarrierHeight * std::max(0.0, 1.0 - offCarrier);
    }
    return levels;
}

// The levels must not be empty, as the line starts at the first of them.
QVector<ColumnSpan> columnSpans(const QVector<double> &levels, const QSize &size)
{
    const int width = size.width();
    // Rows count downwards: -110 dBm lies at the full height and -10 dBm at 0. Levels beyond that
    // range are not clamped.
    const auto yOf = [&size](double level) { return size.height() * (1.0 - (level - FrameReference) / FrameDynamic); };
    // Where there are more points than columns, a plot draws the highest of each column.
    const qint64 count = std::min<qint64>(width, levels.size());
    std::vector<double> ys(static_cast<size_t>(count));
    for (qint64 point = 0; point < count; ++point) {
        // As count never exceeds the number of levels, each group holds at least one. With 10,001
        // levels in 1,280 columns the first group is levels 0 to 6 and the second 7 to 14.
        ys[size_t(point)] = yOf(*std::max_element(levels.cbegin() + point * levels.size() / count,
                                                  levels.cbegin() + (point + 1) * levels.size() / count));
    }
    // Puts the first point at 0 and the last at width - 1; 1,001 points in 1,280 columns are 1.279
    // apart. A single point has no distance, and 1.0 avoids dividing by zero.
    const double step = count > 1 ? double(width - 1) / double(count - 1) : 1.0;

    // Within column x the line runs between its heights at the column's edges and through every
    // point in between.
    QVector<ColumnSpan> spans;
    spans.reserve(width);
    double leftY = ys.front();
    qint64 next = 1;
    for (int x = 0; x < width; ++x) {
        ColumnSpan span{leftY, leftY};
        const double right = x + 1.0;
        for (; next < count && next * step <= right; ++next) {
            span.top = std::min(span.top, ys[size_t(next)]);
            span.bottom = std::max(span.bottom, ys[size_t(next)]);
        }
        const double fromY = ys[size_t(next - 1)];
        // The height at the right edge, interpolated between the points on either side, also
        // starts the next column, so neighbouring spans meet. At a step of 1.279, column 0 ends 1
        // / 1.279, or 0.78, of the way to the second point. After the last point the line stays
        // level.
        leftY = next < count ? fromY + (ys[size_t(next)] - fromY) * (right - (next - 1) * step) / step : fromY;
        span.top = std::min(span.top, leftY);
        span.bottom = std::max(span.bottom, leftY);
        spans.append(span);
    }
    return spans;
}

void frameFloor(benchmark::State &state)
{
    const QVector<double> levels = frameLevels(int(state.range(0)), 0);
    QImage image = frameImage();

    for (auto _ : state) {
        const QVector<ColumnSpan> spans = columnSpans(levels, image.size());
        image.fill(Qt::black);
        // A painter draws a long polyline, or lines of a pen, through its stroker, at ten times
        // the cost of a plain rectangle.
        QPainter painter(&image);
        for (int x = 0; x < spans.size(); ++x) {
            const ColumnSpan &span = spans.at(x);
            // The extra row keeps a level stretch, whose top equals its bottom, visible.
            painter.fillRect(QRectF(x, span.top, 1.0, span.bottom - span.top + 1.0), Qt::green);
        }
    }
}

void pictureFloor(benchmark::State &state)
{
    const QVector<double> levels = frameLevels(int(state.range(0)), 0);
    QImage image = frameImage();
    QImage rows(image.width(), int(state.range(1)), QImage::Format_RGB32);
    rows.fill(Qt::black);
    const qint64 count = levels.size();
    const int width = rows.width();

    for (auto _ : state) {
        // The rows before move down by one, and the new one goes on top.
        std::memmove(rows.scanLine(1), rows.constScanLine(0), size_t(rows.bytesPerLine()) * size_t(rows.height() - 1));
        auto *row = reinterpret_cast<QRgb *>(rows.scanLine(0));
        for (int x = 0; x < width; ++x) {
            const qint64 first = x * count / width;
            // With fewer levels than columns a column's range can be empty: 1,001 levels in 1,280
            // columns give 0 to 0 for the first. Taking at least first + 1 leaves one level to
            // read.
            const double highest = *std::max_element(levels.cbegin() + first,
                                                     levels.cbegin() + std::max((x + 1) * count / width, first + 1));
            // From blue at -110 dBm to red at -10 dBm, clamped beyond; -60 dBm gives 127.
            const int grade = qBound(0, int(255.0 * (highest - FrameReference) / FrameDynamic), 255);
            row[x] = qRgb(grade, 0, 255 - grade);
        }
        QPainter painter(&image);
        painter.drawImage(image.rect(), rows);
    }
}

} // namespace OvBench
