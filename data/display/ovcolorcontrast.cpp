/*
 * Turns sRGB colours into relative luminances, whose ratio tells how well one colour stands out
 * from another. The ratio ignores alpha, so a translucent colour has to pass through shownOver()
 * first.
 */
#include "data/display/ovcolorcontrast.h"

#include <cmath>

namespace {

double relativeLuminance(const QColor &color)
{
    // Undoes the sRGB gamma, because the weights below apply to linear light: a channel of 0.5
    // becomes about 0.214.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

} // namespace

QColor OvColorContrast::shownOver(const QColor &color, const QColor &backdrop)
{
    const double opacity = color.alphaF();
    const auto blend = [opacity](double channel, double below) { return channel * opacity + below * (1.0 - opacity); };
    return QColor::fromRgbF(blend(color.redF(), backdrop.redF()), blend(color.greenF(), backdrop.greenF()),
                            blend(color.blueF(), backdrop.blueF()));
}

double OvColorContrast::ratio(const QColor &first, const QColor &second)
{
    // The flare of a screen: 0.05 of white.
    constexpr double Flare = 0.05;
    const double a = relativeLuminance(first) + Flare;
    const double b = relativeLuminance(second) + Flare;
    return a > b ? a / b : b / a;
}

QColor OvColorContrast::textColorOn(const QColor &background)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // Black wins a tie. The two ratios meet at a luminance of about 0.18, where both are about
    // 4.58.
    return ratio(black, background) >= ratio(white, background) ? black : white;
}
