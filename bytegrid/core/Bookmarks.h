// Named places in the buffer, each on one byte, kept sorted by offset. They follow the bytes they
// stand on: an insert before one moves it on, a delete before it moves it back, and a delete of
// its byte removes it (the byte it named is gone; keeping it at the delete's start would put it
// on a byte the user never chose). A byte overwritten in place keeps its bookmark.
//
// A bookmark an edit removed comes back when undo returns to the content it was set in: each
// removal is tagged with the history's state before the edit, and restore(state) brings back
// those of that state. Nothing is stored anywhere: they go with the buffer.
#pragma once

#include "bytegrid/core/PlaceList.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bytegrid {

struct Bookmark {
    std::uint64_t offset = 0;
    std::string name;
    bool operator==(const Bookmark&) const = default;
};

class Bookmarks {
public:
    // False when there is one at offset already (its name stays).
    bool set(std::uint64_t offset, std::string name = {});
    // False when there was none at offset.
    bool remove(std::uint64_t offset);
    bool rename(std::uint64_t offset, std::string name);
    void clear();

    [[nodiscard]] const Bookmark* at(std::uint64_t offset) const;
    // The first after offset, else (wrapping) the first of all; null when there is none.
    [[nodiscard]] const Bookmark* next(std::uint64_t offset) const;
    // The last before offset, else (wrapping) the last of all.
    [[nodiscard]] const Bookmark* previous(std::uint64_t offset) const;
    [[nodiscard]] std::span<const Bookmark> all() const { return m_marks; }
    [[nodiscard]] bool empty() const { return m_marks.empty(); }
    [[nodiscard]] std::size_t size() const { return m_marks.size(); }
    // Changes with every change of the list, so that a view can tell when to show it again.
    [[nodiscard]] std::uint64_t revision() const { return m_revision; }

    // At offset, removed bytes gave way to inserted ones; tag: the content's state before.
    void splice(std::uint64_t offset, std::uint64_t removed, std::uint64_t inserted,
                std::uint64_t tag) noexcept;
    // The same change at many places (ArraySplice's Places: the i-th at first[i] + i * drift).
    void spliceEach(const PlaceList& first, std::int64_t drift, std::uint64_t removed,
                    std::uint64_t inserted, std::uint64_t tag) noexcept;
    // Brings back those removed by edits made from the content tagged so, which is the content
    // now; below length only.
    void restore(std::uint64_t tag, std::uint64_t length) noexcept;

private:
    struct Removed {
        std::uint64_t tag = 0;
        Bookmark mark;
    };
    // Moves them over count equal changes, the k-th at at(k) in the content before them.
    template <class At>
    void follow(std::size_t count, const At& at, std::uint64_t removed, std::uint64_t inserted,
                std::uint64_t tag);

    void restoreTagged(std::uint64_t tag, std::uint64_t length);

    std::vector<Bookmark> m_marks; // sorted, one per offset
    std::vector<Removed> m_removed;
    std::uint64_t m_revision = 0;
};

} // namespace bytegrid
