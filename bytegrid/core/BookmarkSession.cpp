/*
 * Carries out the bookmark commands: each looks up or edits the document's list and reports the
 * outcome through the edit session, except rename, which passes the list's answer straight back.
 * goTo and goToNeighbour find a mark first and leave the cursor move and its message to arrive.
 * The commands that report call beginCommand before they read the cursor or the list.
 */
#include "bytegrid/core/BookmarkSession.h"

#include "bytegrid/core/HexDigits.h"

namespace bytegrid {

std::string bookmarkOffsetText(std::uint64_t offset) {
    return hexNumber(offset, 8, true);
}

bool BookmarkSession::toggle() {
    m_session.beginCommand();
    const std::uint64_t offset = m_session.cursor().offset;
    // An offset equal to the length lies behind the last byte, so there is nothing to mark there.
    if (!m_document.hasBuffer() || offset >= m_document.length()) {
        m_session.report("there is no byte at the cursor to set a bookmark on");
        return false;
    }
    Bookmarks& marks = m_document.bookmarks();
    // remove doubles as the test: it fails only when no mark is here, so the set below cannot meet
    // a duplicate.
    if (marks.remove(offset)) {
        m_session.report("bookmark cleared at " + bookmarkOffsetText(offset));
    } else {
        (void)marks.set(offset);
        m_session.report("bookmark set at " + bookmarkOffsetText(offset));
    }
    return true;
}

bool BookmarkSession::arrive(const Bookmark& mark, const char* note) {
    // Copied: goTo's catching up may clear the list (the owner changed the buffer).
    const Bookmark target = mark;
    if (!m_session.goTo(target.offset)) {
        return false;
    }
    std::string said = target.name.empty() ? "bookmark" : "bookmark " + target.name;
    m_session.report(said + note);
    return true;
}

bool BookmarkSession::goToNeighbour(bool forward) {
    m_session.beginCommand();
    const Bookmarks& marks = m_document.bookmarks();
    const std::uint64_t from = m_session.cursor().offset;
    const Bookmark* mark = forward ? marks.next(from) : marks.previous(from);
    if (mark == nullptr) {
        m_session.report("there are no bookmarks");
        return false;
    }
    // next and previous wrap by themselves, so a result on the wrong side of the cursor shows it:
    // from 50 with marks at 10 and 50, next gives 10. A lone mark gets no note.
    const bool wrapped = forward ? mark->offset <= from : mark->offset >= from;
    const char* note = !wrapped || marks.size() == 1 ? ""
                       : forward                     ? ", back at the first"
                                                     : ", back at the last";
    return arrive(*mark, note);
}

bool BookmarkSession::goTo(std::uint64_t offset) {
    m_session.beginCommand();
    const Bookmark* mark = m_document.bookmarks().at(offset);
    if (mark == nullptr) {
        m_session.report("there is no bookmark at " + bookmarkOffsetText(offset));
        return false;
    }
    return arrive(*mark, "");
}

bool BookmarkSession::remove(std::uint64_t offset) {
    m_session.beginCommand();
    if (!m_document.bookmarks().remove(offset)) {
        m_session.report("there is no bookmark at " + bookmarkOffsetText(offset));
        return false;
    }
    m_session.report("bookmark cleared at " + bookmarkOffsetText(offset));
    return true;
}

bool BookmarkSession::rename(std::uint64_t offset, std::string name) {
    return m_document.bookmarks().rename(offset, std::move(name));
}

} // namespace bytegrid
