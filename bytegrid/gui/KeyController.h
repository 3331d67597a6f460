// One link of the view's chain of input controllers: the view hands each key press down the
// chain until one takes it, and lets the rest go on to its parent (Tab, Enter and Escape
// belong to the dialog around the grid).
#pragma once

#include <QKeyEvent>

namespace bytegrid {

class KeyController {
public:
    KeyController() = default;
    KeyController(const KeyController&) = delete;
    KeyController& operator=(const KeyController&) = delete;
    virtual ~KeyController() = default;

    // True when the key was this controller's: the view then shows the new state.
    [[nodiscard]] virtual bool handleKeyPress(const QKeyEvent& event) = 0;

protected:
    // The modifiers that matter: the keypad flag of a number pad key does not.
    [[nodiscard]] static Qt::KeyboardModifiers modifiersOf(const QKeyEvent& event) {
        return event.modifiers() & ~Qt::KeypadModifier;
    }
};

} // namespace bytegrid
