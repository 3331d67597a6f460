/*
 * Shows a wait cursor for as long as the object lives and, once the work has run for 500
 * milliseconds, a dialog with a Stop button. The work reports through the function from progress,
 * and a false answer means Stop was pressed.
 */
#include "bytegrid/gui/ProgressWatch.h"

#include <QApplication>
#include <QProgressDialog>

#include <algorithm>

namespace bytegrid {

namespace {

constexpr auto kProgressDelay = std::chrono::milliseconds(500);
constexpr int kProgressSteps = 1000;

} // namespace

ProgressWatch::ProgressWatch(QString title, std::uint64_t total, QWidget* owner)
    : m_title(std::move(title)), m_total(std::max<std::uint64_t>(total, 1)),
      m_owner(owner ? owner->window() : QApplication::activeWindow()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

ProgressWatch::~ProgressWatch() {
    QApplication::restoreOverrideCursor();
    if (m_dialog) {
        m_dialog.reset();
        if (m_owner) {
            m_owner->activateWindow(); // nothing else hands the activation back without a manager
        }
    }
}

SearchProgress ProgressWatch::progress() {
    // The function holds this, so it must not be called after the watch is gone.
    return [this](std::uint64_t read) { return heard(read); };
}

bool ProgressWatch::heard(std::uint64_t read) {
    if (!m_dialog) {
        if (std::chrono::steady_clock::now() - m_started < kProgressDelay) {
            return true;
        }
        m_dialog = std::make_unique<QProgressDialog>(QStringLiteral("Searching..."),
                                                     QStringLiteral("Stop"), 0, kProgressSteps,
                                                     m_owner.data());
        m_dialog->setWindowTitle(m_title);
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->show();
    }
    // Steps run from 0 to 1000: 300 of 1200 bytes give 250, and a count beyond the total stays at
    // 1000.
    m_dialog->setValue(static_cast<int>(std::min(read, m_total) * kProgressSteps / m_total));
    QApplication::processEvents(); // lets Stop be pressed
    return !m_dialog->wasCanceled();
}

} // namespace bytegrid
