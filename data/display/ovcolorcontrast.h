#pragma once

#include "data/ovdata_export.h"

#include <QColor>

/// How well colours stand out from each other, by the relative luminance of sRGB (WCAG).
namespace OvColorContrast {

/// The least contrast at which text reads well (WCAG level AA).
constexpr double LegibleText = 4.5;

/// \a color as it shows when drawn over the opaque \a backdrop: translucency blends the two.
OVDATA_EXPORT QColor shownOver(const QColor &color, const QColor &backdrop);
/// The contrast of two opaque colours: 1 for the same luminance up to 21 for black on white.
OVDATA_EXPORT double ratio(const QColor &first, const QColor &second);
/// Black or white, whichever stands out more from the opaque \a background: at least 4.58 to 1.
OVDATA_EXPORT QColor textColorOn(const QColor &background);

} // namespace OvColorContrast
