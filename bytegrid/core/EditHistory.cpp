#include "bytegrid/core/EditHistory.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace bytegrid {

namespace {

// Makes first the step that has the effect of first and then next, when next's removed
// bytes touch or overlap what first inserted (offsets of next are taken after first).
bool absorb(EditStep& first, const EditStep& next) {
    if (!first.places.empty() || !next.places.empty() || first.inPlace || next.inPlace) {
        return false;
    }
    const std::uint64_t start = first.offset;
    const std::uint64_t end = start + first.inserted.size(); // first's bytes now: [start, end)
    const std::uint64_t nextEnd = next.offset + next.removed.size();
    if (next.offset > end || nextEnd < start) {
        return false;
    }
    // Bytes next removed outside first's range were there before first: they join first's
    // removed bytes. Inside, next replaces part of what first inserted.
    std::vector<std::byte> removed;
    removed.reserve(first.removed.size() + next.removed.size());
    const auto nextRemoved = next.removed.begin();
    if (next.offset < start) {
        removed.insert(removed.end(), nextRemoved,
                       nextRemoved + static_cast<std::ptrdiff_t>(start - next.offset));
    }
    removed.insert(removed.end(), first.removed.begin(), first.removed.end());
    if (nextEnd > end) {
        removed.insert(removed.end(), nextRemoved + static_cast<std::ptrdiff_t>(end - next.offset),
                       next.removed.end());
    }
    std::vector<std::byte> inserted;
    inserted.reserve(first.inserted.size() + next.inserted.size());
    const auto firstInserted = first.inserted.begin();
    if (next.offset > start) {
        inserted.insert(inserted.end(), firstInserted,
                        firstInserted + static_cast<std::ptrdiff_t>(next.offset - start));
    }
    inserted.insert(inserted.end(), next.inserted.begin(), next.inserted.end());
    if (nextEnd < end) {
        inserted.insert(inserted.end(),
                        firstInserted + static_cast<std::ptrdiff_t>(nextEnd - start),
                        first.inserted.end());
    }
    first.offset = std::min(start, next.offset);
    first.removed = std::move(removed);
    first.inserted = std::move(inserted);
    return true;
}

} // namespace

bool EditHistory::record(EditStep step, Kind kind) {
    dropRedo();
    const bool typing = kind == Kind::Typing;
    if (typing && m_open && !m_undo.empty()) {
        Entry& last = m_undo.back();
        const std::uint64_t before = costOf(last);
        if (absorb(last.step, step)) {
            last.state = ++m_lastId;
            m_usage = m_usage - before + costOf(last);
            trim();
            return !m_undo.empty();
        }
    }
    m_undo.push_back(Entry{std::move(step), ++m_lastId});
    m_usage += costOf(m_undo.back());
    m_open = typing;
    trim();
    return !m_undo.empty();
}

void EditHistory::setBudget(std::uint64_t bytes) {
    m_budget = bytes;
    trim();
}

void EditHistory::dropRedo() {
    for (const Entry& entry : m_redo) {
        m_usage -= costOf(entry);
    }
    m_redo.clear();
}

void EditHistory::trim() {
    if (m_usage <= m_budget) {
        return;
    }
    dropRedo();
    // The oldest step goes first; its content after it becomes where undo ends.
    while (m_usage > m_budget && m_undo.size() > 1) {
        m_usage -= costOf(m_undo.front());
        m_base = m_undo.front().state;
        m_undo.pop_front();
    }
    if (m_usage > m_budget) {
        clear(); // the one step left is larger than the whole budget
    }
}

void EditHistory::clear() {
    m_undo.clear();
    m_redo.clear();
    m_usage = 0;
    m_base = ++m_lastId;
    m_open = false;
}

const EditStep* EditHistory::undoStep() const {
    return m_undo.empty() ? nullptr : &m_undo.back().step;
}

const EditStep* EditHistory::redoStep() const {
    return m_redo.empty() ? nullptr : &m_redo.back().step;
}

void EditHistory::undone() {
    if (!m_undo.empty()) {
        m_redo.push_back(std::move(m_undo.back()));
        m_undo.pop_back();
    }
    m_open = false;
}

void EditHistory::redone() {
    if (!m_redo.empty()) {
        m_undo.push_back(std::move(m_redo.back()));
        m_redo.pop_back();
    }
    m_open = false;
}

EditHistory::StateId EditHistory::state() const {
    return m_undo.empty() ? m_base : m_undo.back().state;
}

std::optional<std::vector<EditHistory::Extent>> EditHistory::pathFrom(StateId from) const {
    std::vector<Extent> path;
    // Forwards through the steps made since that state...
    const auto made = std::find_if(m_undo.begin(), m_undo.end(),
                                   [from](const Entry& entry) { return entry.state == from; });
    if (from == m_base || made != m_undo.end()) {
        for (auto entry = from == m_base ? m_undo.begin() : std::next(made); entry != m_undo.end();
             ++entry) {
            path.push_back(madeBy(entry->step));
        }
        return path;
    }
    // ...or back through the steps undone since then, the last undone first to be reverted.
    const auto undone = std::find_if(m_redo.begin(), m_redo.end(),
                                     [from](const Entry& entry) { return entry.state == from; });
    if (undone == m_redo.end()) {
        return std::nullopt;
    }
    for (auto entry = undone; entry != m_redo.end(); ++entry) {
        path.push_back(revertedBy(entry->step));
    }
    return path;
}

EditHistory::Extent EditHistory::madeBy(const EditStep& step) {
    if (step.inPlace) {
        return {step.offset, step.inPlace->length, step.inPlace->length, {}, 0};
    }
    return {step.offset, step.removed.size(), step.inserted.size(), step.places, 0};
}

EditHistory::Extent EditHistory::revertedBy(const EditStep& step) {
    if (step.inPlace) {
        return madeBy(step);
    }
    // The places in the content after the step: each later one moved by the changes before it.
    const auto drift = static_cast<std::int64_t>(step.inserted.size()) -
                       static_cast<std::int64_t>(step.removed.size());
    return {step.offset, step.inserted.size(), step.removed.size(), step.places, drift};
}

std::size_t EditHistory::storedBytes() const {
    std::size_t total = 0;
    const auto add = [&total](const auto& entries) {
        for (const Entry& entry : entries) {
            total += entry.step.removed.size() + entry.step.inserted.size() +
                     entry.step.places.size() * sizeof(std::uint32_t) +
                     (entry.step.inPlace ? entry.step.inPlace->operation.key.size() : 0);
        }
    };
    add(m_undo);
    add(m_redo);
    return total;
}

} // namespace bytegrid
