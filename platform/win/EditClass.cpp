// The Edit class: a single-line edit box on a QLineEdit.
#include "platform/win/EditClass.h"

#include "platform/win/Accessibility.h"
#include "platform/win/LineEditAccessible.h"
#include "platform/win/Window.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cstring>

namespace win {
namespace {

// The Qt side of an Edit window. It turns key and focus events into window messages, each sent
// inside Guarded, and EditProc answers them; EditProc in turn works on this widget, which it finds
// through face().
class EditFace final : public QLineEdit {
public:
    EditFace(HWND hWnd, QWidget* parent) : QLineEdit(parent), m_hWnd(hWnd) {}

    // The up-down control that steps with this box's arrow keys, when it asks for them.
    HWND arrowKeyTarget = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Liveness is tested on each key press, so once the up-down control is gone the arrows go
        // back to QLineEdit. While it lives, the early return keeps the key from also reaching the
        // line edit.
        if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
            IsLive(arrowKeyTarget)) {
            Guarded([&] {
                SendMessage(arrowKeyTarget, WM_KEYDOWN,
                            event->key() == Qt::Key_Up ? VK_UP : VK_DOWN, 0);
            });
            return;
        }
        // ES_NUMBER refuses typed characters that are not digits; pasting is not filtered, as on
        // the platform.
        if ((m_hWnd->style & ES_NUMBER) && !event->text().isEmpty() &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            event->text().at(0).isPrint() && !event->text().at(0).isDigit()) {
            QApplication::beep();
            return;
        }
        // Enter and Escape belong to the dialog.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
            event->key() == Qt::Key_Escape) {
            // An ignored key event travels on to the parent widget. Returning before QLineEdit
            // sees the key also keeps it from reacting to Enter itself.
            event->ignore();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override {
        // The base class goes first, so the parent's EN_SETFOCUS handler finds the box already in
        // its focused state.
        QLineEdit::focusInEvent(event);
        Guarded([&] { SendMessage(m_hWnd, WM_SETFOCUS, 0, 0); });
    }

    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        // A popup, such as the box's own context menu, borrows the focus only for a while, so the
        // parent is not told that the box lost it.
        if (event->reason() != Qt::PopupFocusReason) {
            Guarded([&] { SendMessage(m_hWnd, WM_KILLFOCUS, 0, 0); });
        }
    }

private:
    HWND m_hWnd;
};

// Null when the window has no widget or one of another type. The handle itself is dereferenced, so
// callers check first that it is live.
EditFace* face(HWND hWnd) {
    return dynamic_cast<EditFace*>(hWnd->widget.data());
}

QWidget* createEditWidget(HWND hWnd, QWidget* parent) {
    InstallLineEditAccessibility();
    auto* edit = new EditFace(hWnd, parent);
    edit->setFrame((hWnd->style & WS_BORDER) != 0 || (hWnd->exStyle & WS_EX_CLIENTEDGE) != 0);
    // Both bits are compared together: a style with ES_CENTER and ES_RIGHT both set equals neither
    // and ends up left-aligned.
    const DWORD align = hWnd->style & (ES_CENTER | ES_RIGHT);
    edit->setAlignment(align == ES_CENTER  ? Qt::AlignHCenter | Qt::AlignVCenter
                       : align == ES_RIGHT ? Qt::AlignRight | Qt::AlignVCenter
                                           : Qt::AlignLeft | Qt::AlignVCenter);
    edit->setReadOnly((hWnd->style & ES_READONLY) != 0);
    if (hWnd->style & ES_PASSWORD) {
        edit->setEchoMode(QLineEdit::Password);
    }
    // Without WS_TABSTOP the box is skipped by Tab but still takes the focus on a click.
    edit->setFocusPolicy((hWnd->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    edit->setText(QString::fromStdString(hWnd->text));
    // Changes by the user; changes by WM_SETTEXT notify from the procedure.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [hWnd] {
        Guarded([&] {
            // The lambda holds a plain handle, so it is tested before the parent is notified.
            if (IsLive(hWnd)) {
                NotifyParent(hWnd, EN_CHANGE);
            }
        });
    });
    return edit;
}

} // namespace

