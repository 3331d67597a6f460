// Editing keys of the hex column, and those of both columns: hex digits set the digit under
// the cursor; Insert toggles insert mode; Delete and Backspace remove the selection or a byte.
// Other characters typed in the hex column are refused with a word in the status row.
#pragma once

#include "bytegrid/core/EditSession.h"
#include "bytegrid/gui/KeyController.h"

namespace bytegrid {

class ValueEditor final : public KeyController {
public:
    explicit ValueEditor(EditSession& session) : m_session(session) {}

    [[nodiscard]] bool handleKeyPress(const QKeyEvent& event) override;

private:
    EditSession& m_session;
};

} // namespace bytegrid
