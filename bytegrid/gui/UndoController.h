// Undo (Ctrl+Z) and redo (Ctrl+Y, Ctrl+Shift+Z).
#pragma once

#include "bytegrid/core/EditSession.h"
#include "bytegrid/gui/KeyController.h"

namespace bytegrid {

class UndoController final : public KeyController {
public:
    explicit UndoController(EditSession& session) : m_session(session) {}

    [[nodiscard]] bool handleKeyPress(const QKeyEvent& event) override;

private:
    EditSession& m_session;
};

} // namespace bytegrid
