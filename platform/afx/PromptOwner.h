// The owner of a modal prompt of the layer (message box, file dialog). Inside the layer only.
#pragma once

#include <QPointer>
#include <QWidget>

class CWnd;

namespace afx::detail {

// The top-level widget of the given window, else of the application's main window; null when
// there is neither.
[[nodiscard]] QWidget* PromptOwner(const CWnd* pParentWnd);

// Activates the owner again when it goes out of scope, after the prompt it outlives has closed:
// the platform hands a modal prompt's owner the activation back. Without it, a desktop without
// a window manager leaves the keyboard focus on the root window.
class OwnerActivation {
public:
    explicit OwnerActivation(QWidget* owner) : m_owner(owner) {}
    ~OwnerActivation();
    OwnerActivation(const OwnerActivation&) = delete;
    OwnerActivation& operator=(const OwnerActivation&) = delete;

private:
    QPointer<QWidget> m_owner;
};

} // namespace afx::detail
