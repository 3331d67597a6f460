// The Byte operation window: XOR, AND or OR with a key in hex repeated over the bytes, NOT,
// the bytes reversed, or the bytes swapped within each 2-, 4- or 8-byte unit, on the selection
// or the whole buffer. Apply makes it one undo step that marks the bytes that changed; what
// was done, or why not, is said in the window and in the grid's status row.
#pragma once

#include "bytegrid/core/ByteOperation.h"
#include "bytegrid/core/Document.h"
#include "bytegrid/gui/ToolWindow.h"

#include <map>

class QLineEdit;
class QRadioButton;

namespace bytegrid {

class ByteOperationWindow final : public ToolWindow {
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Byte operation";

    // document: the session's own, which the operation changes in place; after runs once it has,
    // for the grid to show it.
    ByteOperationWindow(EditSession& session, Document& document, QWidget* grid, QWidget* owner,
                        std::function<void()> after);

    void apply();
    void choose(ByteOperationKind kind);
    [[nodiscard]] QLineEdit* keyField() const { return m_key; }
    [[nodiscard]] QPushButton* applyButton() const { return m_apply; }
    [[nodiscard]] QString message() const;
    // The scope line shows the scope now, as when the window is shown.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showMessage(const QString& text);
    [[nodiscard]] ByteOperationKind chosen() const;

    Document& m_document;
    std::function<void()> m_after;
    std::map<ByteOperationKind, QRadioButton*> m_kinds;
    QLineEdit* m_key = nullptr;
    QPushButton* m_apply = nullptr;
    QLabel* m_message = nullptr;
};

} // namespace bytegrid
