/*
 * Turns plain key presses into typed bytes while the cursor is in the ASCII column; returning
 * false leaves the key to others.
 */
#include "bytegrid/gui/CharEditor.h"

namespace bytegrid {

bool CharEditor::handleKeyPress(const QKeyEvent& event) {
    if ((modifiersOf(event) & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0 ||
        m_session.cursor().area != Area::Ascii) {
        return false;
    }
    const QString text = event.text();
    if (text.isEmpty() || text[0].unicode() < 0x20 || text[0].unicode() == 0x7F) {
        return false; // not a character: Enter, Escape, Tab go on to the dialog
    }
    // Characters such as é (0xE9) are refused but still count as handled, so the key goes no
    // further.
    if (text.size() != 1 || text[0].unicode() > 0x7E) {
        m_session.report("only printable ASCII characters can be typed in the ASCII column");
        return true;
    }
    (void)m_session.typeCharacter(static_cast<char>(text[0].unicode()));
    return true;
}

} // namespace bytegrid
