// A check of the grid's font against the stored height, which is the line height.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <gtest/gtest.h>

// The largest font whose lines fit in the height.
inline ::testing::AssertionResult LinesFit(const QFont& font, int lineHeight) {
    QFont larger = font;
    larger.setPixelSize(font.pixelSize() + 1);
    if (QFontMetrics(font).height() > lineHeight) {
        return ::testing::AssertionFailure() << "lines of " << QFontMetrics(font).height() << " px";
    }
    if (QFontMetrics(larger).height() <= lineHeight) {
        return ::testing::AssertionFailure() << "a larger font would fit too";
    }
    return ::testing::AssertionSuccess();
}
