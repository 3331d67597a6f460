#include "bytegrid/gui/GridColours.h"

#include "bytegrid/gui/Contrast.h"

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
        c.changedText = withContrast(kChangeMark, {c.back, c.alternateBack});
        c.cursor = withContrast(c.text, {c.back, c.alternateBack});
    }
    return c;
}

} // namespace bytegrid
