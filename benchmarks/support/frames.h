#pragma once

#include <QImage>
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

/// The least that any plot must do for a sweep of range(0) points: fill the image and draw one
/// polyline through the highest level of each column.
void frameFloor(benchmark::State &state);

} // namespace OvBench
