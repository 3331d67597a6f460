// The Bookmarks window: the buffer's bookmarks listed as "OFFSET  name", kept current while the
// buffer is edited. The name is edited in place (F2) or in the Name field under the list; Enter
// or a double click moves the grid's cursor to the bookmark, Delete or Remove clears it.
#pragma once

#include "bytegrid/core/BookmarkSession.h"
#include "bytegrid/gui/ToolWindow.h"

#include <QAbstractListModel>

#include <cstdint>
#include <functional>
#include <optional>

class QLineEdit;
class QListView;

namespace bytegrid {

class BookmarkListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    explicit BookmarkListModel(BookmarkSession& bookmarks, QObject* parent = nullptr);

    // Shows the list again when it changed since the last look; true when it did.
    bool refresh();
    [[nodiscard]] std::optional<std::uint64_t> offsetAt(int row) const;
    [[nodiscard]] int rowOf(std::uint64_t offset) const; // -1 for none

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    BookmarkSession& m_bookmarks;
    std::uint64_t m_revision = 0;
};

class BookmarksWindow final : public ToolWindow {
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Bookmarks";

    // after runs once the grid's cursor was moved or a bookmark cleared.
    BookmarksWindow(BookmarkSession& bookmarks, EditSession& session, QWidget* grid, QWidget* owner,
                    std::function<void()> after);

    // The list shows the bookmarks now.
    void refresh();
    // Moves the grid's cursor to the bookmark of the list's row; clears it.
    void goToRow(int row);
    void removeRow(int row);
    [[nodiscard]] QListView* list() const { return m_list; }
    [[nodiscard]] QLineEdit* nameField() const { return m_name; }
    [[nodiscard]] BookmarkListModel& model() const { return *m_model; }
    [[nodiscard]] QString message() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCurrent();
    void takeName();
    void showCount();
    [[nodiscard]] int currentRow() const;

    BookmarkSession& m_bookmarks;
    std::function<void()> m_after;
    QListView* m_list = nullptr;
    BookmarkListModel* m_model = nullptr;
    QLineEdit* m_name = nullptr;
    std::optional<std::uint64_t> m_nameOf; // the bookmark the Name field shows
    QLabel* m_message = nullptr;
};

} // namespace bytegrid
