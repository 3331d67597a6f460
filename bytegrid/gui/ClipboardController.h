// Copy, cut and paste through the system clipboard. A copy puts the selected bytes there both
// as text (hex text "4D 5A 90", or the bytes as raw text) and as raw bytes
// (application/octet-stream), so that a paste in the grid gets back exactly the bytes. A paste
// takes those raw bytes when they are there; else text, read as hex text in the hex column when
// it is one, and as its UTF-8 bytes otherwise.
//
// Keys: Ctrl+C or Ctrl+Insert copies in the format of the cursor's column (hex text in the hex
// column, raw text in the ASCII column); Ctrl+X or Shift+Delete cuts; Ctrl+V or Shift+Insert
// pastes.
#pragma once

#include "bytegrid/core/EditSession.h"
#include "bytegrid/gui/KeyController.h"

namespace bytegrid {

class ClipboardController final : public KeyController {
public:
    enum class Format { Auto, Hex, Text };

    ClipboardController(EditSession& session, const bool& upperCase)
        : m_session(session), m_upperCase(upperCase) {}

    [[nodiscard]] bool handleKeyPress(const QKeyEvent& event) override;

    // Each returns false when refused; the session's message says why.
    bool copy(Format format);
    bool cut(Format format);
    bool paste(Format format);
    [[nodiscard]] bool canPaste() const;

    static constexpr const char* kBytesMimeType = "application/octet-stream";

private:
    [[nodiscard]] Format columnFormat() const;

    EditSession& m_session;
    const bool& m_upperCase; // the view's appearance, which may change
};

} // namespace bytegrid
