/*
 * Turns the search keys into calls on the edit session: prompt for text, parse it, then search or
 * move the cursor, with parse errors passed to the session's report. The last texts and the last
 * parsed bytes survive between calls, which lets find next and find previous repeat a search
 * without asking again.
 */
#include "bytegrid/SearchController.h"

#include "bytegrid/SearchText.h"

#include <QApplication>

namespace bytegrid {

namespace {

// A search of a huge buffer takes a moment: the wait cursor shows it while it runs.
bool findShowingWait(EditSession& session, const std::vector<std::byte>& bytes,
                     bool backwards = false) {
    // Qt stacks override cursors, so this needs exactly one matching restore; the result is held
    // in a variable to let that happen before the return.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool found = backwards ? session.findPrevious(bytes) : session.find(bytes);
    QApplication::restoreOverrideCursor();
    return found;
}

} // namespace

bool SearchController::handleKeyPress(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = modifiersOf(event);
    if (event.key() == Qt::Key_F && modifiers == Qt::ControlModifier) {
        (void)find();
        // The key counts as handled even when the prompt is cancelled or nothing is found.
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
    // Kept before parsing, so a mistyped entry is handed to the next prompt. m_lastBytes changes
    // only after a successful parse, so F3 still repeats the last valid search.
    m_lastFindText = *text;
    win::Expected<std::vector<std::byte>> bytes = parseFindText(text->toStdString());
    if (!bytes) {
        m_session.report(bytes.error().message);
        return false;
    }
    m_lastBytes = std::move(*bytes);
    return findShowingWait(m_session, m_lastBytes, backwards);
}

bool SearchController::findNext() {
    // Without an earlier valid search there is nothing to repeat, so this asks first.
    return m_lastBytes.empty() ? find() : findShowingWait(m_session, m_lastBytes);
}

bool SearchController::findPrevious() {
    return m_lastBytes.empty() ? find(true) : findShowingWait(m_session, m_lastBytes, true);
}

bool SearchController::goTo() {
    const std::optional<QString> text = m_prompt(
        "Go To",
        "Offset in hex (1F0), in decimal (#496), or from the cursor (+10, -10):", m_lastOffsetText);
    if (!text) {
        return false;
    }
    m_lastOffsetText = *text;
    // Synced before the cursor is read below, since +10 or -10 counts from that position.
    m_session.sync();
    const win::Expected<std::uint64_t> offset =
        parseOffsetText(text->toStdString(), m_session.cursor().offset);
    if (!offset) {
        m_session.report(offset.error().message);
        return false;
    }
    return m_session.goTo(*offset);
}

} // namespace bytegrid
