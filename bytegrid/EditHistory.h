// The undo and redo history of the document. Every change is a splice: at an offset, the bytes
// `removed` were replaced by the bytes `inserted`; undoing puts the removed bytes back, so a
// step holds the bytes it touched and nothing else (memory follows the edits, not the buffer).
//
// Typing continues the last step while that step is open and the new change touches its bytes
// (a run of hex digits, characters, Delete or Backspace presses), so such a run undoes as one
// step. Anything else, and seal(), closes the step.
//
// Each content the history can return to has a state id, so an owner can tell whether the
// buffer is back at a state it saved: ids are never reused, and a step changed by typing gets a
// new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace bytegrid {

struct EditStep {
    std::uint64_t offset = 0;
    std::vector<std::byte> removed;
    std::vector<std::byte> inserted;
};

class EditHistory {
public:
    using StateId = std::uint64_t;
    enum class Kind { Separate, Typing };

    EditHistory() = default;
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // A change that has been made. Drops what could have been redone.
    void record(EditStep step, Kind kind);
    void seal() { m_open = false; }
    // Forgets every step: the content now is a new state.
    void clear();

    [[nodiscard]] bool canUndo() const { return !m_undo.empty(); }
    [[nodiscard]] bool canRedo() const { return !m_redo.empty(); }
    // The step that undo would revert, and redo would make again; null when there is none.
    [[nodiscard]] const EditStep* undoStep() const;
    [[nodiscard]] const EditStep* redoStep() const;
    // The caller has reverted undoStep() / made redoStep() again.
    void undone();
    void redone();

    [[nodiscard]] StateId state() const;
    // The shape of one change: at offset, removed bytes gave way to inserted ones.
    struct Extent {
        std::uint64_t offset = 0;
        std::uint64_t removed = 0;
        std::uint64_t inserted = 0;
    };
    // The changes that lead from the content of state to the content now, in order; nothing
    // when the history no longer reaches that state.
    [[nodiscard]] std::optional<std::vector<Extent>> pathFrom(StateId state) const;
    [[nodiscard]] std::size_t undoDepth() const { return m_undo.size(); }
    // Bytes held by all steps, for both directions.
    [[nodiscard]] std::size_t storedBytes() const;

private:
    struct Entry {
        EditStep step;
        StateId state; // of the content after the step
    };

    std::vector<Entry> m_undo;
    std::vector<Entry> m_redo;
    StateId m_base = 0; // the content before the first step
    StateId m_lastId = 0;
    bool m_open = false;
};

} // namespace bytegrid
