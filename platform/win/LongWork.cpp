#include "platform/win/LongWork.h"

#include "platform/win/ActivationSync.h"

#include <QApplication>
#include <QCursor>
#include <QProgressDialog>

#include <algorithm>
#include <utility>

namespace win {
namespace {

// The bar's scale: permille, so that totals beyond int fit.
constexpr int kSteps = 1000;
// Events are served at most this often: a search may report thousands of times a second.
constexpr auto kServeInterval = std::chrono::milliseconds(20);

int showAtOnce = 0;
int alive = 0;

} // namespace

LongWork::ShowAtOnce::ShowAtOnce() {
    ++showAtOnce;
}

LongWork::ShowAtOnce::~ShowAtOnce() {
    --showAtOnce;
}

LongWork::LongWork(Look look, std::uint64_t total, QWidget* owner)
    : m_look(std::move(look)), m_total(std::max<std::uint64_t>(total, 1)),
      m_owner(owner ? owner->window() : QApplication::activeWindow()) {
    ++alive;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

bool LongWork::running() {
    return alive != 0;
}

LongWork::~LongWork() {
    if (m_dialog) {
        m_dialog.reset();
        // Nothing else hands the activation back on a desktop without a window manager.
        if (m_owner && m_owner->isVisible()) {
            m_owner->activateWindow();
            FollowWindowSystemActivation(m_owner);
        }
    }
    QApplication::restoreOverrideCursor();
    --alive;
}

bool LongWork::step(std::uint64_t done) {
    m_done = done;
    if (m_bStopped) {
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!m_dialog) {
        if ((showAtOnce == 0 && now - m_start < kDelay) || (showAtOnce == 0 && done >= m_total)) {
            return true;
        }
        m_dialog = std::make_unique<QProgressDialog>(m_look.text, m_look.button, 0, kSteps,
                                                     m_owner.data());
        if (!m_look.title.isEmpty()) {
            m_dialog->setWindowTitle(m_look.title);
        }
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_hold.beforeWindowShows();
        m_dialog->show();
        m_served = {};
    }
    m_dialog->setValue(static_cast<int>(std::min(done, m_total) * kSteps / m_total));
    if (now - m_served >= kServeInterval) {
        m_served = now;
        QApplication::processEvents(); // moves the bar and lets the button be pressed
    }
    m_bStopped = m_dialog->wasCanceled();
    return !m_bStopped;
}

} // namespace win
