/*
 * Edits a byte array that belongs to the owner's VARIANT, and keeps undo history, change marks and
 * bookmarks in step with it. An edit first checks whether the owner swapped or resized the array,
 * then checks its range and whether the history budget can hold the step, changes the bytes, and
 * only then updates the records. Undo and redo take a step from the history, let apply() change
 * the bytes, and move the history on only if that worked. The history's state ids tie it together:
 * Modified, the marks and the bookmarks all depend on which state is current.
 */
#include "bytegrid/core/Document.h"

#include "bytegrid/core/ArraySplice.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace bytegrid {

// Looks the array up afresh on each call. A pointer from here must not be kept across anything
// that lets the owner run, such as the consent question.
SAFEARRAY* Document::array() const {
    return byteArrayOf(m_owner);
}

void Document::attach(VARIANT* owner) {
    m_owner = owner;
    m_history.clear();
    // Taken after clear(), which gives the history a new state id; an id read before it would make
    // the fresh document count as modified.
    m_cleanState = m_history.state();
    m_changes.clear();
    m_bookmarks.clear();
    ++m_generation;
    // Without this the next noticeOwnerChanges() would take the newly attached array for a change
    // by the owner and count a second generation.
    remember();
}

bool Document::hasBuffer() const {
    return array() != nullptr;
}

std::uint64_t Document::length() const {
    return lengthOf(array());
}

std::size_t Document::read(std::uint64_t offset, std::span<std::byte> out) const {
    SAFEARRAY* a = array();
    return a == nullptr ? 0 : readArray(a, offset, out);
}

// Goes through read(), so the clamping there decides: with 10 bytes, offset 10 reads nothing and
// gives no value.
std::optional<std::byte> Document::byteAt(std::uint64_t offset) const {
    std::byte value{};
    if (read(offset, std::span(&value, 1)) != 1) {
        return std::nullopt;
    }
    return value;
}

// Must run after each change of length made here. Otherwise the next noticeOwnerChanges() would
// blame the owner for it and throw away the history, marks and bookmarks.
void Document::remember() {
    m_knownArray = array();
    m_knownLength = lengthOf(m_knownArray);
}

// Compares just the array's address and its length with what remember() noted. Edits, undo and
// redo call it before they touch the history, so that no step is applied to content it was not
// made for.
void Document::noticeOwnerChanges() {
    const SAFEARRAY* now = array();
    if (now == m_knownArray && lengthOf(now) == m_knownLength) {
        return;
    }
    // Asked before clear(), since clearing moves the history to a new state id and would make any
    // document look modified.
    const bool clean = !isModified();
    m_history.clear();
    // A clean document stays clean with the owner's new content. A modified one keeps its old
    // clean id, which cannot come back because ids only rise, so it stays modified.
    if (clean) {
        m_cleanState = m_history.state();
    }
    m_changes.clear(); // offsets into content that is gone
    m_bookmarks.clear();
    ++m_generation;
    remember();
}

// Not a mere getter: asking for the number is itself a look at the owner, and can end the history.
std::uint64_t Document::generation() {
    noticeOwnerChanges();
    return m_generation;
}

void Document::setModified(bool modified) {
    if (modified) {
        // An empty clean state is unequal to every state id, so no undo or redo can clear Modified
        // until setModified(false).
        m_cleanState.reset();
    } else {
        m_cleanState = m_history.state();
        m_history.seal(); // typing on must not change the clean state's step
        m_changes.clear();
    }
}

void Document::setHistoryBudget(std::optional<std::uint64_t> bytes) {
    m_fixedBudget = bytes;
    // Takes effect at once: a smaller budget drops redo steps and then the oldest undo steps right
    // here.
    m_history.setBudget(historyBudget());
}

std::uint64_t Document::historyBudget() const {
    if (m_fixedBudget) {
        return *m_fixedBudget;
    }
    // A buffer of 10 MiB gets 64 MiB, one of 100 MiB gets 100 MiB, and one of 2 GiB gets 512 MiB.
    // A fixed budget is returned above without these bounds.
    return std::max(kMinHistoryBudget, std::min(kMaxHistoryBudget, length()));
}

