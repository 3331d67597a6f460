// The owner of a modal prompt of the layer (message box, file dialog). Inside the layer only.
#pragma once

class CWnd;
class QWidget;

namespace afx::detail {

// The top-level widget of the given window, else of the application's main window; null when
// there is neither.
[[nodiscard]] QWidget* PromptOwner(const CWnd* pParentWnd);

} // namespace afx::detail
