#include "platform/win/InputHold.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace win {
namespace {

// The events that come from the user: the mouse, the keyboard, the wheel, the close box.
bool isUserInput(const QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
        return true;
    case QEvent::Close: // the close box, not a close the program asks for
        return event.spontaneous();
    default:
        return false;
    }
}

} // namespace

InputHold::InputHold() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            m_windows.emplace_back(window);
        }
    }
    QCoreApplication::instance()->installEventFilter(this);
}

InputHold::~InputHold() {
    QCoreApplication::instance()->removeEventFilter(this);
    if (m_held.empty()) {
        return;
    }
    // Behind the work, from the event loop, in the order they came. Sent, not spontaneous, a
    // key goes through the shortcut map first, as one from the window system: a mnemonic
    // typed during the work presses its button.
    auto held = std::make_shared<std::vector<Held>>(std::move(m_held));
    QTimer::singleShot(0, QCoreApplication::instance(), [held] {
        for (const Held& h : *held) {
            if (h.target) {
                QCoreApplication::sendEvent(h.target, h.event.get());
            }
        }
    });
}

void InputHold::beforeWindowShows() {
    QCoreApplication::processEvents();
    m_refusing = true;
}

bool InputHold::holdsPressFor(const QObject* target) const {
    return std::any_of(m_held.begin(), m_held.end(), [&](const Held& held) {
        return held.target == target && held.event->type() == QEvent::MouseButtonPress;
    });
}

bool InputHold::eventFilter(QObject* watched, QEvent* event) {
    if (!isUserInput(*event) || !watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (std::find(m_windows.begin(), m_windows.end(), widget->window()) == m_windows.end()) {
        return false;
    }
    if (event->type() == QEvent::Close) {
        event->ignore(); // an accepted close would hide the window at once
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken, so that no shortcut acts during the work; the key itself comes next.
        event->accept();
        return true;
    }
    // Taken by its target, the event goes no further up: each is held once. A release whose
    // press was held is held with it, so that no button stays down behind the window.
    if (!m_refusing || (event->type() == QEvent::MouseButtonRelease && holdsPressFor(widget))) {
        m_held.push_back(Held{widget, std::unique_ptr<QEvent>(event->clone())});
    }
    return true;
}

} // namespace win
