/*
 * Runs find and replace commands from two text fields against a search session. Each command takes
 * the same path: read() parses the fields into bytes, a LongWork object wraps the session call so
 * that it can report progress, and finish() then shows the session's message and runs the owner's
 * callback. A command that adds a line of its own does so after finish(), which overwrites the
 * label. A field that cannot be parsed ends the command before the session is touched.
 */
#include "bytegrid/gui/ReplaceWindow.h"

#include "bytegrid/gui/ToolPlacement.h"

#include "bytegrid/core/SearchText.h"
#include "bytegrid/gui/Announcer.h"
#include "bytegrid/gui/ValueInspector.h"
#include "platform/win/LongWork.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bytegrid {

namespace {

// A pass over a huge buffer runs as long work, stopped from its progress window.
win::LongWork::Look searchLook() {
    return {QString::fromLatin1(ReplaceWindow::kTitle), QStringLiteral("Searching..."),
            QStringLiteral("Stop")};
}

} // namespace

// Both references come from the one search: m_session is its edits(), so a command run through
// m_search leaves its message and selection where finish() and findNext() read them.
ReplaceWindow::ReplaceWindow(SearchSession& search, QWidget* grid, QWidget* owner,
                             std::function<void()> after)
    : QWidget(owner, Qt::Tool), m_session(search.edits()), m_search(search), m_grid(grid),
      m_after(std::move(after)) {
    adoptOwnersLook(*this, owner);
    setWindowTitle(QString::fromLatin1(kTitle));
    setAccessibleName(windowTitle());
    auto* outer = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    const auto addField = [&](const QString& text, const QString& name, int row) {
        auto* label = new QLabel(text, this);
        auto* edit = new QLineEdit(this);
        label->setBuddy(edit);
        edit->setAccessibleName(name);
        edit->setAccessibleDescription(
            QStringLiteral("hex bytes (4D 5A) or text in double quotes (\"PE\")"));
        edit->setMinimumWidth(QFontMetrics(font()).horizontalAdvance(QString(32, u'0')));
        edit->setMaxLength(kSearchFieldUnits);
        fields->addWidget(label, row, 0);
        fields->addWidget(edit, row, 1);
        // Enter in either field only searches, so that typing a replacement and pressing Enter
        // changes no bytes.
        connect(edit, &QLineEdit::returnPressed, this, &ReplaceWindow::findNext);
        return edit;
    };
    m_find = addField(QStringLiteral("&Find:"), QStringLiteral("Find:"), 0);
    m_replace = addField(QStringLiteral("Replace &with:"), QStringLiteral("Replace with:"), 1);
    outer->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    // The window's own mnemonics: the dialog's stay in the dialog's window.
    const auto addButton = [&](const QString& text, void (ReplaceWindow::*command)()) {
        auto* button = new QPushButton(text, this);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, command);
        buttons->addWidget(button);
        return button;
    };
    m_findNext = addButton(QStringLiteral("Find &Next"), &ReplaceWindow::findNext);
    m_replaceOne = addButton(QStringLiteral("&Replace"), &ReplaceWindow::replace);
    m_replaceAll = addButton(QStringLiteral("Replace &All"), &ReplaceWindow::replaceAll);
    m_close = addButton(QStringLiteral("&Close"), &ReplaceWindow::closeToGrid);
    outer->addLayout(buttons);

    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Set after the interaction flags, since Qt gives a label with keyboard selection a click-only
    // focus policy; in the other order Tab would pass the message by.
    m_message->setFocusPolicy(Qt::TabFocus);
    outer->addWidget(m_message);
    showMessage({});
}

QString ReplaceWindow::message() const {
    return m_message->text();
}

void ReplaceWindow::say(const QString& text) {
    // The session's own messages are said by the grid; these are the window's.
    showMessage(text);
    Announce(text);
}

void ReplaceWindow::showMessage(const QString& text) {
    showToolMessage(*m_message, text);
}

// Stops at the first field that fails, so one error is said at a time. Without withReplacement the
// second field is not parsed and replacement stays empty, which lets Find Next run while that
// field holds something unreadable.
std::optional<ReplaceWindow::Texts> ReplaceWindow::read(bool withReplacement) {
    Texts texts;
    Expected<std::vector<std::byte>> find =
        parseSearchText(m_find->text().toStdString(), SearchField::Find);
    if (!find) {
        say(QString::fromStdString(find.error().message));
        return std::nullopt;
    }
    texts.find = std::move(*find);
    if (withReplacement) {
        Expected<std::vector<std::byte>> with =
            parseSearchText(m_replace->text().toStdString(), SearchField::Replacement);
        if (!with) {
            say(QString::fromStdString(with.error().message));
            return std::nullopt;
        }
        texts.replacement = std::move(*with);
    }
    return texts;
}

// An empty session message clears what the label showed before; findNext() and replace() then take
// the empty message as the sign that they may put their own line there.
void ReplaceWindow::finish() {
    const std::string& said = m_session.message();
    showMessage(QString::fromStdString(said));
    if (m_after) {
        m_after();
    }
}

void ReplaceWindow::findNext() {
    const std::optional<Texts> texts = read(false);
    if (!texts) {
        return;
    }
    {
        // The inner block destroys the work object before finish() runs, so the callback and the
        // messages come after the long work has ended.
        win::LongWork work(searchLook(), m_session.document().length(), this);
        (void)m_search.find(texts->find, work.callback());
    }
    finish();
    if (m_session.message().empty() && m_session.selection()) {
        // At least eight hex digits, more when the offset needs them: 496 gives 000001F0. It goes
        // through showMessage() and not say(), so this window shows the offset without announcing
        // it.
        const QString offset =
            QStringLiteral("%1").arg(m_session.selection()->begin, 8, 16, QLatin1Char('0'));
        showMessage(QStringLiteral("found at offset ") + offset.toUpper());
    }
}

void ReplaceWindow::replace() {
    const std::optional<Texts> texts = read(true);
    if (!texts) {
        return;
    }
    bool replaced = false;
    {
        win::LongWork work(searchLook(), m_session.document().length(), this);
        replaced = m_search.replaceSelection(texts->find, texts->replacement, work.callback());
    }
    finish();
    if (m_session.message().empty()) {
        say(replaced ? QStringLiteral("replaced 1 match; the next one is selected")
                     : QStringLiteral("the selection was no match; the next one is "
                                      "selected, Replace again replaces it"));
    }
}

void ReplaceWindow::replaceAll() {
    const std::optional<Texts> texts = read(true);
    if (!texts) {
        return;
    }
    {
        // The search, then the move of the bytes: each goes through the length once.
        win::LongWork work(searchLook(), 2 * m_session.document().length(), this);
        (void)m_search.replaceAll(texts->find, texts->replacement, work.callback());
    }
    finish();
}

void ReplaceWindow::closeToGrid() {
    // The qualified name is needed: inside the class, closeToGrid alone finds this member, which
    // takes no arguments.
    bytegrid::closeToGrid(*this, m_grid);
}

void ReplaceWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeToGrid();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ReplaceWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Placed on the first show only, so a window the user has moved stays there when shown again.
    // Without an owner there is nothing to stand beside.
    if (!m_placed && parentWidget()) {
        m_placed = true;
        placeBeside(*this, *parentWidget()->window(), rowsAroundCursor(m_grid));
    }
}

} // namespace bytegrid
