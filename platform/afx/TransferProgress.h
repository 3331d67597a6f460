// CTransferProgress: the progress of a long read or write. Nothing shows for a transfer that
// ends within half a second; after that a progress window with a Cancel button appears, owned
// by the main window, which it keeps from input.
#pragma once

#include "platform/afx/String.h"

#include <chrono>
#include <memory>

class QProgressDialog;
namespace win {
class InputHold;
}

class CTransferProgress {
public:
    CTransferProgress(LPCTSTR lpszTitle, ULONGLONG nTotal);
    ~CTransferProgress();
    CTransferProgress(const CTransferProgress&) = delete;
    CTransferProgress& operator=(const CTransferProgress&) = delete;

    // Records that nDone bytes have been moved. FALSE when the user cancelled the transfer.
    BOOL Step(ULONGLONG nDone);

    // For a transfer that waits (for a slow reader, say) between two steps: shows and serves
    // the innermost live progress as Step does, without new bytes. FALSE when it was
    // cancelled; TRUE when no transfer is in progress.
    static BOOL KeepWaiting();

    static constexpr std::chrono::milliseconds kDelay{500};

private:
    CString m_strTitle;
    ULONGLONG m_nTotal;
    std::chrono::steady_clock::time_point m_start;
    std::unique_ptr<win::InputHold> m_hold; // the user's input waits for the end of the work
    std::unique_ptr<QProgressDialog> m_dialog;
    ULONGLONG m_nDone = 0;
    CTransferProgress* m_pOuter; // the progress that was innermost before this one
};
