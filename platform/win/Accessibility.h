// What assistive technology reads from the standard controls through Qt's accessibility
// interfaces. Names are the platform's screen readers' ones: a control's own text without its
// mnemonic marker, and for a control that shows no caption of its own (an edit box, an
// up-down) the text of the label or group box just before it in template order. Roles are the
// platform's too, where Qt would guess otherwise from the widget that shows the window.
#pragma once

#include "platform/win/WinUser.h"

#include <QString>

class QWidget;

#include <string>

namespace win {

// "&Load file..." reads "Load file...", "Fish && Chips" reads "Fish & Chips".
[[nodiscard]] QString AccessibleTextOf(const std::string& text);

// Names the window's widget after the nearest label (a group box or static text) before it,
// passing over other captionless controls, as an up-down follows its buddy edit box. Leaves
// the name alone when there is no such label.
void NameAfterPrecedingLabel(HWND hWnd);

// Roles that Qt would guess otherwise from the widget that shows a window: dialogs read as
// dialogs, group boxes as groupings, and radio buttons as radio buttons (Qt takes one that is
// not auto-exclusive, as the platform's groups require, for a check box). A group box is named
// by its title, or when it has none by the caption of the control on its top edge; a radio
// button's description is the name of the group box that frames it.
// Buttons of every kind get actions that click them, as the mouse does.
enum class AccessibleRole { Dialog, Grouping, RadioButton, CheckBox, PushButton };

// Gives the widget its interface now, in Qt's cache, where it stays until the widget goes. A
// button of any kind must be a QAbstractButton.
void ExposeAs(QWidget* widget, AccessibleRole role);

} // namespace win
