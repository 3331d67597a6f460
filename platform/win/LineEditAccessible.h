// The accessible text of every single-line edit box of the process (the dialog's edit boxes,
// the tool windows' fields, the file dialog's name field): Qt's own gives each character its
// own empty run of text attributes, and a screen reader that joins a line's runs to speak it
// (Orca) drops the line's last character, so "8" is heard as nothing. This one gives the whole
// text as one run, and is otherwise what Qt's gives: the text, the caret, the selection.
#pragma once

namespace win {

// Makes Qt's accessibility ask for this interface for every QLineEdit (once per process).
void InstallLineEditAccessibility();

} // namespace win
