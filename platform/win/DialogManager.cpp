/*
 * Turns a dialog template into a live window with its controls. The template's font gives the base
 * units, the units give pixel rectangles, and the windows are created from those in template
 * order. Only then are the units and default button stored, the tab order linked, WM_INITDIALOG
 * sent and the window shown. A control that cannot be created destroys the whole dialog and yields
 * an Error.
 */
#include "platform/win/DialogManager.h"

#include "platform/win/ButtonClass.h"
#include "platform/win/Window.h"

#include <QFontMetrics>
#include <QWidget>

#include <cctype>
#include <cstdlib>

namespace win {

void RegisterStandardClasses();
void SetDialogBaseUnits(HWND hDlg, const DialogBaseUnits& units, int defaultId); // DialogClass.cpp

namespace {

std::string lower(std::string s) {
    for (char& c : s) {
        // The cast matters: std::tolower is undefined for negative char values.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// The window class an item names: predefined ordinals map to their class names.
std::string classNameOf(const ResourceName& name) {
    if (!name.isOrdinal()) {
        return name.text;
    }
    switch (*name.ordinal) {
    case kButtonClassOrdinal:
        return "Button";
    case kEditClassOrdinal:
        return "Edit";
    case kStaticClassOrdinal:
        return "Static";
    case kListBoxClassOrdinal:
        return "ListBox";
    case kScrollBarClassOrdinal:
        return "ScrollBar";
    case kComboBoxClassOrdinal:
        return "ComboBox";
    default:
        return name.toString();
    }
}

std::string itemTitle(const ResourceName& title) {
    // An ordinal title names a resource rather than text, so the control starts with an empty
    // caption.
    return title.isOrdinal() ? std::string() : title.text;
}

} // namespace

int MulDiv(int a, int b, int c) {
    if (c == 0) {
        return -1;
    }
    // Widened to 64 bits so that the product cannot overflow. Adding half the divisor before the
    // truncating division rounds to nearest: 7 * 6 / 4 is (42 + 2) / 4 = 11, and -7 * 6 / 4 is
    // (-42 - 2) / 4 = -11.
    const long long product = static_cast<long long>(a) * b;
    const long long half = std::llabs(c) / 2;
    const long long rounded =
        ((product < 0) != (c < 0)) ? (product - half) / c : (product + half) / c;
    return static_cast<int>(rounded);
}

QFont DialogFontFor(const DialogTemplate& dialog) {
    QFont font;
    if (!(dialog.style & DS_SETFONT)) {
        return font;
    }
    const std::string face = lower(dialog.typeface);
    if (face == "ms sans serif" || face == "ms shell dlg" || face == "ms shell dlg 2") {
        font.setFamily(QStringLiteral("Sans Serif"));
    } else {
        font.setFamily(QString::fromStdString(dialog.typeface));
    }
    font.setStyleHint(QFont::SansSerif);
    // A size of zero or less keeps Qt's default size.
    if (dialog.pointSize > 0) {
        font.setPointSize(dialog.pointSize);
    }
    if (dialog.extended) {
        if (dialog.weight > 0) {
            font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(dialog.weight, 100, 900)));
        }
        font.setItalic(dialog.italic != 0);
    }
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The sample has 52 letters, so width / 26 is twice the average; adding 1 before halving
    // rounds up. A width of 390 gives 15, then 16 / 2 = 8.
    return DialogBaseUnits{(width / 26 + 1) / 2, metrics.height()};
}

RECT DialogUnitsToPixels(const DialogBaseUnits& u, int x, int y, int cx, int cy) {
    const int left = MulDiv(x, u.cx, 4);
    const int top = MulDiv(y, u.cy, 8);
    // The size is mapped apart from the position, so equal template sizes stay equal in pixels
    // wherever they sit. With u.cx = 6, x = 1 and cx = 1 give left 2 and right 4, while mapping
    // the right edge 2 directly would give 3.
    return RECT{left, top, left + MulDiv(cx, u.cx, 4), top + MulDiv(cy, u.cy, 8)};
}

Expected<HWND> CreateDialogFromTemplate(const DialogTemplate& dialog, HWND owner,
                                        const DialogCreateHooks& hooks, LPARAM initParam,
                                        bool keepHidden) {
    // Comes first, because the class lookups below depend on the registrations.
    RegisterStandardClasses();
    const QFont font = DialogFontFor(dialog);
    const DialogBaseUnits units = BaseUnitsOf(font);

    CreateParams params;
    params.className =
        dialog.windowClass.empty() ? kDialogClassName : classNameOf(dialog.windowClass);
    params.text = dialog.title;
    // Created hidden, so that the user does not see the dialog before WM_INITDIALOG has filled it.
    params.style = dialog.style & ~static_cast<DWORD>(WS_VISIBLE);
    params.exStyle = dialog.exStyle;
    params.rect = DialogUnitsToPixels(units, dialog.x, dialog.y, dialog.cx, dialog.cy);
    if (!FindWindowClass(params.className)) {
        return Error{"the dialog's window class \"" + params.className + "\" is not registered"};
    }
    HWND hDlg = CreateWindowObject(params);
    if (!hDlg) {
        return Error{"the dialog window could not be created"};
    }
    if (QWidget* face = hDlg->widget) {
        face->setFont(font);
        const RECT& r = params.rect;
        face->setFixedSize(r.right - r.left, r.bottom - r.top);
        if (QWidget* ownerFace = owner ? owner->widget.data() : nullptr) {
            // The flags are passed again because setParent without them would turn the dialog into
            // an embedded child of its owner.
            face->setParent(ownerFace, face->windowFlags());
        }
    }
    int defaultId = 0;
    if (hooks.onDialogCreated) {
        hooks.onDialogCreated(hDlg);
    }

    for (std::size_t i = 0; i < dialog.items.size(); ++i) {
        const DialogItemTemplate& item = dialog.items[i];
        const RECT rect = DialogUnitsToPixels(units, item.x, item.y, item.cx, item.cy);
        const std::string className = classNameOf(item.windowClass);
        HWND control = nullptr;
        std::string error;
        if (FindWindowClass(className)) {
            CreateParams child;
            child.className = className;
            child.text = itemTitle(item.title);
            child.style = item.style;
            child.exStyle = item.exStyle;
            child.rect = rect;
            child.parent = hDlg;
            child.id = static_cast<int>(item.id);
            control = CreateWindowObject(child);
        } else if (hooks.createCustomItem) {
            control = hooks.createCustomItem(hDlg, item, rect, error);
        } else {
            error = "the window class \"" + className + "\" is not registered";
        }
        if (!control) {
            // Takes the dialog down along with the controls made so far, before the error is
            // returned.
            DestroyWindow(hDlg);
            return Error{
                "control " + std::to_string(i + 1) + " (id " +
                std::to_string(static_cast<int>(item.id)) + ", class \"" + className +
                "\") could not be created: " + (error.empty() ? "creation refused" : error)};
        }
        // The first default push button in template order wins; later ones do not replace it.
        if (defaultId == 0 && IsPushButton(control) &&
            (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            defaultId = control->id;
        }
    }
    // Has to precede WM_INITDIALOG, whose handler may call MapDialogRect or ask for the default
    // button.
    SetDialogBaseUnits(hDlg, units, defaultId);

    // Stacking and tab order follow the template.
    QWidget* previous = nullptr;
    for (HWND child : hDlg->children) {
        QWidget* widget = child->widget;
        if (!widget) {
            continue;
        }
        // Raising each in turn leaves the last control on top.
        widget->raise();
        if (previous) {
            QWidget::setTabOrder(previous, widget);
        }
        previous = widget;
    }

    HWND firstTab = GetNextDlgTabItem(hDlg, nullptr, FALSE);
    // A nonzero answer asks for the focus to go to firstTab; zero means that the handler has
    // placed it itself.
    const LRESULT setFocus =
        SendMessage(hDlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), initParam);
    // The handler runs program code that may destroy the dialog, so hDlg is checked before further
    // use.
    if (!IsLive(hDlg)) {
        return Error{"the dialog was destroyed while it was initialised"};
    }
    if (setFocus && firstTab && IsLive(firstTab)) {
        SetFocus(firstTab);
    }
    if ((dialog.style & WS_VISIBLE) && !keepHidden) {
        ShowWindow(hDlg, SW_SHOW);
    }
    return hDlg;
}

} // namespace win
