/*
 * Carries out the grid's commands on the document and keeps the cursor and selection in step with
 * it. A command opens with begin(), which syncs and clears the message; an edit then checks that
 * writing is allowed, calls the document, hands the new length to the layout and only then places
 * the cursor, because places are clamped against the layout's length. The selection is not stored
 * as a range: it is worked out on request from m_anchor and the cursor. An edit that fails ends in
 * refuse(), which sets the message and returns false.
 */
#include "bytegrid/core/EditSession.h"

#include "bytegrid/core/HexDigits.h"

#include <algorithm>
#include <array>

namespace bytegrid {

namespace {

// Both bounds are accepted. Where char is signed, bytes from 0x80 up are negative and fail the
// lower bound; where it is unsigned, they fail the upper one.
constexpr char kFirstPrintable = 0x20;
constexpr char kLastPrintable = 0x7E;

} // namespace

EditSession::EditSession(std::shared_ptr<Document> document, std::shared_ptr<Layout> layout)
    : m_document(std::move(document)), m_layout(std::move(layout)) {
    // Dereferences both pointers, so neither may be null.
    sync();
}

// The layout gets the length and the append place first, since firstPlace() and clampPlace() below
// work from the layout.
void EditSession::sync() {
    const std::uint64_t generation = m_document->generation();
    m_layout->setDataLength(m_document->length());
    m_layout->setAppendPlace(m_document->hasBuffer() && !m_readOnly);
    // Another generation means the old offsets refer to other content, so the cursor, the anchor
    // and the drag origin are all dropped. The column is kept if it is still shown.
    if (generation != m_generation) {
        m_generation = generation;
        const Area area = m_layout->showsAscii() ? m_cursor.area : Area::Hex;
        m_cursor = firstPlace(*m_layout, area).value_or(GridPosition{0, 0, area});
        m_anchor.reset();
        m_dragOrigin.reset();
    }
    const std::uint64_t length = m_layout->dataLength();
    if (m_anchor && *m_anchor > length) {
        m_anchor = length;
    }
    // The edge of a selection may sit at the end even where no append place is.
    const bool selectingToEnd = m_anchor && m_cursor.offset == length;
    // With 16 bytes, anchor 4 and cursor 16, the selection is bytes 4 to 15. Clamping the cursor
    // to a valid place could pull it back and cut off the last byte, so here only a hidden column
    // is corrected.
    if (!selectingToEnd) {
        m_cursor = clampPlace(*m_layout, m_cursor);
    } else if (m_cursor.area == Area::Ascii && !m_layout->showsAscii()) {
        m_cursor.area = Area::Hex;
    }
}

void EditSession::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    sync();
}

// The anchor may lie on either side of the cursor: anchor 8 with cursor 3 selects bytes 3 to 7. An
// anchor equal to the edge stays set but counts as no selection.
std::optional<ByteRange> EditSession::selection() const {
    if (!m_anchor) {
        return std::nullopt;
    }
    const ByteRange range = ByteRange::between(*m_anchor, edge());
    return range.empty() ? std::nullopt : std::optional(range);
}

// In the append place the cursor can stand beyond the last byte: with 16 bytes and the cursor at
// 18, the edge is 16.
std::uint64_t EditSession::edge() const {
    return std::min(m_cursor.offset, m_layout->dataLength());
}

// Does not seal the typing step. The typing methods call this for each key, and sealing here would
// make every digit a separate undo step.
void EditSession::begin() {
    sync();
    m_message.clear();
}

bool EditSession::refuse(const std::string& message) {
    report(message);
    return false;
}

bool EditSession::checkEditable() {
    if (m_readOnly) {
        return refuse("the grid is read-only");
    }
    if (!m_document->hasBuffer()) {
        return refuse("there is no buffer to edit");
    }
    return true;
}

// After an edit, call this only once afterEdit() has run; otherwise the cursor is clamped against
// the old length.
void EditSession::place(const GridPosition& p) {
    m_cursor = clampPlace(*m_layout, p);
    m_anchor.reset();
}

void EditSession::afterEdit() {
    m_layout->setDataLength(m_document->length());
    // The change itself stands; only its undo is lost. The shift drops the remainder, so a budget
    // of 1572864 bytes reads as 1 MiB, while 512 reads as 512 bytes.
    if (!m_document->lastEditKept()) {
        const std::uint64_t budget = m_document->historyBudget();
        report("this change cannot be undone: it is larger than the undo memory of " +
               (budget >= (1u << 20) ? std::to_string(budget >> 20) + " MiB"
                                     : std::to_string(budget) + " bytes"));
    }
}

