// Undo (Ctrl+Z) and redo (Ctrl+Y, Ctrl+Shift+Z).
#pragma once

#include "bytegrid/EditSession.h"
#include "bytegrid/KeyController.h"

namespace bytegrid {

class UndoController final : public KeyController {
public:
    explicit UndoController(EditSession& session) : m_session(session) {}

    [[nodiscard]] bool handleKeyPress(const QKeyEvent& event) override;

private:
    EditSession& m_session;
};

} // namespace bytegrid
