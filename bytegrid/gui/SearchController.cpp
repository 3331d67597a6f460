#include "bytegrid/gui/SearchController.h"

#include "bytegrid/core/SearchText.h"
#include "platform/win/InputHold.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>

#include <algorithm>
#include <chrono>
#include <memory>

namespace bytegrid {

namespace {

constexpr auto kProgressDelay = std::chrono::milliseconds(500);
constexpr int kProgressSteps = 1000;

// A search of a huge buffer takes a moment: the wait cursor shows it while it runs, and one
// that takes longer than half a second shows how far it has got, with a button that stops it.
bool findShowingProgress(SearchSession& session, QWidget* ownerWidget,
                         const std::vector<std::byte>& bytes, bool backwards = false) {
    const auto started = std::chrono::steady_clock::now();
    const std::uint64_t total = std::max<std::uint64_t>(1, session.document().length());
    const QPointer<QWidget> owner =
        ownerWidget ? ownerWidget->window() : QApplication::activeWindow();
    win::InputHold hold; // declared before the window, so it outlives it
    std::unique_ptr<QProgressDialog> dialog;
    const SearchProgress progress = [&](std::uint64_t read) {
        if (!dialog) {
            if (std::chrono::steady_clock::now() - started < kProgressDelay) {
                return true;
            }
            dialog = std::make_unique<QProgressDialog>(QStringLiteral("Searching..."),
                                                       QStringLiteral("Stop"), 0, kProgressSteps,
                                                       owner.data());
            dialog->setWindowTitle(QStringLiteral("Find"));
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->setMinimumDuration(0);
            dialog->setAutoClose(false);
            dialog->setAutoReset(false);
            hold.beforeWindowShows();
            dialog->show();
        }
        dialog->setValue(
            static_cast<int>(std::min<std::uint64_t>(read, total) * kProgressSteps / total));
        QApplication::processEvents(); // lets Stop be pressed
        return !dialog->wasCanceled();
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool found =
        backwards ? session.findPrevious(bytes, progress) : session.find(bytes, progress);
    QApplication::restoreOverrideCursor();
    if (dialog) {
        dialog.reset();
        if (owner) {
            owner->activateWindow(); // nothing else hands the activation back without a manager
        }
    }
    return found;
}

} // namespace

bool SearchController::handleKeyPress(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = modifiersOf(event);
    if (event.key() == Qt::Key_F && modifiers == Qt::ControlModifier) {
        (void)find();
        return true;
    }
    if (event.key() == Qt::Key_F3 && modifiers == Qt::NoModifier) {
        (void)findNext();
        return true;
    }
    if (event.key() == Qt::Key_F3 && modifiers == Qt::ShiftModifier) {
        (void)findPrevious();
        return true;
    }
    if (event.key() == Qt::Key_G && modifiers == Qt::ControlModifier) {
        (void)goTo();
        return true;
    }
    return false;
}

bool SearchController::find(bool backwards) {
    const std::optional<QString> text =
        m_prompt("Find", "Hex bytes (4D 5A) or text in double quotes (\"PE\"):", m_lastFindText);
    if (!text) {
        return false;
    }
    m_lastFindText = *text;
    Expected<std::vector<std::byte>> bytes = parseFindText(text->toStdString());
    if (!bytes) {
        m_session.report(bytes.error().message);
        return false;
    }
    m_lastBytes = std::move(*bytes);
    return findShowingProgress(m_search, m_owner, m_lastBytes, backwards);
}

bool SearchController::findNext() {
    return m_lastBytes.empty() ? find() : findShowingProgress(m_search, m_owner, m_lastBytes);
}

bool SearchController::findPrevious() {
    return m_lastBytes.empty() ? find(true)
                               : findShowingProgress(m_search, m_owner, m_lastBytes, true);
}

bool SearchController::goTo() {
    const std::optional<QString> text = m_prompt(
        "Go To",
        "Offset in hex (1F0), in decimal (#496), or from the cursor (+10, -10):", m_lastOffsetText);
    if (!text) {
        return false;
    }
    m_lastOffsetText = *text;
    m_session.sync();
    const Expected<std::uint64_t> offset =
        parseOffsetText(text->toStdString(), m_session.cursor().offset);
    if (!offset) {
        m_session.report(offset.error().message);
        return false;
    }
    return m_session.goTo(*offset);
}

} // namespace bytegrid
