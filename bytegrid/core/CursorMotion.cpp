/*
 * Works out where a cursor place, or an edge between bytes, lands after a motion. movePlace first
 * clamps the place it is given, then sends row and page motions to moveRows, Start and End to
 * firstPlace and endPlace, and the rest to moveHex or moveAscii by area. Hex motions turn the
 * place into a slot number, do their arithmetic there and turn it back. moveEdge is separate: it
 * works on plain byte offsets from 0 to the data length. Nothing is stored; the Layout passed in
 * decides which places exist.
 */
#include "bytegrid/core/CursorMotion.h"

#include <algorithm>

namespace bytegrid {

namespace {

// Hex places in the order they are shown, numbered over the whole buffer.
struct HexSlots {
    const Layout& layout;

    [[nodiscard]] std::uint64_t perUnit() const {
        return static_cast<std::uint64_t>(layout.unitDigits());
    }
    [[nodiscard]] std::uint64_t slotOf(const GridPosition& p) const {
        // With four digits a unit, digit 1 of unit 3 is slot 13, and place(13) divides it back
        // into 3 and 1. Neighbouring slots are thus neighbours on screen, whatever the byte order
        // within a unit.
        return layout.unitOf(p) * perUnit() + static_cast<std::uint64_t>(layout.digitOf(p));
    }
    [[nodiscard]] GridPosition place(std::uint64_t slot) const {
        return layout.hexPlace(slot / perUnit(), static_cast<int>(slot % perUnit()));
    }
    [[nodiscard]] bool valid(std::uint64_t slot) const { return layout.isValid(place(slot)); }
    // Invalid places between valid ones are the missing bytes of a partial unit, never more
    // than a unit's digits, so a search of that reach finds the next valid place if any.
    [[nodiscard]] std::optional<std::uint64_t> next(std::uint64_t slot) const {
        for (std::uint64_t s = slot + 1; s <= slot + perUnit() + 1; ++s) {
            if (valid(s)) {
                return s;
            }
        }
        return std::nullopt;
    }
    [[nodiscard]] std::optional<std::uint64_t> previous(std::uint64_t slot) const {
        // The test s-- > 0 compares before it decrements, so slot 0 ends the loop at once instead
        // of trying a wrapped number; the first slot tried is slot - 1.
        for (std::uint64_t s = slot; s-- > 0 && slot - s <= perUnit() + 1;) {
            if (valid(s)) {
                return s;
            }
        }
        return std::nullopt;
    }
    [[nodiscard]] std::optional<std::uint64_t> first() const {
        // Slot 0 itself can be a missing byte when the first unit is partial, hence the search
        // onward.
        return valid(0) ? std::optional<std::uint64_t>(0) : next(0);
    }
    [[nodiscard]] std::optional<std::uint64_t> last() const {
        const std::uint64_t length = layout.dataLength();
        const auto unit = static_cast<std::uint64_t>(layout.unitBytes());
        std::uint64_t slot = 0;
        if (layout.hasAppendPlace()) {
            // Single-byte units end on the append place's first digit: length 5 gives slot 10.
            // Wider units end on the last digit of the unit that holds the offset length: with
            // 2-byte units of four digits, length 5 gives (5 / 2 + 1) * 4 - 1 = 11.
            slot = unit == 1 ? 2 * length : (length / unit + 1) * perUnit() - 1;
        } else if (length == 0) {
            return std::nullopt;
        } else {
            // Taking length - 1 finds the unit of the last byte, so a full last unit is not
            // passed: with 2-byte units of four digits, length 4 ends at slot 7 and length 5 at
            // slot 11.
            slot = ((length - 1) / unit + 1) * perUnit() - 1;
        }
        return slot;
    }
};

// The append place counts as one offset past the data, so even an empty buffer has an ASCII place
// when it is offered.
std::optional<std::uint64_t> lastAsciiOffset(const Layout& layout) {
    if (!layout.showsAscii()) {
        return std::nullopt;
    }
    if (layout.hasAppendPlace()) {
        return layout.dataLength();
    }
    if (layout.dataLength() == 0) {
        return std::nullopt;
    }
    return layout.dataLength() - 1;
}

// The same column, rows away (negative: up); the last place when that is past the end but on
// a later row; the place itself when nothing fits.
GridPosition moveRows(const Layout& layout, const GridPosition& from, std::int64_t rows) {
    const std::uint64_t perRow = layout.bytesPerRow();
    const std::uint64_t row = layout.rowOf(from.offset);
    GridPosition target = from;
    if (rows < 0) {
        // Going up stops at row 0 with the column kept: five rows up from row 2 moves only two.
        const std::uint64_t up = std::min(row, static_cast<std::uint64_t>(-rows));
        target.offset -= up * perRow;
        return target;
    }
    const std::uint64_t last = layout.displayedRowCount() == 0 ? 0 : layout.displayedRowCount() - 1;
    // The inner min keeps the unsigned subtraction from wrapping when row lies beyond the last
    // displayed row; the move is then zero rows.
    const std::uint64_t down =
        std::min(last - std::min(last, row), static_cast<std::uint64_t>(rows));
    target.offset += down * perRow;
    if (layout.isValid(target)) {
        return target;
    }
    // The column may not exist in a short last row. With 16 bytes a row, 20 bytes and no append
    // place, Down from ASCII offset 10 aims at 26 and lands on 19; the row check keeps a place
    // already on the last row from sliding sideways.
    const std::optional<GridPosition> end = lastPlace(layout, from.area);
    if (end && layout.rowOf(end->offset) > row) {
        return *end;
    }
    return from;
}

GridPosition moveHex(const Layout& layout, const GridPosition& from, Motion motion) {
    const HexSlots slots{layout};
    const std::uint64_t slot = slots.slotOf(from);
    const std::uint64_t rowSlots = static_cast<std::uint64_t>(layout.columns()) * slots.perUnit();
    // Integer division rounds down to the row's first slot: with 32 slots a row, slot 45 belongs
    // to the row starting at 32.
    const std::uint64_t rowFirst = slot / rowSlots * rowSlots;
    std::optional<std::uint64_t> to;
    switch (motion) {
    case Motion::Left:
        to = slots.previous(slot);
        break;
    case Motion::Right:
        to = slots.next(slot);
        break;
    case Motion::RowStart:
        to = slots.valid(rowFirst) ? std::optional(rowFirst) : slots.next(rowFirst);
        // The search for a valid slot may run into the next row; such a result is dropped, and the
        // cursor stays where it was.
        if (to && *to >= rowFirst + rowSlots) {
            to.reset();
        }
        break;
    case Motion::RowEnd: {
        const std::optional<std::uint64_t> last = slots.last();
        if (last) {
            to = std::min(rowFirst + rowSlots - 1, *last);
        }
        break;
    }
    default:
        return from;
    }
    return to ? slots.place(*to) : from;
}

GridPosition moveAscii(const Layout& layout, const GridPosition& from, Motion motion) {
    const std::optional<std::uint64_t> last = lastAsciiOffset(layout);
    if (!last) {
        return from;
    }
    const std::uint64_t perRow = layout.bytesPerRow();
    GridPosition to = from;
    switch (motion) {
    case Motion::Left:
        to.offset = from.offset == 0 ? 0 : from.offset - 1;
        break;
    case Motion::Right:
        to.offset = std::min(from.offset + 1, *last);
        break;
    case Motion::RowStart:
        // With 16 bytes a row, offset 37 goes to 32 here, and RowEnd takes it to 47 or to the last
        // place if that comes sooner.
        to.offset = from.offset / perRow * perRow;
        break;
    case Motion::RowEnd:
        to.offset = std::min(from.offset / perRow * perRow + perRow - 1, *last);
        break;
    default:
        break;
    }
    return to;
}

} // namespace

std::optional<GridPosition> firstPlace(const Layout& layout, Area area) {
    if (area == Area::Ascii) {
        if (!lastAsciiOffset(layout)) {
            return std::nullopt;
        }
        return GridPosition{0, 0, Area::Ascii};
    }
    const HexSlots slots{layout};
    const std::optional<std::uint64_t> slot = slots.first();
    return slot ? std::optional(slots.place(*slot)) : std::nullopt;
}

std::optional<GridPosition> lastPlace(const Layout& layout, Area area) {
    if (area == Area::Ascii) {
        const std::optional<std::uint64_t> last = lastAsciiOffset(layout);
        return last ? std::optional(GridPosition{*last, 0, Area::Ascii}) : std::nullopt;
    }
    const HexSlots slots{layout};
    const std::optional<std::uint64_t> slot = slots.last();
    return slot ? std::optional(slots.place(*slot)) : std::nullopt;
}

std::optional<GridPosition> endPlace(const Layout& layout, Area area) {
    // End goes to the first digit of the append unit, where lastPlace would give that unit's last
    // digit.
    if (area == Area::Hex && layout.hasAppendPlace() && layout.unitBytes() > 1) {
        return layout.hexPlace(layout.dataLength() / static_cast<std::uint64_t>(layout.unitBytes()),
                               0);
    }
    return lastPlace(layout, area);
}

GridPosition movePlace(const Layout& layout, const GridPosition& from, Motion motion,
                       std::uint64_t pageRows) {
    // The helpers rely on a clamped start, for instance an ASCII place only while that area is
    // shown. A page of 0 rows counts as one, so the page keys still move.
    const GridPosition start = clampPlace(layout, from);
    const auto page = static_cast<std::int64_t>(std::max<std::uint64_t>(pageRows, 1));
    switch (motion) {
    case Motion::Up:
        return moveRows(layout, start, -1);
    case Motion::Down:
        return moveRows(layout, start, 1);
    case Motion::PageUp:
        return moveRows(layout, start, -page);
    case Motion::PageDown:
        return moveRows(layout, start, page);
    case Motion::Start:
        return firstPlace(layout, start.area).value_or(start);
    case Motion::End:
        return endPlace(layout, start.area).value_or(start);
    default:
        return start.area == Area::Ascii ? moveAscii(layout, start, motion)
                                         : moveHex(layout, start, motion);
    }
}

// An edge lies before the byte at its offset, so length, behind the last byte, is a legal result.
// Unlike moveRows, Up and Down do not keep the column at the ends but run to 0 or length.
std::uint64_t moveEdge(const Layout& layout, std::uint64_t edge, Motion motion,
                       std::uint64_t pageRows) {
    const std::uint64_t length = layout.dataLength();
    const auto unit = static_cast<std::uint64_t>(layout.unitBytes());
    const std::uint64_t perRow = layout.bytesPerRow();
    const std::uint64_t page = std::max<std::uint64_t>(pageRows, 1) * perRow;
    edge = std::min(edge, length);
    switch (motion) {
    case Motion::Left:
        // Goes to the nearest unit boundary strictly before the edge: with 4-byte units, 6 goes to
        // 4 and 4 goes to 0. Right does the reverse, 4 or 6 going to 8, capped at length.
        return edge == 0 ? 0 : (edge - 1) / unit * unit;
    case Motion::Right:
        return std::min(edge / unit * unit + unit, length);
    case Motion::Up:
        return edge >= perRow ? edge - perRow : 0;
    case Motion::Down:
        // Comparing the distance left, rather than edge + perRow, cannot overflow, since edge was
        // capped at length above.
        return length - edge >= perRow ? edge + perRow : length;
    case Motion::PageUp:
        return edge >= page ? edge - page : 0;
    case Motion::PageDown:
        return length - edge >= page ? edge + page : length;
    case Motion::RowStart:
        return edge / perRow * perRow;
    case Motion::RowEnd:
        // An edge on a row boundary counts as the start of the following row: with 16 bytes a row,
        // 48 goes to 64, while RowStart leaves it at 48.
        return std::min(edge / perRow * perRow + perRow, length);
    case Motion::Start:
        return 0;
    case Motion::End:
        return length;
    }
    return edge;
}

GridPosition clampPlace(const Layout& layout, const GridPosition& place) {
    GridPosition p = place;
    if (p.area == Area::Ascii && !layout.showsAscii()) {
        // The area is settled first, because the nibble rule and the validity test below both
        // depend on it.
        p.area = Area::Hex;
    }
    if (p.area == Area::Ascii) {
        p.nibble = 0;
    }
    p.nibble = std::clamp(p.nibble, 0, 1);
    if (layout.isValid(p)) {
        return p;
    }
    const std::optional<GridPosition> last = lastPlace(layout, p.area);
    if (!last) {
        // With no place at all in the area, offset 0 is returned as a fixed fallback, so a caller
        // cannot take the result as proof that the place is valid.
        return GridPosition{0, 0, p.area};
    }
    // Invalid places are all at the end: past it, a missing byte of the last unit, or the
    // low digit of the append place.
    return *last;
}

} // namespace bytegrid
