// The colours of one paint of the grid. They come from the widget's palette (the desktop's
// theme), in the group of the widget's state, unless the grid was given colours of its own;
// either way change marks and the cursor are kept readable against the cells they sit on.
#pragma once

#include "bytegrid/gui/Appearance.h"

#include <QColor>
#include <QPalette>

namespace bytegrid {

struct GridColours {
    QColor back;          // cells of even rows
    QColor alternateBack; // cells of odd rows
    QColor text;
    QColor bandBack; // header and status rows
    QColor bandText;
    QColor selectionBack;
    QColor selectionText;
    QColor changedText; // bytes changed since the last attach or save
    QColor cursor;      // the cursor's fill, bar and frame; its digit takes back
};

[[nodiscard]] GridColours gridColours(const QPalette& palette, QPalette::ColorGroup group,
                                      const Appearance& appearance);

} // namespace bytegrid