void EditSession::move(Motion motion, bool extend, std::uint64_t pageRows) {
    begin();
    m_document->sealEdit();
    if (extend) {
        if (!m_anchor) {
            m_anchor = edge();
        }
        // Set without clampPlace(), so that the moving end can rest at the data length, and always
        // on a whole byte (nibble 0).
        m_cursor = GridPosition{moveEdge(*m_layout, edge(), motion, pageRows), 0, m_cursor.area};
        return;
    }
    // Without Shift a selection collapses and the cursor moves on from where it is.
    m_anchor.reset();
    m_cursor = movePlace(*m_layout, m_cursor, motion, pageRows);
}

void EditSession::moveTo(const GridPosition& target, bool extend) {
    begin();
    m_document->sealEdit();
    if (extend) {
        if (!m_anchor) {
            m_anchor = edge();
        }
        m_cursor = GridPosition{std::min(target.offset, m_layout->dataLength()), 0, target.area};
        // Without an origin dragTo() does nothing, so a drag after Shift+click leaves the extended
        // selection alone.
        m_dragOrigin.reset();
        return;
    }
    place(target);
    // Taken from the clamped cursor rather than from target, so the drag starts at a place that
    // exists.
    m_dragOrigin = m_cursor;
}

void EditSession::dragTo(const GridPosition& target) {
    if (!m_dragOrigin) {
        return;
    }
    begin();
    const std::uint64_t length = m_layout->dataLength();
    const std::uint64_t origin = std::min(m_dragOrigin->offset, length);
    const std::uint64_t over = std::min(target.offset, length);
    if (over == origin && target.area == m_dragOrigin->area) {
        // Back on the byte where the drag began: no selection, the cursor where it was.
        m_anchor.reset();
        m_cursor = *m_dragOrigin;
        return;
    }
    // The byte under the origin stays selected in both directions. From 4 to 9 gives anchor 4 and
    // cursor 10; from 4 to 1 gives anchor 5 and cursor 1, so bytes 1 to 4. Ending on the same byte
    // in the other column selects that one byte.
    if (over >= origin) {
        m_anchor = origin;
        m_cursor = GridPosition{std::min(over + 1, length), 0, m_dragOrigin->area};
    } else {
        m_anchor = std::min(origin + 1, length);
        m_cursor = GridPosition{over, 0, m_dragOrigin->area};
    }
}

void EditSession::selectAll() {
    begin();
    m_document->sealEdit();
    // In an empty buffer both ends are 0, and selection() reports nothing.
    m_anchor = 0;
    m_cursor = GridPosition{m_layout->dataLength(), 0, m_cursor.area};
}

void EditSession::beginCommand() {
    begin();
    m_document->sealEdit();
}

// Stores the range unclamped and does not sync, so the caller opens the command with
// beginCommand() and passes a range within the data.
void EditSession::select(ByteRange range) {
    m_anchor = range.begin;
    m_cursor = GridPosition{range.end, 0, m_cursor.area};
    m_dragOrigin.reset();
}

bool EditSession::edit(const Change& change, CursorAfter after) {
    if (!checkEditable()) {
        return false;
    }
    const Expected<ByteRange> done = change(*m_document);
    if (!done) {
        return refuse(done.error().message);
    }
    // Closes the step just made, so that typing which follows cannot join it. Closing the run
    // before it is the caller's part, through beginCommand().
    m_document->sealEdit();
    afterEdit();
    place(GridPosition{after == CursorAfter::Begin ? done->begin : done->end, 0, m_cursor.area});
    return true;
}

bool EditSession::goTo(std::uint64_t offset) {
    begin();
    m_document->sealEdit();
    const std::uint64_t length = m_layout->dataLength();
    // An offset equal to the length passes; place() then settles where the cursor can stand if
    // there is no append place.
    if (offset > length) {
        return refuse("offset " + hexNumber(offset, 1, true) + " is past the end of the buffer (" +
                      hexNumber(length, 1, true) + ")");
    }
    place(GridPosition{offset, 0, m_cursor.area});
    return true;
}

bool EditSession::switchArea() {
    begin();
    m_document->sealEdit();
    if (!m_layout->showsAscii()) {
        return refuse("the ASCII column is not shown");
    }
    const Area other = m_cursor.area == Area::Hex ? Area::Ascii : Area::Hex;
    const GridPosition target{std::min(m_cursor.offset, m_layout->dataLength()), 0, other};
    // A selection's edge may sit at the end of the data, where clamping could move it, so only a
    // bare cursor is clamped.
    if (m_anchor) {
        m_cursor = target; // keeps the selection
    } else {
        m_cursor = clampPlace(*m_layout, target);
    }
    return true;
}

