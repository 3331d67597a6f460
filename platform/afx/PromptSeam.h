// The one place where a test answers the layer's modal prompts (message boxes and file
// dialogs) instead of a person, and sees what was asked. Production code never sets it.
#pragma once

#include "platform/afx/String.h"

#include <deque>
#include <optional>
#include <variant>
#include <vector>

namespace afx {

struct PromptRecord {
    enum class Kind { MessageBox, FileDialog };
    Kind kind = Kind::MessageBox;
    CString text;    // message box: the text; file dialog: the initial file name
    UINT style = 0;  // message box: the MB_* flags
    CString caption; // the window title
    // File dialogs only
    BOOL openDialog = FALSE; // TRUE for Open, FALSE for Save As
    DWORD flags = 0;         // the OFN_* flags
    CString defaultExtension;
    CString filter; // as given, in the platform's "Name|*.ext|...||" form
    // The answer that was given: a button id for a message box; IDOK or IDCANCEL and the
    // path for a file dialog.
    int result = 0;
    CString path;
};

class PromptResponder {
public:
    virtual ~PromptResponder() = default;
    // The button chosen: IDOK, IDCANCEL, IDYES, IDNO, ...
    virtual int answerMessageBox(const PromptRecord& prompt) = 0;
    // The path chosen, or nullopt for Cancel.
    virtual std::optional<CString> answerFileDialog(const PromptRecord& prompt) = 0;
    // Asked at each step of a long transfer: true presses its Cancel button.
    virtual bool cancelTransfer(const CString& title, ULONGLONG done, ULONGLONG total) {
        (void)title, (void)done, (void)total;
        return false;
    }
};

// Null restores the real dialogs. The responder is not owned; returns the previous one.
PromptResponder* SetPromptResponder(PromptResponder* responder);
[[nodiscard]] PromptResponder* GetPromptResponder();

// Sets a responder for a scope and restores the previous one after it.
class ScopedPromptResponder {
public:
    explicit ScopedPromptResponder(PromptResponder& responder)
        : m_previous(SetPromptResponder(&responder)) {}
    ~ScopedPromptResponder() { SetPromptResponder(m_previous); }
    ScopedPromptResponder(const ScopedPromptResponder&) = delete;
    ScopedPromptResponder& operator=(const ScopedPromptResponder&) = delete;

private:
    PromptResponder* m_previous;
};

// Answers prompts from a queue, in order, and records every prompt with its answer. A prompt
// with no answer left, or of another kind than the next answer, is an error: it is recorded
// in errors(), written to stderr and answered with IDCANCEL or Cancel, so a test never blocks.
class ScriptedPrompts : public PromptResponder {
public:
    // The next message box: this button.
    ScriptedPrompts& button(int id);
    // The next file dialog: choose this path.
    ScriptedPrompts& choose(const CString& path);
    // The next file dialog: Cancel.
    ScriptedPrompts& cancel();
    // Cancels the transfers that reach this many bytes.
    ScriptedPrompts& cancelTransferAt(ULONGLONG bytes) {
        m_cancelTransferAt = bytes;
        return *this;
    }
    bool cancelTransfer(const CString&, ULONGLONG done, ULONGLONG) override {
        return m_cancelTransferAt && done >= *m_cancelTransferAt;
    }

    int answerMessageBox(const PromptRecord& prompt) override;
    std::optional<CString> answerFileDialog(const PromptRecord& prompt) override;

    [[nodiscard]] const std::vector<PromptRecord>& records() const { return m_records; }
    [[nodiscard]] const std::vector<CString>& errors() const { return m_errors; }
    [[nodiscard]] std::size_t pendingAnswers() const { return m_answers.size(); }

private:
    struct FileAnswer {
        std::optional<CString> path;
    };
    using Answer = std::variant<int, FileAnswer>;

    void fail(const PromptRecord& prompt, const char* problem);

    std::deque<Answer> m_answers;
    std::optional<ULONGLONG> m_cancelTransferAt;
    std::vector<PromptRecord> m_records;
    std::vector<CString> m_errors;
};

} // namespace afx
