// One long piece of work on the GUI thread (a Load, a Save, a search, a Replace All, a tool's
// pass), the same way for all: while it lives the wait cursor shows and the user's input is held
// (InputHold) to be handed on in order afterwards; once the work has taken half a second, a
// modal window over the owner shows how far it has got and has a button (Cancel, Stop) that
// stops it. The work reports through step(), its explicit callback, which also serves the
// window: call it at least every 0.2 s so that the window moves and the button acts. The
// destructor closes the window, gives the owner the activation back, restores the cursor and
// hands on the held input, however the work ended.
#pragma once

#include "platform/win/InputHold.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QProgressDialog;

namespace win {

class LongWork {
public:
    struct Look {
        QString title;  // the window's title; empty: the application's name
        QString text;   // above the bar ("Loading /path", "Searching...")
        QString button; // "Cancel" or "Stop"
    };

    // total: the units the work goes through (bytes, say); owner: the window the progress
    // stands over, null for the active one.
    LongWork(Look look, std::uint64_t total, QWidget* owner);
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    // The work has done this many units. False once the user has pressed the button; the work
    // then stops.
    bool step(std::uint64_t done);
    // For work that waits between two steps (a slow reader): step() without new units.
    bool keepWaiting() { return step(m_done); }
    // step() as a function, valid while this object lives.
    [[nodiscard]] std::function<bool(std::uint64_t)> callback() {
        return [this](std::uint64_t done) { return step(done); };
    }
    [[nodiscard]] bool stopped() const { return m_bStopped; }
    // The window, once it shows (for tests and the accessibility layer); null before.
    [[nodiscard]] QProgressDialog* window() const { return m_dialog.get(); }

    static constexpr std::chrono::milliseconds kDelay{500};
    // Whether one lives now: background work that reads the buffer waits until it is over.
    [[nodiscard]] static bool running();

    // While one lives, the window shows at the first step instead of after kDelay, so that a
    // test of short work can press its button.
    class ShowAtOnce {
    public:
        ShowAtOnce();
        ~ShowAtOnce();
        ShowAtOnce(const ShowAtOnce&) = delete;
        ShowAtOnce& operator=(const ShowAtOnce&) = delete;
    };

private:
    // Declared first, so that it outlives the window and hands on the input last.
    InputHold m_hold;
    Look m_look;
    std::uint64_t m_total;
    QPointer<QWidget> m_owner;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_served{};
    std::unique_ptr<QProgressDialog> m_dialog;
    std::uint64_t m_done = 0;
    bool m_bStopped = false;
};

} // namespace win
