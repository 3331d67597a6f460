#include "platform/win/InputHold.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace win {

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
    for (Held& held : m_held) {
        if (held.target) {
            QCoreApplication::postEvent(held.target, held.event.release());
        }
    }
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

bool InputHold::isUserInput(const QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

bool InputHold::eventFilter(QObject* watched, QEvent* event) {
    if (!isUserInput(*event) || !watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (std::find(m_windows.begin(), m_windows.end(), widget->window()) == m_windows.end()) {
        return false;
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
