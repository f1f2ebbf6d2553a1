#include "tests/support/ovtestimages.h"

#include <QGraphicsScene>
#include <QPainter>

#include <cmath>

QImage OvTest::renderScene(QGraphicsScene &scene)
{
    QImage image(scene.sceneRect().size().toSize(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    scene.render(&painter, image.rect(), scene.sceneRect());
    return image;
}

double OvTest::contrastOnWhite(const QColor &color)
{
    const double opacity = color.alphaF();
    const auto linear = [opacity](double value) {
        const double shown = value * opacity + 1.0 - opacity;
        return shown <= 0.04045 ? shown / 12.92 : std::pow((shown + 0.055) / 1.055, 2.4);
    };
    const double luminance =
        0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
    return 1.05 / (luminance + 0.05);
}
