#pragma once

#include <QColor>
#include <QImage>

class QGraphicsScene;

namespace OvTest {

/// Paints the whole of \a scene on black, one pixel for each scene unit.
QImage renderScene(QGraphicsScene &scene);

/// The contrast with white of \a color as it shows over white: 1 to 21, by the relative luminance of sRGB.
double contrastOnWhite(const QColor &color);

} // namespace OvTest
