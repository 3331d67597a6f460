#include "platform/afx/FileDialog.h"

#include "platform/afx/PathName.h"
#include "platform/afx/PromptOwner.h"
#include "platform/afx/PromptSeam.h"
#include "platform/win/WinUser.h"

#include <QFileDialog>
#include <QStringList>

#include <filesystem>

IMPLEMENT_DYNAMIC(CFileDialog, CObject)

namespace {

QString ToQt(const CString& s) {
    return QString::fromStdString(s.str());
}

CString FromQt(const QString& s) {
    return CString(s.toStdString());
}

} // namespace

namespace afx::detail {

std::vector<CString> NameFiltersOf(const CString& platformFilter) {
    std::vector<CString> parts;
    std::string_view rest = platformFilter.view();
    while (!rest.empty()) {
        const std::size_t bar = rest.find('|');
        parts.emplace_back(rest.substr(0, bar));
        if (bar == std::string_view::npos)
            break;
        rest.remove_prefix(bar + 1);
    }
    std::vector<CString> filters;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        CString description = parts[i];
        if (description.IsEmpty())
            break; // "||" ends the list
        // A description that shows its patterns already, "Text (*.txt)", keeps only its name.
        if (const int open = description.ReverseFind('('); open > 0 && description.Right(1) == ")")
            description = description.Left(open).TrimRight();
        CString patterns;
        std::string_view list = parts[i + 1].view();
        while (!list.empty()) {
            const std::size_t semicolon = list.find(';');
            CString pattern(list.substr(0, semicolon));
            pattern.Trim();
            // The platform's "*.*" means every file; here it would need a dot in the name.
            if (pattern == "*.*")
                pattern = "*";
            if (!pattern.IsEmpty()) {
                if (!patterns.IsEmpty())
                    patterns += ' ';
                patterns += pattern;
            }
            if (semicolon == std::string_view::npos)
                break;
            list.remove_prefix(semicolon + 1);
        }
        filters.push_back(description + " (" + patterns + ")");
    }
    return filters;
}

} // namespace afx::detail

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName,
                         DWORD dwFlags, LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog), m_strDefExt(lpszDefExt), m_strFileName(lpszFileName),
      m_strFilter(lpszFilter), m_pParentWnd(pParentWnd) {
    m_ofn.Flags = dwFlags & ~OFN_READONLY;
}

INT_PTR CFileDialog::DoModal() {
    const CString title = m_ofn.lpstrTitle ? CString(m_ofn.lpstrTitle)
                                           : CString(m_bOpenFileDialog ? "Open" : "Save As");

    if (afx::PromptResponder* responder = afx::GetPromptResponder()) {
        afx::PromptRecord prompt;
        prompt.kind = afx::PromptRecord::Kind::FileDialog;
        prompt.text = m_strFileName;
        prompt.caption = title;
        prompt.openDialog = m_bOpenFileDialog;
        prompt.flags = m_ofn.Flags;
        prompt.defaultExtension = m_strDefExt;
        prompt.filter = m_strFilter;
        const std::optional<CString> chosen = responder->answerFileDialog(prompt);
        if (!chosen)
            return IDCANCEL;
        m_strPathName = afx::detail::AbsolutePath(*chosen);
        return IDOK;
    }

    QWidget* owner = afx::detail::PromptOwner(m_pParentWnd);
    const afx::detail::OwnerActivation activation(owner);
    QFileDialog dialog(owner, ToQt(title));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST)
                           ? QFileDialog::ExistingFile
                           : QFileDialog::AnyFile);
    // Qt's Open dialog never asks about existing files; only Save As needs the flag cleared.
    dialog.setOption(QFileDialog::DontConfirmOverwrite,
                     m_bOpenFileDialog || !(m_ofn.Flags & OFN_OVERWRITEPROMPT));
    if (!m_strDefExt.IsEmpty())
        dialog.setDefaultSuffix(ToQt(m_strDefExt));
    if (!m_strFilter.IsEmpty()) {
        QStringList filters;
        for (const CString& filter : afx::detail::NameFiltersOf(m_strFilter))
            filters << ToQt(filter);
        dialog.setNameFilters(filters);
    }
    if (m_ofn.lpstrInitialDir)
        dialog.setDirectory(QString::fromUtf8(m_ofn.lpstrInitialDir));
    if (!m_strFileName.IsEmpty())
        dialog.selectFile(ToQt(m_strFileName));

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return IDCANCEL;
    m_strPathName = afx::detail::AbsolutePath(FromQt(dialog.selectedFiles().constFirst()));
    return IDOK;
}

CString CFileDialog::GetFileName() const {
    return CString(std::filesystem::path(m_strPathName.str()).filename().string());
}

CString CFileDialog::GetFileExt() const {
    const std::string ext = std::filesystem::path(m_strPathName.str()).extension().string();
    return CString(ext.empty() ? ext : ext.substr(1));
}

CString CFileDialog::GetFileTitle() const {
    return CString(std::filesystem::path(m_strPathName.str()).stem().string());
}
