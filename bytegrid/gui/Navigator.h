// Cursor keys: arrows, Home and End (of the row; with Ctrl, of the buffer), Page Up and Down,
// each with Shift to select; Ctrl+A selects everything; Ctrl+Tab switches between the hex and
// the ASCII column (Tab itself moves to the dialog's next control).
#pragma once

#include "bytegrid/core/EditSession.h"
#include "bytegrid/gui/KeyController.h"

#include <cstdint>
#include <functional>

namespace bytegrid {

class Navigator final : public KeyController {
public:
    Navigator(EditSession& session, std::function<std::uint64_t()> pageRows)
        : m_session(session), m_pageRows(std::move(pageRows)) {}

    [[nodiscard]] bool handleKeyPress(const QKeyEvent& event) override;

private:
    EditSession& m_session;
    std::function<std::uint64_t()> m_pageRows;
};

} // namespace bytegrid