void EditSession::toggleInsertMode() {
    begin();
    m_document->sealEdit();
    m_insertMode = !m_insertMode;
}

bool EditSession::replaceSelectionForTyping() {
    const std::optional<ByteRange> selected = selection();
    if (!selected) {
        // Drops an anchor that selects nothing. Left at 5, it would turn into a one-byte selection
        // as soon as typing moved the cursor to 6.
        m_anchor.reset();
        return true;
    }
    if (m_insertMode) {
        Expected<ByteRange> erased = m_document->erase(selected->begin, selected->size());
        if (!erased) {
            return refuse(erased.error().message);
        }
        afterEdit();
    }
    place(GridPosition{selected->begin, 0, m_cursor.area});
    return true;
}

bool EditSession::typeHexDigit(int value) {
    begin();
    // The order matters: replaceSelectionForTyping() may erase bytes, so it runs last, after the
    // digit, the column and the right to edit have been checked.
    if (value < 0 || value > 0xF || m_cursor.area != Area::Hex || !checkEditable() ||
        !replaceSelectionForTyping()) {
        return false;
    }
    const GridPosition at = m_cursor;
    const std::uint64_t length = m_document->length();
    const auto digit = static_cast<unsigned>(value);
    Expected<ByteRange> done = ByteRange{};
    // Typing A then B in insert mode first inserts A0 with the cursor on its low digit; the second
    // key has nibble 1, skips this branch and overwrites the byte to AB.
    if (m_insertMode && at.nibble == 0 && at.offset <= length) {
        const std::array<std::byte, 1> inserted{static_cast<std::byte>(digit << 4)};
        done = m_document->insert(at.offset, inserted, Document::Merge::Typing);
    } else if (at.offset < length) {
        // Only the digit under the cursor changes: 7 typed over 3C gives 7C on the high digit and
        // 37 on the low one.
        const auto old = static_cast<unsigned>(m_document->byteAt(at.offset).value_or(std::byte{}));
        const unsigned changed =
            at.nibble == 0 ? (digit << 4 | (old & 0x0F)) : ((old & 0xF0) | digit);
        const std::array<std::byte, 1> bytes{static_cast<std::byte>(changed)};
        done = m_document->overwrite(at.offset, bytes, Document::Merge::Typing);
    } else {
        // Past the end, in the append place: zeros up to the byte, then the digit.
        std::vector<std::byte> tail(static_cast<std::size_t>(at.offset - length + 1));
        tail.back() = static_cast<std::byte>(at.nibble == 0 ? digit << 4 : digit);
        // Inserted at the old end, not at the cursor. With length 5 and the cursor at 7, the tail
        // is three bytes: zeros at 5 and 6, and the digit in byte 7.
        done = m_document->insert(length, tail, Document::Merge::Typing);
    }
    if (!done) {
        return refuse(done.error().message);
    }
    afterEdit();
    if (m_insertMode) {
        // Insert mode goes through the bytes in order: the low digit, then the next byte.
        m_cursor = at.nibble == 0
                       ? GridPosition{at.offset, 1, Area::Hex}
                       : clampPlace(*m_layout, GridPosition{at.offset + 1, 0, Area::Hex});
    } else {
        m_cursor = movePlace(*m_layout, at, Motion::Right, 1);
    }
    return true;
}

bool EditSession::typeCharacter(char character) {
    begin();
    if (character < kFirstPrintable || character > kLastPrintable || m_cursor.area != Area::Ascii ||
        !checkEditable() || !replaceSelectionForTyping()) {
        return false;
    }
    const GridPosition at = m_cursor;
    const std::array<std::byte, 1> bytes{static_cast<std::byte>(character)};
    Expected<ByteRange> done =
        m_insertMode ? m_document->insert(at.offset, bytes, Document::Merge::Typing)
                     : m_document->overwrite(at.offset, bytes, Document::Merge::Typing);
    if (!done) {
        return refuse(done.error().message);
    }
    afterEdit();
    m_cursor = clampPlace(*m_layout, GridPosition{at.offset + 1, 0, Area::Ascii});
    return true;
}

bool EditSession::eraseSelection() {
    begin();
    const std::optional<ByteRange> selected = selection();
    if (!selected || !checkEditable()) {
        return false;
    }
    Expected<ByteRange> erased = m_document->erase(selected->begin, selected->size());
    if (!erased) {
        return refuse(erased.error().message);
    }
    afterEdit();
    place(GridPosition{selected->begin, 0, m_cursor.area});
    return true;
}

