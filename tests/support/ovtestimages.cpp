#include "tests/support/ovtestimages.h"

#include <QGraphicsScene>
#include <QPainter>

QImage OvTest::renderScene(QGraphicsScene &scene)
{
    QImage image(scene.sceneRect().size().toSize(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    scene.render(&painter, image.rect(), scene.sceneRect());
    return image;
}