// A handle that is no longer live yields 0, and a live window without an EditFace gets default
// handling for every message.
LRESULT EditProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Live(hWnd);
    EditFace* edit = w ? face(hWnd) : nullptr;
    if (!edit) {
        return w ? DefWindowProc(hWnd, msg, wParam, lParam) : 0;
    }
    switch (msg) {
    case WM_CREATE:
        // An edit box shows no caption: it is named after the label before it.
        NameAfterPrecedingLabel(hWnd);
        return DefWindowProc(hWnd, msg, wParam, lParam);
    case WM_SETTEXT: {
        const QString text = QString::fromUtf8(lParam ? reinterpret_cast<LPCTSTR>(lParam) : "");
        {
            // Signals are blocked for setText alone. The scope ends before the notification, so a
            // parent that changes the box in reply finds its signals working.
            const QSignalBlocker blocker(edit);
            edit->setText(text);
        }
        // The platform's edit box notifies a programmatic change too.
        NotifyParent(hWnd, EN_CHANGE);
        return TRUE;
    }
    case WM_GETTEXT: {
        // Besides refusing a missing buffer, this keeps wParam - 1 below from wrapping around at
        // 0.
        if (wParam == 0 || lParam == 0) {
            return 0;
        }
        const QByteArray utf8 = edit->text().toUtf8();
        auto* buffer = reinterpret_cast<LPTSTR>(lParam);
        // wParam counts the terminator: with 5 bytes for "volume", "volu" and the zero are written
        // and 4 is returned.
        const std::size_t n =
            std::min<std::size_t>(static_cast<std::size_t>(utf8.size()), wParam - 1);
        std::memcpy(buffer, utf8.constData(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        // Counts UTF-8 bytes without the terminator, so a buffer for the whole text needs one
        // more.
        return edit->text().toUtf8().size();
    case EM_SETSEL: {
        const int length = static_cast<int>(edit->text().size());
        const int start = static_cast<int>(static_cast<INT_PTR>(wParam));
        int end = static_cast<int>(lParam);
        // A negative start clears the selection; a negative end means the end of the text, so 0
        // and -1 select everything.
        if (start < 0) {
            edit->deselect();
            return 0;
        }
        if (end < 0 || end > length) {
            end = length;
        }
        // The ends may come in either order: in a text of 5 characters, start 4 and end 1 select 3
        // characters from position 1.
        const int from = std::min(std::min(start, end), length);
        edit->setSelection(from, std::max(start, end) - from);
        return 0;
    }
    case EM_GETSEL: {
        // selectionStart() is -1 without a selection, so the cursor position then serves as both
        // ends. Three characters selected from position 2 give 2 and 5.
        const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        const int end =
            edit->hasSelectedText() ? start + static_cast<int>(edit->selectedText().size()) : start;
        if (wParam) {
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        }
        if (lParam) {
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        }
        return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
    }
    case EM_REPLACESEL:
        edit->insert(QString::fromUtf8(lParam ? reinterpret_cast<LPCTSTR>(lParam) : ""));
        NotifyParent(hWnd, EN_CHANGE);
        return 0;
    case EM_LIMITTEXT:
        // 0 asks for the largest limit. The minimum is taken before the cast, so a huge wParam
        // cannot become a negative int.
        edit->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(std::min<WPARAM>(wParam, 32767)));
        return 0;
    case WM_GETDLGCODE:
        // DLGC_WANTARROWS keeps the arrow keys in the box for moving the cursor, where the dialog
        // would otherwise move the focus within the group.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFOCUS:
        NotifyParent(hWnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParent(hWnd, EN_KILLFOCUS);
        return 0;
    default:
        return DefWindowProc(hWnd, msg, wParam, lParam);
    }
}

void RegisterEditClass() {
    RegisterWindowClass(ClassInfo{"Edit", &EditProc, &createEditWidget});
}

// Does nothing if hEdit is not a live edit box. The target is stored unchecked, since
// keyPressEvent tests it at each use.
void SetEditArrowKeyTarget(HWND hEdit, HWND hTarget) {
    if (IsLive(hEdit)) {
        if (EditFace* edit = face(hEdit)) {
            edit->arrowKeyTarget = hTarget;
        }
    }
}

} // namespace win
