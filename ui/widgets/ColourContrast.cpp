/*
 * Computes the contrast ratio of two colours from their luminance, and searches for a readable
 * shade by moving the HSL lightness one step at a time, with hue and saturation kept.
 */
#include "ui/widgets/ColourContrast.h"

#include <algorithm>
#include <cmath>

namespace {

double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

} // namespace

double contrastRatio(const QColor &first, const QColor &second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Where the direction turns, at luminance 0.18, black gives 0.23 / 0.05 = 4.6 and white 1.05 /
// 0.23 = 4.57, so either end still reaches the default 4.5.
QColor readableOn(const QColor &colour, const QColor &background, double ratio)
{
    if (contrastRatio(colour, background) >= ratio)
        return colour;
    // Away from the background: darker on a light one, lighter on a dark one.
    const bool darken = luminance(background) > 0.18;
    const QColor hsl = colour.toHsl();
    for (int step = 1; step <= 255; ++step) {
        const int lightness = darken ? hsl.lightness() - step : hsl.lightness() + step;
        if (lightness < 0 || lightness > 255)
            break;
        const QColor candidate =
            QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness).toRgb();
        if (contrastRatio(candidate, background) >= ratio)
            return candidate;
    }
    // Reached when no step meets the ratio; black or white may then fall short of it.
    return darken ? QColor(Qt::black) : QColor(Qt::white);
}
