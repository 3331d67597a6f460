// The context menu's "Copy as" submenu: the selection as a C array, a Python bytes literal,
// Base64 or a hex string, put on the clipboard as text. A selection above kMostCopiedAs is
// refused with a message in the status row rather than a clipboard of a hundred megabytes.
#pragma once

#include "bytegrid/core/CopyAsText.h"
#include "bytegrid/core/EditSession.h"

#include <QMenu>

#include <functional>

namespace bytegrid {

// False when refused; the session's message says why.
bool copyAs(EditSession& session, CopyForm form);

// after runs once a copy was tried, for the view to show the session's message.
void addCopyAsMenu(QMenu& menu, EditSession& session, const std::function<void()>& after);

} // namespace bytegrid
