/*
 * Carries out the find and replace commands on top of the edit session. Each command begins a new
 * command there, refuses an empty pattern, searches the document's bytes while they are lent, and
 * then leaves a selection, an edit or a message in the session. The finds take up to two passes:
 * from the cursor or selection to one end of the buffer, then over the rest. replaceSelection()
 * relies on find() both to select a match and to move on after replacing it.
 */
#include "bytegrid/core/SearchSession.h"

#include "bytegrid/core/SearchText.h"

#include <algorithm>
#include <new>
#include <utility>

namespace bytegrid {

namespace {

// Adds up the bytes read over the passes of one search, and remembers whether it was stopped.
class SearchWatch {
public:
    // Only a reference is kept, so the caller's function must outlive the watch.
    explicit SearchWatch(const SearchProgress& progress) : m_progress(progress) {}

    // The progress of the next pass, which goes on from where the last one ended.
    [[nodiscard]] SearchProgress pass() {
        // An empty function stays empty, rather than being wrapped in one that would call it.
        if (!m_progress) {
            return {};
        }
        // Keeps the reported count rising over both passes: if the first ended at 600 bytes, 100
        // bytes into the second are told as 700.
        m_base = m_read;
        // The returned function writes to this watch, which must therefore stay in place until the
        // pass is over.
        return [this](std::uint64_t read) {
            m_read = m_base + read;
            m_stopped = !m_progress(m_read);
            return !m_stopped;
        };
    }
    [[nodiscard]] bool stopped() const { return m_stopped; }

private:
    const SearchProgress& m_progress;
    std::uint64_t m_base = 0;
    std::uint64_t m_read = 0;
    bool m_stopped = false;
};

} // namespace

// Returns false so that a command can report its reason and fail in one statement.
bool SearchSession::refuse(std::string message) {
    m_edits.report(std::move(message));
    return false;
}

bool SearchSession::find(const std::vector<std::byte>& bytes, const SearchProgress& progress) {
    m_edits.beginCommand();
    if (bytes.empty()) {
        return refuse("there is nothing to find");
    }
    const std::optional<ByteRange> selected = m_edits.selection();
    // One past the selected match's start, so that it is not found again at once while an
    // overlapping one still is: with "aa" selected at 0 in "aaa", the next match is at 1.
    const std::uint64_t from = selected ? selected->begin + 1 : m_edits.edge();
    const ByteLease lease = document().lend();
    SearchWatch watch(progress);
    std::optional<std::uint64_t> found = findIn(lease.bytes(), bytes, from, kWholeBuffer,
                                                SearchDirection::Forward, {{}, watch.pass()});
    bool wrapped = false;
    // A search from 0 has already covered the whole buffer, and a stopped one must not start over.
    if (!found && !watch.stopped() && from > 0) {
        // Only the matches before the first pass's start are left.
        found = findIn(lease.bytes(), bytes, 0, from, SearchDirection::Forward, {{}, watch.pass()});
        // The selected match itself may be what is found here, when it is the only one.
        wrapped = found.has_value();
    }
    // Must come before showFound(): a stopped search proves nothing about the rest of the buffer,
    // and "not found" would be wrong.
    if (watch.stopped()) {
        return refuse("the search was stopped");
    }
    return showFound(found, wrapped, bytes, "found from the start again");
}

// Replaces the selection only if it is a match, then selects the next one; otherwise it just finds
// one. Repeated calls thus walk through the matches, each seen before it is changed. True means
// that bytes were replaced, whatever the find afterwards gives.
bool SearchSession::replaceSelection(const std::vector<std::byte>& pattern,
                                     std::span<const std::byte> replacement,
                                     const SearchProgress& progress) {
    m_edits.beginCommand();
    if (pattern.empty()) {
        return refuse("there is nothing to find");
    }
    const std::optional<ByteRange> selected = m_edits.selection();
    // Comparing sizes first avoids reading a large selection that cannot match.
    bool isMatch = selected && selected->size() == pattern.size();
    if (isMatch) {
        std::vector<std::byte> bytes(pattern.size());
        isMatch = document().read(selected->begin, bytes) == bytes.size() && bytes == pattern;
    }
    if (!isMatch) {
        (void)find(pattern, progress);
        return false;
    }
    const ByteRange match = *selected;
    // With the cursor left at the end, the find below goes on behind the new bytes and not inside
    // them, which matters when the replacement contains the pattern.
    if (!m_edits.edit(
            [&](Document& document) {
                return document.replace(match.begin, match.size(), replacement);
            },
            EditSession::CursorAfter::End)) {
        return false;
    }
    // Has to be copied before find(), which begins a new command and may report a message of its
    // own.
    const std::string kept = m_edits.message(); // a change too large to undo says so
    (void)find(pattern, progress);
    // The edit's note takes precedence over what the find said, even over "not found".
    if (!kept.empty()) {
        m_edits.report(kept);
    }
    return true;
}

// Notes all matches first and changes the document only once the list is complete, so a stop, too
// many matches or a lack of memory for the list leaves it as it was. Returns the number replaced,
// or nothing when no replacement was made.
std::optional<std::uint64_t> SearchSession::replaceAll(const std::vector<std::byte>& pattern,
                                                       std::span<const std::byte> replacement,
                                                       const SearchProgress& progress,
                                                       std::uint64_t most) {
    m_edits.beginCommand();
    if (pattern.empty()) {
        (void)refuse("there is nothing to find");
        return std::nullopt;
    }
    // Checked before the search, so that no time is spent on matches that could not be replaced.
    if (!m_edits.checkEditable()) {
        return std::nullopt;
    }
    // Declared outside the block below because the places are needed after the lease has ended.
    MatchPlaces matches;
    try {
        // The lease ends before the change: the array cannot be resized while it is lent.
        const ByteLease lease = document().lend();
        matches = placeEach(lease.bytes(), pattern, most, {{}, progress});
    } catch (const std::bad_alloc&) {
        (void)refuse("cannot replace: not enough memory to note the places of the matches");
        return std::nullopt;
    }
    // The list may be incomplete after a stop, and using it would replace only some of the
    // matches.
    if (matches.stopped) {
        (void)refuse("the replace was stopped: nothing was replaced");
        return std::nullopt;
    }
    if (matches.tooMany) {
        (void)refuse("nothing replaced: " + describeBytes(pattern) + " occurs more than " +
                     std::to_string(most) + " times, more than one Replace All replaces");
        return std::nullopt;
    }
    if (matches.places.empty()) {
        (void)refuse("nothing replaced: " + describeBytes(pattern) + " not found");
        return std::nullopt;
    }
    const std::uint64_t count = matches.places.size();
    // The move's share of the bytes from the first match on, as a share of the length.
    const std::uint64_t length = document().length();
    const std::uint64_t behind = length - matches.places[0];
    // Continues the count after the search, from one length up to two. With 1000 bytes and the
    // first match at 200, 800 lie behind it; 400 moved is half, told as 1500. The answer is
    // ignored because the move cannot be stopped.
    const SpliceProgress moving = [&](std::uint64_t moved) {
        if (progress && behind != 0) {
            const double share = static_cast<double>(std::min(moved, behind)) / behind;
            (void)progress(length + static_cast<std::uint64_t>(share * length));
        }
    };
    if (!m_edits.edit(
            [&](Document& document) {
                return document.replaceEach(matches.places, pattern, replacement, moving);
            },
            EditSession::CursorAfter::Begin)) {
        return std::nullopt;
    }
    std::string said = "replaced " + std::to_string(count) +
                       (count == 1 ? " match of " : " matches of ") + describeBytes(pattern);
    // The edit may have left a note of its own; it is joined to the count here, as the report
    // below would otherwise replace it.
    if (const std::string& note = m_edits.message(); !note.empty()) {
        said += "; " + note;
    }
    m_edits.report(std::move(said));
    return count;
}

bool SearchSession::findPrevious(const std::vector<std::byte>& bytes,
                                 const SearchProgress& progress) {
    m_edits.beginCommand();
    if (bytes.empty()) {
        return refuse("there is nothing to find");
    }
    const std::optional<ByteRange> selected = m_edits.selection();
    // The selection's start bounds the first pass, so the selected match is not simply found
    // again.
    const std::uint64_t before = selected ? selected->begin : m_edits.edge();
    const ByteLease lease = document().lend();
    SearchWatch watch(progress);
    std::optional<std::uint64_t> found =
        findIn(lease.bytes(), bytes, 0, before, SearchDirection::Backward, {{}, watch.pass()});
    bool wrapped = false;
    // With the cursor at 0 the first pass has nothing to look at, and this one covers the whole
    // buffer.
    if (!found && !watch.stopped()) {
        // Only the matches from the first pass's end on are left.
        found = findIn(lease.bytes(), bytes, before, kWholeBuffer, SearchDirection::Backward,
                       {{}, watch.pass()});
        wrapped = found.has_value();
    }
    if (watch.stopped()) {
        return refuse("the search was stopped");
    }
    return showFound(found, wrapped, bytes, "found from the end again");
}

bool SearchSession::showFound(std::optional<std::uint64_t> found, bool wrapped,
                              const std::vector<std::byte>& bytes, const char* wrappedNote) {
    if (!found) {
        return refuse("not found: " + describeBytes(bytes));
    }
    // The end is exclusive: a 4-byte pattern found at 16 selects 16 to 20.
    m_edits.select(ByteRange{*found, *found + bytes.size()});
    // A wrapped search still succeeds; the note only tells that the match lies on the other side
    // of the starting point.
    if (wrapped) {
        m_edits.report(wrappedNote);
    }
    return true;
}

} // namespace bytegrid
