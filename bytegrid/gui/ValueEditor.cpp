/*
 * Turns key presses into edits of the session; true means the key was used up here, false leaves
 * it to the caller. Insert, Delete and Backspace are handled before the column check and so work
 * in both columns, while typed digits need the cursor in the hex column.
 */
#include "bytegrid/gui/ValueEditor.h"

namespace bytegrid {

namespace {

// Gives 0 to 15, or -1 for any other character; 'b' and 'B' both give 11.
int hexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

} // namespace

bool ValueEditor::handleKeyPress(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = modifiersOf(event);
    if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) {
        return false;
    }
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    switch (event.key()) {
    case Qt::Key_Insert:
        if (shift) {
            return false; // paste
        }
        m_session.toggleInsertMode();
        return true;
    case Qt::Key_Delete:
        if (shift) {
            return false; // cut
        }
        (void)m_session.deleteForward();
        return true;
    case Qt::Key_Backspace:
        (void)m_session.deleteBackward();
        return true;
    default:
        break;
    }
    if (m_session.cursor().area != Area::Hex) {
        return false;
    }
    const QString text = event.text();
    if (text.size() != 1 || text[0].unicode() < 0x20 || text[0].unicode() == 0x7F) {
        return false; // not a character: Enter, Escape, Tab go on to the dialog
    }
    const int value = hexDigitValue(text[0]);
    if (value < 0) {
        // A refused character still counts as handled, so the caller does not see it as an unused
        // key.
        m_session.report("only hex digits 0-9 and A-F can be typed in the hex column");
        return true;
    }
    (void)m_session.typeHexDigit(value);
    return true;
}

} // namespace bytegrid
