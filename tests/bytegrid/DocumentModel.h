// A plain model of the document's edits and history, for checking the real document over
// random sequences of operations (a GoogleTest here, and a libFuzzer target in tests/fuzz).
// It keeps every state as a whole copy and undoes by going back a copy, so it is obviously
// right and far too slow for anything but small buffers. With a budget it forgets the oldest
// states as the document's history must, from what each step would cost to keep.
#pragma once

#include "bytegrid/core/ByteSearch.h"
#include "bytegrid/core/Document.h"
#include "bytegrid/core/EditSession.h"
#include "bytegrid/core/SearchSession.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bytegrid::model {

using Content = std::vector<unsigned char>;

// Replace All multiplies a buffer's length with each round: past this length the random
// sequences make none, so that the buffer stays small and the model's unbounded history
// (without a budget) stays within the document's default one.
inline constexpr std::uint64_t kLongestReplaced = 64 << 10;

enum class OpKind {
    Overwrite,
    Insert,
    Erase,
    Replace,
    Undo,
    Redo,
    Seal,
    MarkClean,
    MarkDirty,
    // Through an edit session: every match of the count bytes at offset replaced with bytes
    ReplaceAll,
    // Through an edit session: bytes written at offset, never past the end (the value inspector)
    WriteValue,
};

struct Op {
    OpKind kind = OpKind::Overwrite;
    std::uint64_t offset = 0;
    std::uint64_t count = 0; // bytes erased or replaced
    std::vector<std::byte> bytes;
    bool typing = false;
};

class DocumentModel {
public:
    explicit DocumentModel(Content initial, std::optional<std::uint64_t> budget = std::nullopt)
        : m_states{std::move(initial)}, m_budget(budget) {}

    // Applies op as the document should; false when the document should refuse it.
    bool apply(const Op& op) {
        switch (op.kind) {
        case OpKind::Undo:
            m_open.reset();
            if (m_current == 0) {
                return false;
            }
            --m_current;
            return true;
        case OpKind::Redo:
            m_open.reset();
            if (m_current + 1 >= m_states.size()) {
                return false;
            }
            ++m_current;
            return true;
        case OpKind::Seal:
            m_open.reset();
            return true;
        case OpKind::MarkClean:
            m_clean = m_current;
            m_open.reset();
            return true;
        case OpKind::MarkDirty:
            m_clean.reset();
            return true;
        case OpKind::ReplaceAll:
            m_open.reset();
            return replaceAll(patternOf(op), op.bytes);
        case OpKind::WriteValue:
            m_open.reset();
            if (op.bytes.empty() || op.offset >= content().size() ||
                op.bytes.size() > content().size() - op.offset) {
                return false;
            }
            return edit(Op{OpKind::Overwrite, op.offset, 0, op.bytes, false});
        default:
            return edit(op);
        }
    }

    [[nodiscard]] const Content& content() const { return m_states[m_current]; }
    [[nodiscard]] bool modified() const { return m_clean != m_current; }
    [[nodiscard]] bool canUndo() const { return m_current > 0; }
    [[nodiscard]] bool canRedo() const { return m_current + 1 < m_states.size(); }
    // Whether the last edit was kept for undo.
    [[nodiscard]] bool lastEditKept() const { return m_lastKept; }

    // What ReplaceAll looks for: the count bytes at offset, as far as the content has them.
    [[nodiscard]] std::vector<std::byte> patternOf(const Op& op) const {
        std::vector<std::byte> pattern;
        for (std::uint64_t i = op.offset; i < op.offset + op.count && i < content().size(); ++i) {
            pattern.push_back(static_cast<std::byte>(content()[i]));
        }
        return pattern;
    }

private:
    struct Range {
        std::uint64_t begin;
        std::uint64_t end;
    };

