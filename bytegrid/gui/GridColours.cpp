#include "bytegrid/gui/GridColours.h"

#include "bytegrid/gui/Contrast.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace bytegrid {

namespace {

QColor colourOf(COLORREF colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
                  static_cast<int>(colour >> 16 & 0xFF));
}

QColor mixed(const QColor& base, const QColor& tint, float share) {
    QColor c;
    c.setRgbF(base.redF() * (1 - share) + tint.redF() * share,
              base.greenF() * (1 - share) + tint.greenF() * share,
              base.blueF() * (1 - share) + tint.blueF() * share);
    return c;
}

// A red of the kind editors mark changes with; withContrast moves it to the backgrounds.
const QColor kChangeMark(0xC0, 0x00, 0x00);

// Hue distance in degrees, 0..180.
int hueDistance(const QColor& a, const QColor& b) {
    const int d = std::abs(a.hsvHue() - b.hsvHue()) % 360;
    return std::min(d, 360 - d);
}

// A mark must tell itself from the text by its hue, not only by its lightness: lightened to
// reach a dark background, plain red turns a pink that reads as white text. So the mark keeps
// a vivid colour (lightness within bounds, full saturation), a hue away from the text's when
// the text has one, and the contrast against every background; red first, then the warm hues,
// then blue and magenta.
QColor changeMark(const QColor& text, std::initializer_list<QColor> backgrounds) {
    constexpr int kHues[] = {0, 15, 30, 45, 200, 290};
    constexpr int kApart = 45;
    constexpr float kMostLight = 0.75F;
    constexpr float kLeastLight = 0.22F;
    const bool textHasHue = text.hsvSaturationF() >= 0.3F;
    double darkest = 1.0;
    for (const QColor& back : backgrounds) {
        darkest = std::min(darkest, relativeLuminance(back));
    }
    const bool lighter = darkest < 0.18;
    for (const int hue : kHues) {
        const QColor pure = QColor::fromHsl(hue, 255, 128);
        if (textHasHue && hueDistance(pure, text) < kApart) {
            continue;
        }
        for (int i = 0; i <= 50; ++i) {
            const float step = static_cast<float>(i) / 50;
            const float lightness =
                lighter ? 0.5F + (kMostLight - 0.5F) * step : 0.5F - (0.5F - kLeastLight) * step;
            const QColor candidate = QColor::fromHslF(hue / 360.0F, 1.0F, lightness).toRgb();
            bool readable = true;
            for (const QColor& back : backgrounds) {
                readable = readable && contrastRatio(candidate, back) >= kReadableContrast;
            }
            if (readable) {
                return candidate;
            }
        }
    }
    return withContrast(kChangeMark, backgrounds);
}

} // namespace

GridColours gridColours(const QPalette& palette, QPalette::ColorGroup group,
                        const Appearance& appearance) {
    const bool disabled = group == QPalette::Disabled;
    GridColours c;
    if (appearance.ownColours) {
        c.back = colourOf(appearance.backColour);
        c.alternateBack = c.back;
        // A disabled grid greys its text whatever its own colours.
        c.text = disabled ? palette.color(group, QPalette::Text) : colourOf(appearance.textColour);
        c.bandBack = mixed(c.back, c.text, 0.1F);
        c.bandText = c.text;
    } else {
        c.back = palette.color(group, QPalette::Base);
        c.alternateBack = palette.color(group, QPalette::AlternateBase);
        c.text = palette.color(group, QPalette::Text);
        c.bandBack = palette.color(group, QPalette::Button);
        c.bandText = palette.color(group, QPalette::ButtonText);
    }
    c.selectionBack = palette.color(group, QPalette::Highlight);
    c.selectionText = palette.color(group, QPalette::HighlightedText);
    if (disabled) {
        c.changedText = c.text;
        c.cursor = c.text;
    } else {
        c.changedText = changeMark(c.text, {c.back, c.alternateBack});
        c.cursor = withContrast(c.text, {c.back, c.alternateBack});
    }
    return c;
}

} // namespace bytegrid
