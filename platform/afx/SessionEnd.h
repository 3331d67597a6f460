// The end of the program from outside: SIGTERM and SIGHUP, and the desktop session's logout.
//
// A signal is only noted in its handler (a byte down a pipe); the event loop takes it. When the
// main window has unsaved changes (CWnd::GetUnsavedBuffer), the buffer is written whole to
// "NAME.save" beside its file ("noname.save" in the working folder for a new buffer; "NAME.save.1",
// ".2", ... when taken) by the replacing save, NAME itself untouched, and stderr says where.
// Then the signal is raised again with its default action, so that the program ends as the
// signal ends it. A second ending signal while the first waits or is handled ends the program at
// once, so that a program stuck outside its event loop can still be ended. A logout that allows
// questions asks the main window (CWnd::OnQueryEndSession); FALSE cancels the logout.
#pragma once

#include "platform/afx/String.h"

#include <csignal>
#include <string>

class COleSafeArray;

namespace afx::detail {

// Installs the handlers and the watch on the event loop; once per process, later calls do
// nothing. Needs the application object of Qt.
void WatchSessionEnd();

// The first free name of "NAME.save", "NAME.save.1", ... for a buffer of this file name; a new
// buffer ("noname", or an empty name) is saved in folder.
[[nodiscard]] std::string RescueNameFor(const CString& strFileName, const std::string& folder);

// Writes the buffer to the first free rescue name and returns that name; throws as Save does.
std::string RescueBuffer(COleSafeArray& data, const CString& strFileName,
                         const std::string& folder);

// What an ending signal does on the event loop: the rescue, its word on stderr, the signal
// again. Exposed so that a test can run all but the last step (raise = false).
void EndBySignal(int signal, bool raise = true);

} // namespace afx::detail
