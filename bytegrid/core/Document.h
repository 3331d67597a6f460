// The buffer the grid shows and edits. The owner hands over a reference to its own VARIANT,
// which holds a one-dimensional VT_ARRAY | VT_UI1 or nothing; the owner may replace or resize
// that array at any time, so every access reads the VARIANT again and no data pointer is ever
// kept. Anything else in the VARIANT reads as no buffer, which cannot be edited. Reads cannot
// go past the end: they are clamped to the length the array has at the time of the read.
//
// Every edit lands in the owner's array at once (a change of length through SafeArrayRedim),
// and is recorded in the undo history. Modified: the content differs from the clean state,
// which is the state at attach and wherever setModified(false) was last called; undo or redo
// back to it clears Modified again. setModified(true) leaves no clean state to return to.
//
// The bytes written since the clean state are marked (changes()). Undo and redo work the marks
// out again from the steps between the clean state and now, so bytes put back as they were lose
// their marks; with no clean state to count from they only follow the edits.
//
// The history's budget is by default the buffer's size, but at least kMinHistoryBudget and at
// most kMaxHistoryBudget. An edit larger than the budget is made without keeping its bytes: it
// forgets the history and cannot be undone (lastEditKept() says so). Once the clean state is
// forgotten, Modified stays TRUE until the next setModified(false). Such an edit is asked about
// first, where the owner of the document has said how (setIrreversibleConsent).
#pragma once

#include "bytegrid/core/Bookmarks.h"
#include "bytegrid/core/ByteLease.h"
#include "bytegrid/core/ByteOperation.h"
#include "bytegrid/core/ByteRange.h"
#include "bytegrid/core/ChangeMarks.h"
#include "bytegrid/core/EditHistory.h"
#include "bytegrid/core/Expected.h"
#include "bytegrid/core/Progress.h"
#include "platform/ole/OleAuto.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace bytegrid {

class Document {
public:
    using Merge = EditHistory::Kind;

    static constexpr std::uint64_t kMinHistoryBudget = std::uint64_t{64} << 20;
    static constexpr std::uint64_t kMaxHistoryBudget = std::uint64_t{512} << 20;

    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // owner may be null (detached). The owner keeps the VARIANT alive while attached. Starts
    // a new history, not modified.
    void attach(VARIANT* owner);
    [[nodiscard]] const VARIANT* owner() const { return m_owner; }
    // The owner holds an array of bytes (perhaps empty), so there is something to edit.
    [[nodiscard]] bool hasBuffer() const;

    [[nodiscard]] std::uint64_t length() const;
    // Copies the bytes from offset on into out, as many as the buffer has; returns how many.
    std::size_t read(std::uint64_t offset, std::span<std::byte> out) const;
    [[nodiscard]] std::optional<std::byte> byteAt(std::uint64_t offset) const;
    // The bytes in place, read-only, for a long read such as a search: while the lease lives
    // the array is locked, so every edit is refused and the owner cannot resize it either.
    [[nodiscard]] ByteLease lend() const { return ByteLease(array()); }

    // Edits. Each returns the range the new bytes occupy, or why nothing was changed. offset
    // may be the length (the end); overwrite extends the buffer when it runs past the end.
    Expected<ByteRange> replace(std::uint64_t offset, std::uint64_t count,
                                std::span<const std::byte> bytes, Merge merge = Merge::Separate);
    Expected<ByteRange> overwrite(std::uint64_t offset, std::span<const std::byte> bytes,
                                  Merge merge = Merge::Separate);
    Expected<ByteRange> insert(std::uint64_t offset, std::span<const std::byte> bytes,
                               Merge merge = Merge::Separate);
    Expected<ByteRange> erase(std::uint64_t offset, std::uint64_t count,
                              Merge merge = Merge::Separate);
    // Overwrites as many bytes as given from offset on, which must all be there, as one undo
    // step; only the bytes that differ from the old ones are marked (past kMostMarkedRuns runs
    // of them, everything from the first to the last). Refused when no byte would change.
    static constexpr std::size_t kMostMarkedRuns = 4096;
    Expected<ByteRange> rewrite(std::uint64_t offset, std::span<const std::byte> bytes);
    // Work an in-place change hands to a runner, which runs it where it likes (on a worker
    // while a progress window is served) with a progress of its own, and returns when the work
    // has finished. Without a runner the work runs at once.
    using Job = std::function<void(const SearchProgress&)>;
    using Runner = std::function<void(const Job&)>;
    // Changes count bytes from offset in place by operation, as one undo step, and marks only
    // the bytes whose value changed. The step keeps the operation alone where doing it again
    // undoes it (XOR, NOT, reversal, swaps), and the old bytes for AND and OR; beyond the
    // history budget it keeps nothing and cannot be undone (asked first, as other such edits
    // are). Stopped, everything is as it was (kStopped); but an AND or OR that cannot be undone
    // runs to its end, since nothing could put it back. Refused when no byte would change.
    static constexpr const char* kStopped = "stopped: nothing was changed";
    Expected<ByteRange> transform(std::uint64_t offset, std::uint64_t count,
                                  const ByteOperation& operation, const Runner& run = {});
    // At each of offsets (rising, apart by the removed length at least), the bytes removed,
    // which must be there, give way to inserted: one pass over the buffer and one undo step
    // that keeps only the places (shared with the change marks). Returns the range from the
    // first place to the end of the last replacement. along hears how far the move has got
    // (see spliceEach).
    Expected<ByteRange> replaceEach(const PlaceList& offsets, std::span<const std::byte> removed,
                                    std::span<const std::byte> inserted,
                                    const SpliceProgress& along = {});

