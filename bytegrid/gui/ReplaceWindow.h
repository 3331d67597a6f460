// The Replace window: a modeless tool window over the grid's dialog with the bytes to find and
// those to put in their place, each as hex bytes or "text" in double quotes as Find takes them
// (an empty replacement removes the matches). Find Next selects the next match after the cursor,
// Replace replaces the selection when it is a match and selects the next one, Replace All
// replaces every match in one undo step; a long search shows its progress and can be stopped.
// What each did is said in the window and in the grid's status row. Escape and Close close the
// window and hand the focus back to the grid.
#pragma once

#include "bytegrid/core/EditSession.h"
#include "bytegrid/core/SearchSession.h"

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace bytegrid {

class ReplaceWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Replace";

    // grid: where the focus goes back to, and what a long search's progress stands over;
    // owner: the window this one stands over. after runs after each command, for the grid to show
    // the new state.
    ReplaceWindow(SearchSession& search, QWidget* grid, QWidget* owner,
                  std::function<void()> after);

    [[nodiscard]] QLineEdit* findField() const { return m_find; }
    [[nodiscard]] QLineEdit* replaceField() const { return m_replace; }
    [[nodiscard]] QPushButton* findNextButton() const { return m_findNext; }
    [[nodiscard]] QPushButton* replaceButton() const { return m_replaceOne; }
    [[nodiscard]] QPushButton* replaceAllButton() const { return m_replaceAll; }
    [[nodiscard]] QPushButton* closeButton() const { return m_close; }
    [[nodiscard]] QString message() const;

    void findNext();
    void replace();
    void replaceAll();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Texts {
        std::vector<std::byte> find;
        std::vector<std::byte> replacement;
    };
    // The two fields read, or nothing when one cannot be (which the window then says).
    [[nodiscard]] std::optional<Texts> read(bool withReplacement);
    void finish(); // shows the session's word and lets the grid catch up
    void showMessage(const QString& text);
    void say(const QString& text); // shows the window's own message and speaks it
    void closeToGrid();

    EditSession& m_session;
    SearchSession& m_search;
    QPointer<QWidget> m_grid;
    std::function<void()> m_after;
    QLineEdit* m_find = nullptr;
    QLineEdit* m_replace = nullptr;
    QPushButton* m_findNext = nullptr;
    QPushButton* m_replaceOne = nullptr;
    QPushButton* m_replaceAll = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_message = nullptr;
    bool m_placed = false;
};

} // namespace bytegrid
