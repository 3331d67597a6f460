// Contrast between colours as screen-reading guidelines measure it: the ratio of relative
// luminances (with 0.05 of flare added to both), from 1 (same) to 21 (black on white).
#pragma once

#include <QColor>

#include <initializer_list>

namespace bytegrid {

inline constexpr double kReadableContrast = 4.5;

[[nodiscard]] double relativeLuminance(const QColor& colour);
[[nodiscard]] double contrastRatio(const QColor& a, const QColor& b);

// The colour of the same hue nearest in lightness to the one given that keeps the ratio
// against every background: darker on light backgrounds, lighter on dark ones. When no
// lightness of that hue reaches it, black or white, whichever contrasts more.
[[nodiscard]] QColor withContrast(const QColor& colour, std::initializer_list<QColor> backgrounds,
                                  double ratio = kReadableContrast);

} // namespace bytegrid
