/*
 * Keeps the marks in a vector sorted by offset, one per offset, so lookups are binary searches,
 * and carries them along when bytes are inserted, removed or overwritten. splice and spliceEach
 * both describe their changes to follow, which rebuilds the list and sets aside marks whose byte
 * went; restore puts those back by tag. These noexcept entry points answer a failed allocation by
 * dropping marks instead of throwing.
 */
#include "bytegrid/core/Bookmarks.h"

#include <algorithm>
#include <new>

namespace bytegrid {

namespace {

auto firstFrom(auto& marks, std::uint64_t offset) {
    return std::lower_bound(marks.begin(), marks.end(), offset,
                            [](const Bookmark& mark, std::uint64_t o) { return mark.offset < o; });
}

} // namespace

bool Bookmarks::set(std::uint64_t offset, std::string name) {
    const auto at = firstFrom(m_marks, offset);
    if (at != m_marks.end() && at->offset == offset) {
        return false;
    }
    m_marks.insert(at, Bookmark{offset, std::move(name)});
    ++m_revision;
    return true;
}

bool Bookmarks::remove(std::uint64_t offset) {
    const auto at = firstFrom(m_marks, offset);
    if (at == m_marks.end() || at->offset != offset) {
        return false;
    }
    // Not put in m_removed: a mark cleared by this call does not come back through restore.
    m_marks.erase(at);
    ++m_revision;
    return true;
}

bool Bookmarks::rename(std::uint64_t offset, std::string name) {
    const auto at = firstFrom(m_marks, offset);
    if (at == m_marks.end() || at->offset != offset) {
        return false;
    }
    if (at->name != name) {
        at->name = std::move(name);
        ++m_revision;
    }
    return true;
}

void Bookmarks::clear() {
    m_marks.clear();
    m_removed.clear();
    ++m_revision;
}

const Bookmark* Bookmarks::at(std::uint64_t offset) const {
    const auto at = firstFrom(m_marks, offset);
    return at != m_marks.end() && at->offset == offset ? &*at : nullptr;
}

const Bookmark* Bookmarks::next(std::uint64_t offset) const {
    if (m_marks.empty()) {
        return nullptr;
    }
    // Strictly after: a mark at offset itself is passed over, unless it is the first and the
    // search wraps.
    const auto after =
        std::upper_bound(m_marks.begin(), m_marks.end(), offset,
                         [](std::uint64_t o, const Bookmark& mark) { return o < mark.offset; });
    return after != m_marks.end() ? &*after : &m_marks.front();
}

const Bookmark* Bookmarks::previous(std::uint64_t offset) const {
    if (m_marks.empty()) {
        return nullptr;
    }
    const auto from = firstFrom(m_marks, offset);
    return from != m_marks.begin() ? &*(from - 1) : &m_marks.back();
}

template <class At>
void Bookmarks::follow(std::size_t count, const At& at, std::uint64_t removed,
                       std::uint64_t inserted, std::uint64_t tag) {
    if (m_marks.empty() || count == 0) {
        return;
    }
    // 3 removed and 1 inserted give 2^64 - 2, and adding that steps back by 2.
    const std::uint64_t shift = inserted - removed; // modulo 2^64, as the offsets' sums are
    std::vector<Bookmark> kept;
    kept.reserve(m_marks.size());
    bool changed = false;
    for (Bookmark& mark : m_marks) {
        const std::uint64_t b = mark.offset;
        // The changes that begin at or before b; the last of them may cover it.
        std::size_t lo = 0;
        std::size_t hi = count;
        // Needs at() to ascend; ends with lo as the number of changes at or before b.
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (at(mid) <= b) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        std::uint64_t moved = b;
        if (lo > 0) {
            const std::size_t k = lo - 1;
            const std::uint64_t place = at(k);
            // place <= b, so the difference cannot wrap. With removed 0 this never holds: an
            // insert at the mark's own offset pushes it on.
            if (b - place < removed) {
                // Its byte was replaced: overwritten in place it stays, removed it goes.
                if (b - place >= inserted) {
                    // Stored with its offset from before the edit, which is the right one again
                    // once the tagged content is back.
                    m_removed.push_back({tag, std::move(mark)});
                    changed = true;
                    continue;
                }
                // Only the k changes before this one shift it: 4 bytes replaced by 2 at 0 and at
                // 10 take a mark at 11 to 9, while one at 12 goes.
                moved = b + shift * k;
            } else {
                moved = b + shift * lo;
            }
        }
        changed = changed || moved != b;
        mark.offset = moved;
        kept.push_back(std::move(mark));
    }
    // Survivors keep their order, so kept needs no sorting.
    m_marks = std::move(kept);
    if (changed) {
        ++m_revision;
    }
}

void Bookmarks::splice(std::uint64_t offset, std::uint64_t removed, std::uint64_t inserted,
                       std::uint64_t tag) noexcept {
    try {
        follow(
            1, [offset](std::size_t) { return offset; }, removed, inserted, tag);
    } catch (const std::bad_alloc&) {
        clear(); // better none than ones on the wrong bytes; the edit itself stands
    }
}

void Bookmarks::spliceEach(const PlaceList& first, std::int64_t drift, std::uint64_t removed,
                           std::uint64_t inserted, std::uint64_t tag) noexcept {
    try {
        // A negative drift wraps, and the sums modulo 2^64 still come out right: with drift -2 and
        // first[3] = 30, the fourth place is 24.
        const auto step = static_cast<std::uint64_t>(drift);
        follow(
            first.size(), [&first, step](std::size_t i) { return first[i] + step * i; }, removed,
            inserted, tag);
    } catch (const std::bad_alloc&) {
        clear();
    }
}

void Bookmarks::restore(std::uint64_t tag, std::uint64_t length) noexcept {
    try {
        restoreTagged(tag, length);
    } catch (const std::bad_alloc&) {
        m_removed.clear(); // they stay lost; those in place are right
    }
}

void Bookmarks::restoreTagged(std::uint64_t tag, std::uint64_t length) {
    const auto back = std::stable_partition(m_removed.begin(), m_removed.end(),
                                            [tag](const Removed& r) { return r.tag != tag; });
    for (auto it = back; it != m_removed.end(); ++it) {
        // set leaves a mark already at that offset as it is; either way the entry leaves m_removed
        // below.
        if (it->mark.offset < length) {
            (void)set(it->mark.offset, std::move(it->mark.name));
        }
    }
    m_removed.erase(back, m_removed.end());
}

} // namespace bytegrid
