// The Button class: push buttons, check boxes, radio buttons and group boxes.
#include "platform/win/ButtonClass.h"

#include "platform/win/Accessibility.h"
#include "platform/win/DialogNavigation.h"
#include "platform/win/Window.h"

#include <QCheckBox>
#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

namespace win {
namespace {

DWORD buttonType(HWND hWnd) {
    return hWnd->style & BS_TYPEMASK;
}

bool isAutoRadio(HWND hWnd) {
    return hWnd->className == "Button" && buttonType(hWnd) == BS_AUTORADIOBUTTON;
}

// The focus cue: a dotted rectangle in the text colour of the palette the button is drawn
// with, so that it shows in every style and palette. Styles draw their own only after a
// keyboard focus change, and some none at all on check boxes and radio buttons.
void drawFocusCue(QWidget* face, QRect area, QPalette::ColorRole role) {
    if (!face->hasFocus()) {
        return;
    }
    QPainter painter(face);
    painter.setPen(QPen(face->palette().color(role), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.intersected(face->rect().adjusted(0, 0, -1, -1)));
}

class PushFace final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        drawFocusCue(this, rect().adjusted(3, 3, -4, -4), QPalette::ButtonText);
    }
};

// On the platform a click anywhere in a check box's or radio button's rectangle counts, not
// only on its indicator and text.
class CheckBoxFace final : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent* event) override {
        QCheckBox::paintEvent(event);
        QStyleOptionButton option;
        initStyleOption(&option);
        drawFocusCue(this, style()->subElementRect(QStyle::SE_CheckBoxFocusRect, &option, this),
                     QPalette::WindowText);
    }
};

class RadioFace final : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    // An automatic radio button is checked by a click, never unchecked.
    void nextCheckState() override { setChecked(true); }
    void paintEvent(QPaintEvent* event) override {
        QRadioButton::paintEvent(event);
        QStyleOptionButton option;
        initStyleOption(&option);
        drawFocusCue(this, style()->subElementRect(QStyle::SE_RadioButtonFocusRect, &option, this),
                     QPalette::WindowText);
    }
};

