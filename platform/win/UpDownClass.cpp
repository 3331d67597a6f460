/*
 * Implements a control with two arrow buttons that steps an integer position and can attach itself
 * to a buddy window. A click on an arrow is sent to the window as WM_KEYDOWN, so clicks and arrow
 * keys meet in one step routine. That routine offers the step to the parent through WM_NOTIFY,
 * limits the result to the range if one is set, stores it and reports it through WM_VSCROLL. The
 * state belongs to the window and is attached when its widget is made; a live window without it
 * gets default handling only.
 */
#include "platform/win/UpDownClass.h"

#include "platform/win/Accessibility.h"
#include "platform/win/EditClass.h"
#include "platform/win/Window.h"

#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace win {
namespace {

struct UpDownData final : WindowData {
    int position = 0;
    // No range until UDM_SETRANGE: every step is offered to the parent and none is refused here.
    std::optional<std::pair<int, int>> range;
    // Not owned, and the buddy may be destroyed first, so attachBuddy checks it with IsLive before
    // touching it.
    HWND buddy = nullptr;
};

class UpDownFace final : public QWidget {
public:
    UpDownFace(HWND hWnd, QWidget* parent) : QWidget(parent) {
        setFocusPolicy(Qt::NoFocus);
        m_up = makeArrow(Qt::UpArrow, hWnd, +1);
        m_down = makeArrow(Qt::DownArrow, hWnd, -1);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        const int w = event->size().width();
        const int h = event->size().height();
        m_up->setGeometry(0, 0, w, h / 2);
        // The lower arrow takes the odd pixel: a height of 25 gives 12 above and 13 below, with no
        // gap.
        m_down->setGeometry(0, h / 2, w, h - h / 2);
    }

private:
    QToolButton* makeArrow(Qt::ArrowType type, HWND hWnd, int delta) {
        auto* button = new QToolButton(this);
        button->setArrowType(type);
        button->setAccessibleName(type == Qt::UpArrow ? QStringLiteral("Up")
                                                      : QStringLiteral("Down"));
        button->setAutoRepeat(true); // holding an arrow repeats steps of one
        // A click must not take the keyboard focus from the control being edited.
        button->setFocusPolicy(Qt::NoFocus);
        QObject::connect(button, &QToolButton::clicked, button, [hWnd, delta] {
            Guarded([&] { SendMessage(hWnd, WM_KEYDOWN, delta > 0 ? VK_UP : VK_DOWN, 0); });
        });
        return button;
    }

    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
};

UpDownData* dataOf(HWND hWnd) {
    return hWnd->dataAs<UpDownData>();
}

QWidget* createUpDownWidget(HWND hWnd, QWidget* parent) {
    hWnd->data = std::make_unique<UpDownData>();
    return new UpDownFace(hWnd, parent);
}

// Offers a step to the parent, which may refuse it, then takes it.
void step(HWND hWnd, int delta) {
    UpDownData* d = dataOf(hWnd);
    if (!(hWnd->style & WS_VISIBLE) || (hWnd->style & WS_DISABLED)) {
        return;
    }
    NMUPDOWN nm;
    nm.hdr.hwndFrom = hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(hWnd->id);
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = d->position;
    nm.iDelta = delta;
    // The parent gets the address of nm, so it can change the step as well as refuse it with a
    // nonzero result.
    if (hWnd->parent && SendMessage(hWnd->parent, WM_NOTIFY, static_cast<WPARAM>(hWnd->id),
                                    reinterpret_cast<LPARAM>(&nm)) != 0) {
        return;
    }
    // The parent's handler may have destroyed this window, and d with it.
    if (!IsLive(hWnd)) {
        return;
    }
    // Reads nm again so that the parent's changes to iPos or iDelta count. The sum is 64-bit
    // because two ints near their limit would overflow.
    long long next = static_cast<long long>(nm.iPos) + nm.iDelta;
    if (d->range) {
        const auto [a, b] = *d->range;
        // The range may be stored with either end first, while std::clamp needs the lower bound
        // first. With (100, 0), a step up from 100 gives 101 and is cut back to 100.
        next = std::clamp<long long>(next, std::min(a, b), std::max(a, b));
    }
    // Stored before WM_VSCROLL goes out, so a parent that asks for the position while handling it
    // gets the new one.
    d->position = static_cast<int>(next);
    if (hWnd->parent) {
        SendMessage(hWnd->parent, WM_VSCROLL,
                    MAKEWPARAM(4 /* SB_THUMBPOSITION */, static_cast<WORD>(d->position)),
                    reinterpret_cast<LPARAM>(hWnd));
    }
}

void attachBuddy(HWND hWnd, HWND buddy) {
    UpDownData* d = dataOf(hWnd);
    // The old buddy must stop sending its arrow keys here before the new one takes its place.
    if (IsLive(d->buddy)) {
        SetEditArrowKeyTarget(d->buddy, nullptr);
    }
    d->buddy = IsLive(buddy) ? buddy : nullptr;
    if (!d->buddy) {
        return;
    }
    if (hWnd->style & UDS_ARROWKEYS) {
        SetEditArrowKeyTarget(d->buddy, hWnd);
    }
    QWidget* self = hWnd->widget;
    QWidget* other = d->buddy->widget;
    if (!self || !other || !(hWnd->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) {
        return;
    }
    // Placed against the buddy's edge, the buddy narrowed by the up-down's width.
    const QRect b = other->geometry();
    // Capped at the buddy's width so that the buddy never gets a negative one. With a buddy at x
    // 10, 100 wide, and an up-down 16 wide, right alignment leaves the buddy 84 and puts the
    // up-down at x 94.
    const int width = std::min(self->width(), b.width());
    if (hWnd->style & UDS_ALIGNRIGHT) {
        other->setGeometry(b.x(), b.y(), b.width() - width, b.height());
        self->setGeometry(b.x() + b.width() - width, b.y(), width, b.height());
    } else {
        other->setGeometry(b.x() + width, b.y(), b.width() - width, b.height());
        self->setGeometry(b.x(), b.y(), width, b.height());
    }
}

} // namespace

LRESULT UpDownProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Live(hWnd);
    UpDownData* d = w ? dataOf(hWnd) : nullptr;
    if (!d) {
        return w ? DefWindowProc(hWnd, msg, wParam, lParam) : 0;
    }
    switch (msg) {
    case WM_CREATE:
        if (hWnd->style & UDS_AUTOBUDDY) {
            attachBuddy(hWnd, GetWindow(hWnd, GW_HWNDPREV));
        }
        // Its text is no caption ("Spin1" in a template): it shares its buddy's label.
        NameAfterPrecedingLabel(hWnd);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_DOWN) {
            step(hWnd, wParam == VK_UP ? +1 : -1);
        }
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case UDM_SETPOS: {
        const int previous = d->position;
        // The cast to SHORT restores the sign: a low word of 0xFFFF becomes -1, not 65535.
        d->position = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        return MAKELONG(static_cast<WORD>(previous), 0);
    }
    case UDM_SETPOS32: {
        const int previous = d->position;
        d->position = static_cast<int>(lParam);
        return previous;
    }
    case UDM_GETPOS:
        return MAKELONG(static_cast<WORD>(d->position), 0);
    case UDM_GETPOS32:
        if (lParam) {
            *reinterpret_cast<BOOL*>(lParam) = FALSE;
        }
        return d->position;
    case UDM_SETRANGE:
        // The lower end travels in the high word and the upper end in the low word, so
        // MAKELONG(100, 0) is stored as (0, 100).
        d->range =
            std::pair<int, int>(static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam))),
                                static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))));
        return 0;
    case UDM_SETRANGE32:
        d->range = std::pair<int, int>(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case UDM_GETRANGE:
        return d->range ? MAKELONG(static_cast<WORD>(d->range->second),
                                   static_cast<WORD>(d->range->first))
                        : 0;
    case UDM_SETBUDDY: {
        // Read first, because attachBuddy overwrites the field and the caller is owed the old
        // buddy.
        HWND previous = d->buddy;
        attachBuddy(hWnd, reinterpret_cast<HWND>(wParam));
        return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(d->buddy);
    default:
        return DefWindowProc(hWnd, msg, wParam, lParam);
    }
}

void RegisterUpDownClass() {
    RegisterWindowClass(ClassInfo{UPDOWN_CLASS, &UpDownProc, &createUpDownWidget});
}

} // namespace win
