// The dialog window class: its face (a top-level widget), the dialog manager's keyboard rules
// and the default dialog procedure.
#include "platform/win/Accessibility.h"
#include "platform/win/ButtonClass.h"
#include "platform/win/DeviceContext.h"
#include "platform/win/DialogManager.h"
#include "platform/win/DialogNavigation.h"
#include "platform/win/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace win {

struct DialogData final : WindowData {
    int defaultId = 0;
    bool ended = false;
    INT_PTR result = 0;
    QPointer<QEventLoop> loop;
    DialogBaseUnits units;
};

namespace {

DialogData* dialogData(HWND hDlg) {
    return IsLive(hDlg) ? hDlg->dataAs<DialogData>() : nullptr;
}

void sendCommand(HWND hDlg, int id) {
    HWND control = GetDlgItem(hDlg, id);
    if (control && !IsWindowEnabled(control)) {
        return;
    }
    SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                reinterpret_cast<LPARAM>(control));
}

// The virtual key of an arrow key, else 0.
UINT arrowKeyOf(const QKeyEvent& event) {
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return 0;
    }
    switch (event.key()) {
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    default:
        return 0;
    }
}

// The character of Alt+character, else 0. The dialog manager takes the mnemonics of its own
// window only: as Qt shortcuts they would also fire from a tool window over the dialog.
char mnemonicKeyOf(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::AltModifier && modifiers != (Qt::AltModifier | Qt::ShiftModifier)) {
        return 0;
    }
    const int key = event.key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return static_cast<char>(key);
    }
    return 0;
}

// The default frame sits on the focused push button, else on the dialog's default button.
void showDefaultFrame(HWND hDlg) {
    DialogData* d = dialogData(hDlg);
    if (!d) {
        return;
    }
    HWND focus = GetFocus();
    HWND framed = focus && focus->parent == hDlg && IsPushButton(focus)
                      ? focus
                      : GetDlgItem(hDlg, d->defaultId);
    for (HWND child : hDlg->children) {
        if (!IsPushButton(child)) {
            continue;
        }
        const DWORD type = child == framed ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        if ((child->style & BS_TYPEMASK) != type) {
            SendMessage(child, BM_SETSTYLE, type, TRUE);
        }
    }
}

class DialogFace final : public QWidget {
public:
    explicit DialogFace(HWND hDlg) : m_hDlg(hDlg) {
        // Keys reach the dialog manager before the focused control, as on the platform: Qt's
        // own buttons would move the focus along their own chain with the arrows.
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::FocusIn) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget == this || widget->window() != this) {
            return false;
        }
        if (type == QEvent::FocusIn) {
            followFocus(widget, static_cast<QFocusEvent*>(event)->reason());
            return false;
        }
        // Only the first delivery, to the focused control, not its way up to the parents.
        if (widget != QApplication::focusWidget()) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        if (const char mnemonic = mnemonicKeyOf(*key)) {
            bool taken = false;
            Guarded([&] { taken = HandleDialogMnemonic(m_hDlg, mnemonic); });
            return taken;
        }
        const UINT vk = arrowKeyOf(*key);
        if (vk == 0 || widget != QApplication::focusWidget()) {
            return false;
        }
        bool taken = false;
        Guarded([&] { taken = HandleDialogArrowKey(m_hDlg, vk); });
        return taken;
    }

    void paintEvent(QPaintEvent*) override {
        const PaintEventScope scope(m_hDlg);
        Guarded([&] { SendMessage(m_hDlg, WM_PAINT, 0, 0); });
    }

    void closeEvent(QCloseEvent* event) override {
        // The window closes only through DestroyWindow; the close box asks the dialog.
        event->ignore();
        Guarded([&] { SendMessage(m_hDlg, WM_SYSCOMMAND, SC_CLOSE, 0); });
    }

    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange) {
            update();
        }
        QWidget::changeEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            QWidget::keyPressEvent(event);
            return;
        }
        switch (event->key()) {
        case Qt::Key_Escape:
            Guarded([&] { sendCommand(m_hDlg, IDCANCEL); });
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Guarded([&] { pressDefault(); });
            return;
        default:
            QWidget::keyPressEvent(event);
        }
    }

    bool focusNextPrevChild(bool next) override {
        bool moved = false;
        Guarded([&] { moved = MoveTabFocus(m_hDlg, next); });
        return moved;
    }

