// The value inspector: a modeless tool window over the grid's dialog that shows the bytes at the
// cursor read as each kind of value, and follows the cursor. A value typed into a field and
// confirmed with Enter overwrites its bytes at the cursor as one undo step; one that cannot be
// written (not a value of the field, out of its range, past the end) is refused with a message in
// the window, and nothing is written. Escape closes the window and hands the focus back to the
// grid.
#pragma once

#include "bytegrid/core/EditSession.h"
#include "bytegrid/core/ValueDecoder.h"
#include "bytegrid/gui/ToolPlacement.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace bytegrid {

class ValueInspector final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Value inspector";
    // What a value that runs past the end shows.
    static constexpr const char16_t* kNoValue = u"\u2013";

    // grid: where the focus goes back to; owner: the window it stands over. after runs once a
    // value was written, for the grid to show it.
    ValueInspector(EditSession& session, QWidget* grid, QWidget* owner,
                   std::function<void()> after);

    // Reads the bytes at the cursor again; a field being typed into keeps its text.
    void refresh();
    [[nodiscard]] QLineEdit* field(ValueField field) const { return m_fields.at(field); }
    [[nodiscard]] QString message() const;
    [[nodiscard]] ByteOrder byteOrder() const { return m_decoder.order(); }
    void setByteOrder(ByteOrder order);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void write(ValueField kind);
    void showMessage(const QString& text);

    EditSession& m_session;
    QPointer<QWidget> m_grid;
    std::function<void()> m_after;
    ValueDecoder m_decoder;
    QLabel* m_offset = nullptr;
    std::map<ValueField, QLineEdit*> m_fields;
    QRadioButton* m_little = nullptr;
    QRadioButton* m_big = nullptr;
    QLabel* m_message = nullptr;
    // Where the message was said: it goes once the cursor or the buffer has moved on.
    struct Moment {
        bool hasBuffer = false;
        std::uint64_t length = 0;
        std::uint64_t offset = 0;
        bool operator==(const Moment&) const = default;
    };
    [[nodiscard]] Moment now() const;
    Moment m_said;
    bool m_placed = false;
};

} // namespace bytegrid
