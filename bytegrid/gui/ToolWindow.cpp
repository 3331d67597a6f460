/*
 * Gives the tool windows their scope line, their placement and a way to run long work. start()
 * borrows the document's bytes, cuts out the range and passes the work to run(), which does it on
 * a second thread while the calling thread serves the progress window until the worker ends. After
 * that start() gives the bytes back and calls done. m_busy is set throughout run() and turns away
 * a second start() made meanwhile.
 */
#include "bytegrid/gui/ToolWindow.h"

#include "bytegrid/gui/ToolPlacement.h"

#include "bytegrid/gui/ValueInspector.h"

#include "platform/win/LongWork.h"
#include <QAccessible>
#include <QAccessibleWidget>

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace bytegrid {

namespace {

// How often the progress window is served while the worker runs.
constexpr auto kServeEvery = std::chrono::milliseconds(20);

// A tool window is a window of its own to a screen reader, which names it by its title; Qt
// would make it a nameless filler.
QAccessibleInterface* toolWindowAccessible(const QString& className, QObject* object) {
    // Qt asks with the object's own class name first and then with those of its base classes. The
    // second test answers for a subclass such as bytegrid::StringsWindow at the first asking; null
    // leaves other objects to Qt.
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
    adoptOwnersLook(*this, owner);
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
    // Must follow setTextInteractionFlags(), which sets a focus policy itself.
    m_scope->setFocusPolicy(Qt::TabFocus); // a screen reader's user can come back to it
    outer->addWidget(m_scope);
    m_body = new QVBoxLayout;
    outer->addLayout(m_body);
}

ToolWindow::~ToolWindow() = default;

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
    // Tested before end - 1 is formed, which for an empty buffer would be written as the largest
    // offset. A buffer of 256 bytes reads as offsets 00000000 to 000000FF.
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

void ToolWindow::hideScope() {
    m_scope->hide();
}

bool ToolWindow::start(ByteRange range, const Work& work, const Done& done) {
    if (m_busy) {
        return false;
    }
    ByteLease lease = m_session.document().lend();
    const std::span<const std::byte> all = lease.bytes();
    // Keeps subspan() within the lent bytes, as it does not check bounds itself. An empty range
    // such as 0 to 0 passes, and the work then runs over no bytes.
    if (range.end > all.size() || range.begin > range.end) {
        return false;
    }
    const std::span<const std::byte> bytes =
        all.subspan(static_cast<std::size_t>(range.begin), static_cast<std::size_t>(range.size()));
    const bool stopped =
        run(range.size(), [&](const SearchProgress& progress) { work(bytes, progress); });
    lease = ByteLease(); // on the thread that took it, before done may edit
    if (done) {
        done(stopped);
    }
    return true;
}

bool ToolWindow::run(std::uint64_t total, const std::function<void(const SearchProgress&)>& job) {
    m_busy = true;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::atomic<std::uint64_t> reached{0};
    {
        // This block sets the lifetimes: at its end the worker is joined first, then the progress
        // window goes, while the atomics both threads use live on outside. The total is at least
        // 1, even for an empty range.
        win::LongWork watch({windowTitle(), QStringLiteral("Working..."), QStringLiteral("Stop")},
                            std::max<std::uint64_t>(total, 1), this);
        // A window shown at once is served before the work starts, so that a Stop pressed at
        // once is heard even by work quicker than a serve.
        if (!watch.step(0)) {
            // The job is started all the same, but its first progress report returns false.
            stop.store(true);
        }
        // The worker works on the bytes; this thread serves the progress window meanwhile.
        std::jthread worker([&] {
            job([&](std::uint64_t read) {
                reached.store(read, std::memory_order_relaxed);
                return !stop.load(std::memory_order_relaxed);
            });
            // Release here pairs with acquire in the loop, so what the job wrote is visible once
            // true is seen; reached is just a number to show and needs no such order.
            finished.store(true, std::memory_order_release);
        });
        while (!finished.load(std::memory_order_acquire)) {
            std::this_thread::sleep_for(kServeEvery);
            if (!watch.step(reached.load(std::memory_order_relaxed))) {
                // A request, not an abort: the loop goes on until the job returns.
                stop.store(true);
            }
        }
    }
    // Cleared before start() calls done, so done may start further work.
    m_busy = false;
    return stop.load();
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
    // Qualified, because the member of the same name hides the free function.
    bytegrid::closeToGrid(*this, m_grid);
}

void ToolWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Placed at the first showing alone; later ones leave the window where the user has moved it.
    if (!m_placed && parentWidget()) {
        m_placed = true;
        placeBeside(*this, *parentWidget()->window(), rowsAroundCursor(m_grid));
    }
}

} // namespace bytegrid
