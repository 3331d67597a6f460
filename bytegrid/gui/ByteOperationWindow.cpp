/*
 * Builds a tool window with a radio button for each operation kind, a key field and Apply, and
 * runs the chosen operation on the bytes in scope. apply() brings the scope line up to date, tests
 * one by one the things that forbid the change, then hands the work to the document, whose
 * callback goes through the base class's run(). The choice is held by the radio buttons alone:
 * chosen() and choose() read and set it through m_kinds. The outcome goes to the message line, and
 * to the session as well unless the work was stopped.
 */
#include "bytegrid/gui/ByteOperationWindow.h"

#include "bytegrid/gui/ToolPlacement.h"

#include "bytegrid/core/ClipboardText.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace bytegrid {

namespace {

// No mnemonic of their own: the group's takes the focus to the chosen one, and arrows choose.
// The window's mnemonics stay apart from the dialog's, whose shortcuts also reach it.
QString labelOf(ByteOperationKind kind) {
    // There is no default case, so a compiler can warn when a new kind has no label. The empty
    // string after the switch covers a value outside the enumerators.
    switch (kind) {
    case ByteOperationKind::Xor:
        return QStringLiteral("XOR");
    case ByteOperationKind::And:
        return QStringLiteral("AND");
    case ByteOperationKind::Or:
        return QStringLiteral("OR");
    case ByteOperationKind::Not:
        return QStringLiteral("NOT");
    case ByteOperationKind::Reverse:
        return QStringLiteral("Reverse the bytes");
    case ByteOperationKind::Swap2:
        return QStringLiteral("Swap 2-byte units");
    case ByteOperationKind::Swap4:
        return QStringLiteral("Swap 4-byte units");
    case ByteOperationKind::Swap8:
        return QStringLiteral("Swap 8-byte units");
    }
    return {};
}

} // namespace

ByteOperationWindow::ByteOperationWindow(EditSession& session, Document& document, QWidget* grid,
                                         QWidget* owner, std::function<void()> after)
    : ToolWindow(kTitle, session, grid, owner), m_document(document), m_after(std::move(after)) {
    auto* group = new QGroupBox(QStringLiteral("&Operation"), this);
    auto* grid2 = new QGridLayout(group);
    auto* buttons = new QButtonGroup(group);
    int index = 0;
    for (const ByteOperationKind kind : kByteOperationKinds) {
        auto* radio = new QRadioButton(labelOf(kind), group);
        radio->setAccessibleDescription(QStringLiteral("Operation"));
        buttons->addButton(radio);
        // Fills each column from the top, four buttons deep: index 5 gives row 1, column 1.
        grid2->addWidget(radio, index % 4, index / 4);
        // Runs for the button that goes off as well as for the one that goes on. Both ask
        // chosen(), so the argument is not needed.
        connect(radio, &QRadioButton::toggled, this, [this](bool) {
            // The empty key only serves to build an operation that can be asked whether its kind
            // takes one.
            m_key->setEnabled(ByteOperation{chosen(), {}}.keyed());
        });
        m_kinds.emplace(kind, radio);
        ++index;
    }
    body()->addWidget(group);

    auto* keyRow = new QHBoxLayout;
    auto* keyLabel = new QLabel(QStringLiteral("&Key (hex):"), this);
    m_key = new QLineEdit(this);
    m_key->setAccessibleName(QStringLiteral("Key (hex)"));
    m_key->setPlaceholderText(QStringLiteral("FF 00"));
    keyLabel->setBuddy(m_key);
    connect(m_key, &QLineEdit::returnPressed, this, &ByteOperationWindow::apply);
    keyRow->addWidget(keyLabel);
    keyRow->addWidget(m_key, 1);
    body()->addLayout(keyRow);

    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Must follow setTextInteractionFlags(), which sets a focus policy of its own and would
    // replace this one.
    m_message->setFocusPolicy(Qt::TabFocus);
    body()->addWidget(m_message);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_apply = new QPushButton(QStringLiteral("A&pply"), this);
    m_apply->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Clos&e"), this);
    connect(m_apply, &QPushButton::clicked, this, &ByteOperationWindow::apply);
    connect(close, &QPushButton::clicked, this, &ToolWindow::closeToGrid);
    row->addWidget(m_apply);
    row->addWidget(close);
    body()->addLayout(row);
    // Has to come after m_key is created, because the toggled handler it sets off uses that field.
    m_kinds.at(ByteOperationKind::Xor)->setChecked(true);
    showMessage({});
}

