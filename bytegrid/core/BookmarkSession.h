// The bookmark commands of the keys, the context menu and the Bookmarks window, over the edit
// session: they change no byte, so they work in a read-only grid too, and each says what it did
// in the session's message (the status row shows it and a screen reader speaks it).
#pragma once

#include "bytegrid/core/Bookmarks.h"
#include "bytegrid/core/Document.h"
#include "bytegrid/core/EditSession.h"

#include <cstdint>
#include <string>

namespace bytegrid {

class BookmarkSession {
public:
    BookmarkSession(EditSession& session, Document& document)
        : m_session(session), m_document(document) {}
    BookmarkSession(const BookmarkSession&) = delete;
    BookmarkSession& operator=(const BookmarkSession&) = delete;

    // Sets a bookmark on the cursor's byte, or clears the one there.
    bool toggle();
    // The cursor to the next or the previous bookmark, from the last to the first and back.
    bool goToNext() { return goToNeighbour(true); }
    bool goToPrevious() { return goToNeighbour(false); }
    // The cursor to the bookmark at offset, saying its name.
    bool goTo(std::uint64_t offset);
    bool remove(std::uint64_t offset);
    bool rename(std::uint64_t offset, std::string name);
    [[nodiscard]] const Bookmarks& bookmarks() const { return m_document.bookmarks(); }

private:
    bool goToNeighbour(bool forward);
    bool arrive(const Bookmark& mark, const char* note);

    EditSession& m_session;
    Document& m_document;
};

// "0000001F": offsets as the grid's windows write them.
[[nodiscard]] std::string bookmarkOffsetText(std::uint64_t offset);

} // namespace bytegrid
