/*
 * Lists the session's bookmarks in a tool window where they can be visited, renamed and removed.
 * The model keeps no copy of them: it reads the session when asked and remembers only a revision
 * number, so refresh must be called after a change made elsewhere. Rows shift as bookmarks come
 * and go, so the window turns a row into an offset before it acts on a bookmark. A rename, in the
 * list or in the Name field, goes through setData, whose dataChanged signal brings the field up to
 * date.
 */
#include "bytegrid/gui/BookmarksWindow.h"

#include "bytegrid/gui/ToolPlacement.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace bytegrid {

BookmarkListModel::BookmarkListModel(BookmarkSession& bookmarks, QObject* parent)
    : QAbstractListModel(parent), m_bookmarks(bookmarks),
      m_revision(bookmarks.bookmarks().revision()) {}

// Compares revisions first because a reset makes the view drop its current row and scroll state;
// the result tells the window whether it must choose a row again.
bool BookmarkListModel::refresh() {
    const std::uint64_t now = m_bookmarks.bookmarks().revision();
    if (now == m_revision) {
        return false;
    }
    beginResetModel();
    m_revision = now;
    endResetModel();
    return true;
}

// Row -1, which currentRow gives when nothing is current, comes back as nothing, so goToRow and
// removeRow can be handed it unchecked.
std::optional<std::uint64_t> BookmarkListModel::offsetAt(int row) const {
    if (row < 0 || row >= rowCount()) {
        return std::nullopt;
    }
    return m_bookmarks.bookmarks().all()[static_cast<std::size_t>(row)].offset;
}

int BookmarkListModel::rowOf(std::uint64_t offset) const {
    const auto all = m_bookmarks.bookmarks().all();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].offset == offset) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int BookmarkListModel::rowCount(const QModelIndex& parent) const {
    // Reset only in refresh(): between two refreshes the view keeps the count it was given.
    return parent.isValid() ? 0 : static_cast<int>(m_bookmarks.bookmarks().size());
}

QVariant BookmarkListModel::data(const QModelIndex& index, int role) const {
    // The row is checked against the live count, as the session may have lost bookmarks since the
    // view was given this index.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Bookmark& mark = m_bookmarks.bookmarks().all()[static_cast<std::size_t>(index.row())];
    const QString name = QString::fromStdString(mark.name);
    switch (role) {
    // The in-place editor starts from the bare name; the offset shown before it is not part of
    // what is edited.
    case Qt::EditRole:
        return name;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        const QString offset = hexOffsetText(mark.offset);
        return name.isEmpty() ? offset : offset + QStringLiteral("  ") + name;
    }
    default:
        return {};
    }
}

Qt::ItemFlags BookmarkListModel::flags(const QModelIndex& index) const {
    return QAbstractListModel::flags(index) |
           (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool BookmarkListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // An invalid index has row -1, so offsetAt turns it away as well.
    const std::optional<std::uint64_t> offset = offsetAt(index.row());
    if (role != Qt::EditRole || !offset ||
        !m_bookmarks.rename(*offset, value.toString().trimmed().toStdString())) {
        return false;
    }
    // Without this the next refresh would take the rename for news and reset the whole list.
    m_revision = m_bookmarks.bookmarks().revision(); // the one change, shown below
    emit dataChanged(index, index);
    return true;
}

BookmarksWindow::BookmarksWindow(BookmarkSession& bookmarks, EditSession& session, QWidget* grid,
                                 QWidget* owner, std::function<void()> after)
    : ToolWindow(kTitle, session, grid, owner), m_bookmarks(bookmarks), m_after(std::move(after)) {
    hideScope(); // a bookmark is a place in the whole buffer, whatever is selected

    auto* listLabel = new QLabel(QStringLiteral("&Bookmarks:"), this);
    m_model = new BookmarkListModel(bookmarks, this);
    m_list = new QListView(this);
    m_list->setModel(m_model);
    m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_list->setAccessibleName(QStringLiteral("Bookmarks"));
    // Only the platform's edit key opens the in-place editor, which leaves a double-click free to
    // go to the bookmark.
    m_list->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_list->setMinimumSize(360, 240);
    m_list->installEventFilter(this);
    listLabel->setBuddy(m_list);
    body()->addWidget(listLabel);
    body()->addWidget(m_list, 1);
    connect(m_list, &QListView::activated, this,
            [this](const QModelIndex& index) { goToRow(index.row()); });
    // Connected after setModel, which gives the view a new selection model; a connection made
    // earlier would not follow to it.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { showCurrent(); });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { showCurrent(); });

    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel(QStringLiteral("&Name:"), this);
    m_name = new QLineEdit(this);
    m_name->setAccessibleName(QStringLiteral("Name"));
    nameLabel->setBuddy(m_name);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_name, 1);
    body()->addLayout(nameRow);
    connect(m_name, &QLineEdit::editingFinished, this, [this] { takeName(); });

    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Must come after the line above: making the text selectable by keyboard sets the label's
    // policy to ClickFocus, and Tab would then pass it by.
    m_message->setFocusPolicy(Qt::TabFocus);
    body()->addWidget(m_message);

    auto* buttons = new QHBoxLayout;
    auto* goTo = new QPushButton(QStringLiteral("&Go to"), this);
    auto* remove = new QPushButton(QStringLiteral("&Remove"), this);
    auto* close = new QPushButton(QStringLiteral("Clos&e"), this);
    connect(goTo, &QPushButton::clicked, this, [this] { goToRow(currentRow()); });
    connect(remove, &QPushButton::clicked, this, [this] { removeRow(currentRow()); });
    connect(close, &QPushButton::clicked, this, &ToolWindow::closeToGrid);
    buttons->addWidget(goTo);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(close);
    body()->addLayout(buttons);
    // Comes last because it fills the name field and the message label made above.
    refresh();
}

