/*
 * Finds the top-level Qt widget that a modal prompt belongs to, and gives it the activation back
 * once the prompt is over.
 */
#include "platform/afx/PromptOwner.h"

#include "platform/afx/WinApp.h"
#include "platform/afx/Wnd.h"
#include "platform/win/ActivationSync.h"
#include "platform/win/WidgetWindow.h"

namespace afx::detail {

QWidget* PromptOwner(const CWnd* pParentWnd) {
    const CWnd* owner = pParentWnd ? pParentWnd : AfxGetMainWnd();
    if (!owner || !owner->GetSafeHwnd())
        return nullptr;
    QWidget* widget = win::WidgetOf(owner->GetSafeHwnd());
    return widget ? widget->window() : nullptr;
}

OwnerActivation::~OwnerActivation() {
    // The QPointer reads null if the owner was destroyed while the prompt ran.
    if (m_owner && m_owner->isVisible()) {
        m_owner->activateWindow();
        win::FollowWindowSystemActivation(m_owner);
    }
}

} // namespace afx::detail
