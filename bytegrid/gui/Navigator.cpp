/*
 * Turns a key press into one call on the edit session: a switch of area, a select-all or a cursor
 * motion. True means the key was used; false leaves it to the caller.
 */
#include "bytegrid/gui/Navigator.h"

#include <optional>

namespace bytegrid {

bool Navigator::handleKeyPress(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = modifiersOf(event);
    if ((modifiers & (Qt::AltModifier | Qt::MetaModifier)) != 0) {
        return false;
    }
    const bool control = (modifiers & Qt::ControlModifier) != 0;
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    // With Shift held, Qt reports Tab as Key_Backtab, so Ctrl+Shift+Tab switches the area as well.
    if (control && (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab)) {
        (void)m_session.switchArea();
        return true;
    }
    if (control && !shift && event.key() == Qt::Key_A) {
        m_session.selectAll();
        return true;
    }
    std::optional<Motion> motion;
    switch (event.key()) {
    case Qt::Key_Left:
        motion = Motion::Left;
        break;
    case Qt::Key_Right:
        motion = Motion::Right;
        break;
    case Qt::Key_Up:
        motion = Motion::Up;
        break;
    case Qt::Key_Down:
        motion = Motion::Down;
        break;
    case Qt::Key_Home:
        motion = control ? Motion::Start : Motion::RowStart;
        break;
    case Qt::Key_End:
        motion = control ? Motion::End : Motion::RowEnd;
        break;
    case Qt::Key_PageUp:
        motion = Motion::PageUp;
        break;
    case Qt::Key_PageDown:
        motion = Motion::PageDown;
        break;
    default:
        return false;
    }
    // Shift goes along as the flag to extend the selection. The page size is asked for at each
    // motion, so a resized grid counts at once.
    m_session.move(*motion, shift, m_pageRows());
    return true;
}

} // namespace bytegrid
