// CFileDialog: the Open and Save As dialogs. Qt's own dialog (never the desktop's native one),
// so that it behaves the same everywhere and tests can drive it; a prompt responder, when one
// is set, answers instead (PromptSeam.h).
#pragma once

#include "platform/afx/Object.h"
#include "platform/afx/String.h"

#include <vector>

class CWnd;

// Flags of OPENFILENAME.Flags
constexpr DWORD OFN_READONLY = 0x00000001;        // out: the read-only box was checked (never)
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002; // Save As: confirm choosing an existing file
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;    // there is no read-only box anyway
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;     // the current folder never changes anyway
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000; // Open: only an existing file can be chosen
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;  // not honoured: a new name is taken as it is

// The fields of the platform's structure that this dialog honours.
struct OPENFILENAME {
    DWORD Flags = 0;
    LPCTSTR lpstrTitle = nullptr;      // null: "Open" or "Save As"; the caller keeps it alive
    LPCTSTR lpstrInitialDir = nullptr; // null: the initial file's folder, else the current one
};

class CFileDialog : public CObject {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // lpszFilter is in the platform's form, "Text files (*.txt)|*.txt|All files|*.*||"; null
    // lists all files with no types to choose from. lpszDefExt, when given, is added to a name
    // typed without an extension. pParentWnd null makes the main window the owner.
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr,
                         LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
    ~CFileDialog() override = default;
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    OPENFILENAME m_ofn;

    // Runs the dialog application-modal, owned by the parent or the main window, which takes no
    // input meanwhile. IDOK when a name was chosen, IDCANCEL otherwise.
    virtual INT_PTR DoModal();

    // The chosen file's absolute path, name, extension (without the dot) and name without
    // extension; empty before a name was chosen.
    [[nodiscard]] CString GetPathName() const { return m_strPathName; }
    [[nodiscard]] CString GetFileName() const;
    [[nodiscard]] CString GetFileExt() const;
    [[nodiscard]] CString GetFileTitle() const;
    [[nodiscard]] BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }

private:
    BOOL m_bOpenFileDialog;
    CString m_strDefExt;
    CString m_strFileName; // the initial name
    CString m_strFilter;
    CWnd* m_pParentWnd;
    CString m_strPathName; // the chosen one
};

namespace afx::detail {
// Qt's name filters for a filter in the platform's form: "Text files (*.txt *.text)", ...
[[nodiscard]] std::vector<CString> NameFiltersOf(const CString& platformFilter);
} // namespace afx::detail
