// Keeps the overview of the whole buffer (BlockOverview) current, in the background of the GUI
// thread: after an attach it computes at once; after an edit, which makes only the blocks it
// touched pending, it waits until the user has given no input for kPause. The blocks are
// computed in slices of about kSlice on the grid's worker threads over a lease of the buffer,
// taken and given back within the slice, so that between two slices the array is free: an edit,
// a Load or the owner's Destroy never waits on the overview, and the event loop runs on.
// Nothing is computed while a LongWork runs, whose events are served mid-work.
#pragma once

#include "bytegrid/core/BlockOverview.h"
#include "bytegrid/core/Document.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>

namespace bytegrid {

class OverviewWork final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPause{1000};
    static constexpr std::chrono::milliseconds kSlice{12};

    explicit OverviewWork(std::shared_ptr<Document> document, QObject* parent = nullptr);
    ~OverviewWork() override;
    OverviewWork(const OverviewWork&) = delete;
    OverviewWork& operator=(const OverviewWork&) = delete;

    [[nodiscard]] const BlockOverview& blocks() const { return m_blocks; }
    // Catches up with an attach or a change of the owner's array: starts again at once.
    void sync();

signals:
    // Blocks were computed, or became pending.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void heard(const EditHistory::Extent& change);
    void slice();
    void waitForPause();

    std::shared_ptr<Document> m_document;
    BlockOverview m_blocks;
    std::uint64_t m_generation = UINT64_MAX;
    bool m_eager = false; // since the attach: no waiting for a pause
    std::chrono::steady_clock::time_point m_lastInput{};
    QTimer m_next;
};

} // namespace bytegrid