void Document::record(EditStep step, Merge merge) {
    // The budget follows the length, which the edit may just have changed, so it is set anew
    // before each step is recorded.
    m_history.setBudget(historyBudget());
    // Can be false even for a small edit: typing merges into the open step, and if that grows past
    // the whole budget while it is the only one, the history clears itself.
    m_lastEditKept = m_history.record(std::move(step), merge);
}

std::optional<Error> Document::askToForget(const SAFEARRAY* a) {
    if (!m_consent) {
        return std::nullopt;
    }
    // Noted before the question, for comparison after it. The later lengthOf(a) is reached only if
    // array() still returns a, so an array the owner has destroyed meanwhile is not read.
    const std::uint64_t length = lengthOf(a);
    if (!m_consent()) {
        return Error{kNotChanged};
    }
    // The question ran an event loop, in which the owner could have replaced the array.
    if (array() != a || lengthOf(a) != length) {
        return Error{std::string("the buffer changed while the question was open: ") + kNotChanged};
    }
    return std::nullopt;
}

// The common path of overwrite, insert, erase and rewrite. An edit within the budget keeps both
// the old and the new bytes in a step; a larger one asks first and then forgets the history.
// Failures return before any history, mark or bookmark is updated for the edit.
Expected<ByteRange> Document::replace(std::uint64_t offset, std::uint64_t count,
                                      std::span<const std::byte> bytes, Merge merge) {
    noticeOwnerChanges();
    SAFEARRAY* a = array();
    if (a == nullptr) {
        return Error{"there is no buffer to edit"};
    }
    const std::uint64_t length = lengthOf(a);
    const EditHistory::StateId before = m_history.state();
    // Compares with length - offset because offset + count could overflow. With 10 bytes, offset 8
    // and count 3, 3 exceeds the 2 bytes left and the edit is refused; offset 10 with count 0 is a
    // valid append.
    if (offset > length || count > length - offset) {
        return Error{"cannot replace " + std::to_string(count) + " bytes at offset " +
                     std::to_string(offset) + ": the buffer holds " + std::to_string(length)};
    }
    if (EditHistory::costOf(count, bytes.size()) > historyBudget()) {
        if (std::optional<Error> refused = askToForget(a)) {
            return *refused;
        }
        // Too large to undo: no copy of the removed bytes is made at all.
        Expected<Done> done = spliceArray(a, offset, count, bytes);
        if (!done) {
            return done.error();
        }
        remember();
        // Clearing moves the history to a new state id, so the old clean state matches nothing and
        // the document stays modified. It comes before moveBookmarks(), which reads the state
        // after the edit.
        m_history.clear();
        m_lastEditKept = false;
        m_changes.splice(offset, count, bytes.size());
        moveBookmarks({offset, count, bytes.size(), {}, 0}, before);
        tell({offset, count, bytes.size(), {}, 0});
        return ByteRange{offset, offset + bytes.size()};
    }
    // The step gets its memory before the array is touched, so running out of memory leaves the
    // content as it was.
    EditStep step;
    step.offset = offset;
    try {
        step.removed.resize(static_cast<std::size_t>(count));
        step.inserted.assign(bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        return Error{"cannot keep the " + std::to_string(count + bytes.size()) +
                     " bytes that undo would need: not enough memory"};
    }
    (void)readArray(a, offset, step.removed);
    Expected<Done> done = spliceArray(a, offset, step.removed, step.inserted);
    if (!done) {
        return done.error();
    }
    remember();
    record(std::move(step), merge);
    m_changes.splice(offset, count, bytes.size());
    moveBookmarks({offset, count, bytes.size(), {}, 0}, before);
    tell({offset, count, bytes.size(), {}, 0});
    return ByteRange{offset, offset + bytes.size()};
}

Expected<ByteRange> Document::overwrite(std::uint64_t offset, std::span<const std::byte> bytes,
                                        Merge merge) {
    const std::uint64_t length = this->length();
    // Bytes past the end are appended: with 10 bytes, writing 5 at offset 8 replaces 2 and adds 3,
    // for a length of 13. An offset beyond the end gives count 0, and replace() then refuses it.
    const std::uint64_t count =
        offset <= length ? std::min<std::uint64_t>(bytes.size(), length - offset) : 0;
    return replace(offset, count, bytes, merge);
}

Expected<ByteRange> Document::insert(std::uint64_t offset, std::span<const std::byte> bytes,
                                     Merge merge) {
    return replace(offset, 0, bytes, merge);
}

Expected<ByteRange> Document::erase(std::uint64_t offset, std::uint64_t count, Merge merge) {
    return replace(offset, count, {}, merge);
}

// Compares old and new bytes to find the runs that differ, lets replace() write the whole range as
// one step, then puts the marks right, since replace() marks all of it.
Expected<ByteRange> Document::rewrite(std::uint64_t offset, std::span<const std::byte> bytes) {
    noticeOwnerChanges();
    const std::uint64_t length = this->length();
    if (offset > length || bytes.size() > length - offset) {
        return Error{"cannot rewrite " + std::to_string(bytes.size()) + " bytes at offset " +
                     std::to_string(offset) + ": the buffer holds " + std::to_string(length)};
    }
    std::vector<ByteRange> differ;
    bool tooMany = false;
    ByteRange extent{offset, offset};
    {
        // The lease locks the array, so it has to end with this block; the replace() below would
        // be refused while it lives.
        const ByteLease lease = lend();
        if (lease.bytes().size() < offset + bytes.size()) {
            return Error{"the buffer is in use by a long read"};
        }
        const std::span<const std::byte> old = lease.bytes().subspan(offset, bytes.size());
        std::size_t i = 0;
        while (i < old.size()) {
            const auto mismatch =
                std::mismatch(old.begin() + static_cast<std::ptrdiff_t>(i), old.end(),
                              bytes.begin() + static_cast<std::ptrdiff_t>(i));
            i = static_cast<std::size_t>(mismatch.first - old.begin());
            if (i == old.size()) {
                break;
            }
            // Extends the run to the next equal byte. Old 1 2 3 4 5 against new 1 9 3 8 8 at
            // offset 100 gives the runs [101, 102) and [103, 105), and the extent [101, 105).
            std::size_t end = i;
            while (end < old.size() && old[end] != bytes[end]) {
                ++end;
            }
            const ByteRange run{offset + i, offset + end};
            if (differ.empty()) {
                extent.begin = run.begin;
            }
            // Kept up to date even once the list is full, so that the single range used instead
            // still reaches the last difference.
            extent.end = run.end;
            if (differ.size() < kMostMarkedRuns) {
                differ.push_back(run);
            } else {
                tooMany = true;
            }
            i = end;
        }
    }
    if (extent.empty()) {
        return Error{"no byte would change"};
    }
    // A copy of the marks without this edit; replace() is about to mark every byte of the range,
    // equal ones too.
    ChangeMarks before = m_changes;
    Expected<ByteRange> range = replace(offset, bytes.size(), bytes);
    if (!range) {
        return range;
    }
    m_changes = std::move(before);
    if (tooMany) {
        differ.assign(1, extent);
    }
    for (const ByteRange& run : differ) {
        // Equal removed and inserted sizes mark the run without shifting the marks behind it.
        m_changes.splice(run.begin, run.size(), run.size());
    }
    return range;
}

Expected<ByteRange> Document::transform(std::uint64_t offset, std::uint64_t count,
                                        const ByteOperation& operation, const Runner& run) {
    noticeOwnerChanges();
    SAFEARRAY* a = array();
    if (a == nullptr) {
        return Error{"there is no buffer to edit"};
    }
    const std::uint64_t length = lengthOf(a);
    if (offset > length || count > length - offset) {
        return Error{"cannot change " + std::to_string(count) + " bytes at offset " +
                     std::to_string(offset) + ": the buffer holds " + std::to_string(length)};
    }
    if (std::optional<Error> refusal = refusalOf(operation, count)) {
        return *refusal;
    }
    // An operation that undoes itself needs no old bytes, so its step costs little more than its
    // key however long the range is; otherwise all count old bytes count against the budget.
    const bool keepOld = !operation.undoesItself();
    const bool kept =
        EditHistory::costOf(keepOld ? count : 0, 0) + operation.key.size() <= historyBudget();
    if (!kept) {
        if (std::optional<Error> refused = askToForget(a)) {
            return *refused;
        }
    }
    // Checked although the array gets locked below: SafeArrayAccessData only raises the lock count
    // and would succeed beside another holder. It comes after the consent question, during which a
    // lock could have been taken.
    if (a->cLocks != 0) {
        return Error{"cannot change the buffer: it is in use by a long read"};
    }
    EditStep step;
    step.offset = offset;
    // Runs are counted from the start of the changed range, not of the buffer; offset is added
    // when they are marked.
    ChangedRuns changed;
    try {
        step.inPlace = EditStep::InPlace{operation, count};
        if (kept && keepOld) {
            // Room for the old bytes, which transformInPlace() receives along with the range. It
            // stays empty when the operation undoes itself or nothing is kept, and apply() tells
            // the cases apart by that.
            step.removed.resize(static_cast<std::size_t>(count));
        }
    } catch (const std::bad_alloc&) {
        return Error{"cannot keep the " + std::to_string(count) +
                     " bytes that undo would need: not enough memory"};
    }
    bool finished = true;
    bool outOfMemory = false;
    {
        // Locked meanwhile: neither the owner nor another edit can move the bytes.
        void* data = nullptr;
        if (FAILED(SafeArrayAccessData(a, &data))) {
            return Error{"cannot change the buffer: it cannot be locked"};
        }
        const std::span<std::byte> bytes(static_cast<std::byte*>(data) + offset,
                                         static_cast<std::size_t>(count));
        // The old bytes are neither kept nor computable, so a stop halfway could not be taken
        // back. Progress is still reported, but its answer is replaced by true.
        const bool unstoppable = keepOld && !kept;
        const Job job = [&](const SearchProgress& progress) {
            SearchProgress heard = progress;
            if (unstoppable && progress) {
                heard = [&progress](std::uint64_t done) {
                    (void)progress(done);
                    return true;
                };
            }
            // The runner may run the job on another thread, so running out of memory is carried
            // out in a flag, not as an exception. The flags can be read afterwards because the
            // runner returns only when the job has ended.
            try {
                finished = transformInPlace(operation, bytes, step.removed, &changed, heard);
            } catch (const std::bad_alloc&) {
                outOfMemory = true; // thrown before any byte changed
            }
        };
        if (run) {
            run(job);
        } else {
            job({});
        }
        (void)SafeArrayUnaccessData(a);
    }
    // From here on the array is unlocked. The three refusals below come before the history and
    // marks are touched, so a refused change leaves no step behind.
    if (outOfMemory) {
        return Error{"not enough memory to note the bytes that change"};
    }
    if (!finished) {
        return Error{kStopped};
    }
    if (changed.empty()) {
        return Error{"no byte would change"};
    }
    // No remember() is needed on either branch, since the array and its length are the same as
    // before.
    if (kept) {
        record(std::move(step), Merge::Separate);
    } else {
        m_history.clear();
        m_lastEditKept = false;
    }
    for (const ByteRange& run : changed.runs()) {
        m_changes.splice(offset + run.begin, run.size(), run.size());
    }
    return ByteRange{offset, offset + count};
}

namespace {

// From the first place to the end of the last one's new bytes, in the content after the change.
ByteRange spanOf(const Places& places, std::uint64_t removed, std::uint64_t inserted) {
    // Needs at least one place, or the subtraction would wrap; both callers make sure of that.
    const std::size_t last = places.first.size() - 1;
    // Each earlier replacement shifts the last place by inserted - removed. Places 10, 20 and 30
    // with 4 bytes giving way to 1 put the last at 30 - 3 * 2 = 24, so the range is [10, 25). When
    // the content shrinks the unsigned difference wraps, but the sum still comes out right.
    const std::uint64_t lastAfter = places.at(last) + (inserted - removed) * last;
    return ByteRange{places.at(0), lastAfter + inserted};
}

} // namespace

Expected<ByteRange> Document::replaceEach(const PlaceList& offsets,
                                          std::span<const std::byte> removed,
                                          std::span<const std::byte> inserted,
                                          const SpliceProgress& along) {
    noticeOwnerChanges();
    SAFEARRAY* a = array();
    if (a == nullptr) {
        return Error{"there is no buffer to edit"};
    }
    if (offsets.empty()) {
        return Error{"there is nothing to replace"};
    }
    // The drift of 0 says that the offsets are those of the content before the change; undo needs
    // another value.
    const Places places{offsets.span(), 0, offsets.gap()};
    const EditHistory::StateId before = m_history.state();
    const EditHistory::Extent change{offsets[0], removed.size(), inserted.size(), offsets, 0};
    // The removed and inserted bytes are the same at each place, so the step stores them once and
    // the cost grows only with the number of places.
    if (EditHistory::costOf(removed.size(), inserted.size(), offsets.size()) > historyBudget()) {
        if (std::optional<Error> refused = askToForget(a)) {
            return *refused;
        }
        Expected<Done> done = spliceEach(a, places, removed, inserted, along);
        if (!done) {
            return done.error();
        }
        remember();
        m_history.clear();
        m_lastEditKept = false;
        m_changes.spliceEach(offsets, 0, removed.size(), inserted.size());
        moveBookmarks(change, before);
        tell({offsets[0], removed.size(), inserted.size(), offsets, 0});
        return spanOf(places, removed.size(), inserted.size());
    }
    EditStep step;
    step.offset = offsets[0];
    try {
        step.removed.assign(removed.begin(), removed.end());
        step.inserted.assign(inserted.begin(), inserted.end());
    } catch (const std::bad_alloc&) {
        return Error{"cannot keep the " + std::to_string(removed.size() + inserted.size()) +
                     " bytes that undo would need: not enough memory"};
    }
    Expected<Done> done = spliceEach(a, places, removed, inserted, along);
    if (!done) {
        return done.error();
    }
    remember();
    const ByteRange span = spanOf(places, removed.size(), inserted.size());
    m_changes.spliceEach(offsets, 0, removed.size(), inserted.size());
    step.places = offsets; // the step keeps the places themselves, not a copy
    record(std::move(step), Merge::Separate);
    moveBookmarks(change, before); // after record: the state now is the new one
    tell({offsets[0], removed.size(), inserted.size(), offsets, 0});
    return span;
}

// Changes the bytes only. Moving the step between undo and redo, the marks and the bookmarks is
// left to undo() and redo(), which do it after success; a failure leaves the step where it was.
Expected<ByteRange> Document::apply(const EditStep& step, bool reverse) {
    SAFEARRAY* a = array();
    if (a == nullptr) {
        return Error{"there is no buffer to edit"};
    }
    if (step.inPlace) {
        const std::uint64_t count = step.inPlace->length;
        if (a->cLocks != 0) {
            return Error{"cannot change the buffer: its owner holds it locked"};
        }
        if (step.offset + count > lengthOf(a)) {
            return Error{"the buffer no longer holds the bytes of this step"};
        }
        void* data = nullptr;
        if (FAILED(SafeArrayAccessData(a, &data))) {
            return Error{"cannot change the buffer: it cannot be locked"};
        }
        const std::span<std::byte> bytes(static_cast<std::byte*>(data) + step.offset,
                                         static_cast<std::size_t>(count));
        // Old bytes are there only for operations that cannot undo themselves, and are copied
        // back. Without them, running the operation again reverses it; redo runs it again in both
        // cases.
        if (reverse && !step.removed.empty()) {
            std::copy(step.removed.begin(), step.removed.end(), bytes.begin());
        } else {
            (void)transformInPlace(step.inPlace->operation, bytes); // no scratch: cannot throw
        }
        (void)SafeArrayUnaccessData(a);
        return ByteRange{step.offset, step.offset + count};
    }
    // What the buffer should hold at the step before the change, and below it what it should hold
    // after.
    const std::vector<std::byte>& now = reverse ? step.inserted : step.removed;
    const std::vector<std::byte>& then = reverse ? step.removed : step.inserted;
    if (!step.places.empty()) {
        const EditHistory::Extent change =
            reverse ? EditHistory::revertedBy(step) : EditHistory::madeBy(step);
        // The step stores places as they were before it was made. To revert it, the drift shifts
        // them: if 1 byte became 3 at places 10 and 20, the second now lies at 22.
        const Places places{change.places.span(), change.drift, change.places.gap()};
        Expected<Done> done = spliceEach(a, places, now, then);
        if (!done) {
            return done.error();
        }
        remember();
        return spanOf(places, now.size(), then.size());
    }
    Expected<Done> done = spliceArray(a, step.offset, now, then);
    if (!done) {
        return done.error();
    }
    remember();
    return ByteRange{step.offset, step.offset + then.size()};
}

// A change with no list of places is a single range; a replaceEach() step carries its list and
// drift.
void Document::mark(const EditHistory::Extent& change) {
    if (change.places.empty()) {
        m_changes.splice(change.offset, change.removed, change.inserted);
    } else {
        m_changes.spliceEach(change.places, change.drift, change.removed, change.inserted);
    }
}

void Document::moveBookmarks(const EditHistory::Extent& change, EditHistory::StateId before) {
    if (change.places.empty()) {
        m_bookmarks.splice(change.offset, change.removed, change.inserted, before);
    } else {
        m_bookmarks.spliceEach(change.places, change.drift, change.removed, change.inserted,
                               before);
    }
    // Back at a content that had bookmarks an edit removed (an undo): they return.
    m_bookmarks.restore(m_history.state(), length());
}

// Works the marks out for the state the history is in now, so undone() or redone() must have run
// first. Back at the clean state the path is empty and no mark is left; undoing past it replays
// the reverted steps instead.
void Document::markAgain(const EditHistory::Extent& extent) {
    // Replaying costs a pass over the marks per step; past this many steps the marks only
    // follow the change, as when there is no clean state.
    constexpr std::size_t kMostReplayed = 4096;
    if (m_cleanState) {
        std::optional<std::vector<EditHistory::Extent>> path;
        // If there is no memory for the path it stays empty, and the marks just follow the change
        // below. The undo itself has already been made and must not fail here.
        try {
            path = m_history.pathFrom(*m_cleanState);
        } catch (const std::bad_alloc&) {
        }
        if (path && path->size() <= kMostReplayed) {
            m_changes.clear();
            for (const EditHistory::Extent& step : *path) {
                mark(step);
            }
            return;
        }
    }
    mark(extent);
}

Expected<ByteRange> Document::undo() {
    noticeOwnerChanges();
    m_history.seal(); // even when there is nothing to undo, the typing run ends here
    const EditStep* step = m_history.undoStep();
    if (step == nullptr) {
        return Error{"there is nothing to undo"};
    }
    // Worked out while the step is still in place: undone() moves the entry to the redo list,
    // after which the pointer must not be used.
    const EditHistory::Extent reverted = EditHistory::revertedBy(*step);
    const EditHistory::StateId before = m_history.state();
    Expected<ByteRange> range = apply(*step, true);
    if (range) {
        // Comes before the next two calls, which both read the history's current state and need
        // the one after the undo.
        m_history.undone();
        markAgain(reverted);
        moveBookmarks(reverted, before);
        tell(reverted);
    }
    return range;
}

// The mirror of undo(): the step is applied forwards, and redone() makes its state current again
// before marks and bookmarks are brought up to date.
Expected<ByteRange> Document::redo() {
    noticeOwnerChanges();
    m_history.seal();
    const EditStep* step = m_history.redoStep();
    if (step == nullptr) {
        return Error{"there is nothing to redo"};
    }
    const EditHistory::Extent made = EditHistory::madeBy(*step);
    const EditHistory::StateId before = m_history.state();
    Expected<ByteRange> range = apply(*step, false);
    if (range) {
        m_history.redone();
        markAgain(made);
        moveBookmarks(made, before);
        tell(made);
    }
    return range;
}

} // namespace bytegrid
