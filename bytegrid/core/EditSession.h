// What the user does to the grid, free of widgets: the cursor (a place in the hex or ASCII
// column), the selection, overwrite or insert mode, and the commands of the keys, the mouse and
// the context menu carried out on the document. The view and its controllers only translate
// input into these calls and paint the state they leave.
//
// Typing: a hex digit sets the digit under the cursor and moves on; in insert mode the high
// digit inserts a byte before the cursor. A printable character (0x20..0x7E) in the ASCII
// column replaces, or in insert mode inserts, a byte. At the append place both add to the end
// (for words, the missing bytes of the unit become zeros). Typing first takes the place of a
// selection: insert mode removes it, overwrite mode types from its start. A run of typing in one
// place undoes as one step; every other command (Delete and Backspace too) is a step of its own
// and closes the run, so one undo never takes back two commands.
//
// A refused command leaves everything as it was and says why in message(), which the next
// command clears. Find and Replace are a session of their own over this one (SearchSession).
#pragma once

#include "bytegrid/core/ByteRange.h"
#include "bytegrid/core/CursorMotion.h"
#include "bytegrid/core/Document.h"
#include "bytegrid/core/Expected.h"
#include "bytegrid/core/GridPosition.h"
#include "bytegrid/core/Layout.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bytegrid {

class EditSession {
public:
    // The most a copy takes, so that a copy of a huge selection fails rather than exhausts
    // memory (a hex text is three times as long).
    static constexpr std::uint64_t kMaxCopyBytes = std::uint64_t{64} << 20;

    // Where an edit made through edit() leaves the cursor: before or after the changed bytes.
    enum class CursorAfter { Begin, End };
    using Change = std::function<Expected<ByteRange>(Document&)>;

    EditSession(std::shared_ptr<Document> document, std::shared_ptr<Layout> layout);
    EditSession(const EditSession&) = delete;
    EditSession& operator=(const EditSession&) = delete;

    // Catches up with the document and the layout: after an attach, or when the owner changed
    // the array, the cursor starts again at offset 0; a place the buffer no longer has is
    // clamped. Every command does this first; the view does it before it paints.
    void sync();

    [[nodiscard]] const GridPosition& cursor() const { return m_cursor; }
    // The selected bytes; nothing when the selection is empty.
    [[nodiscard]] std::optional<ByteRange> selection() const;
    [[nodiscard]] bool insertMode() const { return m_insertMode; }
    [[nodiscard]] bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    [[nodiscard]] const std::string& message() const { return m_message; }
    // Counts the messages given, so that one given again with the same text is told apart.
    [[nodiscard]] std::uint64_t messagesGiven() const { return m_messagesGiven; }
    [[nodiscard]] const Document& document() const { return *m_document; }
    [[nodiscard]] const Layout& layout() const { return *m_layout; }

    // Navigation; extend (Shift) moves the selection's end instead, from the cursor.
    void move(Motion motion, bool extend, std::uint64_t pageRows = 1);
    // A click at a valid place; extend (Shift+click) selects from the anchor to there.
    void moveTo(const GridPosition& target, bool extend);
    // A drag from the last click: selects the bytes from there to this one, both included.
    void dragTo(const GridPosition& target);
    void selectAll();
    // Between the hex and the ASCII column, at the same byte.
    bool switchArea();
    // The cursor to offset, which may be the end; false when the buffer is shorter.
    bool goTo(std::uint64_t offset);
    void toggleInsertMode();

    // Edits; false when refused (or when there was nothing to do).
    bool typeHexDigit(int value);
    bool typeCharacter(char character);
    bool deleteForward();  // the selection, or the byte at the cursor
    bool deleteBackward(); // the selection, or the byte before the cursor
    bool eraseSelection();
    // Replaces the selection, or inserts (insert mode) or overwrites from the cursor,
    // extending the buffer as far as needed; the cursor goes after the pasted bytes.
    bool paste(std::span<const std::byte> bytes);
    // Overwrites bytes from the cursor's byte on, as one undo step, leaving the cursor and the
    // selection where they are; refused when they would run past the end, so that a typed value
    // never grows the buffer.
    bool writeAtCursor(std::span<const std::byte> bytes);
    bool undo();
    bool redo();
    [[nodiscard]] bool canUndo() const { return !m_readOnly && m_document->canUndo(); }
    [[nodiscard]] bool canRedo() const { return !m_readOnly && m_document->canRedo(); }
    [[nodiscard]] bool canEdit() const { return !m_readOnly && m_document->hasBuffer(); }

    // The bytes of the selection, for a copy; an error when nothing is selected or the
    // selection is longer than limit.
    [[nodiscard]] Expected<std::vector<std::byte>>
    selectedBytes(std::uint64_t limit = kMaxCopyBytes) const;
    // Says why something outside the session failed (the clipboard), until the next command.
    void report(std::string message) {
        m_message = std::move(message);
        ++m_messagesGiven;
    }

    // The steps of commands that sessions over this one (search and replace) are made of, so
    // that theirs behave as this session's own do.
    // Begins a command: catches up, clears the message, closes the open typing step.
    void beginCommand();
    // False, saying why, when the grid cannot be edited now.
    [[nodiscard]] bool checkEditable();
    // Selects range, the cursor after its last byte, as a match found is shown.
    void select(ByteRange range);
    // Makes change to the document as one closed undo step and places the cursor; refused,
    // saying why, when the grid cannot be edited or the change fails. A change too large to
    // undo is said in message().
    bool edit(const Change& change, CursorAfter after);
    [[nodiscard]] std::uint64_t edge() const; // the cursor's edge between bytes, 0 .. length

private:
    void begin(); // a command: sync, clear the message
    [[nodiscard]] bool refuse(const std::string& message);
    // Makes room for typing where the selection is; false when that failed.
    [[nodiscard]] bool replaceSelectionForTyping();
    void place(const GridPosition& p); // moves the cursor, dropping the selection
    void afterEdit();

    std::shared_ptr<Document> m_document;
    std::shared_ptr<Layout> m_layout;
    GridPosition m_cursor;
    std::optional<std::uint64_t> m_anchor; // the fixed end of the selection
    std::optional<GridPosition> m_dragOrigin;
    bool m_insertMode = false;
    bool m_readOnly = false;
    std::string m_message;
    std::uint64_t m_messagesGiven = 0;
    std::uint64_t m_generation = 0;
};

} // namespace bytegrid
