#pragma once

#include <QImage>
#include <QSize>
#include <QVector>

#include <benchmark/benchmark.h>

/// What the benchmarks of plot frames share.
namespace OvBench {

/// The image into which a frame is rendered: 1280 x 720 pixels.
QImage frameImage();

/// Sweep \a number of a repeatable series: \a points levels in dBm, noise with one carrier.
QVector<double> frameLevels(int points, int number);

/// The level range in dBm that the frames show.
constexpr double FrameReference = -110.0;
constexpr double FrameDynamic = 100.0;

/// The rows, from top to bottom, that a line drawn through a sweep covers in one column of pixels.
struct ColumnSpan
{
    double top;
    double bottom;
};

/// For each column of a picture of \a size, what the line through \a levels covers: from its
/// heights at the column's edges over every point in between. Where there are more levels than
/// columns, the line runs through the highest of each column, as a plot's does.
QVector<ColumnSpan> columnSpans(const QVector<double> &levels, const QSize &size);

/// The least that any plot must do for a sweep of range(0) points: fill the image and draw its
/// line, as one rectangle of columnSpans() for each column.
void frameFloor(benchmark::State &state);

/// The least that a plot of pictures must do for a sweep of range(0) points, shown as one of
/// range(1) rows that fill the image: colour one row from the sweep's levels, move the rows before
/// down by one, and draw them all over the image.
void pictureFloor(benchmark::State &state);

} // namespace OvBench
