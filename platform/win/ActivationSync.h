// After a modal prompt closed, the window system may hand the focus back to its owner before
// Qt has let go of the prompt: the owner then holds the X input focus while Qt believes no
// window is active, sends no activation to assistive technology, and a screen reader finds no
// active window and falls silent. These checks bring Qt's view in line with the window
// system's.
#pragma once

class QWidget;

namespace win {

// Over the next four seconds (a loaded machine is slow to hand the focus on), whenever the window
// system's input focus is in window (a top-level widget) while Qt has another window or none
// active, tells Qt that window was activated. Does nothing where the window system's focus cannot
// be read (other than X11).
void FollowWindowSystemActivation(QWidget* window);

// One such check now; true when it activated the window in Qt.
bool SyncActivationWithWindowSystem(QWidget* window);

} // namespace win