    [[nodiscard]] bool canUndo() const { return m_history.canUndo(); }
    [[nodiscard]] bool canRedo() const { return m_history.canRedo(); }
    // Each returns the range the restored bytes occupy.
    Expected<ByteRange> undo();
    Expected<ByteRange> redo();
    // The next typing edit starts an undo step of its own.
    void sealEdit() { m_history.seal(); }
    [[nodiscard]] const EditHistory& history() const { return m_history; }
    // A fixed budget instead of the one that follows the buffer's size; nothing goes back to it.
    void setHistoryBudget(std::optional<std::uint64_t> bytes);
    [[nodiscard]] std::uint64_t historyBudget() const;
    // Whether the last edit can be undone; false when it was too large for the history.
    [[nodiscard]] bool lastEditKept() const { return m_lastEditKept; }
    // Asked before an edit too large for the history is made: false refuses it with
    // kNotChanged, and everything stays as it was. Without one such edits are made at once.
    using Consent = std::function<bool()>;
    void setIrreversibleConsent(Consent ask) { m_consent = std::move(ask); }
    static constexpr const char* kNotChanged = "nothing was changed";

    [[nodiscard]] bool isModified() const { return m_cleanState != m_history.state(); }
    void setModified(bool modified);
    [[nodiscard]] const ChangeMarks& changes() const { return m_changes; }
    // The user's bookmarks: they follow every edit, undo and redo, and go with the buffer
    // (attach and a change behind the grid's back clear them).
    [[nodiscard]] const Bookmarks& bookmarks() const { return m_bookmarks; }
    [[nodiscard]] Bookmarks& bookmarks() { return m_bookmarks; }
    // Hears each change of the content made here (edits, undo, redo), just after it is made;
    // not attaches nor the owner's changes behind the grid's back, which generation() counts.
    using ChangeListener = std::function<void(const EditHistory::Extent&)>;
    void setChangeListener(ChangeListener listener) { m_listener = std::move(listener); }

    // Counts attaches and the owner's changes behind the grid's back (another array, another
    // length), which also end the history: its steps belong to the old content.
    [[nodiscard]] std::uint64_t generation();

private:
    [[nodiscard]] SAFEARRAY* array() const;
    void noticeOwnerChanges();
    void remember();
    Expected<ByteRange> apply(const EditStep& step, bool reverse);
    // Records a change made, under the budget for the length now.
    void record(EditStep step, Merge merge);
    // After an undo or redo that made the change extent.
    void markAgain(const EditHistory::Extent& extent);
    void mark(const EditHistory::Extent& change);
    // After every change of the content; before: the history's state until then.
    void moveBookmarks(const EditHistory::Extent& change, EditHistory::StateId before);
    void tell(const EditHistory::Extent& change) const {
        if (m_listener) {
            m_listener(change);
        }
    }
    // Nothing when an edit that cannot be undone may go ahead on a; else why it may not.
    [[nodiscard]] std::optional<Error> askToForget(const SAFEARRAY* a);

    VARIANT* m_owner = nullptr;
    EditHistory m_history;
    std::optional<EditHistory::StateId> m_cleanState = m_history.state();
    ChangeMarks m_changes;
    Bookmarks m_bookmarks;
    std::uint64_t m_generation = 0;
    std::optional<std::uint64_t> m_fixedBudget;
    bool m_lastEditKept = true;
    Consent m_consent;
    ChangeListener m_listener;
    // What the last look at the owner found.
    const SAFEARRAY* m_knownArray = nullptr;
    std::uint64_t m_knownLength = 0;
};

} // namespace bytegrid
