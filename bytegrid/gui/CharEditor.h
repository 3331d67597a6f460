// Typing in the ASCII column: a printable character (0x20..0x7E) replaces, or in insert mode
// inserts, the byte at the cursor; any other character is refused with a word in the status
// row.
#pragma once

#include "bytegrid/core/EditSession.h"
#include "bytegrid/gui/KeyController.h"

namespace bytegrid {

class CharEditor final : public KeyController {
public:
    explicit CharEditor(EditSession& session) : m_session(session) {}

    [[nodiscard]] bool handleKeyPress(const QKeyEvent& event) override;

private:
    EditSession& m_session;
};

} // namespace bytegrid
