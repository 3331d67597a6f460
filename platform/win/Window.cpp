/*
 * Keeps the table of live windows and implements the window calls on top of it, with a Qt widget
 * as the visible face of a window. A handle is the address of its Window, and the calls look it up
 * in the registry before they touch the object. Both creation paths end in finishCreation, which
 * registers the window, links it to its parent and sends WM_CREATE; DestroyWindow undoes this in
 * reverse and frees the object. Messages are plain synchronous calls to the window's current
 * procedure, and DefWindowProc supplies text, icons and closing. The state is shared and has no
 * locking.
 */
#include "platform/win/Window.h"

#include "platform/win/Icon.h"
#include "platform/win/WidgetWindow.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QRect>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <unordered_map>

namespace win {
namespace {

// The windows map owns the Window objects, while byWidget and the parent and children links only
// point at them. An entry in byWidget must go before its widget is deleted.
struct Registry {
    std::unordered_map<Window*, std::unique_ptr<Window>> windows;
    QHash<const QWidget*, Window*> byWidget;
    std::vector<ClassInfo> classes;
};

Registry& registry() {
    // Built on first use, so a class can be registered from a static initializer in another source
    // file whatever the initialization order.
    static Registry instance;
    return instance;
}

bool sameName(const std::string& a, const std::string& b) {
    // The size test must come first: std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, so a plain char above
               // 127 needs the cast first.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

void placeWidget(QWidget* widget, const RECT& r) {
    // RECT's right and bottom are exclusive: {10, 20, 110, 50} becomes a widget at (10, 20), 100
    // wide and 30 high.
    widget->setGeometry(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

HWND finishCreation(std::unique_ptr<Window> owned, const CreateParams& params, QWidget* widget) {
    Window* w = owned.get();
    auto& reg = registry();
    // The window must be in the registry before WM_CREATE, since SendMessage drops messages to
    // handles that are not live.
    reg.windows.emplace(w, std::move(owned));
    w->widget = widget;
    if (widget) {
        reg.byWidget.insert(widget, w);
        if (w->parent) {
            placeWidget(widget, params.rect);
        } else {
            // A top-level window takes only its size from the rectangle; its position is left to
            // Qt and the desktop.
            widget->resize(params.rect.right - params.rect.left,
                           params.rect.bottom - params.rect.top);
        }
        widget->setEnabled((params.style & WS_DISABLED) == 0);
    }
    if (w->parent) {
        w->parent->children.push_back(w);
    }
    // A procedure refuses the creation by returning -1. The window is then fully linked, so
    // DestroyWindow takes it down the usual way, with WM_DESTROY and WM_NCDESTROY, and also
    // deletes the widget.
    if (SendMessage(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(params.param)) == -1) {
        DestroyWindow(w);
        return nullptr;
    }
    // Qt does not show a child added to an already visible parent by itself. A top-level window is
    // not shown here, whatever its style says; that is left to ShowWindow.
    if (widget && w->parent && (params.style & WS_VISIBLE)) {
        widget->show();
    }
    return w;
}

// The title bar shows the small icon and the task switcher the big one; Qt takes one set of
// images for both.
QIcon windowIconOf(const Window* w) {
    QIcon icon;
    for (HICON h : {w->smallIcon, w->bigIcon}) {
        if (h) {
            icon.addPixmap(QPixmap::fromImage(h->image()));
        }
    }
    return icon;
}

} // namespace

bool IsLive(HWND hWnd) {
    // Only the pointer's value is looked up and nothing is read through it, so a handle to a freed
    // window may be passed.
    return hWnd != nullptr && registry().windows.count(hWnd) != 0;
}

// Registering a name again replaces the entry in place. Windows that already exist keep their
// procedure, because it was copied into them at creation.
void RegisterWindowClass(const ClassInfo& info) {
    auto& classes = registry().classes;
    auto it = std::find_if(classes.begin(), classes.end(),
                           [&](const ClassInfo& c) { return sameName(c.name, info.name); });
    if (it != classes.end()) {
        *it = info;
    } else {
        classes.push_back(info);
    }
}

// The result points into the vector, and a later registration may move or overwrite the entry, so
// use it at once and don't store it.
const ClassInfo* FindWindowClass(const std::string& name) {
    for (const auto& c : registry().classes) {
        if (sameName(c.name, name)) {
            return &c;
        }
    }
    return nullptr;
}

void RegisterStandardClasses(); // StandardClasses.cpp

HWND CreateWindowObject(const CreateParams& params) {
    // Comes before the lookup, as a registration made after it could invalidate info.
    RegisterStandardClasses();
    const ClassInfo* info = FindWindowClass(params.className);
    if (!info) {
        return nullptr;
    }
    Window* parent = Live(params.parent);
    // A null parent asks for a top-level window; a parent that is given but no longer live refuses
    // the creation.
    if (params.parent && !parent) {
        return nullptr;
    }
    auto owned = std::make_unique<Window>();
    Window* w = owned.get();
    w->className = info->name;
    w->id = params.id;
    w->style = params.style;
    w->exStyle = params.exStyle;
    w->parent = parent;
    w->proc = info->proc;
    w->classProc = info->proc;
    w->text = params.text;
    QWidget* parentWidget = parent ? parent->widget.data() : nullptr;
    // The factory can read the fields set above, but the window is not registered yet: IsLive is
    // false for it and messages sent to it return 0.
    QWidget* widget = info->createWidget ? info->createWidget(w, parentWidget) : nullptr;
    return finishCreation(std::move(owned), params, widget);
}

// className is only stored here, not looked up, so it need not be registered. On a dead parent the
// function returns before release(), and the unique_ptr deletes the widget.
HWND CreateWindowForWidget(const CreateParams& params, std::unique_ptr<QWidget> face,
                           WNDPROC proc) {
    Window* parent = Live(params.parent);
    if (params.parent && !parent) {
        return nullptr;
    }
    QWidget* widget = face.release(); // from here the window owns it
    auto owned = std::make_unique<Window>();
    Window* w = owned.get();
    w->className = params.className;
    w->id = params.id;
    w->style = params.style;
    w->exStyle = params.exStyle;
    w->parent = parent;
    w->proc = proc ? proc : &::DefWindowProc;
    w->classProc = w->proc;
    w->text = params.text;
    if (widget && parent && parent->widget) {
        // setParent hides the widget and resets its window flags, so it has to precede the placing
        // and showing in finishCreation.
        widget->setParent(parent->widget);
    }
    return finishCreation(std::move(owned), params, widget);
}

void NotifyParent(HWND hWnd, WORD code) {
    Window* w = Live(hWnd);
    if (!w || !w->parent) {
        return;
    }
    // The id travels in the low word and the code in the high word: id 5 with code 2 gives
    // 0x00020005. The id is thus cut to 16 bits.
    SendMessage(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code),
                reinterpret_cast<LPARAM>(hWnd));
}

void ReportEscapedException(const char* where) noexcept {
    try {
        // Rethrows the exception being handled to find its type, so this must be called from
        // inside a catch block; with no current exception, throw ends the program.
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "PalvaneDlg: unhandled exception in %s: %s\n", where, e.what());
    } catch (...) {
        std::fprintf(stderr, "PalvaneDlg: unhandled exception in %s\n", where);
    }
}

QWidget* WidgetOf(HWND hWnd) {
    Window* w = Live(hWnd);
    return w ? w->widget.data() : nullptr;
}

// Matches only the widget registered as a window's face; GetFocus does the climbing from inner
// widgets.
HWND WindowOfWidget(const QWidget* widget) {
    return widget ? registry().byWidget.value(widget, nullptr) : nullptr;
}

HWND CreateWidgetWindow(const WidgetWindowParams& p, std::unique_ptr<QWidget> widget) {
    // Stricter than CreateWindowForWidget: a null parent is refused too.
    if (!Live(p.parent)) {
        return nullptr;
    }
    CreateParams params;
    params.className = "WidgetWindow";
    params.style = p.style;
    params.exStyle = p.exStyle;
    params.rect = p.rect;
    params.parent = p.parent;
    params.id = p.id;
    return CreateWindowForWidget(params, std::move(widget), p.proc);
}

} // namespace win

using win::Window;

LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = win::Live(hWnd);
    if (!w || !w->proc) {
        return 0;
    }
    return w->proc(hWnd, msg, wParam, lParam);
}

