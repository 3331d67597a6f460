#include "platform/afx/TransferProgress.h"

#include "platform/afx/PromptOwner.h"
#include "platform/afx/PromptSeam.h"
#include "platform/win/InputHold.h"

#include <QApplication>
#include <QProgressDialog>

#include <algorithm>
#include <utility>

namespace {

// The dialog's scale: permille, so that sizes beyond int fit.
int permille(ULONGLONG done, ULONGLONG total) {
    return total == 0 ? 1000 : static_cast<int>(std::min<ULONGLONG>(done, total) * 1000 / total);
}

thread_local CTransferProgress* innermost = nullptr;

} // namespace

CTransferProgress::CTransferProgress(LPCTSTR lpszTitle, ULONGLONG nTotal)
    : m_strTitle(lpszTitle), m_nTotal(nTotal), m_start(std::chrono::steady_clock::now()),
      m_hold(std::make_unique<win::InputHold>()), m_pOuter(std::exchange(innermost, this)) {}

CTransferProgress::~CTransferProgress() {
    innermost = m_pOuter;
    if (m_dialog) {
        const afx::detail::OwnerActivation activation(m_dialog->parentWidget());
        m_dialog.reset();
    }
}

BOOL CTransferProgress::KeepWaiting() {
    return innermost ? innermost->Step(innermost->m_nDone) : TRUE;
}

BOOL CTransferProgress::Step(ULONGLONG nDone) {
    m_nDone = nDone;
    if (afx::PromptResponder* responder = afx::GetPromptResponder()) {
        return responder->cancelTransfer(m_strTitle, nDone, m_nTotal) ? FALSE : TRUE;
    }
    if (!m_dialog) {
        if (std::chrono::steady_clock::now() - m_start < kDelay || nDone >= m_nTotal) {
            return TRUE;
        }
        m_dialog = std::make_unique<QProgressDialog>(QString::fromUtf8(m_strTitle.GetString()),
                                                     QStringLiteral("Cancel"), 0, 1000,
                                                     afx::detail::PromptOwner(nullptr));
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_hold->beforeWindowShows();
        m_dialog->show();
    }
    m_dialog->setValue(permille(nDone, m_nTotal));
    QApplication::processEvents(); // lets the Cancel button be pressed
    return m_dialog->wasCanceled() ? FALSE : TRUE;
}
