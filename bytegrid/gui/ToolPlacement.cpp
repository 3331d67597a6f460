/*
 * Positions a tool window near its owner, styles it like the owner and hands the focus back to the
 * grid on closing. rowsAroundCursor turns the grid's cursor into a global rectangle that can serve
 * placeBeside as keepClear. The functions keep no state; they read the widgets' geometry at the
 * moment of the call, so a tool needs its final size before it is placed.
 */
#include "bytegrid/gui/ToolPlacement.h"

#include "bytegrid/gui/GridPainter.h"
#include "bytegrid/gui/GridView.h"

#include <QScreen>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace bytegrid {

void adoptOwnersLook(QWidget& tool, const QWidget* owner) {
    tool.setAttribute(Qt::WA_WindowPropagation); // follows the owner's palette from now on
    if (owner != nullptr) {
        tool.setFont(owner->font());
    }
}

namespace {

// The area a and b share, 0 when they are apart; 100 by 50 common pixels give 5000. Widening the
// width first forms the product in 64 bits.
std::int64_t overlap(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : std::int64_t{both.width()} * both.height();
}

} // namespace

void placeBeside(QWidget& tool, const QWidget& owner, QRect keepClear) {
    const QRect frame = owner.frameGeometry();
    const QScreen* screen = owner.screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    const int gap = 8;
    const QSize size = tool.frameGeometry().size();
    const std::array<QPoint, 4> beside = {
        QPoint(frame.right() + gap, frame.top()),
        QPoint(frame.left() - gap - size.width(), frame.top()),
        QPoint(frame.left(), frame.bottom() + gap),
        QPoint(frame.left(), frame.top() - gap - size.height()),
    };
    if (!room.isValid()) {
        tool.move(beside[0]);
        return;
    }
    for (const QPoint& at : beside) {
        if (room.contains(QRect(at, size))) {
            tool.move(at);
            return;
        }
    }
    // No room beside it: of the places within the screen (each side's, and the screen's
    // corners), the one that hides the least of what must stay clear.
    const QRect clear = keepClear.isEmpty() ? frame : keepClear;
    // Pulls a place back into room. QRect::right() is the last pixel inside, hence the + 1: in a
    // room from 0 to 1919 a tool 300 wide starts at 1620 at most. std::max keeps the upper bound
    // from falling below the lower, which std::clamp forbids; a tool larger than the room starts
    // at its left or top edge.
    const auto inside = [&](QPoint at) {
        return QPoint(
            std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width() + 1)),
            std::clamp(at.y(), room.top(),
                       std::max(room.top(), room.bottom() - size.height() + 1)));
    };
    std::vector<QPoint> places;
    for (const QPoint& at : beside) {
        places.push_back(inside(at));
    }
    for (const QPoint& corner :
         {room.topLeft(), room.topRight(), room.bottomLeft(), room.bottomRight()}) {
        places.push_back(inside(
            corner -
            QPoint(corner == room.topRight() || corner == room.bottomRight() ? size.width() : 0,
                   corner == room.bottomLeft() || corner == room.bottomRight() ? size.height()
                                                                               : 0)));
    }
    // min_element keeps the first of equals, so a tie goes to the earlier place: right, left,
    // below, above, then the corners.
    const QPoint best = *std::min_element(places.begin(), places.end(), [&](QPoint a, QPoint b) {
        return overlap(QRect(a, size), clear) < overlap(QRect(b, size), clear);
    });
    tool.move(best);
}

QRect rowsAroundCursor(const QWidget* grid) {
    const auto* view = qobject_cast<const GridView*>(grid);
    if (view == nullptr) {
        return {};
    }
    constexpr int kAround = 3; // rows above and below the cursor's
    const Layout& layout = view->session().layout();
    const QRect rows = GridPainter::rowsRect(layout, view->viewport()->size());
    // Signed, because the cursor's row may lie above the first row shown.
    const auto row = static_cast<std::int64_t>(layout.rowOf(view->session().cursor().offset)) -
                     static_cast<std::int64_t>(view->firstRow());
    // With rows.top() 30, rows 20 high and the cursor in row 10, the band runs from 170 to 309,
    // seven rows. For a cursor scrolled far out of view both ends clamp to the same edge, which
    // leaves a strip one pixel high.
    const auto top = std::clamp<std::int64_t>(rows.top() + (row - kAround) * layout.rowHeight(),
                                              rows.top(), rows.bottom());
    const auto bottom = std::clamp<std::int64_t>(
        rows.top() + (row + kAround + 1) * layout.rowHeight() - 1, rows.top(), rows.bottom());
    const QRect near(rows.left(), static_cast<int>(top), rows.width(),
                     static_cast<int>(bottom - top + 1));
    return QRect(view->viewport()->mapToGlobal(near.topLeft()), near.size());
}

void showToolMessage(QLabel& line, const QString& text) {
    line.setText(text);
    line.setAccessibleName(text.isEmpty() ? QStringLiteral("Message: none")
                                          : QStringLiteral("Message: ") + text);
}

void closeToGrid(QWidget& tool, QWidget* grid) {
    tool.close();
    if (grid != nullptr) {
        grid->window()->activateWindow();
        grid->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace bytegrid
