#include "platform/afx/FileDialog.h"

#include "platform/afx/PathName.h"
#include "platform/afx/PromptOwner.h"
#include "platform/afx/PromptSeam.h"
#include "platform/win/WinUser.h"

#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QLocale>
#include <QMimeDatabase>
#include <QMimeType>
#include <QScreen>
#include <QSplitter>
#include <QStringList>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <utility>

#include <filesystem>

IMPLEMENT_DYNAMIC(CFileDialog, CObject)

namespace {

QString ToQt(const CString& s) {
    return QString::fromStdString(s.str());
}

CString FromQt(const QString& s) {
    return CString(s.toStdString());
}

// Calls its action on the first Show event of the object it filters.
class ShowFilter final : public QObject {
public:
    ShowFilter(QObject* parent, std::function<void()> action)
        : QObject(parent), m_action(std::move(action)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && m_action) {
            std::exchange(m_action, nullptr)();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

// Qt sizes the detail view's size, type and date columns for sample texts without a cell's
// margins, so "107.42 KiB" shows as "107...KiB". Each column gets room for a long text of its
// kind, the dialog grows to show them all beside the name, and once a folder is read the
// columns grow to what it holds.
void WidenForColumns(QFileDialog& dialog) {
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree || tree->header()->count() < 4)
        return;
    QHeaderView* header = tree->header();
    const QFontMetrics metrics(tree->font());
    const int margins =
        2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1) +
        metrics.horizontalAdvance(QLatin1Char('x'));
    const QLocale locale = QLocale::system();
    const QString samples[] = {
        QString(32, QLatin1Char('x')), locale.formattedDataSize(1023 * 1024 + 1013),
        QStringLiteral("plain text document"),
        locale.toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat)};
    const int shortName = metrics.horizontalAdvance(QString(24, QLatin1Char('x'))) + margins;
    int columns = 0;
    for (int column = 0; column < 4; ++column) {
        const int width = std::max(header->sectionSize(column),
                                   metrics.horizontalAdvance(samples[column]) + margins);
        header->resizeSection(column, width);
        columns += width;
    }
    // Just before the dialog shows, its layout has run: the splitter's second pane is as wide
    // as the files' view will be (the view itself may not be laid out yet).
    auto* widen = new ShowFilter(&dialog, [&dialog, tree, header, columns, shortName] {
        auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
        const QList<int> before = splitter ? splitter->sizes() : QList<int>();
        const int shown = before.size() == 2 ? before[1] : tree->width();
        const int needed = columns + 2 * tree->frameWidth() +
                           tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
        int width = dialog.width() + std::max(0, needed - shown);
        if (const QScreen* screen = dialog.screen())
            width = std::min(width, screen->availableGeometry().width() * 9 / 10);
        // On a small screen the name gives way, down to room for a short one.
        const int cut =
            std::min(needed - shown - (width - dialog.width()), header->sectionSize(0) - shortName);
        if (cut > 0)
            header->resizeSection(0, header->sectionSize(0) - cut);
        if (width <= dialog.width())
            return;
        dialog.resize(width, dialog.height());
        if (before.size() == 2) {
            // The splitter shares new width with the side bar; it all goes to the files.
            const QList<int> after = splitter->sizes();
            splitter->setSizes({before[0], after[0] + after[1] - before[0]});
        }
    });
    dialog.installEventFilter(widen);

    if (auto* model = qobject_cast<QFileSystemModel*>(tree->model())) {
        QObject::connect(model, &QFileSystemModel::directoryLoaded, tree, [tree, margins] {
            const QFontMetrics metrics(tree->font());
            const QModelIndex root = tree->rootIndex();
            const int rows = tree->model()->rowCount(root);
            for (int column = 1; column < 4; ++column) {
                int width = tree->header()->sectionSize(column);
                for (int row = 0; row < rows; ++row) {
                    const QString text = tree->model()->index(row, column, root).data().toString();
                    width = std::max(width, metrics.horizontalAdvance(text) + margins);
                }
                tree->header()->resizeSection(column, width);
            }
        });
    }
}

// Describes files by their names alone. Qt's own provider asks the MIME database about each
// file it lists, which reads the content of any file whose name says nothing: in /proc that
// read blocks on kmsg for good (and takes the kernel's messages from whoever reads them), and
// it hangs on a dead network mount. Here only the name counts.
class NameOnlyIconProvider final : public QFileIconProvider {
public:
    NameOnlyIconProvider() { setOptions(DontUseCustomDirectoryIcons); }

    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }

    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot())
            return icon(Drive);
        if (info.isDir())
            return icon(Folder);
        if (!info.isFile())
            return icon(File);
        const QMimeType mime = byName(info);
        if (!mime.isDefault()) {
            QIcon named = QIcon::fromTheme(mime.iconName());
            if (named.isNull())
                named = QIcon::fromTheme(mime.genericIconName());
            if (!named.isNull())
                return named;
        }
        return icon(File);
    }

    QString type(const QFileInfo& info) const override {
        if (info.isRoot())
            return QStringLiteral("Drive");
        if (info.isDir())
            return QStringLiteral("Folder");
        const QMimeType mime = byName(info);
        return mime.isDefault() ? QStringLiteral("File") : mime.comment();
    }

private:
    QMimeType byName(const QFileInfo& info) const {
        return m_mimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }

    QMimeDatabase m_mimes;
};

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
    NameOnlyIconProvider icons; // outlives the dialog, whose model uses it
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

    // Before the event loop runs: the model describes what its gatherer found only there.
    dialog.setIconProvider(&icons);
    WidenForColumns(dialog);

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
