#pragma once

#include <QImage>

class QGraphicsScene;

namespace OvTest {

/// Paints the whole of \a scene on black, one pixel for each scene unit.
QImage renderScene(QGraphicsScene &scene);

} // namespace OvTest
