#include "bytegrid/gui/OverviewWork.h"

#include "bytegrid/core/ByteSearch.h"

#include "platform/win/LongWork.h"

#include <QCoreApplication>
#include <QEvent>

namespace bytegrid {

namespace {

using Clock = std::chrono::steady_clock;

// While a LongWork runs, how often to look whether it is over.
constexpr std::chrono::milliseconds kLongWorkPoll{50};

// A new buffer's first frame, and what the user does first with it, come before the strip's
// work: a slice started at once would hold the frame back by its length.
constexpr std::chrono::milliseconds kAfterAttach{100};

bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        return true;
    default:
        return false;
    }
}

} // namespace

OverviewWork::OverviewWork(std::shared_ptr<Document> document, QObject* parent)
    : QObject(parent), m_document(std::move(document)) {
    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &OverviewWork::slice);
    m_document->setChangeListener([this](const EditHistory::Extent& change) { heard(change); });
    QCoreApplication::instance()->installEventFilter(this);
    sync();
}

OverviewWork::~OverviewWork() {
    m_document->setChangeListener({}); // the document may outlive the view
}

void OverviewWork::sync() {
    const std::uint64_t generation = m_document->generation();
    const std::uint64_t length = m_document->length();
    if (generation == m_generation && length == m_blocks.length()) {
        return;
    }
    m_generation = generation;
    m_blocks.reset(length);
    m_eager = true;
    m_next.start(kAfterAttach);
    emit changed();
}

void OverviewWork::heard(const EditHistory::Extent& change) {
    m_blocks.apply(change);
    m_eager = false;
    m_lastInput = Clock::now(); // an edit made without input (a dispatch call) waits as well
    waitForPause();
    emit changed();
}

bool OverviewWork::eventFilter(QObject* watched, QEvent* event) {
    if (isInput(event->type())) {
        m_lastInput = Clock::now();
    }
    return QObject::eventFilter(watched, event);
}

void OverviewWork::waitForPause() {
    if (m_blocks.complete()) {
        return;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(m_lastInput + kPause - Clock::now());
    m_next.start(std::max(left, std::chrono::milliseconds{0}));
}

void OverviewWork::slice() {
    if (win::LongWork::running()) {
        m_next.start(kLongWorkPoll);
        return;
    }
    sync();
    if (m_blocks.complete()) {
        return;
    }
    if (!m_eager && Clock::now() < m_lastInput + kPause) {
        waitForPause();
        return;
    }
    static const unsigned threads = searchThreads();
    const std::size_t before = m_blocks.pendingCount();
    {
        const ByteLease lease = m_document->lend();
        // Bytes of another length (nothing lent) are not computed: then look again later.
        (void)m_blocks.compute(lease.bytes(), Clock::now() + kSlice, threads);
    }
    if (m_blocks.complete()) {
        m_eager = false;
    } else {
        m_next.start(m_blocks.pendingCount() < before ? std::chrono::milliseconds{0}
                                                      : kLongWorkPoll);
    }
    emit changed();
}

} // namespace bytegrid
