#include "bytegrid/gui/ToolWindow.h"

#include "bytegrid/gui/ValueInspector.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace bytegrid {

namespace {

constexpr auto kProgressDelay = std::chrono::milliseconds(500);
constexpr int kPollMilliseconds = 40;
constexpr int kProgressSteps = 1000;

// A tool window is a window of its own to a screen reader, which names it by its title; Qt
// would make it a nameless filler.
QAccessibleInterface* toolWindowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("bytegrid::ToolWindow") ||
        (object && object->isWidgetType() && object->inherits("bytegrid::ToolWindow") &&
         className == QLatin1String(object->metaObject()->className()))) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
    }
    return nullptr;
}

} // namespace

QString hexOffsetText(std::uint64_t offset) {
    return QStringLiteral("%1").arg(offset, 8, 16, QLatin1Char('0')).toUpper();
}

ToolWindow::ToolWindow(const char* title, EditSession& session, QWidget* grid, QWidget* owner)
    : QWidget(owner, Qt::Tool), m_session(session), m_grid(grid) {
    static const bool installed = [] {
        QAccessible::installFactory(toolWindowAccessible);
        return true;
    }();
    (void)installed;
    setWindowTitle(QString::fromUtf8(title));
    setAccessibleName(windowTitle());
    auto* outer = new QVBoxLayout(this);
    m_scope = new QLabel(this);
    m_scope->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_scope->setFocusPolicy(Qt::TabFocus); // a screen reader's user can come back to it
    outer->addWidget(m_scope);
    m_body = new QVBoxLayout;
    outer->addLayout(m_body);

    m_progressRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_progressRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_progress = new QProgressBar(m_progressRow);
    m_progress->setRange(0, kProgressSteps);
    m_progress->setAccessibleName(QStringLiteral("Progress"));
    m_stop = new QPushButton(QStringLiteral("S&top"), m_progressRow);
    connect(m_stop, &QPushButton::clicked, this, [this] { m_stopped.store(true); });
    row->addWidget(m_progress, 1);
    row->addWidget(m_stop);
    m_progressRow->hide();
    outer->addWidget(m_progressRow);

    m_timer = new QTimer(this);
    m_timer->setInterval(kPollMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &ToolWindow::poll);
}

ToolWindow::~ToolWindow() {
    m_stopped.store(true);
    if (m_worker.joinable()) {
        m_worker.join(); // before the lease goes, which the worker reads through
    }
}

std::optional<ByteRange> ToolWindow::scope() const {
    m_session.sync();
    if (!m_session.document().hasBuffer()) {
        return std::nullopt;
    }
    if (const std::optional<ByteRange> selected = m_session.selection()) {
        return selected;
    }
    return ByteRange{0, m_session.document().length()};
}

QString ToolWindow::scopeText() const {
    const std::optional<ByteRange> range = scope();
    if (!range) {
        return QStringLiteral("No buffer");
    }
    const QString bytes = range->size() == 1 ? QStringLiteral("1 byte")
                                             : QStringLiteral("%1 bytes").arg(range->size());
    if (m_session.selection()) {
        return QStringLiteral("Selection: offsets %1 to %2, %3")
            .arg(hexOffsetText(range->begin), hexOffsetText(range->end - 1), bytes);
    }
    if (range->empty()) {
        return QStringLiteral("Whole buffer: empty");
    }
    return QStringLiteral("Whole buffer: offsets %1 to %2, %3")
        .arg(hexOffsetText(0), hexOffsetText(range->end - 1), bytes);
}

void ToolWindow::showScope() {
    m_scope->setText(scopeText());
    m_scope->setAccessibleName(m_scope->text());
}

bool ToolWindow::start(ByteRange range, Work work, Done done) {
    if (busy()) {
        return false;
    }
    m_lease = m_session.document().lend();
    const std::span<const std::byte> all = m_lease.bytes();
    if (range.end > all.size() || range.begin > range.end) {
        m_lease = ByteLease();
        return false;
    }
    const std::span<const std::byte> bytes =
        all.subspan(static_cast<std::size_t>(range.begin), static_cast<std::size_t>(range.size()));
    m_total = std::max<std::uint64_t>(range.size(), 1);
    m_done.store(0);
    m_stopped.store(false);
    m_finished.store(false);
    m_whenDone = std::move(done);
    m_started = std::chrono::steady_clock::now();
    m_worker = std::jthread([this, bytes, work = std::move(work)] {
        work(bytes, [this](std::uint64_t read) {
            m_done.store(read, std::memory_order_relaxed);
            return !m_stopped.load(std::memory_order_relaxed);
        });
        m_finished.store(true, std::memory_order_release);
    });
    m_timer->start();
    return true;
}

void ToolWindow::poll() {
    if (m_finished.load(std::memory_order_acquire)) {
        finish();
        return;
    }
    if (!m_progressRow->isVisible() &&
        std::chrono::steady_clock::now() - m_started >= kProgressDelay) {
        m_progressRow->show();
    }
    m_progress->setValue(
        static_cast<int>(std::min(m_done.load(), m_total) * kProgressSteps / m_total));
}

void ToolWindow::finish() {
    m_timer->stop();
    m_worker.join();
    m_lease = ByteLease(); // on the thread that took it
    const bool hadFocus = m_progressRow->isAncestorOf(focusWidget());
    m_progressRow->hide();
    if (hadFocus) {
        focusNextChild();
    }
    Done done = std::move(m_whenDone);
    m_whenDone = nullptr;
    if (done) {
        done(m_stopped.load());
    }
}

void ToolWindow::waitUntilDone() {
    while (busy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, kPollMilliseconds);
        if (m_finished.load()) {
            finish();
        }
    }
}

void ToolWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeToGrid();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ToolWindow::closeToGrid() {
    close();
    if (m_grid) {
        m_grid->window()->activateWindow(); // nothing else hands it back without a manager
        m_grid->setFocus(Qt::OtherFocusReason);
    }
}

void ToolWindow::closeEvent(QCloseEvent* event) {
    m_stopped.store(true); // closing stops the work; its result is not wanted
    QWidget::closeEvent(event);
}

void ToolWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_placed && parentWidget()) {
        m_placed = true;
        placeBeside(*this, *parentWidget()->window());
    }
}

} // namespace bytegrid
