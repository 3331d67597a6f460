/*
 * Paints the blocks of an OverviewWork as a vertical map of the buffer and turns clicks and keys
 * on it into jumps of the grid. The work's changed signal leads to afterChange, which keeps the
 * marker within the block count, repaints and reports a moved marker to a screen reader. yOf turns
 * offsets into pixel rows and offsetAt turns rows back into offsets, both over blocksRect. The
 * strip does not move the grid itself: it calls m_jump, and m_back to give the focus away.
 */
#include "bytegrid/gui/OverviewStrip.h"

#include "bytegrid/gui/Announcer.h"
#include "bytegrid/gui/Contrast.h"
#include "bytegrid/gui/ToolWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cstdio>

namespace bytegrid {

namespace {

// Kinds are told apart by hue; each keeps 3:1 against the strip's background, as graphics
// should, in a light, dark or high-contrast palette alike.
constexpr double kGraphicContrast = 3.0;

// A position in a range of blocks, to a screen reader: its value is the marker's block, its
// description what that block holds.
class OverviewAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit OverviewAccessible(OverviewStrip* strip)
        : QAccessibleWidget(strip, QAccessible::Slider), m_strip(strip) {}

    // The class has two bases, so the cast to QAccessibleValueInterface must come before the
    // pointer turns into a void*; a plain this would point at the wrong base. Without this answer
    // a screen reader finds no value on the slider.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return QString::fromLatin1(OverviewStrip::kName);
        case QAccessible::Description:
        case QAccessible::Value:
            return m_strip->markerText();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    // Counted from 1, as the description counts the blocks.
    QVariant currentValue() const override {
        return static_cast<qulonglong>(m_strip->marker() + 1);
    }
    void setCurrentValue(const QVariant& /*value*/) override {}
    QVariant maximumValue() const override {
        // At least 1, so that an empty buffer has the range 1 to 1, which fits its value of marker
        // 0 plus 1.
        return static_cast<qulonglong>(
            std::max<std::size_t>(m_strip->work().blocks().blockCount(), 1));
    }
    QVariant minimumValue() const override { return 1; }
    QVariant minimumStepSize() const override { return 1; }

private:
    OverviewStrip* m_strip;
};

// Qt asks the installed factories by class name, and null leaves the object to the others. The
// name has to be the meta-object's full one, namespace included; its match is what permits the
// static_cast.
QAccessibleInterface* overviewAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("bytegrid::OverviewStrip")) {
        return new OverviewAccessible(static_cast<OverviewStrip*>(object));
    }
    return nullptr;
}

} // namespace

// The work is kept by reference and must outlive the strip. jump and back are called without a
// check, so neither may be empty.
OverviewStrip::OverviewStrip(OverviewWork& work, std::function<void(std::uint64_t)> jump,
                             std::function<void()> back, QWidget* parent)
    : QWidget(parent), m_work(work), m_jump(std::move(jump)), m_back(std::move(back)) {
    // A local static, so only the first strip installs the factory.
    static const bool installed = [] {
        QAccessible::installFactory(overviewAccessible);
        return true;
    }();
    (void)installed;
    setAccessibleName(QString::fromLatin1(kName));
    // Reached by its key from the grid, not by Tab, which stays the dialog's.
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::PointingHandCursor);
    connect(&m_work, &OverviewWork::changed, this, &OverviewStrip::afterChange);
}

void OverviewStrip::setVisibleRange(ByteRange range) {
    if (range != m_visible) {
        m_visible = range;
        update();
    }
}

QString OverviewStrip::textOf(std::size_t block) const {
    const BlockOverview& blocks = m_work.blocks();
    if (blocks.blockCount() == 0) {
        return QStringLiteral("No bytes");
    }
    block = std::min(block, blocks.blockCount() - 1);
    const ByteRange range = blocks.rangeOf(block);
    // range.end is exclusive: a block from 0 up to 4096 is told as ending at 4095, in hex.
    QString text = QStringLiteral("Block %1 of %2: offsets %3 to %4, ")
                       .arg(block + 1)
                       .arg(blocks.blockCount())
                       .arg(hexOffsetText(range.begin), hexOffsetText(range.end - 1));
    const std::optional<BlockSummary> summary = blocks.summary(block);
    if (!summary) {
        return text + QStringLiteral("not computed yet");
    }
    // Two decimals as the Statistics window writes them (printf rounds a half to even).
    char entropy[64];
    std::snprintf(entropy, sizeof entropy, "entropy %.2f bits per byte, ",
                  static_cast<double>(summary->entropy));
    return text + QString::fromLatin1(entropy) + QString::fromLatin1(kindName(summary->kind));
}