bool EditSession::deleteForward() {
    // This test runs before any sync, so eraseSelection() works the selection out again after its
    // own begin().
    if (selection()) {
        return eraseSelection();
    }
    begin();
    if (!checkEditable()) {
        return false;
    }
    const std::uint64_t at = edge();
    if (at >= m_document->length()) {
        return false;
    }
    Expected<ByteRange> erased = m_document->erase(at, 1);
    if (!erased) {
        return refuse(erased.error().message);
    }
    afterEdit();
    place(GridPosition{at, 0, m_cursor.area});
    return true;
}

bool EditSession::deleteBackward() {
    if (selection()) {
        return eraseSelection();
    }
    begin();
    if (!checkEditable()) {
        return false;
    }
    // With the cursor beyond the end this is the length, so the last byte is the one removed.
    const std::uint64_t at = edge();
    if (at == 0) {
        return false;
    }
    Expected<ByteRange> erased = m_document->erase(at - 1, 1);
    if (!erased) {
        return refuse(erased.error().message);
    }
    afterEdit();
    place(GridPosition{at - 1, 0, m_cursor.area});
    return true;
}

bool EditSession::paste(std::span<const std::byte> bytes) {
    begin();
    m_document->sealEdit();
    if (bytes.empty() || !checkEditable()) {
        return false;
    }
    const std::optional<ByteRange> selected = selection();
    Expected<ByteRange> done = ByteRange{};
    if (selected) {
        // One replace rather than an erase and an insert, so a single undo brings the selection
        // back.
        done = m_document->replace(selected->begin, selected->size(), bytes);
    } else if (m_insertMode) {
        done = m_document->insert(edge(), bytes);
    } else {
        done = m_document->overwrite(edge(), bytes);
    }
    if (!done) {
        return refuse(done.error().message);
    }
    m_document->sealEdit();
    afterEdit();
    place(GridPosition{done->end, 0, m_cursor.area});
    return true;
}

bool EditSession::writeAtCursor(std::span<const std::byte> bytes) {
    begin();
    m_document->sealEdit();
    if (bytes.empty() || !checkEditable()) {
        return false;
    }
    const std::uint64_t at = m_cursor.offset;
    const std::uint64_t length = m_document->length();
    if (length == 0) {
        return refuse("the buffer is empty: a value is written over bytes, and it has none");
    }
    // Testing at first keeps the unsigned subtraction from wrapping, and comparing with the
    // remainder avoids overflow in at + size. With length 10 and the cursor at 8, four bytes are
    // refused with 2 left.
    if (at >= length || bytes.size() > length - at) {
        const std::uint64_t left = at < length ? length - at : 0;
        return refuse("the value's " + std::to_string(bytes.size()) +
                      (bytes.size() == 1 ? " byte runs" : " bytes run") +
                      " past the end: " + std::to_string(left) +
                      (left == 1 ? " byte is" : " bytes are") + " left from the cursor");
    }
    const Expected<ByteRange> done = m_document->overwrite(at, bytes);
    if (!done) {
        return refuse(done.error().message);
    }
    m_document->sealEdit();
    afterEdit();
    return true;
}

bool EditSession::undo() {
    begin();
    if (m_readOnly) {
        return refuse("the grid is read-only");
    }
    Expected<ByteRange> restored = m_document->undo();
    if (!restored) {
        return refuse(restored.error().message);
    }
    afterEdit();
    // Undo leaves the cursor before the restored bytes, whereas redo leaves it after them.
    place(GridPosition{restored->begin, 0, m_cursor.area});
    return true;
}

bool EditSession::redo() {
    begin();
    if (m_readOnly) {
        return refuse("the grid is read-only");
    }
    Expected<ByteRange> restored = m_document->redo();
    if (!restored) {
        return refuse(restored.error().message);
    }
    afterEdit();
    place(GridPosition{restored->end, 0, m_cursor.area});
    return true;
}

Expected<std::vector<std::byte>> EditSession::selectedBytes(std::uint64_t limit) const {
    const std::optional<ByteRange> selected = selection();
    if (!selected) {
        return Error{"nothing is selected"};
    }
    // Checked before the vector is allocated; a selection of exactly limit bytes is still copied.
    if (selected->size() > limit) {
        return Error{"the selection of " + std::to_string(selected->size()) +
                     " bytes is longer than the " + std::to_string(limit) + " that can be copied"};
    }
    std::vector<std::byte> bytes(static_cast<std::size_t>(selected->size()));
    (void)m_document->read(selected->begin, bytes);
    return bytes;
}

} // namespace bytegrid