    bool edit(const Op& op) {
        Content next = content();
        const std::uint64_t length = next.size();
        std::uint64_t removed = 0;
        switch (op.kind) {
        case OpKind::Overwrite:
            removed = op.offset <= length
                          ? std::min<std::uint64_t>(op.bytes.size(), length - op.offset)
                          : 0;
            break;
        case OpKind::Insert:
            removed = 0;
            break;
        case OpKind::Erase:
        case OpKind::Replace:
            removed = op.count;
            break;
        default:
            return false;
        }
        if (op.offset > length || removed > length - op.offset) {
            return false;
        }
        const std::vector<std::byte> inserted =
            op.kind == OpKind::Erase ? std::vector<std::byte>{} : op.bytes;
        if (m_budget && EditHistory::costOf(removed, inserted.size()) > *m_budget) {
            applySplice(next, op.offset, removed, inserted);
            forgetAllBut(std::move(next));
            return true;
        }
        applySplice(next, op.offset, removed, inserted);
        m_lastKept = true;

        m_states.resize(m_current + 1); // drops what could have been redone
        m_costs.resize(m_current);
        if (m_clean && *m_clean > m_current) {
            m_clean.reset();
        }
        const std::uint64_t end = op.offset + removed;
        const bool continues = op.typing && m_open && m_current > 0 && op.offset <= m_open->end &&
                               end >= m_open->begin;
        if (continues) {
            // The step changes: if it was the clean state, that state is gone.
            if (m_clean == m_current) {
                m_clean.reset();
            }
            const std::uint64_t before = m_states[m_current - 1].size();
            m_states[m_current] = std::move(next);
            m_open = Range{std::min(m_open->begin, op.offset),
                           std::max(m_open->end, end) + inserted.size() - removed};
            // The merged step inserts the open range and removes what was there before.
            const std::uint64_t mergedInserted = m_open->end - m_open->begin;
            m_costs.back() = EditHistory::costOf(
                mergedInserted + before - m_states[m_current].size(), mergedInserted);
        } else {
            m_states.push_back(std::move(next));
            m_costs.push_back(EditHistory::costOf(removed, inserted.size()));
            ++m_current;
            m_open = op.typing ? std::optional(Range{op.offset, op.offset + inserted.size()})
                               : std::nullopt;
        }
        trim();
        return true;
    }

    // A scan from the start: a match is replaced and the scan goes on after it.
    bool replaceAll(const std::vector<std::byte>& pattern, const std::vector<std::byte>& with) {
        const Content& now = content();
        Content next;
        std::uint64_t count = 0;
        std::size_t i = 0;
        while (!pattern.empty() && i < now.size()) {
            const bool match = i + pattern.size() <= now.size() &&
                               std::equal(pattern.begin(), pattern.end(), now.begin() + i,
                                          [](std::byte a, unsigned char b) {
                                              return static_cast<unsigned char>(a) == b;
                                          });
            if (!match) {
                next.push_back(now[i++]);
                continue;
            }
            for (const std::byte b : with) {
                next.push_back(static_cast<unsigned char>(b));
            }
            i += pattern.size();
            ++count;
        }
        if (count == 0) {
            return false;
        }
        const std::uint64_t cost = EditHistory::costOf(pattern.size(), with.size(), count);
        if (m_budget && cost > *m_budget) {
            forgetAllBut(std::move(next));
            return true;
        }
        m_lastKept = true;
        m_states.resize(m_current + 1);
        m_costs.resize(m_current);
        if (m_clean && *m_clean > m_current) {
            m_clean.reset();
        }
        m_states.push_back(std::move(next));
        m_costs.push_back(cost);
        ++m_current;
        m_open.reset();
        trim();
        return true;
    }

    static void applySplice(Content& content, std::uint64_t offset, std::uint64_t removed,
                            const std::vector<std::byte>& inserted) {
        const auto at = content.begin() + static_cast<std::ptrdiff_t>(offset);
        content.erase(at, at + static_cast<std::ptrdiff_t>(removed));
        Content bytes;
        for (const std::byte b : inserted) {
            bytes.push_back(static_cast<unsigned char>(b));
        }
        content.insert(content.begin() + static_cast<std::ptrdiff_t>(offset), bytes.begin(),
                       bytes.end());
    }

    // The history starts again at content, which cannot be undone; the clean state is gone.
    void forgetAllBut(Content content) {
        m_states = {std::move(content)};
        m_costs.clear();
        m_current = 0;
        m_clean.reset();
        m_open.reset();
        m_lastKept = false;
    }

