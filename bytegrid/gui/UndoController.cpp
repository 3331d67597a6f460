#include "bytegrid/gui/UndoController.h"

namespace bytegrid {

bool UndoController::handleKeyPress(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = modifiersOf(event);
    if (event.key() == Qt::Key_Z && modifiers == Qt::ControlModifier) {
        (void)m_session.undo();
        return true;
    }
    if ((event.key() == Qt::Key_Y && modifiers == Qt::ControlModifier) ||
        (event.key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier))) {
        (void)m_session.redo();
        return true;
    }
    return false;
}

} // namespace bytegrid