// A group box is a sibling that only draws a frame with a title; it owns no children. Its
// mnemonic moves the focus to the next control.
class GroupBoxFace final : public QWidget {
public:
    explicit GroupBoxFace(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    // The title's mnemonic is the dialog manager's (HandleDialogMnemonic).
    void setTitle(const QString& title) {
        m_title = title;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionGroupBox option;
        option.initFrom(this);
        option.text = m_title;
        option.lineWidth = 1;
        option.midLineWidth = 0;
        option.textAlignment = Qt::AlignLeft;
        option.subControls = QStyle::SC_GroupBoxFrame;
        if (!m_title.isEmpty()) {
            option.subControls |= QStyle::SC_GroupBoxLabel;
        }
        option.features = QStyleOptionFrame::None;
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
    }

private:
    QString m_title;
};

QAbstractButton* buttonFace(HWND hWnd) {
    return qobject_cast<QAbstractButton*>(hWnd->widget.data());
}

// Unchecks the other automatic radio buttons of the window's group.
void uncheckGroupSiblings(HWND hWnd) {
    for (HWND other : GroupOf(hWnd)) {
        if (other != hWnd && isAutoRadio(other)) {
            SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
}

QWidget* createButtonWidget(HWND hWnd, QWidget* parent) {
    const QString text = QString::fromStdString(hWnd->text);
    QWidget* widget = nullptr;
    switch (buttonType(hWnd)) {
    case BS_GROUPBOX: {
        auto* box = new GroupBoxFace(parent);
        box->setTitle(text);
        ExposeAs(box, AccessibleRole::Grouping);
        return box;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* box = new CheckBoxFace(text, parent);
        box->setAutoFillBackground(true); // hides a group frame drawn behind it
        const DWORD type = buttonType(hWnd);
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        // Only the automatic kinds change their own state when clicked.
        if (type == BS_CHECKBOX || type == BS_3STATE) {
            box->setCheckable(false);
        }
        ExposeAs(box, AccessibleRole::CheckBox);
        widget = box;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new RadioFace(text, parent);
        radio->setAutoExclusive(false);
        ExposeAs(radio, AccessibleRole::RadioButton);
        if (buttonType(hWnd) == BS_RADIOBUTTON) {
            radio->setCheckable(false);
        }
        widget = radio;
        break;
    }
    default: {
        auto* push = new PushFace(text, parent);
        push->setAutoDefault(false);
        push->setDefault(buttonType(hWnd) == BS_DEFPUSHBUTTON);
        ExposeAs(push, AccessibleRole::PushButton);
        widget = push;
        break;
    }
    }
    auto* button = static_cast<QAbstractButton*>(widget);
    button->setShortcut({}); // the mnemonic is the dialog manager's (HandleDialogMnemonic)
    button->setFocusPolicy((hWnd->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    QObject::connect(button, &QAbstractButton::clicked, button, [hWnd] {
        Guarded([&] {
            if (!IsLive(hWnd)) {
                return;
            }
            if (isAutoRadio(hWnd)) {
                uncheckGroupSiblings(hWnd);
            }
            NotifyParent(hWnd, BN_CLICKED);
        });
    });
    return widget;
}

} // namespace

LRESULT ButtonProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = Live(hWnd);
    if (!w) {
        return 0;
    }
    QAbstractButton* button = buttonFace(hWnd);
    switch (msg) {
    case BM_GETCHECK:
        if (auto* box = qobject_cast<QCheckBox*>(button)) {
            switch (box->checkState()) {
            case Qt::Checked:
                return BST_CHECKED;
            case Qt::PartiallyChecked:
                return BST_INDETERMINATE;
            default:
                return BST_UNCHECKED;
            }
        }
        return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK: {
        if (auto* box = qobject_cast<QCheckBox*>(button)) {
            const bool checkable = box->isCheckable();
            box->setCheckable(true);
            box->setCheckState(wParam == BST_CHECKED         ? Qt::Checked
                               : wParam == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                             : Qt::Unchecked);
            box->setCheckable(checkable);
        } else if (auto* radio = qobject_cast<QRadioButton*>(button)) {
            const bool checkable = radio->isCheckable();
            radio->setCheckable(true);
            radio->setChecked(wParam == BST_CHECKED);
            radio->setCheckable(checkable);
        }
        return 0;
    }
    case BM_CLICK:
        if (button && button->isEnabled()) {
            button->click();
        }
        return 0;
    case BM_SETSTYLE:
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            const DWORD type = static_cast<DWORD>(wParam) & BS_TYPEMASK;
            if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
                w->style = (w->style & ~static_cast<DWORD>(BS_TYPEMASK)) | type;
                push->setDefault(type == BS_DEFPUSHBUTTON);
            }
        }
        return 0;
    case WM_SETTEXT: {
        const QString text = QString::fromUtf8(lParam ? reinterpret_cast<LPCTSTR>(lParam) : "");
        if (button) {
            button->setText(text);
            button->setShortcut({}); // setText grabs the mnemonic again
        } else if (auto* box = dynamic_cast<GroupBoxFace*>(w->widget.data())) {
            box->setTitle(text);
        }
        return DefWindowProc(hWnd, msg, wParam, lParam);
    }
    case WM_GETDLGCODE:
        // Buttons leave the arrow keys to the dialog, which moves through the group with them.
        switch (buttonType(hWnd)) {
        case BS_GROUPBOX:
            return DLGC_STATIC;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        default:
            return DLGC_BUTTON;
        }
    default:
        return DefWindowProc(hWnd, msg, wParam, lParam);
    }
}

void RegisterButtonClass() {
    RegisterWindowClass(ClassInfo{"Button", &ButtonProc, &createButtonWidget});
}

bool IsPushButton(HWND hWnd) {
    if (!IsLive(hWnd) || hWnd->className != "Button") {
        return false;
    }
    const DWORD type = buttonType(hWnd);
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool IsGroupBox(HWND hWnd) {
    return IsLive(hWnd) && hWnd->className == "Button" && buttonType(hWnd) == BS_GROUPBOX;
}

bool IsRadioButton(HWND hWnd) {
    if (!IsLive(hWnd) || hWnd->className != "Button") {
        return false;
    }
    const DWORD type = buttonType(hWnd);
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

} // namespace win
