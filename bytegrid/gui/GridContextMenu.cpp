#include "bytegrid/gui/GridContextMenu.h"

#include "bytegrid/gui/CopyAsMenu.h"

#include <QAction>
#include <QKeySequence>

namespace bytegrid {

std::unique_ptr<QMenu> createContextMenu(EditSession& session, ClipboardController& clipboard,
                                         SearchController& search, const ToolWindows& tools,
                                         std::function<void()> after, QWidget* parent) {
    session.sync();
    auto menu = std::make_unique<QMenu>(parent);
    using Format = ClipboardController::Format;
    const bool editable = session.canEdit();
    const bool selected = session.selection().has_value();
    const auto add = [&](const QString& text, const QKeySequence& keys, bool enabled,
                         const std::function<void()>& command) {
        QAction* action = menu->addAction(text);
        action->setShortcut(keys);
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, menu.get(), [command, after] {
            command();
            after();
        });
        return action;
    };
    add("&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), session.canUndo(),
        [&session] { (void)session.undo(); });
    add("&Redo", QKeySequence(Qt::CTRL | Qt::Key_Y), session.canRedo(),
        [&session] { (void)session.redo(); });
    menu->addSeparator();
    add("Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X), editable && selected,
        [&clipboard] { (void)clipboard.cut(Format::Auto); });
    add("&Copy as Hex", {}, selected, [&clipboard] { (void)clipboard.copy(Format::Hex); });
    add("Copy as Te&xt", {}, selected, [&clipboard] { (void)clipboard.copy(Format::Text); });
    addCopyAsMenu(*menu, session, after);
    const bool pasteable = editable && clipboard.canPaste();
    add("&Paste", QKeySequence(Qt::CTRL | Qt::Key_V), pasteable,
        [&clipboard] { (void)clipboard.paste(Format::Auto); });
    add("Paste as &Hex", {}, pasteable, [&clipboard] { (void)clipboard.paste(Format::Hex); });
    add("Paste as T&ext", {}, pasteable, [&clipboard] { (void)clipboard.paste(Format::Text); });
    add("&Delete", QKeySequence(Qt::Key_Delete), editable && selected,
        [&session] { (void)session.eraseSelection(); });
    menu->addSeparator();
    const bool searchable = search.canSearch();
    add("&Find...", QKeySequence(Qt::CTRL | Qt::Key_F), searchable,
        [&search] { (void)search.find(); });
    add("Find &Next", QKeySequence(Qt::Key_F3), searchable, [&search] { (void)search.findNext(); });
    add("Find &Previous", QKeySequence(Qt::SHIFT | Qt::Key_F3), searchable,
        [&search] { (void)search.findPrevious(); });
    add("&Go To...", QKeySequence(Qt::CTRL | Qt::Key_G), session.document().hasBuffer(),
        [&search] { (void)search.goTo(); });
    if (tools.replace) {
        add("&Replace...", QKeySequence(Qt::CTRL | Qt::Key_H), searchable && editable,
            tools.replace);
    }
    if (tools.inspector) {
        add("Value &inspector", QKeySequence(Qt::CTRL | Qt::Key_I), true, tools.inspector);
    }
    if (tools.checksums) {
        add("Chec&ksums...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K),
            session.document().hasBuffer(), tools.checksums);
    }
    if (tools.byteOperation) {
        add("&Byte operation...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), editable,
            tools.byteOperation);
    }
    menu->addSeparator();
    add("Select &All", QKeySequence(Qt::CTRL | Qt::Key_A), session.document().hasBuffer(),
        [&session] { session.selectAll(); });
    // Both keys are named: a screen reader takes Insert for itself.
    QAction* insert = add("&Insert Mode\tIns, Ctrl+Shift+I", {}, !session.readOnly(),
                          [&session] { session.toggleInsertMode(); });
    insert->setCheckable(true);
    insert->setChecked(session.insertMode());
    return menu;
}

} // namespace bytegrid
