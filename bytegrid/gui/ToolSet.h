// The grid's tool windows beyond the inspector and Replace: each is made on first use as a
// window owned by the grid's dialog, and deleted with the grid. Also the keys that open them.
#pragma once

#include "bytegrid/core/BookmarkSession.h"
#include "bytegrid/core/Document.h"
#include "bytegrid/core/EditSession.h"
#include "bytegrid/gui/BookmarksWindow.h"
#include "bytegrid/gui/ByteOperationWindow.h"
#include "bytegrid/gui/ChecksumWindow.h"
#include "bytegrid/gui/StatisticsWindow.h"
#include "bytegrid/gui/StringsWindow.h"
#include "bytegrid/gui/ToolKeys.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace bytegrid {

class ToolSet {
public:
    // grid: the view the windows work for and hand the focus back to; after: the grid shows a
    // change a tool made.
    ToolSet(EditSession& session, std::shared_ptr<Document> document, QWidget& grid,
            std::function<void()> after);
    ~ToolSet();
    ToolSet(const ToolSet&) = delete;
    ToolSet& operator=(const ToolSet&) = delete;

    // Opens the window, or brings it to the front.
    ChecksumWindow& showChecksums();
    ByteOperationWindow& showByteOperation();
    StringsWindow& showStrings();
    StatisticsWindow& showStatistics();
    BookmarksWindow& showBookmarks();
    [[nodiscard]] ChecksumWindow* checksums() const { return m_checksums.data(); }
    [[nodiscard]] ByteOperationWindow* byteOperation() const { return m_byteOperation.data(); }
    [[nodiscard]] StringsWindow* strings() const { return m_strings.data(); }
    [[nodiscard]] StatisticsWindow* statistics() const { return m_statistics.data(); }
    [[nodiscard]] BookmarksWindow* bookmarksWindow() const { return m_bookmarksWindow.data(); }
    // Ctrl+B and the keys to the next and previous bookmark act on it.
    [[nodiscard]] BookmarkSession& bookmarks() { return m_bookmarks; }

    // The keys that open them, for the grid's key chain.
    [[nodiscard]] std::vector<ToolKeys::Binding> bindings();
    // The open windows show the grid's state now.
    void refresh();

private:
    void bringUp(QWidget& window);

    EditSession& m_session;
    std::shared_ptr<Document> m_document;
    QWidget& m_grid;
    std::function<void()> m_after;
    QPointer<ChecksumWindow> m_checksums;
    QPointer<ByteOperationWindow> m_byteOperation;
    QPointer<StringsWindow> m_strings;
    QPointer<StatisticsWindow> m_statistics;
    BookmarkSession m_bookmarks;
    QPointer<BookmarksWindow> m_bookmarksWindow;
};

} // namespace bytegrid