private:
    // An activation hands the focus back to the control that the dialog had. One that comes
    // late, after the user clicked or typed elsewhere (a window manager that activates the
    // dialog again some time after a prompt closed), must not undo that choice.
    void followFocus(QWidget* widget, Qt::FocusReason reason) {
        if (reason == Qt::ActiveWindowFocusReason && m_chosen && m_chosen != widget &&
            m_chosen->isVisible() && m_chosen->isEnabled()) {
            m_chosen->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            m_chosen = widget;
        }
        Guarded([&] { showDefaultFrame(m_hDlg); });
    }

    // Enter presses the focused push button, else the default one.
    void pressDefault() {
        HWND focus = GetFocus();
        if (focus && focus->parent == m_hDlg && IsPushButton(focus)) {
            sendCommand(m_hDlg, focus->id);
            return;
        }
        const LRESULT def = SendMessage(m_hDlg, DM_GETDEFID, 0, 0);
        if (HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID) {
            sendCommand(m_hDlg, LOWORD(static_cast<std::uintptr_t>(def)));
        }
    }

    HWND m_hDlg;
    QPointer<QWidget> m_chosen; // where the focus last went other than by an activation
};

QWidget* createDialogWidget(HWND hDlg, QWidget*) {
    hDlg->data = std::make_unique<DialogData>();
    auto* face = new DialogFace(hDlg);
    ExposeAs(face, AccessibleRole::Dialog);
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (hDlg->style & WS_CAPTION) {
        flags |= Qt::WindowTitleHint;
    }
    if (hDlg->style & WS_SYSMENU) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (hDlg->style & WS_MINIMIZEBOX) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (hDlg->style & WS_MAXIMIZEBOX) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    face->setWindowFlags(flags);
    face->setWindowTitle(QString::fromStdString(hDlg->text));
    return face;
}

} // namespace

LRESULT DialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogData* d = dialogData(hDlg);
    if (!d) {
        return DefWindowProc(hDlg, msg, wParam, lParam);
    }
    switch (msg) {
    case WM_CLOSE:
        sendCommand(hDlg, IDCANCEL);
        return 0;
    case DM_GETDEFID:
        return d->defaultId ? MAKELONG(static_cast<WORD>(d->defaultId), DC_HASDEFID) : 0;
    case DM_SETDEFID:
        d->defaultId = static_cast<int>(wParam);
        showDefaultFrame(hDlg);
        return TRUE;
    case WM_NEXTDLGCTL:
        if (LOWORD(static_cast<std::uintptr_t>(lParam)) != 0) {
            SetFocus(reinterpret_cast<HWND>(wParam));
        } else {
            MoveTabFocus(hDlg, wParam == 0);
        }
        return 0;
    case WM_ICONERASEBKGND: {
        auto* dc = reinterpret_cast<HDC>(wParam);
        if (dc && dc->painter() && hDlg->widget) {
            dc->painter()->fillRect(hDlg->widget->rect(), hDlg->widget->palette().window());
        }
        return TRUE;
    }
    default:
        return DefWindowProc(hDlg, msg, wParam, lParam);
    }
}

void RegisterDialogClass() {
    RegisterWindowClass(ClassInfo{kDialogClassName, &DialogProc, &createDialogWidget});
}

INT_PTR RunModalLoop(HWND hDlg) {
    DialogData* d = dialogData(hDlg);
    if (!d) {
        return -1;
    }
    if (!d->ended) {
        ShowWindow(hDlg, SW_SHOW);
        if (QWidget* face = hDlg->widget) {
            face->activateWindow();
        }
        QEventLoop loop;
        d->loop = &loop;
        if (!d->ended) {
            loop.exec(QEventLoop::DialogExec);
        }
        d = dialogData(hDlg);
    }
    return d ? d->result : -1;
}

DialogBaseUnits BaseUnitsOfDialog(HWND hDlg) {
    DialogData* d = dialogData(hDlg);
    return d ? d->units : DialogBaseUnits{};
}

void SetDialogBaseUnits(HWND hDlg, const DialogBaseUnits& units, int defaultId) {
    if (DialogData* d = dialogData(hDlg)) {
        d->units = units;
        d->defaultId = defaultId;
    }
}

} // namespace win

BOOL EndDialog(HWND hDlg, INT_PTR result) {
    win::DialogData* d = win::dialogData(hDlg);
    if (!d) {
        return FALSE;
    }
    d->ended = true;
    d->result = result;
    if (hDlg->widget) {
        hDlg->widget->hide();
    }
    if (d->loop) {
        d->loop->quit();
    }
    return TRUE;
}

LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    return win::DialogProc(hDlg, msg, wParam, lParam);
}

BOOL MapDialogRect(HWND hDlg, LPRECT rect) {
    if (!rect || !win::dialogData(hDlg)) {
        return FALSE;
    }
    // Each edge maps on its own, as the platform does.
    const win::DialogBaseUnits u = win::BaseUnitsOfDialog(hDlg);
    *rect = RECT{win::MulDiv(rect->left, u.cx, 4), win::MulDiv(rect->top, u.cy, 8),
                 win::MulDiv(rect->right, u.cx, 4), win::MulDiv(rect->bottom, u.cy, 8)};
    return TRUE;
}
