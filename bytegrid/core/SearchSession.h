// Find and Replace over an edit session: a match found is shown as the session's selection, a
// replacement is an edit of the session (read-only and undo as for typing), and what each did
// or why it did nothing is said in the session's message().
#pragma once

#include "bytegrid/core/ByteSearch.h"
#include "bytegrid/core/Document.h"
#include "bytegrid/core/EditSession.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bytegrid {

class SearchSession {
public:
    // The most matches one Replace All replaces: their places are held as long as the change
    // can be undone (4 bytes each), so that a short pattern in a huge buffer is refused rather
    // than exhausts memory. They are counted first: a refusal costs no memory for places.
    static constexpr std::uint64_t kMostReplaced = std::uint64_t{64} << 20;

    explicit SearchSession(EditSession& edits) : m_edits(edits) {}
    SearchSession(const SearchSession&) = delete;
    SearchSession& operator=(const SearchSession&) = delete;

    [[nodiscard]] EditSession& edits() { return m_edits; }
    [[nodiscard]] const EditSession& edits() const { return m_edits; }
    [[nodiscard]] const Document& document() const { return m_edits.document(); }

    // Selects the next match of bytes after the selection's start (or from the cursor on),
    // from the start again when there is none further on; false when there is none at all.
    // progress hears the bytes read so far, at most about the buffer's length; when it stops
    // the search, nothing changes and the status row says so.
    bool find(const std::vector<std::byte>& bytes, const SearchProgress& progress = {});
    // The same backwards: the last match before the selection (or the cursor), from the end
    // again when there is none further back.
    bool findPrevious(const std::vector<std::byte>& bytes, const SearchProgress& progress = {});
    // Replace: the selection, when it is a match of pattern, gives way to replacement, and the
    // next match after it is selected (going round the end, as find does); a selection that is
    // no match is left as it is and the next match selected instead. False when nothing was
    // replaced.
    bool replaceSelection(const std::vector<std::byte>& pattern,
                          std::span<const std::byte> replacement,
                          const SearchProgress& progress = {});
    // Replace All: every match of pattern from the start of the buffer to its end, without
    // overlaps, gives way to replacement in one pass and one undo step; the status row says how
    // many. The count, or nothing when none was found, the search was stopped, there are more
    // than most, or the buffer would grow past its bound (then nothing changes). progress hears
    // the bytes searched, then, while the bytes move, the length plus its share that has moved:
    // it goes up to twice the length, and once the bytes move, a false from it stops nothing.
    std::optional<std::uint64_t> replaceAll(const std::vector<std::byte>& pattern,
                                            std::span<const std::byte> replacement,
                                            const SearchProgress& progress = {},
                                            std::uint64_t most = kMostReplaced);

private:
    bool refuse(std::string message);
    // Selects what a search found, or says why nothing.
    bool showFound(std::optional<std::uint64_t> found, bool wrapped,
                   const std::vector<std::byte>& bytes, const char* wrappedNote);

    EditSession& m_edits;
};

} // namespace bytegrid
