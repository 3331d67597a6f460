/*
 * Asks a yes or no question in a modal box, then gives the window activation and the keyboard
 * focus back to the widget that asked.
 */
#include "bytegrid/gui/ChangeQuestion.h"

#include "platform/win/ActivationSync.h"

#include <QMessageBox>
#include <QWidget>

namespace bytegrid {

bool askInBox(QWidget* owner, const QString& question) {
    QWidget* window = owner ? owner->window() : nullptr;
    QMessageBox box(QMessageBox::Question, window ? window->windowTitle() : QString(), question,
                    QMessageBox::Yes | QMessageBox::No, window);
    box.setDefaultButton(QMessageBox::No);
    // Escape and closing the box count as No, so exec() returns Yes only when that button is
    // chosen.
    box.setEscapeButton(QMessageBox::No);
    const bool yes = box.exec() == QMessageBox::Yes;
    if (owner) {
        // Where no window manager hands the focus back, the keys would go nowhere.
        owner->window()->activateWindow();
        win::FollowWindowSystemActivation(owner->window());
        owner->setFocus(Qt::OtherFocusReason);
    }
    return yes;
}

} // namespace bytegrid
