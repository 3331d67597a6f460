// The undo and redo history of the document. Every change is a splice: at an offset, the bytes
// `removed` were replaced by the bytes `inserted`; undoing puts the removed bytes back, so a
// step holds the bytes it touched and nothing else (memory follows the edits, not the buffer).
//
// Typing continues the last step while that step is open and the new change touches its bytes
// (a run of hex digits or characters), so such a run undoes as one step. A Separate change is a
// step of its own and closes the step, as seal() does.
//
// Each content the history can return to has a state id, so an owner can tell whether the
// buffer is back at a state it saved: ids are never reused, and a step changed by typing gets a
// new one.
//
// The history holds at most its budget of bytes: when a new step would pass it, the oldest
// steps are forgotten, and a step that alone is larger forgets the whole history. A state
// forgotten that way is never the current one again, so an owner's saved state stays unreached.
#pragma once

#include "bytegrid/core/ByteOperation.h"
#include "bytegrid/core/PlaceList.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace bytegrid {

struct EditStep {
    std::uint64_t offset = 0;
    std::vector<std::byte> removed;
    std::vector<std::byte> inserted;
    // When not empty, the same splice at each of these offsets of the content before the step
    // (rising and apart; offset is the first): a replace of every match keeps only where they
    // were, not the bytes between them, in the list the change marks share.
    PlaceList places;
    // When set, the step changed length bytes from offset in place by the operation, and
    // inserted is empty: removed holds the old bytes where doing the operation again cannot
    // undo it (AND, OR), and is empty where it can.
    struct InPlace {
        ByteOperation operation;
        std::uint64_t length = 0;
    };
    std::optional<InPlace> inPlace;
};

class EditHistory {
public:
    using StateId = std::uint64_t;
    enum class Kind { Separate, Typing };

    // What keeping a step costs beyond its bytes; counted so that many tiny steps stay bounded.
    static constexpr std::uint64_t kStepOverhead = sizeof(EditStep) + 16;
    [[nodiscard]] static constexpr std::uint64_t
    costOf(std::uint64_t removed, std::uint64_t inserted, std::uint64_t places = 0) {
        return removed + inserted + places * sizeof(std::uint32_t) + kStepOverhead;
    }

    EditHistory() = default;
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // A change that has been made. Drops what could have been redone, and the oldest steps as
    // far as the budget needs; false when the step itself passed the budget, so that nothing is
    // kept and the change cannot be undone.
    bool record(EditStep step, Kind kind);
    // Forgets the oldest steps until the history fits.
    void setBudget(std::uint64_t bytes);
    [[nodiscard]] std::uint64_t budget() const { return m_budget; }
    // What the steps cost the budget now.
    [[nodiscard]] std::uint64_t usage() const { return m_usage; }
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
    // With places, the same change at each (see ArraySplice's Places).
    struct Extent {
        std::uint64_t offset = 0;
        std::uint64_t removed = 0;
        std::uint64_t inserted = 0;
        PlaceList places;
        std::int64_t drift = 0;
    };
    // The change a step makes, and the one that reverts it.
    [[nodiscard]] static Extent madeBy(const EditStep& step);
    [[nodiscard]] static Extent revertedBy(const EditStep& step);
    // The changes that lead from the content of the given state to the content now, in order;
    // nothing when the history no longer reaches that state.
    [[nodiscard]] std::optional<std::vector<Extent>> pathFrom(StateId from) const;
    [[nodiscard]] std::size_t undoDepth() const { return m_undo.size(); }
    // Bytes held by all steps, for both directions.
    [[nodiscard]] std::size_t storedBytes() const;

private:
    struct Entry {
        EditStep step;
        StateId state; // of the content after the step
    };

    static std::uint64_t costOf(const Entry& entry) {
        const std::uint64_t key = entry.step.inPlace ? entry.step.inPlace->operation.key.size() : 0;
        return costOf(entry.step.removed.size(), entry.step.inserted.size(),
                      entry.step.places.size()) +
               key;
    }
    void dropRedo();
    void trim();

    std::deque<Entry> m_undo; // oldest first
    std::vector<Entry> m_redo;
    std::uint64_t m_budget = UINT64_MAX;
    std::uint64_t m_usage = 0;
    StateId m_base = 0; // the content before the first step
    StateId m_lastId = 0;
    bool m_open = false;
};

} // namespace bytegrid
