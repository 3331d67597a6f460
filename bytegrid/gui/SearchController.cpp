/*
 * Maps keys to find and go-to commands and carries them out on the search and edit sessions. A
 * prompt supplies the text, parsing turns it into bytes or an offset, and a parse error goes to
 * the session's report(). The last text and the last parsed bytes are kept between calls, so that
 * a prompt can start from the former and a repeated search can skip the prompt.
 */
#include "bytegrid/gui/SearchController.h"

#include "bytegrid/core/SearchText.h"
#include "platform/win/LongWork.h"

namespace bytegrid {

namespace {

// A search of a huge buffer takes a moment: it runs as long work, with the wait cursor, the
// input held, and after half a second a window that shows how far it has got and stops it.
bool findShowingProgress(SearchSession& session, QWidget* owner,
                         const std::vector<std::byte>& bytes, bool backwards = false) {
    win::LongWork work(
        {QStringLiteral("Find"), QStringLiteral("Searching..."), QStringLiteral("Stop")},
        session.document().length(), owner);
    const SearchProgress progress = work.callback();
    return backwards ? session.findPrevious(bytes, progress) : session.find(bytes, progress);
}

} // namespace

// True means the key was taken, even when the command is cancelled or finds nothing. Modifiers
// must match exactly.
bool SearchController::handleKeyPress(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = modifiersOf(event);
    if (event.key() == Qt::Key_F && modifiers == Qt::ControlModifier) {
        (void)find();
        return true;
    }
    if (event.key() == Qt::Key_F3 && modifiers == Qt::NoModifier) {
        (void)findNext();
        return true;
    }
    if (event.key() == Qt::Key_F3 && modifiers == Qt::ShiftModifier) {
        (void)findPrevious();
        return true;
    }
    if (event.key() == Qt::Key_G && modifiers == Qt::ControlModifier) {
        (void)goTo();
        return true;
    }
    return false;
}

bool SearchController::find(bool backwards) {
    const std::optional<QString> text =
        m_prompt("Find", "Hex bytes (4D 5A) or text in double quotes (\"PE\"):", m_lastFindText);
    if (!text) {
        return false;
    }
    // Kept before parsing, so that a mistyped text comes back for correction. m_lastBytes changes
    // only after a good parse, so Find Next still repeats the previous bytes after a bad one.
    m_lastFindText = *text;
    Expected<std::vector<std::byte>> bytes = parseFindText(text->toStdString());
    if (!bytes) {
        m_session.report(bytes.error().message);
        return false;
    }
    m_lastBytes = std::move(*bytes);
    return findShowingProgress(m_search, m_owner, m_lastBytes, backwards);
}

bool SearchController::findNext() {
    return m_lastBytes.empty() ? find() : findShowingProgress(m_search, m_owner, m_lastBytes);
}

bool SearchController::findPrevious() {
    return m_lastBytes.empty() ? find(true)
                               : findShowingProgress(m_search, m_owner, m_lastBytes, true);
}

bool SearchController::goTo() {
    const std::optional<QString> text = m_prompt(
        "Go To",
        "Offset in hex (1F0), in decimal (#496), or from the cursor (+10, -10):", m_lastOffsetText);
    if (!text) {
        return false;
    }
    m_lastOffsetText = *text;
    // Relative offsets count from the cursor, so the session is synced before the cursor is read.
    m_session.sync();
    const Expected<std::uint64_t> offset =
        parseOffsetText(text->toStdString(), m_session.cursor().offset);
    if (!offset) {
        m_session.report(offset.error().message);
        return false;
    }
    return m_session.goTo(*offset);
}

} // namespace bytegrid