QColor OverviewStrip::colourOf(BlockKind kind) const {
    const QColor base = palette().color(QPalette::Base);
    const QColor text = palette().color(QPalette::Text);
    switch (kind) {
    case BlockKind::Zeros: {
        // Nearly the background: nothing there.
        const auto mix = [](int a, int b) { return (a * 7 + b) / 8; };
        // Seven parts background to one part text: 255 and 0 give 223, 0 and 255 give 31.
        return QColor(mix(base.red(), text.red()), mix(base.green(), text.green()),
                      mix(base.blue(), text.blue()));
    }
    case BlockKind::Fill:
        return withContrast(QColor(0x80, 0x80, 0x80), {base}, kGraphicContrast);
    case BlockKind::Text:
        return withContrast(QColor(0x2E, 0x9E, 0x4F), {base}, kGraphicContrast);
    case BlockKind::Code:
        return withContrast(QColor(0x34, 0x65, 0xC4), {base}, kGraphicContrast);
    case BlockKind::Random:
        return withContrast(QColor(0xD9, 0x48, 0x1C), {base}, kGraphicContrast);
    }
    return base;
}

QRect OverviewStrip::blocksRect() const {
    return rect().adjusted(1, 1, -1, -1);
}

int OverviewStrip::yOf(std::uint64_t offset) const {
    const QRect area = blocksRect();
    const std::uint64_t length = m_work.blocks().length();
    if (length == 0) {
        return area.top();
    }
    // Worked out in double, since offset times height could overflow 64 bits. With the area's top
    // at 1, a height of 200 and 1000 bytes, offset 250 lands on 51; an offset equal to the length
    // gives 201, just below the last row.
    return area.top() + static_cast<int>(static_cast<double>(std::min(offset, length)) *
                                         area.height() / static_cast<double>(length));
}

void OverviewStrip::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QColor base = palette().color(QPalette::Base);
    painter.fillRect(rect(), base);
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel pen covers one pixel more than the rectangle's size, hence the -1.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const BlockOverview& blocks = m_work.blocks();
    const QRect area = blocksRect();
    if (blocks.blockCount() == 0 || area.height() <= 0) {
        return;
    }
    const QBrush pending(palette().color(QPalette::Mid), Qt::BDiagPattern);
    // A block a run of pixel rows, or a sample of the blocks at each row's middle when there
    // are more blocks than rows.
    const auto count = static_cast<std::uint64_t>(blocks.blockCount());
    const auto height = static_cast<std::uint64_t>(area.height());
    // In whole numbers, 10 blocks on 4 rows give blocks 1, 3, 6 and 8; 2 blocks on 4 rows give 0,
    // 0, 1 and 1. The result never falls as y grows, so the rows of one block are neighbours and
    // the loop below fills them in one go.
    const auto blockOfRow = [&](int y) {
        return static_cast<std::size_t>(
            std::min(count - 1, (2 * static_cast<std::uint64_t>(y) + 1) * count / (2 * height)));
    };
    for (int y = 0; y < area.height();) {
        const std::size_t block = blockOfRow(y);
        int end = y + 1;
        while (end < area.height() && blockOfRow(end) == block) {
            ++end;
        }
        const QRect rows(area.left(), area.top() + y, area.width(), end - y);
        if (const std::optional<BlockSummary> summary = blocks.lastSummary(block)) {
            painter.fillRect(rows, colourOf(summary->kind));
        } else {
            painter.fillRect(rows, pending);
        }
        y = end;
    }
    // The rows in view: a frame of the text colour, at least three pixels tall.
    if (!m_visible.empty() || blocks.length() == 0) {
        const int top = yOf(m_visible.begin);
        const int bottom = std::max(yOf(m_visible.end), top + 3);
        painter.setPen(QPen(palette().color(QPalette::Text), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(area.left(), top, area.width() - 1, bottom - top - 1));
    }
    // The marker shows only with the focus, so gaining and losing it both repaint. The block count
    // is not zero after the early return, so the subtraction below cannot wrap.
    if (hasFocus()) {
        const ByteRange range = blocks.rangeOf(std::min(m_marker, blocks.blockCount() - 1));
        const int top = yOf(range.begin);
        const int bottom = std::max(yOf(range.end), top + 3);
        const QRect marker(rect().left(), top - 1, rect().width(), bottom - top + 2);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(marker.adjusted(1, 1, -1, -1));
    }
}

