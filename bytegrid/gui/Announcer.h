// Speaks a phrase through a screen reader, whichever window has the focus.
//
// Qt 6.4 has no announcement event, and its bridge sends a changed name or description as the
// object itself instead of the new text, which Orca 43 tries to speak and fails on. What Orca
// speaks on its own, without the focus, is a notification that shows; inside a status bar it
// says the notification's name without its role; and it says the names of the notification's
// ancestors first. So the phrase is the name of a notification inside an unnamed status bar
// that is a window of its own (a 1 x 1 pixel tool tip window outside the screen, which the
// window manager neither shows nor activates): the notification is hidden and shown again for
// each phrase, and the reader says the phrase alone.
#pragma once

#include <QString>

namespace bytegrid {

// Says the phrase when assistive technology is listening; else only remembers it.
void Announce(const QString& phrase);

// The last phrase announced, empty before the first.
[[nodiscard]] QString LastAnnounced();

// Where phrases go instead of to the reader; null (the default) for the reader. For tests,
// whose offscreen platform has no accessibility bridge.
using AnnouncementSink = void (*)(const QString& phrase);
AnnouncementSink SetAnnouncementSink(AnnouncementSink next);

} // namespace bytegrid
