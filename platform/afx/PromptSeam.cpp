/*
 * Holds the process-wide responder for message boxes and file dialogs, and implements one that
 * plays back a script. button, choose and cancel append to a single queue; each prompt looks at
 * its front, takes the answer if the kind fits, and otherwise reports an error and answers Cancel.
 * Every prompt is recorded with its result, failed or not.
 */
#include "platform/afx/PromptSeam.h"

#include "platform/win/WinUser.h"

#include <cstdio>

namespace afx {

namespace {

PromptResponder* g_responder = nullptr;

CString Describe(const PromptRecord& prompt) {
    CString text;
    if (prompt.kind == PromptRecord::Kind::MessageBox)
        text.Format("message box \"%s\" (style 0x%X)", prompt.text.GetString(), prompt.style);
    else
        text.Format("%s dialog (flags 0x%X)", prompt.openDialog ? "Open" : "Save As",
                    static_cast<unsigned>(prompt.flags));
    return text;
}

} // namespace

// Returns the previous responder so that a caller can put it back; nothing here deletes either
// one.
PromptResponder* SetPromptResponder(PromptResponder* responder) {
    PromptResponder* previous = g_responder;
    g_responder = responder;
    return previous;
}

PromptResponder* GetPromptResponder() {
    return g_responder;
}

ScriptedPrompts& ScriptedPrompts::button(int id) {
    m_answers.emplace_back(id);
    return *this;
}

ScriptedPrompts& ScriptedPrompts::choose(const CString& path) {
    m_answers.emplace_back(FileAnswer{path});
    return *this;
}

ScriptedPrompts& ScriptedPrompts::cancel() {
    // The empty optional means Cancel for a file dialog only; a message box is cancelled with
    // button(IDCANCEL).
    m_answers.emplace_back(FileAnswer{std::nullopt});
    return *this;
}

void ScriptedPrompts::fail(const PromptRecord& prompt, const char* problem) {
    CString error;
    error.Format("Scripted prompts: %s for the %s; answered with Cancel", problem,
                 Describe(prompt).GetString());
    std::fprintf(stderr, "%s\n", error.GetString());
    m_errors.push_back(error);
}

int ScriptedPrompts::answerMessageBox(const PromptRecord& prompt) {
    PromptRecord record = prompt;
    if (m_answers.empty()) {
        fail(prompt, "no answer left");
        record.result = IDCANCEL;
    } else if (const int* id = std::get_if<int>(&m_answers.front())) {
        record.result = *id;
        m_answers.pop_front();
    } else {
        // Left in the queue: the file dialog it was meant for may still come.
        fail(prompt, "the next answer is for a file dialog");
        record.result = IDCANCEL;
    }
    m_records.push_back(record);
    return record.result;
}

std::optional<CString> ScriptedPrompts::answerFileDialog(const PromptRecord& prompt) {
    PromptRecord record = prompt;
    std::optional<CString> path;
    if (m_answers.empty()) {
        fail(prompt, "no answer left");
    } else if (const FileAnswer* answer = std::get_if<FileAnswer>(&m_answers.front())) {
        // Copied before pop_front, which destroys the answer the pointer refers to.
        path = answer->path;
        m_answers.pop_front();
    } else {
        // The answer stays queued here too: after button(IDOK) and choose("/a"), a file dialog
        // that comes first gets IDCANCEL and both answers remain.
        fail(prompt, "the next answer is for a message box");
    }
    record.result = path ? IDOK : IDCANCEL;
    record.path = path.value_or(CString());
    m_records.push_back(record);
    return path;
}

} // namespace afx
