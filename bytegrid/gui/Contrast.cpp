/*
 * Measures contrast by the WCAG formulas and shifts a colour's lightness until it stands out
 * enough from a set of backgrounds. withContrast() judges a colour by its worst background,
 * through leastContrast().
 */
#include "bytegrid/gui/Contrast.h"

#include <algorithm>
#include <cmath>

namespace bytegrid {

namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double leastContrast(const QColor& colour, std::initializer_list<QColor> backgrounds) {
    // The highest ratio there is, white on black: 1.05 / 0.05 = 21. An empty list therefore meets
    // any ratio up to 21.
    double least = 21.0;
    for (const QColor& back : backgrounds) {
        least = std::min(least, contrastRatio(colour, back));
    }
    return least;
}

} // namespace

double relativeLuminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor withContrast(const QColor& colour, std::initializer_list<QColor> backgrounds, double ratio) {
    if (leastContrast(colour, backgrounds) >= ratio) {
        return colour;
    }
    double darkest = 1.0;
    for (const QColor& back : backgrounds) {
        darkest = std::min(darkest, relativeLuminance(back));
    }
    // Away from the backgrounds: lighter when even the darkest of them is dark.
    const bool lighter = darkest < 0.18;
    const QColor hsl = colour.toHsl();
    const float hue = hsl.hslHueF();
    const float saturation = hsl.hslSaturationF();
    const float start = hsl.lightnessF();
    constexpr int kSteps = 100;
    for (int i = 1; i <= kSteps; ++i) {
        const float step = static_cast<float>(i) / kSteps;
        // Goes evenly from the start to white or black: from 0.4, step 0.5 gives 0.7 going lighter
        // or 0.2 going darker. The first that passes is the closest to the original.
        const float lightness = lighter ? start + (1.0F - start) * step : start * (1.0F - step);
        const QColor candidate = QColor::fromHslF(hue, saturation, lightness).toRgb();
        if (leastContrast(candidate, backgrounds) >= ratio) {
            return candidate;
        }
    }
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // No step was enough, so the better extreme is returned, even if it misses the ratio.
    return leastContrast(black, backgrounds) >= leastContrast(white, backgrounds) ? black : white;
}

} // namespace bytegrid
