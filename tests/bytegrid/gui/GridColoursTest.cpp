// Colours of the grid from a palette: contrast of change marks and the cursor in light, dark
// and poorly contrasting themes, and own colours where the grid was given them.
#include "bytegrid/gui/GridColours.h"
#include "bytegrid/gui/Contrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace bytegrid {
namespace {

QPalette paletteOf(QColor base, QColor alternate, QColor text) {
    QPalette palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, alternate);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, alternate);
        palette.setColor(group, QPalette::ButtonText, text);
    }
    return palette;
}

TEST(ContrastTest, RatiosOfKnownPairs) {
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
    const QColor kept(0x20, 0x20, 0x80);
    EXPECT_EQ(withContrast(kept, {Qt::white}), kept) << "already readable: unchanged";
}

// A mark differs from plain text by more than lightness: a vivid colour beside grey text, or a
// hue well away from coloured text.
bool TellsFromText(const QColor& mark, const QColor& text) {
    if (text.hsvSaturationF() < 0.3F) {
        return mark.hsvSaturationF() >= 0.45F;
    }
    const int d = std::abs(mark.hsvHue() - text.hsvHue()) % 360;
    return std::min(d, 360 - d) >= 40 && mark.hsvSaturationF() >= 0.45F;
}

struct Theme {
    const char* name;
    QColor base, alternate, text;
};

TEST(GridColoursTest, ChangeMarksAndCursorStayReadableOnEveryTheme) {
    const Theme themes[] = {
        {"light", Qt::white, QColor(0xF7, 0xF7, 0xF7), Qt::black},
        {"dark", QColor(0x1E, 0x1E, 0x1E), QColor(0x2A, 0x2A, 0x2A), QColor(0xE6, 0xE6, 0xE6)},
        {"darker", QColor(0x30, 0x30, 0x30), QColor(0x3C, 0x3C, 0x3C), QColor(0xC0, 0xC0, 0xC0)},
        {"mid grey", QColor(0x80, 0x80, 0x80), QColor(0x88, 0x88, 0x88), Qt::black},
        {"faint text", QColor(0x50, 0x50, 0x50), QColor(0x50, 0x50, 0x50),
         QColor(0x70, 0x70, 0x70)},
        {"red base", QColor(0xC0, 0x00, 0x00), QColor(0xB0, 0x00, 0x00), Qt::white},
    };
    for (const Theme& theme : themes) {
        const GridColours c =
            gridColours(paletteOf(theme.base, theme.alternate, theme.text), QPalette::Active, {});
        EXPECT_EQ(c.back, theme.base) << theme.name;
        EXPECT_EQ(c.alternateBack, theme.alternate) << theme.name;
        for (const QColor& back : {c.back, c.alternateBack}) {
            EXPECT_GE(contrastRatio(c.changedText, back), kReadableContrast) << theme.name;
            EXPECT_GE(contrastRatio(c.cursor, back), kReadableContrast) << theme.name;
        }
        if (theme.base.lightness() > 60 && theme.base.red() < 0x90) {
            EXPECT_GT(c.changedText.red(), c.changedText.green() + 40) << theme.name << ": red";
        }
        EXPECT_TRUE(TellsFromText(c.changedText, c.text)) << theme.name;
    }
}

TEST(GridColoursTest, ChangeMarksTellThemselvesFromTheTextByHue) {
    // The fault seen: on a dark palette red lightened to #FFC6C6, a pink read as white text.
    EXPECT_FALSE(TellsFromText(QColor(0xFF, 0xC6, 0xC6), QColor(0xE6, 0xE6, 0xE6)));
    // Own colours whose text is itself red take a mark of another hue.
    for (const COLORREF back : {COLORREF{0xFFFFFF}, COLORREF{0x000000}}) {
        Appearance own;
        own.ownColours = true;
        own.textColour = 0x0000C0; // red
        own.backColour = back;
        const GridColours c =
            gridColours(paletteOf(Qt::white, Qt::white, Qt::black), QPalette::Active, own);
        EXPECT_TRUE(TellsFromText(c.changedText, c.text)) << std::hex << back;
        EXPECT_GE(contrastRatio(c.changedText, c.back), kReadableContrast) << std::hex << back;
    }
}

TEST(GridColoursTest, OwnColoursAndTheDisabledGroup) {
    QPalette palette = paletteOf(Qt::black, Qt::black, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0x10, 0x10, 0x10));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x60, 0x60, 0x60));
    Appearance own;
    own.ownColours = true;
    own.textColour = 0x0000FF; // red
    own.backColour = 0x00FF00; // green
    const GridColours c = gridColours(palette, QPalette::Active, own);
    EXPECT_EQ(c.back, QColor(0, 0xFF, 0));
    EXPECT_EQ(c.alternateBack, c.back) << "own colours do not alternate";
    EXPECT_EQ(c.text, QColor(0xFF, 0, 0));

    const GridColours disabled = gridColours(palette, QPalette::Disabled, {});
    EXPECT_EQ(disabled.back, QColor(0x10, 0x10, 0x10));
    EXPECT_EQ(disabled.text, QColor(0x60, 0x60, 0x60));
    EXPECT_EQ(disabled.changedText, disabled.text) << "no marks while disabled";
}

} // namespace
} // namespace bytegrid
