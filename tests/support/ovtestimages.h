#pragma once

#include <QColor>
#include <QImage>
#include <QStringList>

#include <functional>

class QGraphicsScene;

namespace OvTest {

/// Paints the whole of \a scene on black, one pixel for each scene unit.
QImage renderScene(QGraphicsScene &scene);

/// The contrast of two opaque colours: 1 to 21, by the relative luminance of sRGB.
double contrast(const QColor &first, const QColor &second);
/// The contrast with white of \a color as it shows over white.
double contrastOnWhite(const QColor &color);

/// Paints \a scene on white as it is, and again without its QGraphicsTextItems and after
/// \a hidePaintedTexts, which hides the texts that items paint themselves. Both have one pixel for each
/// scene unit; the text items are shown again.
QPair<QImage, QImage> renderWithAndWithoutTexts(QGraphicsScene &scene,
                                                const std::function<void()> &hidePaintedTexts = {});

/// The backgrounds on which texts in \a drawn reach less than 4.5 to 1, as "#rrggbb at 2.61"; \a bare
/// is the same picture without the texts. A text's contrast is that of its strongest pixel with the
/// background around it, the colour that most of the pixels nearby have without the texts, so that a
/// thin line through a text does not count. Backgrounds are told apart in steps of 32 of each channel,
/// and those below fewer than 20 text pixels are left out.
QStringList illegibleTexts(const QImage &drawn, const QImage &bare);

} // namespace OvTest