// Lets a replacement procedure pass a message on to the one it replaced. The handle is checked
// again because the replacement may have destroyed the window by then.
LRESULT CallWindowProc(WNDPROC proc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc && win::IsLive(hWnd) ? proc(hWnd, msg, wParam, lParam) : 0;
}

BOOL IsWindow(HWND hWnd) {
    return win::IsLive(hWnd) ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND hWnd) {
    Window* w = win::Live(hWnd);
    // A handler may call DestroyWindow again while the window is going down; the flag makes that
    // call return FALSE instead of recursing.
    if (!w || w->destroying) {
        return FALSE;
    }
    w->destroying = true;
    if (w->widget) {
        w->widget->hide();
    }
    // Sent while the children and the widget still exist, so the handler can still read from them.
    SendMessage(w, WM_DESTROY, 0, 0);
    // Children go first, the last created first, so that no child outlives its parent.
    while (!w->children.empty()) {
        Window* child = w->children.back();
        // On success the child has removed itself from this list. It fails for a child whose own
        // destruction is already under way, and the entry is then dropped here, or the loop would
        // not end.
        if (!DestroyWindow(child)) {
            w->children.pop_back();
        }
    }
    // The children are gone by now, but the handle is still live, so the procedure can do its last
    // cleanup.
    SendMessage(w, WM_NCDESTROY, 0, 0);
    if (w->parent) {
        auto& siblings = w->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
    }
    auto& reg = win::registry();
    if (QWidget* widget = w->widget.data()) {
        reg.byWidget.remove(widget);
        // Both links are cut before the delete, so code that runs during the widget's destruction
        // finds no window for it and no half-destroyed widget in the window.
        w->widget = nullptr;
        delete widget;
    }
    // Frees the Window; w dangles from here on.
    reg.windows.erase(w);
    return TRUE;
}

