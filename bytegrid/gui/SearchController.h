// Find (Ctrl+F), Find Next (F3), Find Previous (Shift+F3) and Go To (Ctrl+G). Each asks for its
// text through a prompt, which the view shows as a small modal input box and a test can answer
// itself; a text that cannot be read, or a search that finds nothing, is said in the status row.
#pragma once

#include "bytegrid/core/EditSession.h"
#include "bytegrid/core/SearchSession.h"
#include "bytegrid/gui/KeyController.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace bytegrid {

class SearchController final : public KeyController {
public:
    // Asks for a text: a title, a label and the text to start from; nothing when cancelled.
    using Prompt = std::function<std::optional<QString>(const QString& title, const QString& label,
                                                        const QString& initial)>;

    // owner: the widget whose window a long search's progress window stands over.
    SearchController(SearchSession& search, Prompt prompt, QWidget* owner = nullptr)
        : m_session(search.edits()), m_search(search), m_prompt(std::move(prompt)), m_owner(owner) {
    }

    void setPrompt(Prompt prompt) { m_prompt = std::move(prompt); }

    [[nodiscard]] bool handleKeyPress(const QKeyEvent& event) override;

    // Each returns false when cancelled or refused.
    bool find(bool backwards = false); // asks, then finds
    bool findNext();                   // the last bytes again, or asks when there were none
    bool findPrevious();               // the same, backwards
    bool goTo();
    [[nodiscard]] bool canSearch() const { return m_session.document().length() > 0; }

private:
    EditSession& m_session;
    SearchSession& m_search;
    Prompt m_prompt;
    QPointer<QWidget> m_owner;
    QString m_lastFindText;
    std::vector<std::byte> m_lastBytes;
    QString m_lastOffsetText;
};

} // namespace bytegrid
