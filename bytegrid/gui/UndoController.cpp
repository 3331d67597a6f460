/*
 * Turns Ctrl+Z into undo, and Ctrl+Y or Ctrl+Shift+Z into redo, on the session. These keys count
 * as handled even when there was nothing to undo or redo; an announcement is made just when the
 * session reports a change.
 */
#include "bytegrid/gui/UndoController.h"

#include "bytegrid/gui/Announcer.h"

namespace bytegrid {

bool UndoController::handleKeyPress(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = modifiersOf(event);
    if (event.key() == Qt::Key_Z && modifiers == Qt::ControlModifier) {
        if (m_session.undo()) {
            Announce(QStringLiteral("Undone")); // the grid goes on with where and what
        }
        return true;
    }
    if ((event.key() == Qt::Key_Y && modifiers == Qt::ControlModifier) ||
        (event.key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier))) {
        if (m_session.redo()) {
            Announce(QStringLiteral("Redone"));
        }
        return true;
    }
    return false;
}

} // namespace bytegrid
