// What the grid's tool windows (checksums, byte operations, ...) share: a modeless window over
// the grid's dialog, placed beside it, that works on the selection when there is one and on the
// whole buffer otherwise and says which, with offsets; Escape closes it and hands the focus back
// to the grid. Long work runs on a worker thread over the bytes in place (the buffer is lent,
// so edits wait meanwhile); past half a second a progress bar with Stop shows in the window,
// and the dialog stays usable throughout.
#pragma once

#include "bytegrid/core/ByteLease.h"
#include "bytegrid/core/ByteRange.h"
#include "bytegrid/core/ByteSearch.h"
#include "bytegrid/core/EditSession.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace bytegrid {

class ToolWindow : public QWidget {
    Q_OBJECT

public:
    // Work done on the worker: the bytes of the range, and what to tell how far it has got
    // (false from it means Stop was pressed). Done runs on the window's thread after it, with
    // whether it was stopped; the bytes are no longer lent by then.
    using Work = std::function<void(std::span<const std::byte>, const SearchProgress&)>;
    using Done = std::function<void(bool stopped)>;

    ToolWindow(const char* title, EditSession& session, QWidget* grid, QWidget* owner);
    ~ToolWindow() override;

    // The bytes the tool works on now: the selection, else the whole buffer (nothing without
    // a buffer).
    [[nodiscard]] std::optional<ByteRange> scope() const;
    // What the scope line says: "Selection: offsets 00000010 to 0000001F, 16 bytes".
    [[nodiscard]] QString scopeText() const;
    [[nodiscard]] bool busy() const { return m_busy; }
    // The work is done by the time start() returns; kept for callers that want to say so.
    void waitUntilDone() {}
    // Closes the window and hands the focus back to the grid, as Escape does.
    void closeToGrid();

protected:
    // Does work over range on a worker and then done, both before it returns; false (and
    // nothing done) when busy or when the bytes cannot be lent.
    bool start(ByteRange range, const Work& work, const Done& done);
    // Runs job on a worker, its progress counting to total, while this thread serves the
    // progress window; returns whether Stop was pressed. The caller keeps the bytes safe.
    bool run(std::uint64_t total, const std::function<void(const SearchProgress&)>& job);
    // The scope line shows the scope now.
    void showScope();
    // For a tool that always works on the whole buffer.
    void hideScope();
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The layout the window's own rows go in, below the scope line and above the progress.
    [[nodiscard]] QVBoxLayout* body() const { return m_body; }
    EditSession& m_session;
    QPointer<QWidget> m_grid;

private:
    QVBoxLayout* m_body = nullptr;
    QLabel* m_scope = nullptr;
    bool m_placed = false;
    bool m_busy = false;
};

// Offsets as the grid writes them: eight upper-case hex digits at least.
[[nodiscard]] QString hexOffsetText(std::uint64_t offset);

} // namespace bytegrid
