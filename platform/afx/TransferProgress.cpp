/*
 * Keeps the live progresses of each thread as a chain, so that code deep inside a transfer can
 * serve the window without being handed the object. Construction puts an object at the head and
 * destruction puts the previous one back, so they must end in reverse order. Both static calls go
 * through Step of the innermost.
 */
#include "platform/afx/TransferProgress.h"

#include "platform/afx/PromptOwner.h"
#include "platform/afx/PromptSeam.h"
#include "platform/win/LongWork.h"

#include <algorithm>
#include <utility>

namespace {

thread_local CTransferProgress* innermost = nullptr;

} // namespace

CTransferProgress::CTransferProgress(LPCTSTR lpszTitle, ULONGLONG nTotal)
    : m_strTitle(lpszTitle), m_nTotal(nTotal),
      m_work(std::make_unique<win::LongWork>(
          win::LongWork::Look{QString(), QString::fromUtf8(m_strTitle.GetString()),
                              QStringLiteral("Cancel")},
          nTotal, afx::detail::PromptOwner(nullptr))),
      m_pOuter(std::exchange(innermost, this)) {}

CTransferProgress::~CTransferProgress() {
    innermost = m_pOuter;
}

BOOL CTransferProgress::KeepWaiting() {
    return innermost ? innermost->Step(innermost->m_nDone) : TRUE;
}

BOOL CTransferProgress::MovedAlong(ULONGLONG nMore) {
    if (!innermost)
        return TRUE;
    const ULONGLONG nDone = innermost->m_nDone;
    // Limited to the total: with 90 of 100 done, 20 more shows 100.
    const BOOL bGoOn = innermost->Step(std::min(nDone + nMore, innermost->m_nTotal));
    innermost->m_nDone = nDone; // the step itself still counts its bytes when it ends
    return bGoOn;
}

BOOL CTransferProgress::Step(ULONGLONG nDone) {
    m_nDone = nDone;
    // A test may press Cancel in the user's place.
    if (afx::PromptResponder* responder = afx::GetPromptResponder();
        responder && responder->cancelTransfer(m_strTitle, nDone, m_nTotal)) {
        return FALSE;
    }
    return m_work->step(nDone) ? TRUE : FALSE;
}