// Looks for the checked button; XOR is the answer when none is checked.
ByteOperationKind ByteOperationWindow::chosen() const {
    for (const auto& [kind, radio] : m_kinds) {
        if (radio->isChecked()) {
            return kind;
        }
    }
    return ByteOperationKind::Xor;
}

// The kind must have a button, as at() throws otherwise. Checking it also enables or disables the
// key field through the toggled handler.
void ByteOperationWindow::choose(ByteOperationKind kind) {
    m_kinds.at(kind)->setChecked(true);
}

QString ByteOperationWindow::message() const {
    return m_message->text();
}

void ByteOperationWindow::showMessage(const QString& text) {
    showToolMessage(*m_message, text);
}

void ByteOperationWindow::refresh() {
    if (!busy()) {
        showScope();
    }
}

void ByteOperationWindow::showEvent(QShowEvent* event) {
    ToolWindow::showEvent(event);
    refresh();
}

void ByteOperationWindow::apply() {
    // The progress window is served while the work runs, so another call can arrive before the
    // first has ended.
    if (busy()) {
        return;
    }
    showScope();
    ByteOperation operation{chosen(), {}};
    const QString name = QString::fromUtf8(nameOf(operation.kind).data(),
                                           static_cast<qsizetype>(nameOf(operation.kind).size()));
    // The common end of the refusals below: the same sentence goes to the window and the session.
    // m_after is tested because calling an empty std::function throws.
    const auto refuse = [this, name](const QString& why) {
        showMessage(QStringLiteral("Cannot apply %1: %2").arg(name, why));
        m_session.report(message().toStdString());
        if (m_after) {
            m_after();
        }
    };
    if (!m_session.canEdit()) {
        refuse(m_session.readOnly() ? QStringLiteral("the grid is read-only")
                                    : QStringLiteral("there is no buffer"));
        return;
    }
    // The key is parsed only for kinds that use one, so text left in the field cannot stop the
    // others.
    if (operation.keyed()) {
        const std::optional<std::vector<std::byte>> key = parseHexText(m_key->text().toStdString());
        if (!key) {
            refuse(QStringLiteral("the key must be hex bytes, such as FF 00"));
            return;
        }
        operation.key = *key;
    }
    const std::optional<ByteRange> range = scope();
    if (!range) {
        refuse(QStringLiteral("there is no buffer"));
        return;
    }
    if (const std::optional<Error> refusal = refusalOf(operation, range->size())) {
        refuse(QString::fromStdString(refusal->message));
        return;
    }
    // Taken before the transform, so that the closing message names the scope the work began with.
    const QString of = scopeText();
    showMessage(QStringLiteral("Working..."));
    // In place, on a worker while the progress window is served; the document keeps the step.
    const Expected<ByteRange> done =
        m_document.transform(range->begin, range->size(), operation, [this, range](auto& job) {
            // The grid paints the bytes once they are done, not while the worker changes them.
            const QPointer<QWidget> grid = m_grid;
            // Remembered so that a grid whose updates were already off is left that way
            // afterwards.
            const bool updates = grid && grid->updatesEnabled();
            if (grid) {
                grid->setUpdatesEnabled(false);
            }
            (void)run(range->size(), job);
            // Tested again because the QPointer turns null if the grid was destroyed during run().
            if (grid) {
                grid->setUpdatesEnabled(updates);
            }
        });
    if (!done) {
        // A stop arrives as an error and is told from a failure by this fixed text. It skips both
        // the session report and m_after.
        if (done.error().message == Document::kStopped) {
            showMessage(QStringLiteral("Stopped: nothing was changed."));
            return;
        }
        refuse(QString::fromStdString(done.error().message));
        return;
    }
    showMessage(QStringLiteral("%1 applied to %2").arg(name, of));
    m_session.report(message().toStdString());
    if (m_after) {
        m_after();
    }
}

} // namespace bytegrid
