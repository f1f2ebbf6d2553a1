#include "benchmarks/support/frames.h"

#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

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

    QRandomGenerator random(quint32(number) + 1);
    QVector<double> levels(points);
    for (int i = 0; i < points; ++i) {
        const double offCarrier = std::abs(double(i) / points - CarrierPosition) / CarrierHalfWidth;
        levels[i] = NoiseFloor + random.bounded(NoiseSpread) + CarrierHeight * std::max(0.0, 1.0 - offCarrier);
    }
    return levels;
}

void frameFloor(benchmark::State &state)
{
    const QVector<double> levels = frameLevels(int(state.range(0)), 0);
    QImage image = frameImage();
    const qint64 columns = std::min(image.width(), levels.size());

    for (auto _ : state) {
        QPolygonF line;
        line.reserve(int(columns));
        for (qint64 column = 0; column < columns; ++column) {
            const double highest = *std::max_element(levels.cbegin() + column * levels.size() / columns,
                                                     levels.cbegin() + (column + 1) * levels.size() / columns);
            line.append(QPointF(double(column * image.width()) / double(columns),
                                image.height() * (1.0 - (highest - FrameReference) / FrameDynamic)));
        }

        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setPen(Qt::green);
        painter.drawPolyline(line);
    }
}

} // namespace OvBench