std::optional<std::uint64_t> OverviewStrip::offsetAt(int y) const {
    const BlockOverview& blocks = m_work.blocks();
    const QRect area = blocksRect();
    if (blocks.length() == 0 || area.height() <= 0) {
        return std::nullopt;
    }
    // A y on the frame or outside the strip counts as the nearest row. Row 50 of 200 over 1000
    // bytes gives offset 250.
    const int row = std::clamp(y - area.top(), 0, area.height() - 1);
    const auto offset =
        static_cast<std::uint64_t>(static_cast<double>(row) * static_cast<double>(blocks.length()) /
                                   static_cast<double>(area.height()));
    // For very large lengths the doubles round; the cap keeps the result on an existing byte.
    return std::min(offset, blocks.length() - 1);
}

bool OverviewStrip::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const std::optional<std::uint64_t> offset = offsetAt(help->pos().y());
        QToolTip::showText(
            help->globalPos(),
            offset ? textOf(m_work.blocks().blockAt(*offset)) : QString::fromLatin1(kName), this);
        return true;
    }
    return QWidget::event(event);
}

void OverviewStrip::mousePressEvent(QMouseEvent* event) {
    const std::optional<std::uint64_t> offset = offsetAt(event->position().toPoint().y());
    if (event->button() != Qt::LeftButton || !offset) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_marker = m_work.blocks().blockAt(*offset);
    m_jump(*offset);
    m_back(); // the keys go on to the grid, which now shows the place clicked
    event->accept();
}

void OverviewStrip::keyPressEvent(QKeyEvent* event) {
    const std::size_t count = m_work.blocks().blockCount();
    // At least one block, so that the page keys still move in a short buffer: 256 blocks give 25,
    // 7 give 1.
    const std::size_t page = std::max<std::size_t>(count / 10, 1);
    const std::size_t last = count == 0 ? 0 : count - 1;
    // Tab and the dialog's mnemonics go on to the dialog; nothing else may reach the grid, which
    // would type it.
    const bool dialogs = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab ||
                         (event->modifiers() & Qt::AltModifier) != 0;
    if (dialogs) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The keypad flag is dropped so that the keypad's arrows and Enter work too. With any other
    // modifier the switch gets 0 and does nothing, yet the event is still accepted at the end and
    // goes no further.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (plain ? event->key() : 0) {
    case Qt::Key_Up:
        moveMarker(m_marker == 0 ? 0 : m_marker - 1);
        break;
    case Qt::Key_Down:
        moveMarker(std::min(m_marker + 1, last));
        break;
    case Qt::Key_PageUp:
        // Compared before subtracting, because the unsigned marker would wrap: marker 5 with a
        // page of 25 goes to 0.
        moveMarker(m_marker > page ? m_marker - page : 0);
        break;
    case Qt::Key_PageDown:
        moveMarker(std::min(m_marker + page, last));
        break;
    case Qt::Key_Home:
        moveMarker(0);
        break;
    case Qt::Key_End:
        moveMarker(last);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (count != 0) {
            m_jump(m_work.blocks().rangeOf(m_marker).begin);
        }
        m_back();
        break;
    case Qt::Key_Escape:
        m_back();
        break;
    default:
        break;
    }
    event->accept();
}

void OverviewStrip::moveMarker(std::size_t block) {
    m_marker = block;
    // Runs first, so that the marker is within range before its text is read. The announcement
    // follows even if the marker stayed, so Up on the first block repeats that block.
    afterChange();
    // Qt's bridge sends a changed description in a form Orca cannot speak: say it instead.
    Announce(markerText());
}

void OverviewStrip::afterChange() {
    const std::size_t count = m_work.blocks().blockCount();
    // The block count can shrink under the marker: marker 40 with 10 blocks left becomes 9.
    m_marker = count == 0 ? 0 : std::min(m_marker, count - 1);
    update();
    // The work's signal also arrives when the marker has not moved, so the event goes out only if
    // it differs from m_told. The value counts from 1, as currentValue does.
    if (m_marker != m_told && QAccessible::isActive()) {
        QAccessibleValueChangeEvent value(this, static_cast<qulonglong>(m_marker + 1));
        QAccessible::updateAccessibility(&value);
    }
    // Kept current even while accessibility is inactive, so that a reader started later is not
    // told of an old move.
    m_told = m_marker;
}

void OverviewStrip::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    m_marker = m_work.blocks().blockAt(m_visible.begin); // start where the grid is
    afterChange();
}

void OverviewStrip::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

} // namespace bytegrid
