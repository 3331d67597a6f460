/*
 * Makes the tool windows when first asked for and keeps them for reuse, held by QPointers that
 * turn null if a window is deleted elsewhere. The show functions share one path: create if
 * missing, bring up, set the focus and bring the contents up to date. bindings() leads keys to
 * them and to the bookmark session, and refresh() updates windows that are already open.
 */
#include "bytegrid/gui/ToolSet.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableWidget>

namespace bytegrid {

// document must not be null, since it is dereferenced here. m_bookmarks is built from m_document
// because the parameter has been moved from by then; m_document must therefore stay declared
// before m_bookmarks.
ToolSet::ToolSet(EditSession& session, std::shared_ptr<Document> document, QWidget& grid,
                 std::function<void()> after)
    : m_session(session), m_document(std::move(document)), m_grid(grid), m_after(std::move(after)),
      m_bookmarks(session, *m_document) {}

ToolSet::~ToolSet() {
    // Children of the dialog's window, which would delete them after the grid has gone.
    delete m_checksums.data();
    delete m_byteOperation.data();
    delete m_strings.data();
    delete m_statistics.data();
    // This body runs before the members are destroyed, so the window goes while m_bookmarks, which
    // it was given, still exists.
    delete m_bookmarksWindow.data();
}

void ToolSet::bringUp(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

ChecksumWindow& ToolSet::showChecksums() {
    if (!m_checksums) {
        m_checksums = new ChecksumWindow(m_session, &m_grid, m_grid.window());
    }
    bringUp(*m_checksums);
    m_checksums->computeButton()->setFocus(Qt::OtherFocusReason);
    m_checksums->compute();
    return *m_checksums;
}

ByteOperationWindow& ToolSet::showByteOperation() {
    if (!m_byteOperation) {
        m_byteOperation =
            new ByteOperationWindow(m_session, *m_document, &m_grid, m_grid.window(), m_after);
    }
    bringUp(*m_byteOperation);
    m_byteOperation->refresh();
    m_byteOperation->keyField()->setFocus(Qt::OtherFocusReason);
    // With the old key selected, typing replaces it at once.
    m_byteOperation->keyField()->selectAll();
    return *m_byteOperation;
}

StringsWindow& ToolSet::showStrings() {
    const bool first = !m_strings;
    if (first) {
        m_strings = new StringsWindow(m_session, &m_grid, m_grid.window(), m_after);
    }
    bringUp(*m_strings);
    m_strings->list()->setFocus(Qt::OtherFocusReason);
    m_strings->find();
    return *m_strings;
}

StatisticsWindow& ToolSet::showStatistics() {
    if (!m_statistics) {
        m_statistics = new StatisticsWindow(m_session, &m_grid, m_grid.window());
    }
    bringUp(*m_statistics);
    m_statistics->table()->setFocus(Qt::OtherFocusReason);
    m_statistics->compute();
    return *m_statistics;
}

BookmarksWindow& ToolSet::showBookmarks() {
    if (!m_bookmarksWindow) {
        m_bookmarksWindow =
            new BookmarksWindow(m_bookmarks, m_session, &m_grid, m_grid.window(), m_after);
    }
    bringUp(*m_bookmarksWindow);
    m_bookmarksWindow->refresh();
    m_bookmarksWindow->list()->setFocus(Qt::OtherFocusReason);
    return *m_bookmarksWindow;
}

// The callbacks hold this, so the bindings must not be used once the ToolSet is gone. Modifiers
// tell apart bindings on the same key: Ctrl+B toggles a bookmark, Ctrl+Shift+B opens the list.
std::vector<ToolKeys::Binding> ToolSet::bindings() {
    const auto both = Qt::ControlModifier | Qt::ShiftModifier;
    return {
        {Qt::Key_B, Qt::ControlModifier, [this] { (void)m_bookmarks.toggle(); }},
        {Qt::Key_F2, Qt::NoModifier, [this] { (void)m_bookmarks.goToNext(); }},
        {Qt::Key_F2, Qt::ShiftModifier, [this] { (void)m_bookmarks.goToPrevious(); }},
        {Qt::Key_Down, Qt::AltModifier, [this] { (void)m_bookmarks.goToNext(); }},
        {Qt::Key_Up, Qt::AltModifier, [this] { (void)m_bookmarks.goToPrevious(); }},
        {Qt::Key_B, both, [this] { (void)showBookmarks(); }},
        {Qt::Key_K, both, [this] { (void)showChecksums(); }},
        {Qt::Key_O, both, [this] { (void)showByteOperation(); }},
        {Qt::Key_T, both, [this] { (void)showStrings(); }},
        {Qt::Key_E, both, [this] { (void)showStatistics(); }},
    };
}

// A hidden window is passed over, as showing it again refreshes it. The checksum, strings and
// statistics windows are not updated here; they compute or scan when shown through this class.
void ToolSet::refresh() {
    if (m_byteOperation && m_byteOperation->isVisible()) {
        m_byteOperation->refresh();
    }
    if (m_bookmarksWindow && m_bookmarksWindow->isVisible()) {
        m_bookmarksWindow->refresh();
    }
}

} // namespace bytegrid