    // Forgets the oldest states while the steps between them cost more than the budget.
    void trim() {
        if (!m_budget) {
            return;
        }
        std::uint64_t total = 0;
        for (const std::uint64_t cost : m_costs) {
            total += cost;
        }
        while (total > *m_budget && m_costs.size() > 1) {
            total -= m_costs.front();
            m_costs.erase(m_costs.begin());
            m_states.erase(m_states.begin());
            --m_current;
            if (m_clean) {
                m_clean = *m_clean == 0 ? std::nullopt : std::optional(*m_clean - 1);
            }
        }
        if (total > *m_budget) {
            forgetAllBut(m_states[m_current]);
        }
    }

    std::vector<Content> m_states;
    std::vector<std::uint64_t> m_costs; // of the step into each state after the first
    std::optional<std::uint64_t> m_budget;
    bool m_lastKept = true;
    std::size_t m_current = 0;
    std::optional<std::size_t> m_clean = 0;
    std::optional<Range> m_open; // the open typing step's bytes, after it
};

// Applies op to both; returns what differs afterwards, or nothing when they agree.
// ReplaceAll goes through search and WriteValue through its edit session over document.
inline std::optional<std::string> applyBoth(Document& document, DocumentModel& model, const Op& op,
                                            SearchSession* search = nullptr) {
    bool done = false;
    if (search == nullptr && op.kind >= OpKind::ReplaceAll) {
        return "ReplaceAll and WriteValue need a search session";
    }
    EditSession* const session = search != nullptr ? &search->edits() : nullptr;
    const Document::Merge merge = op.typing ? Document::Merge::Typing : Document::Merge::Separate;
    switch (op.kind) {
    case OpKind::Overwrite:
        done = document.overwrite(op.offset, op.bytes, merge).hasValue();
        break;
    case OpKind::Insert:
        done = document.insert(op.offset, op.bytes, merge).hasValue();
        break;
    case OpKind::Erase:
        done = document.erase(op.offset, op.count, merge).hasValue();
        break;
    case OpKind::Replace:
        done = document.replace(op.offset, op.count, op.bytes, merge).hasValue();
        break;
    case OpKind::Undo:
        done = document.undo().hasValue();
        break;
    case OpKind::Redo:
        done = document.redo().hasValue();
        break;
    case OpKind::Seal:
        document.sealEdit();
        done = true;
        break;
    case OpKind::MarkClean:
        document.setModified(false);
        done = true;
        break;
    case OpKind::MarkDirty:
        document.setModified(true);
        done = true;
        break;
    case OpKind::ReplaceAll:
        done = search->replaceAll(model.patternOf(op), op.bytes).has_value();
        break;
    case OpKind::WriteValue:
        done = session->goTo(op.offset) && session->writeAtCursor(op.bytes);
        break;
    }
    const bool expected = model.apply(op);
    if (done != expected) {
        return std::string("the document ") + (done ? "did" : "refused") + " what the model " +
               (expected ? "did" : "refused");
    }
    const Content& want = model.content();
    if (document.length() != want.size()) {
        return "length " + std::to_string(document.length()) + ", model " +
               std::to_string(want.size());
    }
    std::vector<std::byte> got(want.size());
    (void)document.read(0, got);
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (static_cast<unsigned char>(got[i]) != want[i]) {
            return "byte " + std::to_string(i) + " differs";
        }
    }
    if (done && (op.kind <= OpKind::Replace || op.kind >= OpKind::ReplaceAll) &&
        document.lastEditKept() != model.lastEditKept()) {
        return std::string("the edit was ") + (document.lastEditKept() ? "" : "not ") +
               "kept for undo, the model disagrees";
    }
    if (document.isModified() != model.modified()) {
        return std::string("modified ") + (document.isModified() ? "TRUE" : "FALSE") +
               ", model disagrees";
    }
    if (document.canUndo() != model.canUndo() || document.canRedo() != model.canRedo()) {
        return "undo or redo availability differs";
    }
    const std::vector<ByteRange> marks = document.changes().runs();
    if (!marks.empty() && marks.back().end > want.size()) {
        return "a change is marked past the end";
    }
    if (!document.isModified() && !marks.empty()) {
        return "changes are marked in the clean state";
    }
    return std::nullopt;
}

} // namespace bytegrid::model
