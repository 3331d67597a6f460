// The file commands: Load, New, Save and Exit, and the question about unsaved changes that
// comes before anything would discard them.
#include "dialog/DemoDlg.h"

// Saves move in pieces of this size, so that a long transfer shows its progress and can be
// cancelled between two pieces; a Load's first piece is this long.
static const UINT nTransferChunk = 64 * 1024 * 1024;

// The buffer's element count is 32-bit: a longer file cannot be held, and a cut count would
// make Save write a cut file back.
static const ULONGLONG nLargestFile = 0xFFFFFFFF;

void CDemoDlg::EnableOptionControls() {
    for (int nID = IDC_COLUMNS; nID <= IDC_SHOW_ADDRESS; nID++) {
        CWnd* pWnd = GetDlgItem(nID);
        if (pWnd != NULL)
            pWnd->EnableWindow(TRUE);
    }
}

BOOL CDemoDlg::SaveModified() {
    if (!m_ctlGrid.GetModified())
        return TRUE;
    switch (AfxMessageBox("Do you want to save changes?", MB_ICONQUESTION | MB_YESNOCANCEL)) {
    case IDNO:
        return TRUE;
    case IDYES:
        return SaveFile();
    default:
        return FALSE;
    }
}

void CDemoDlg::OnLoadFile() {
    CFileDialog dlgFile(TRUE, NULL, NULL, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, NULL, NULL);
    if (dlgFile.DoModal() != IDOK)
        return;
    if (!SaveModified())
        return;
    CString strPathName = dlgFile.GetPathName();

    CWaitCursor wait;
    CFile file(strPathName, CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate);
    ULONGLONG nLength = file.GetLength();
    if (nLength > nLargestFile) {
        CFileException e(CFileException::invalidFile, EFBIG, strPathName,
                         CFileException::Operation::read);
        e.m_strReason.Format("it is %llu bytes long, and files of 4 GiB (%llu bytes) and more "
                             "cannot be loaded",
                             nLength, nLargestFile + 1);
        throw e;
    }

    // The new bytes go into an array of their own; the buffer and the name change only once
    // the whole file has arrived.
    COleSafeArray data;
    DWORD nElements = (DWORD)nLength;
    data.Create(VT_UI1, 1, &nElements);
    if (nElements > 0) {
        COleSafeArrayAccess access(data);
        CTransferProgress progress("Loading " + strPathName, nLength);
        DWORD nDone = 0;
        // After the first piece, the rest in one call: a long read moves the progress and can
        // be cancelled from inside, and every further call would make the parallel readers
        // start their streams anew, which costs a file that is not in the cache much of its
        // read-ahead.
        UINT nPiece = nTransferChunk;
        while (nDone < nElements) {
            UINT nCount = file.Read(access.GetData() + nDone, min(nPiece, nElements - nDone));
            if (nCount == 0) {
                CFileException e(CFileException::endOfFile, -1, strPathName,
                                 CFileException::Operation::read);
                e.m_strReason.Format("the file ended after %lu of its %llu bytes",
                                     (unsigned long)nDone, nLength);
                throw e;
            }
            nDone += nCount;
            if (!progress.Step(nDone))
                AfxThrowUserException();
            nPiece = nElements;
        }
    }

    if (SafeArrayGetDim(m_data.parray) == 0)
        EnableOptionControls();
    m_data.Attach(data);
    m_strFileName = strPathName;
    m_ctlGrid.AttachData(&m_data, 0);

    file.Close();
}

void CDemoDlg::OnNewFile() {
    if (!SaveModified())
        return;
    m_strFileName = "noname";
    if (SafeArrayGetDim(m_data.parray) == 0)
        EnableOptionControls();
    DWORD nElements = 0;
    m_data.Create(VT_UI1, 1, &nElements);
    m_ctlGrid.AttachData(&m_data, 0);
}

BOOL CDemoDlg::SaveFile() {
    if (_mbscmp((const unsigned char*)(LPCTSTR)m_strFileName, (const unsigned char*)"noname") ==
        0) {
        CFileDialog dlgFile(FALSE, NULL, NULL, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, NULL, NULL);
        if (dlgFile.DoModal() != IDOK)
            return FALSE;
        m_strFileName = dlgFile.GetPathName();
    }

    CWaitCursor wait;
    // The old content stays until the new one is safely on disk.
    CReplaceFile file(m_strFileName);
    {
        COleSafeArrayAccess access(m_data);
        DWORD nElements = m_data.GetOneDimSize();
        CTransferProgress progress("Saving " + m_strFileName, nElements);
        DWORD nDone = 0;
        while (nDone < nElements) {
            UINT nCount = min(nTransferChunk, nElements - nDone);
            file.Write(access.GetData() + nDone, nCount);
            nDone += nCount;
            if (!progress.Step(nDone))
                AfxThrowUserException();
        }
    }
    file.Commit();
    m_ctlGrid.SetModified(FALSE);
    return TRUE;
}

void CDemoDlg::OnSave() {
    SaveFile();
}

void CDemoDlg::OnExit() {
    if (!SaveModified())
        return;
    OnOK();
}

// The session is ending: the same question as Exit, whose Cancel keeps the session.
BOOL CDemoDlg::OnQueryEndSession() {
    return SaveModified();
}

// The program is ended from outside: the buffer is kept when it has changes.
COleSafeArray* CDemoDlg::GetUnsavedBuffer(CString& strFileName) {
    if (SafeArrayGetDim(m_data.parray) == 0 || !m_ctlGrid.GetModified())
        return NULL;
    strFileName = m_strFileName;
    return &m_data;
}

void CDemoDlg::OnCancel() {
    if (!SaveModified())
        return;
    CDialog::OnCancel();
}
