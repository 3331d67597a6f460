/*
 * Builds the grid's context menu for one opening: labels, enabled states and the insert mode's
 * check mark are settled from the session, clipboard and search as they stand at that moment. Each
 * entry runs its command and then the caller's callback, which lets the view catch up. Entries for
 * tool windows exist only where the caller supplied a function. The menu must not outlive the
 * session and controllers, which its entries hold by reference.
 */
#include "bytegrid/gui/GridContextMenu.h"

#include "bytegrid/gui/Announcer.h"
#include "bytegrid/gui/CopyAsMenu.h"
#include "bytegrid/gui/KeyTable.h"

#include <QAction>
#include <QKeySequence>

namespace bytegrid {

std::unique_ptr<QMenu> createContextMenu(EditSession& session, ClipboardController& clipboard,
                                         SearchController& search, const ToolWindows& tools,
                                         std::function<void()> after, QWidget* parent) {
    // Comes before the session is asked for its selection, cursor and undo state, on which the
    // entries below depend.
    session.sync();
    // The caller owns the menu through the returned pointer although it also has a Qt parent;
    // deleting it first takes it off the parent's list of children.
    auto menu = std::make_unique<QMenu>(parent);
    using Format = ClipboardController::Format;
    const bool editable = session.canEdit();
    const bool selected = session.selection().has_value();
    // The connection copies both functions because these locals are gone when an entry is chosen,
    // and the menu as context ends the connection with it. The callback is called without a test,
    // so it must not be empty here, while the "Copy as" submenu accepts an empty one.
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
    add("&Undo", keyFor("undo"), session.canUndo(), [&session] {
        // Spoken only when something was undone; the callback runs either way.
        if (session.undo()) {
            Announce(QStringLiteral("Undone"));
        }
    });
    add("&Redo", keyFor("redo"), session.canRedo(), [&session] {
        if (session.redo()) {
            Announce(QStringLiteral("Redone"));
        }
    });
    menu->addSeparator();
    add("Cu&t", keyFor("cut"), editable && selected,
        [&clipboard] { (void)clipboard.cut(Format::Auto); });
    add("&Copy as Hex", {}, selected, [&clipboard] { (void)clipboard.copy(Format::Hex); });
    add("Copy as Te&xt", {}, selected, [&clipboard] { (void)clipboard.copy(Format::Text); });
    // The submenu receives the callback itself, since its actions do not go through add.
    addCopyAsMenu(*menu, session, after);
    // Asked once, so the three paste entries agree with each other.
    const bool pasteable = editable && clipboard.canPaste();
    add("&Paste", keyFor("paste"), pasteable,
        [&clipboard] { (void)clipboard.paste(Format::Auto); });
    add("Paste as &Hex", {}, pasteable, [&clipboard] { (void)clipboard.paste(Format::Hex); });
    add("Paste as T&ext", {}, pasteable, [&clipboard] { (void)clipboard.paste(Format::Text); });
    add("&Delete", keyFor("delete"), editable && selected,
        [&session] { (void)session.eraseSelection(); });
    menu->addSeparator();
    const bool searchable = search.canSearch();
    add("&Find...", keyFor("find"), searchable, [&search] { (void)search.find(); });
    add("Find &Next", keyFor("findNext"), searchable, [&search] { (void)search.findNext(); });
    add("Find &Previous", keyFor("findPrevious"), searchable,
        [&search] { (void)search.findPrevious(); });
    add("&Go To...", keyFor("goTo"), session.document().hasBuffer(),
        [&search] { (void)search.goTo(); });
    // Replacing needs both something to search and the right to edit, while Find needs only the
    // first.
    if (tools.replace) {
        add("&Replace...", keyFor("replace"), searchable && editable, tools.replace);
    }
    if (tools.inspector) {
        add("Value &inspector", keyFor("inspector"), true, tools.inspector);
    }
    if (tools.checksums) {
        add("Chec&ksums...", keyFor("checksums"), session.document().hasBuffer(), tools.checksums);
    }
    if (tools.strings) {
        add("Strin&gs...", keyFor("strings"), session.document().hasBuffer(), tools.strings);
    }
    if (tools.statistics) {
        add("S&tatistics...", keyFor("statistics"), session.document().hasBuffer(),
            tools.statistics);
    }
    if (tools.toggleBookmark) {
        // The label and the enabled state describe the cursor's offset now; the command itself is
        // the caller's.
        const std::uint64_t at = session.cursor().offset;
        const bool marked = session.document().bookmarks().at(at) != nullptr;
        // The cursor can stand just past the last byte, where there is nothing to mark: in a
        // buffer of 16 bytes, offsets 0 to 15 enable the entry and 16 does not.
        add(marked ? "Clear Book&mark" : "Set Book&mark", keyFor("toggleBookmark"),
            session.document().hasBuffer() && at < session.document().length(),
            tools.toggleBookmark);
    }
    if (tools.bookmarks) {
        add("B&ookmarks...", keyFor("bookmarks"), session.document().hasBuffer(), tools.bookmarks);
    }
    if (tools.byteOperation) {
        add("&Byte operation...", keyFor("byteOperation"), editable, tools.byteOperation);
    }
    if (tools.keys) {
        add("Key&s...", keyFor("keys"), true, tools.keys);
    }
    menu->addSeparator();
    add("Select &All", keyFor("selectAll"), session.document().hasBuffer(),
        [&session] { session.selectAll(); });
    // Both keys are named: a screen reader takes Insert for itself, so no one is the shortcut.
    QAction* insert = add("&Insert Mode\t" + keysTextOf(*keyEntry("insertMode")), {},
                          !session.readOnly(), [&session] { session.toggleInsertMode(); });
    insert->setCheckable(true);
    // Setting the check mark does not emit triggered, so showing the present mode does not switch
    // it.
    insert->setChecked(session.insertMode());
    return menu;
}

} // namespace bytegrid