HWND GetParent(HWND hWnd) {
    Window* w = win::Live(hWnd);
    return w ? w->parent : nullptr;
}

// Searches direct children only; if ids repeat, the first one created wins.
HWND GetDlgItem(HWND hDlg, int id) {
    Window* w = win::Live(hDlg);
    if (!w) {
        return nullptr;
    }
    for (Window* child : w->children) {
        if (child->id == id) {
            return child;
        }
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
    Window* w = win::Live(hWnd);
    return w ? w->id : 0;
}

BOOL EnableWindow(HWND hWnd, BOOL enable) {
    Window* w = win::Live(hWnd);
    if (!w) {
        return FALSE;
    }
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable) {
        w->style &= ~static_cast<DWORD>(WS_DISABLED);
    } else {
        w->style |= WS_DISABLED;
    }
    if (w->widget) {
        w->widget->setEnabled(enable != FALSE);
    }
    // WM_ENABLE goes out only on a real change: disabling an enabled window compares false with
    // true and sends it, disabling it again does not.
    if (wasDisabled != (enable == FALSE)) {
        SendMessage(hWnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
    Window* w = win::Live(hWnd);
    return w && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

// Asks Qt for the actual state, which is false while an ancestor is hidden; ShowWindow returns the
// window's own style bit instead.
BOOL IsWindowVisible(HWND hWnd) {
    Window* w = win::Live(hWnd);
    return w && w->widget && w->widget->isVisible() ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hWnd, int cmd) {
    Window* w = win::Live(hWnd);
    if (!w) {
        return FALSE;
    }
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    if (cmd == SW_HIDE) {
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        if (w->widget) {
            w->widget->hide();
        }
    } else {
        w->style |= WS_VISIBLE;
        if (w->widget) {
            w->widget->show();
        }
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd) {
    Window* w = win::Live(hWnd);
    return w && w->widget && w->widget->isMinimized() ? TRUE : FALSE;
}

HWND SetFocus(HWND hWnd) {
    // Read before the focus moves, as the caller gets the former holder back.
    HWND previous = GetFocus();
    Window* w = win::Live(hWnd);
    if (w && w->widget) {
        w->widget->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

HWND GetFocus() {
    // The focus may sit on an inner widget of a window's face (a button of a compound widget).
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (HWND h = win::WindowOfWidget(widget)) {
            return h;
        }
    }
    return nullptr;
}

BOOL SetWindowText(HWND hWnd, LPCTSTR text) {
    return SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0
               ? TRUE
               : FALSE;
}

int GetWindowText(HWND hWnd, LPTSTR buffer, int maxCount) {
    if (!buffer || maxCount <= 0) {
        return 0;
    }
    // Leaves an empty string when the window is dead or its procedure does not answer WM_GETTEXT.
    buffer[0] = '\0';
    return static_cast<int>(SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                        reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hWnd) {
    return static_cast<int>(SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL GetClientRect(HWND hWnd, LPRECT rect) {
    Window* w = win::Live(hWnd);
    if (!w || !rect) {
        return FALSE;
    }
    *rect = RECT{};
    if (w->widget) {
        rect->right = w->widget->width();
        rect->bottom = w->widget->height();
    }
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT rect) {
    Window* w = win::Live(hWnd);
    if (!w || !rect || !w->widget) {
        return FALSE;
    }
    // A top-level window is measured with its frame, a child by mapping its origin to the screen.
    // Right and bottom are computed from the width and height because QRect::right() is one less:
    // left 10 and width 100 give 110, not 109.
    const QRect g = w->widget->isWindow()
                        ? w->widget->frameGeometry()
                        : QRect(w->widget->mapToGlobal(QPoint(0, 0)), w->widget->size());
    *rect = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int cx, int cy, BOOL repaint) {
    Window* w = win::Live(hWnd);
    if (!w || !w->widget) {
        return FALSE;
    }
    w->widget->setGeometry(x, y, cx, cy);
    if (repaint) {
        w->widget->update();
    }
    // Sent on every call, even if the size stays the same, with the width in the low word and the
    // height in the high word.
    SendMessage(hWnd, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy)));
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL) {
    Window* w = win::Live(hWnd);
    if (!w || !w->widget) {
        return FALSE;
    }
    if (rect) {
        // update() only schedules a paint, and Qt merges several requests into one; UpdateWindow
        // paints before it returns.
        w->widget->update(
            QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    } else {
        w->widget->update();
    }
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
    Window* w = win::Live(hWnd);
    if (!w || !w->widget) {
        return FALSE;
    }
    w->widget->repaint();
    return TRUE;
}

LONG_PTR GetWindowLongPtr(HWND hWnd, int index) {
    Window* w = win::Live(hWnd);
    if (!w) {
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_ID:
        return w->id;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_USERDATA:
        return w->userData;
    default:
        return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hWnd, int index, LONG_PTR value) {
    Window* w = win::Live(hWnd);
    if (!w) {
        return 0;
    }
    // Must be read before the switch overwrites it. For GWLP_WNDPROC this is the procedure that a
    // subclass later hands to CallWindowProc.
    const LONG_PTR previous = GetWindowLongPtr(hWnd, index);
    switch (index) {
    case GWLP_WNDPROC:
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_ID:
        w->id = static_cast<int>(value);
        break;
    case GWL_STYLE:
        w->style = static_cast<DWORD>(value);
        break;
    case GWL_EXSTYLE:
        w->exStyle = static_cast<DWORD>(value);
        break;
    case GWLP_USERDATA:
        w->userData = value;
        break;
    default:
        break;
    }
    return previous;
}

HWND GetWindow(HWND hWnd, UINT cmd) {
    Window* w = win::Live(hWnd);
    if (!w) {
        return nullptr;
    }
    if (cmd == GW_CHILD) {
        return w->children.empty() ? nullptr : w->children.front();
    }
    if (!w->parent) {
        return nullptr;
    }
    // Siblings stand in creation order: with A, B and C, the next of B is C, the next of C is null
    // and the previous of A is null.
    const auto& siblings = w->parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), w);
    switch (cmd) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return it + 1 < siblings.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV:
        return it != siblings.begin() ? *(it - 1) : nullptr;
    default:
        return nullptr;
    }
}

LRESULT DefWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = win::Live(hWnd);
    if (!w) {
        return 0;
    }
    switch (msg) {
    case WM_SETTEXT: {
        w->text = lParam ? reinterpret_cast<LPCTSTR>(lParam) : "";
        if (w->widget && w->widget->isWindow()) {
            w->widget->setWindowTitle(QString::fromStdString(w->text));
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        // A zero size would wrap around in wParam - 1 and allow a copy of the whole text.
        if (wParam == 0 || lParam == 0) {
            return 0;
        }
        auto* buffer = reinterpret_cast<LPTSTR>(lParam);
        // The size includes the terminator: "Hello" with a size of 4 copies "Hel" and returns 3.
        const std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_SETICON: {
        // Any value other than ICON_BIG selects the small icon. The old handle is returned and not
        // freed here.
        HICON& slot = wParam == ICON_BIG ? w->bigIcon : w->smallIcon;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        if (w->widget && w->widget->isWindow()) {
            w->widget->setWindowIcon(win::windowIconOf(w));
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->bigIcon : w->smallIcon);
    case WM_CLOSE:
        // The default answer to a close request is destruction; a procedure that wants to keep the
        // window handles WM_CLOSE itself and does not pass it on.
        DestroyWindow(hWnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are reserved for the system, so they are masked
        // off: 0xF063 still counts as SC_CLOSE, 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            // Goes through the window's procedure instead of calling DestroyWindow, so that a
            // handler for WM_CLOSE can still refuse.
            SendMessage(hWnd, WM_CLOSE, 0, 0);
        }
        return 0;
    default:
        return 0;
    }
}
