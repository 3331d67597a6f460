/*
 * Fills a read-only table from keyTable, one row for each entry, and sizes the window to it. The
 * constructor does all the filling, so the rows stay as they were when the window was made. On its
 * first show the window is placed beside its owner, clear of the rows around the grid's cursor;
 * Escape passes through closeToGrid with the grid the constructor was given.
 */
#include "bytegrid/gui/KeysWindow.h"

#include "bytegrid/gui/KeyTable.h"
#include "bytegrid/gui/ToolPlacement.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace bytegrid {

KeysWindow::KeysWindow(QWidget* grid, QWidget* owner) : QWidget(owner, Qt::Tool), m_grid(grid) {
    adoptOwnersLook(*this, owner); // the dialog's font and palette, not the desktop's
    setWindowTitle(QString::fromLatin1(kTitle));
    setAccessibleName(windowTitle());
    const std::vector<KeyEntry>& keys = keyTable();
    m_table = new QTableWidget(static_cast<int>(keys.size()), 3, this);
    m_table->setAccessibleName(QStringLiteral("Keys and commands"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Key"), QStringLiteral("What it does"), QStringLiteral("Where")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setWordWrap(false);
    for (int row = 0; row < static_cast<int>(keys.size()); ++row) {
        const KeyEntry& entry = keys[static_cast<std::size_t>(row)];
        const QString cells[] = {keysTextOf(entry), QString::fromUtf8(entry.does),
                                 QString::fromUtf8(entry.place)};
        for (int column = 0; column < 3; ++column) {
            // setItem hands the new item over to the table, which deletes it.
            m_table->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Gives the arrow keys a cell to start from.
    m_table->setCurrentCell(0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    // Wide enough for every row without a sideways scroll, where the screen has the room.
    int width = 2 * m_table->frameWidth();
    for (int column = 0; column < 3; ++column) {
        width += m_table->columnWidth(column);
    }
    const QMargins margins = layout->contentsMargins();
    QSize size(width + m_table->verticalScrollBar()->sizeHint().width() + margins.left() +
                   margins.right(),
               m_table->rowHeight(0) * 18 + m_table->horizontalHeader()->height());
    // Never larger than most of the screen, so that it can open beside the dialog or at least
    // leave the grid's cursor in sight.
    if (const QScreen* screen = owner != nullptr ? owner->screen() : nullptr) {
        const QRect room = screen->availableGeometry();
        // Each side is capped on its own: a free area of 1920 by 1080 allows at most 1728 by 432.
        size = size.boundedTo(QSize(room.width() * 9 / 10, room.height() * 2 / 5));
    }
    resize(size);
    // Focus given to the window lands in the table, so its rows can be walked at once.
    setFocusProxy(m_table);
}

void KeysWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeToGrid(*this, m_grid);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KeysWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show places the window; shown again later, it stays where the user moved it.
    if (!m_placed && parentWidget()) {
        m_placed = true;
        placeBeside(*this, *parentWidget()->window(), rowsAroundCursor(m_grid));
    }
}

} // namespace bytegrid
