// CTransferProgress: the progress of a long read or write, through the platform's one progress
// mechanism (win::LongWork): nothing shows for a transfer that ends within half a second; after
// that a progress window with a Cancel button appears over the main window, which meanwhile
// takes no input: what the user gives is handed on after the transfer, in order.
#pragma once

#include "platform/afx/String.h"

#include <memory>

namespace win {
class LongWork;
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
    // For a transfer whose one step is long (a read of a whole piece on many threads): shows
    // nMore bytes beyond the last step as moved and serves the window, as Step does. FALSE when
    // it was cancelled; TRUE when no transfer is in progress.
    static BOOL MovedAlong(ULONGLONG nMore);

private:
    CString m_strTitle;
    ULONGLONG m_nTotal;
    ULONGLONG m_nDone = 0;
    std::unique_ptr<win::LongWork> m_work;
    CTransferProgress* m_pOuter; // the progress that was innermost before this one
};
