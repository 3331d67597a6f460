// The status row as assistive technology and the mouse meet it: a child of the grid's viewport
// lying over the band where the painter draws the row. It paints nothing itself (the row is
// drawn with the rest of the grid, in one pass) but holds the text painted there. Its accessible
// object is a status bar named with exactly that text; when the row could not show the richest
// text, the whole text is its description and its tooltip, so nothing is cut silently.
#pragma once

#include "bytegrid/core/StatusText.h"

#include <QWidget>

namespace bytegrid {

class StatusRow final : public QWidget {
public:
    explicit StatusRow(QWidget* viewport);

    // The text now painted; tells a listening reader when it changed.
    void setLine(const StatusLine& line);
    [[nodiscard]] const StatusLine& line() const { return m_line; }

private:
    StatusLine m_line;
};

} // namespace bytegrid