QString BookmarksWindow::message() const {
    return m_message->text();
}

int BookmarksWindow::currentRow() const {
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void BookmarksWindow::refresh() {
    // The same bookmark stays current where it still is.
    const std::optional<std::uint64_t> was = m_model->offsetAt(currentRow());
    if (m_model->refresh()) {
        const int row = was ? m_model->rowOf(*was) : -1;
        if (m_model->rowCount() > 0) {
            m_list->setCurrentIndex(m_model->index(row >= 0 ? row : 0));
        }
    } else if (!m_list->currentIndex().isValid() && m_model->rowCount() > 0) {
        // No reset, yet nothing is current: this is the case on the constructor's call, when the
        // model already holds the present revision.
        m_list->setCurrentIndex(m_model->index(0));
    }
    // Called outright because a model reset clears the current row without a currentChanged
    // signal; an emptied list would otherwise leave the old name in the field.
    showCurrent();
    showCount();
}

// Sets m_nameOf together with the text, so that takeName later knows which bookmark the field
// belongs to. setText does not emit editingFinished, so filling the field starts no rename.
void BookmarksWindow::showCurrent() {
    m_nameOf = m_model->offsetAt(currentRow());
    m_name->setEnabled(m_nameOf.has_value());
    m_name->setText(m_nameOf ? m_model->data(m_model->index(currentRow()), Qt::EditRole).toString()
                             : QString());
}

void BookmarksWindow::takeName() {
    if (!m_nameOf) {
        return;
    }
    // Looked up afresh, since the row may have moved after the field was filled; if the bookmark
    // is gone this is -1 and the typed name is dropped.
    const int row = m_model->rowOf(*m_nameOf);
    if (row >= 0) {
        (void)m_model->setData(m_model->index(row), m_name->text(), Qt::EditRole);
    }
}

void BookmarksWindow::showCount() {
    const std::size_t count = m_bookmarks.bookmarks().size();
    showToolMessage(*m_message,
                    count == 0
                        ? QStringLiteral("No bookmarks: Ctrl+B sets one on the cursor's byte.")
                    : count == 1 ? QStringLiteral("1 bookmark")
                                 : QStringLiteral("%1 bookmarks").arg(count));
}

void BookmarksWindow::goToRow(int row) {
    const std::optional<std::uint64_t> offset = m_model->offsetAt(row);
    if (!offset) {
        return;
    }
    (void)m_bookmarks.goTo(*offset);
    if (m_after) {
        m_after();
    }
}

void BookmarksWindow::removeRow(int row) {
    // The offset is copied out before the removal, after which the same row would stand for the
    // next bookmark or for none.
    const std::optional<std::uint64_t> offset = m_model->offsetAt(row);
    if (!offset) {
        return;
    }
    (void)m_bookmarks.remove(*offset);
    // Brings the list and the count up to date before the callback runs.
    refresh();
    if (m_after) {
        m_after(); // the grid drops the mark and says so
    }
}

bool BookmarksWindow::eventFilter(QObject* watched, QEvent* event) {
    // The in-place editor takes its own keys: only the list's reach here.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Delete with Shift or Ctrl passes on. True is returned even when no row is current, so
        // the list does not handle a plain Delete itself.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            removeRow(currentRow());
            return true;
        }
    }
    return ToolWindow::eventFilter(watched, event);
}

} // namespace bytegrid
