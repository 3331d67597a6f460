// The Keys window that F1 opens from the grid: every key of the grid and of its own windows,
// with what it does and where it works, read from the one key table (KeyTable.h). A table a
// reader can walk cell by cell; it takes the dialog's font and palette, opens beside the
// dialog, and Escape closes it and hands the keys back to the grid.
#pragma once

#include <QPointer>
#include <QWidget>

class QTableWidget;

namespace bytegrid {

class KeysWindow final : public QWidget {
public:
    static constexpr const char* kTitle = "Keys";

    // grid: where Escape hands the focus back; owner: the grid's dialog.
    KeysWindow(QWidget* grid, QWidget* owner);
    [[nodiscard]] QTableWidget* table() const { return m_table; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QWidget> m_grid;
    QTableWidget* m_table = nullptr;
    bool m_placed = false;
};

} // namespace bytegrid
