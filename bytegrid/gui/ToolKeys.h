// The keys that open the grid's own windows (the value inspector, Replace).
#pragma once

#include "bytegrid/gui/KeyController.h"

#include <functional>
#include <utility>
#include <vector>

namespace bytegrid {

class ToolKeys final : public KeyController {
public:
    struct Binding {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<void()> open;
    };

    explicit ToolKeys(std::vector<Binding> bindings) : m_bindings(std::move(bindings)) {}

    // The first binding whose key matches and whose modifiers are equal is run, so Ctrl+Shift+B
    // does not set off a binding for Ctrl+B. The key counts as handled whatever open did. open
    // must hold a callable, as an empty std::function throws when called.
    [[nodiscard]] bool handleKeyPress(const QKeyEvent& event) override {
        for (const Binding& binding : m_bindings) {
            if (event.key() == binding.key && modifiersOf(event) == binding.modifiers) {
                binding.open();
                return true;
            }
        }
        return false;
    }

private:
    std::vector<Binding> m_bindings;
};

} // namespace bytegrid
