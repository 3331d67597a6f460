#include "bytegrid/gui/GridView.h"

#include "bytegrid/gui/GridAccessible.h"

#include "bytegrid/core/SearchText.h"

#include "bytegrid/gui/CharEditor.h"
#include "bytegrid/gui/CursorCell.h"
#include "bytegrid/gui/GridContextMenu.h"
#include "bytegrid/gui/GridPainter.h"
#include "bytegrid/gui/KeysWindow.h"
#include "bytegrid/gui/Navigator.h"
#include "bytegrid/gui/ToolKeys.h"
#include "bytegrid/gui/UndoController.h"
#include "bytegrid/gui/ValueEditor.h"
#include "platform/win/ActivationSync.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace bytegrid {

namespace {

constexpr int kWheelRowsPerNotch = 3;
constexpr int kWheelNotch = 120;

QString printableCharacters() {
    QString all;
    for (char c = 0x20; c < 0x7F; ++c) {
        all += QLatin1Char(c);
    }
    return all;
}

// Whether a string of n printable characters is exactly n cells wide in the font, so that a
// row can be drawn as one string.
bool fillsCellsExactly(const QFont& font, int cellWidth) {
    const QString all = printableCharacters();
    const qreal width = QFontMetricsF(font).horizontalAdvance(all);
    return std::abs(width - static_cast<qreal>(all.size() * cellWidth)) < 0.01;
}

} // namespace

// The status row's continuation under the vertical scroll bar, so that the bar ends above the
// status row.
class GridView::StatusCorner final : public QWidget {
public:
    explicit StatusCorner(GridView& view) : QWidget(&view), m_view(view) {}

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        const GridColours colours = m_view.colours();
        QPainter painter(this);
        painter.fillRect(rect(), colours.bandBack);
        painter.setPen(colours.bandText);
        painter.drawLine(0, 0, width() - 1, 0);
    }

private:
    GridView& m_view;
};

GridView::GridView(std::shared_ptr<Document> document, std::shared_ptr<Layout> layout,
                   QWidget* parent)
    : QAbstractScrollArea(parent), m_document(std::move(document)), m_layout(std::move(layout)),
      m_session(std::make_unique<EditSession>(m_document, m_layout)),
      m_searchSession(std::make_unique<SearchSession>(*m_session)),
      m_clipboard(std::make_unique<ClipboardController>(*m_session, m_upperCase)),
      m_search(std::make_unique<SearchController>(
          *m_searchSession,
          [this](const QString& title, const QString& label,
                 const QString& initial) -> std::optional<QString> {
              QInputDialog dialog(this);
              dialog.setWindowTitle(title);
              dialog.setLabelText(label);
              dialog.setInputMode(QInputDialog::TextInput);
              if (auto* edit = dialog.findChild<QLineEdit*>()) {
                  edit->setMaxLength(kSearchFieldUnits); // a longer paste is refused, not cut
              }
              dialog.setTextValue(initial);
              const bool ok = dialog.exec() == QDialog::Accepted;
              const QString text = dialog.textValue();
              // Where no window manager hands the focus back, the keys would go nowhere.
              window()->activateWindow();
              win::FollowWindowSystemActivation(window());
              setFocus(Qt::OtherFocusReason);
              return ok ? std::optional(text) : std::nullopt;
          },
          this)) {
    m_changeQuestion = [this](const QString& question) { return askInBox(this, question); };
    m_document->setIrreversibleConsent(
        [this] { return m_changeQuestion(QString::fromLatin1(kIrreversibleQuestion)); });
    InstallGridAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    // Always shown, so that the width left for automatic columns does not depend on the rows
    // those columns make.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_statusCorner = new StatusCorner(*this); // owned by the scroll bar's container
    addScrollBarWidget(m_statusCorner, Qt::AlignBottom);
    m_statusRow = new StatusRow(viewport()); // owned by the viewport
    m_overviewWork = std::make_unique<OverviewWork>(m_document);
    m_overview = new OverviewStrip(
        *m_overviewWork,
        [this](std::uint64_t offset) {
            (void)m_session->goTo(offset);
            setFirstRow(offset / m_layout->bytesPerRow()); // there at the top
            afterCommand();
        },
        [this] { setFocus(Qt::OtherFocusReason); }, this);
    setViewportMargins(0, 0, OverviewStrip::kWidth, 0); // its room, between rows and scroll bar
    m_overviewFoot = new StatusCorner(*this);           // the status row goes on under the strip
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setToolTip(QString::fromLatin1(kCommandsTip));
    const auto own = [this](std::unique_ptr<KeyController> controller) {
        m_chain.push_back(controller.get());
        m_controllers.push_back(std::move(controller));
    };
    own(std::make_unique<Navigator>(*m_session,
                                    [this] { return static_cast<std::uint64_t>(visibleRows()); }));
    own(std::make_unique<UndoController>(*m_session));
    m_tools = std::make_unique<ToolSet>(*m_session, m_document, *this, [this] { afterCommand(); });
    std::vector<ToolKeys::Binding> toolKeys{
        {Qt::Key_I, Qt::ControlModifier, [this] { (void)showInspector(); }},
        {Qt::Key_H, Qt::ControlModifier, [this] { (void)showReplace(); }},
        {Qt::Key_F1, Qt::NoModifier, [this] { (void)showKeys(); }},
        // A screen reader keeps Insert for itself: the mode has a second key.
        {Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier,
         [this] { m_session->toggleInsertMode(); }},
        {Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier, [this] { SpeakWhereAmI(this); }},
        {Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier,
         [this] { m_overview->setFocus(Qt::ShortcutFocusReason); }},
        {Qt::Key_F10, Qt::ShiftModifier,
         [this] { createContextMenu()->exec(keyboardMenuPosition(*this)); }},
    };
    for (ToolKeys::Binding& binding : m_tools->bindings()) {
        toolKeys.push_back(std::move(binding));
    }
    own(std::make_unique<ToolKeys>(std::move(toolKeys)));
    m_chain.push_back(m_search.get());
    // The clipboard before the value editor: Shift+Insert and Shift+Delete are its own.
    m_chain.push_back(m_clipboard.get());
    own(std::make_unique<ValueEditor>(*m_session));
    own(std::make_unique<CharEditor>(*m_session));
    setAppearance(m_appearance);
}

GridView::~GridView() {
    m_document->setIrreversibleConsent({}); // the document may outlive the view
    delete m_overview;
    m_overviewWork.reset();
    delete m_inspector.data();
    delete m_replace.data();
    delete m_keys.data();
    m_tools.reset();
}

KeysWindow& GridView::showKeys() {
    if (!m_keys) {
        m_keys = new KeysWindow(this, window());
    }
    m_keys->show();
    m_keys->raise();
    m_keys->activateWindow();
    m_keys->table()->setFocus(Qt::OtherFocusReason);
    return *m_keys;
}

ReplaceWindow& GridView::showReplace() {
    if (!m_replace) {
        m_replace = new ReplaceWindow(*m_searchSession, this, window(), [this] { afterCommand(); });
    }
    m_replace->show();
    m_replace->raise();
    m_replace->activateWindow();
    m_replace->findField()->setFocus(Qt::OtherFocusReason);
    m_replace->findField()->selectAll();
    return *m_replace;
}

ValueInspector& GridView::showInspector() {
    if (!m_inspector) {
        m_inspector = new ValueInspector(*m_session, this, window(), [this] { afterCommand(); });
    }
    m_inspector->show();
    m_inspector->raise();
    m_inspector->activateWindow();
    m_inspector->field(kValueFields.front())->setFocus(Qt::OtherFocusReason); // top first
    return *m_inspector;
}

void GridView::updateTools() {
    if (m_inspector && m_inspector->isVisible()) {
        m_inspector->refresh();
    }
    m_tools->refresh();
}

void GridView::setSearchPrompt(SearchController::Prompt prompt) {
    m_search->setPrompt(std::move(prompt));
}

QFont GridView::fontFor(int pixelHeight) {
    QFont font = fixedPitchFont();
    // The height is the line's: the largest font whose lines fit in it. That keeps the grid's
    // default row (address, eight bytes, their text) within the default window.
    const int lineHeight = std::max(pixelHeight, 1);
    int size = lineHeight;
    for (; size > 1; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= lineHeight) {
            break;
        }
    }
    font.setPixelSize(size);
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(QLatin1Char('0'));
    const QString all = printableCharacters();
    if (std::abs(metrics.horizontalAdvance(all) - all.size() * advance) < 0.01) {
        // One advance for all: spacing makes it the whole pixels of a cell.
        font.setLetterSpacing(QFont::AbsoluteSpacing, cellSizeOf(font).width() - advance);
    }
    return font;
}

QFont GridView::fixedPitchFont() {
    // A platform theme may hand out its proportional general font as the fixed one.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    if (QFontInfo(font).fixedPitch()) {
        font.setFixedPitch(true);
        return font;
    }
    QFont fallback(QStringLiteral("DejaVu Sans Mono")); // the package recommends it
    fallback.setStyleHint(QFont::Monospace);
    fallback.setFixedPitch(true);
    if (QFontInfo(fallback).fixedPitch()) {
        return fallback;
    }
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        if (QFontDatabase::isFixedPitch(family)) {
            fallback.setFamily(family);
            if (QFontInfo(fallback).fixedPitch()) {
                return fallback;
            }
        }
    }
    return font; // no fixed-pitch font at all: cellSizeOf sizes the cells for the hex digits
}

QSize GridView::cellSizeOf(const QFont& font) {
    // A fixed-pitch font has one advance for every character. A proportional last resort gets
    // cells as wide as its widest hex digit, so that rows keep their width; its other
    // characters are drawn one per cell.
    const QFontMetrics metrics(font);
    const QString characters =
        QFontInfo(font).fixedPitch() ? printableCharacters() : QStringLiteral("0123456789ABCDEF");
    int width = 1;
    for (const QChar c : characters) {
        width = std::max(width, metrics.horizontalAdvance(c));
    }
    return QSize(width, std::max(metrics.height(), 1));
}

int GridView::viewportWidthFor(int outerWidth, bool sunkenBorder) {
    const QStyle* style = QApplication::style();
    const int frame = sunkenBorder ? style->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    const int bar = style->pixelMetric(QStyle::PM_ScrollBarExtent);
    return std::max(outerWidth - 2 * frame - bar - OverviewStrip::kWidth, 0);
}

void GridView::setAppearance(const Appearance& appearance) {
    m_appearance = appearance;
    m_upperCase = appearance.upperCaseHex;
    setFrameStyle(appearance.sunkenBorder ? (QFrame::StyledPanel | QFrame::Sunken)
                                          : QFrame::NoFrame);
    setFont(fontFor(appearance.fontHeight));
    adoptFont(); // setFont sends no change when the font is the same
}

void GridView::adoptFont() {
    const QSize cell = cellSizeOf(font());
    m_layout->setCellSize(cell.width(), cell.height());
    m_exactCells = fillsCellsExactly(font(), cell.width());
    m_statusCorner->setFixedHeight(m_layout->statusHeight());
    refresh();
}

void GridView::refresh() {
    syncLayout();
    // Taken before the scroll range changes: a shorter range moves the bar and with it the spot.
    const bool reshaped = shape() != m_shape;
    const std::int64_t row = m_cursorRow;
    const int x = m_cursorX;
    updateScrollBars();
    if (reshaped) {
        restoreCursorSpot(row, x);
    }
    rememberCursorSpot();
    updateStatus();
    viewport()->update();
    m_statusCorner->update();
    updateTools();
    placeOverview();
    AnnounceGridChange(this);
}

void GridView::placeOverview() {
    m_overviewWork->sync();
    const QRect rows = viewport()->geometry();
    const int strip = std::max(rows.height() - m_layout->statusHeight(), 0);
    m_overview->setGeometry(rows.right() + 1, rows.top(), OverviewStrip::kWidth, strip);
    m_overviewFoot->setGeometry(rows.right() + 1, rows.top() + strip, OverviewStrip::kWidth,
                                rows.height() - strip);
}

void GridView::updateStatus() {
    const QSize size = viewport()->size();
    m_statusRow->setGeometry(GridPainter::statusRect(*m_layout, size));
    m_statusRow->setLine(
        GridPainter::statusOf(*m_session, size.width(), m_appearance.upperCaseHex));
}

void GridView::syncLayout() {
    m_session->sync();
    m_layout->setViewportWidth(viewportWidthFor(width(), m_appearance.sunkenBorder));
}

int GridView::visibleRows() const {
    const QRect rows = GridPainter::rowsRect(*m_layout, viewport()->size());
    return std::max(1, rows.height() / m_layout->rowHeight());
}

std::uint64_t GridView::maxFirstRow() const {
    const std::uint64_t rows = m_layout->displayedRowCount();
    const auto visible = static_cast<std::uint64_t>(visibleRows());
    return rows > visible ? rows - visible : 0;
}

void GridView::updateScrollBars() {
    const ScrollMapping mapping = verticalMapping();
    m_scrolledLength = m_layout->dataLength();
    m_scrolledRows = m_layout->displayedRowCount();
    m_firstRow = std::min(m_firstRow, maxFirstRow());
    {
        QScrollBar* bar = verticalScrollBar();
        const QSignalBlocker blocker(bar);
        bar->setRange(0, mapping.maximum());
        const int page = visibleRows();
        bar->setPageStep(mapping.isScaled() ? std::max(1, mapping.valueFor(page)) : page);
        bar->setSingleStep(1);
        bar->setValue(mapping.valueFor(m_firstRow));
    }
    // Not blocked: the scroll area shows or hides this bar on its range signal.
    QScrollBar* bar = horizontalScrollBar();
    bar->setRange(0, std::max(0, m_layout->contentWidth() - viewport()->width()));
    bar->setPageStep(std::max(1, viewport()->width() - m_layout->pinnedWidth()));
    bar->setSingleStep(m_layout->cellWidth());
}

void GridView::setFirstRow(std::uint64_t row) {
    m_firstRow = std::min(row, maxFirstRow());
    QScrollBar* bar = verticalScrollBar();
    const QSignalBlocker blocker(bar);
    bar->setValue(verticalMapping().valueFor(m_firstRow));
    rememberCursorSpot();
    viewport()->update();
}

void GridView::scrollContentsBy(int /*dx*/, int dy) {
    if (dy != 0) {
        m_firstRow = verticalMapping().rowFor(verticalScrollBar()->value());
    }
    rememberCursorSpot();
    viewport()->update();
}

int GridView::viewportX(int contentX) const {
    return contentX < m_layout->pinnedWidth() ? contentX
                                              : contentX - horizontalScrollBar()->value();
}

std::int64_t GridView::contentX(int viewportX) const {
    return viewportX < m_layout->pinnedWidth()
               ? viewportX
               : static_cast<std::int64_t>(viewportX) + horizontalScrollBar()->value();
}

GridView::Shape GridView::shape() const {
    return Shape{m_layout->bytesPerRow(), m_layout->unitBytes(), m_layout->unitX(0),
                 m_layout->showsAscii(),  m_layout->cellWidth(), m_layout->rowHeight()};
}

int GridView::cursorContentX() const {
    const GridPosition& cursor = m_session->cursor();
    return cursor.area == Area::Ascii ? m_layout->asciiCellX(cursor.offset)
                                      : m_layout->digitX(cursor.offset, cursor.nibble);
}

void GridView::rememberCursorSpot() {
    m_shape = shape();
    const std::uint64_t row = m_layout->rowOf(m_session->cursor().offset);
    m_cursorRow =
        row >= m_firstRow
            ? static_cast<std::int64_t>(std::min<std::uint64_t>(row - m_firstRow, INT32_MAX))
            : -1;
    m_cursorX = viewportX(cursorContentX());
}

void GridView::restoreCursorSpot(std::int64_t screenRow, int screenX) {
    // The same row on screen, or the nearest one in view...
    const std::uint64_t row = m_layout->rowOf(m_session->cursor().offset);
    const auto onScreen = static_cast<std::uint64_t>(
        std::clamp<std::int64_t>(screenRow, 0, std::max(visibleRows() - 1, 0)));
    setFirstRow(row >= onScreen ? row - onScreen : 0);
    // ...and the same x, as far as the scroll range allows and without hiding the start of
    // the cursor's own unit (its digit may now be the unit's last); showCursor() sees to the
    // rest.
    QScrollBar* bar = horizontalScrollBar();
    const GridPosition& cursor = m_session->cursor();
    const auto unit = static_cast<std::uint64_t>(m_layout->unitBytes());
    const int unitLeft = cursor.area == Area::Ascii
                             ? m_layout->asciiCellX(cursor.offset)
                             : m_layout->digitX(cursor.offset / unit * unit + unit - 1, 0);
    const int pinned = m_layout->pinnedWidth();
    const int target = std::min(cursorContentX() - screenX, unitLeft - pinned);
    bar->setValue(std::clamp(target, bar->minimum(), bar->maximum()));
    showCursor();
}

void GridView::showCursor() {
    const GridPosition& cursor = m_session->cursor();
    const std::uint64_t row = m_layout->rowOf(cursor.offset);
    const auto visible = static_cast<std::uint64_t>(visibleRows());
    if (row < m_firstRow) {
        setFirstRow(row);
    } else if (row >= m_firstRow + visible) {
        setFirstRow(row - visible + 1);
    }
    // Sideways, the cells scroll only under what the pinned address column leaves.
    const int x = cursorContentX();
    const int pinned = m_layout->pinnedWidth();
    QScrollBar* bar = horizontalScrollBar();
    const int width = viewport()->width();
    if (x - pinned < bar->value()) {
        bar->setValue(std::max(x - pinned, 0));
    } else if (x + m_layout->cellWidth() > bar->value() + width) {
        bar->setValue(x + m_layout->cellWidth() - width);
    }
}

void GridView::afterCommand() {
    syncLayout();
    if (m_layout->dataLength() != m_scrolledLength ||
        m_layout->displayedRowCount() != m_scrolledRows) {
        updateScrollBars();
    }
    showCursor();
    rememberCursorSpot();
    updateStatus();
    viewport()->update();
    updateTools();
    AnnounceGridChange(this, GridChange::Command);
}

GridColours GridView::colours() const {
    const QPalette::ColorGroup group = !isEnabled()       ? QPalette::Disabled
                                       : isActiveWindow() ? QPalette::Active
                                                          : QPalette::Inactive;
    return gridColours(palette(), group, m_appearance);
}

void GridView::paintEvent(QPaintEvent* event) {
    syncLayout();
    if (m_layout->dataLength() != m_scrolledLength ||
        m_layout->displayedRowCount() != m_scrolledRows) {
        updateScrollBars(); // the owner resized its array behind the grid's back
        updateTools();
    }
    const GridColours colours = this->colours();

    GridFrame frame;
    frame.area = event->rect();
    frame.viewport = viewport()->size();
    frame.firstRow = m_firstRow;
    frame.dx = -horizontalScrollBar()->value();
    frame.ascent = QFontMetrics(font()).ascent();
    frame.focused = hasFocus();
    frame.focusRectangle = m_appearance.focusRectangle;
    frame.upperCase = m_appearance.upperCaseHex;
    frame.exactCells = m_exactCells;

    QPainter painter(viewport());
    painter.setFont(font());
    GridPainter gridPainter(painter, *m_session, colours, frame);
    m_lastPaintedRows = gridPainter.paint();
    updateStatus();  // what was painted, also after a change behind the grid's back
    placeOverview(); // the viewport's height changes with the horizontal scroll bar
    const std::uint64_t perRow = m_layout->bytesPerRow();
    const std::uint64_t length = m_layout->dataLength();
    m_overview->setVisibleRange(ByteRange{
        std::min(m_firstRow * perRow, length),
        std::min((m_firstRow + static_cast<std::uint64_t>(visibleRows())) * perRow, length)});
}

bool GridView::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::ThemeChange) {
        setFont(fontFor(m_appearance.fontHeight)); // the desktop's fixed font may be another
    }
    return QAbstractScrollArea::event(event);
}

void GridView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:
        viewport()->update();
        m_statusCorner->update();
        m_overviewFoot->update();
        break;
    case QEvent::StyleChange:
        // The frame and the scroll bar may have changed width, and with them the columns.
        refresh();
        break;
    case QEvent::FontChange:
        adoptFont();
        break;
    default:
        break;
    }
}

void GridView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    refresh();
}

void GridView::keyPressEvent(QKeyEvent* event) {
    m_session->sync();
    for (KeyController* controller : m_chain) {
        if (controller->handleKeyPress(*event)) {
            event->accept();
            afterCommand();
            return;
        }
    }
    // Not the grid's: Tab, Enter, Escape and the rest go on to the dialog.
    event->ignore();
}

std::optional<GridPosition> GridView::placeAt(QPoint point) const {
    const QRect rows = GridPainter::rowsRect(*m_layout, viewport()->size());
    if (!rows.contains(point)) {
        return std::nullopt;
    }
    const std::int64_t y =
        static_cast<std::int64_t>(m_firstRow) * m_layout->rowHeight() + (point.y() - rows.top());
    return m_layout->positionAt(contentX(point.x()), y);
}

GridPosition GridView::nearestPlace(QPoint point, Area area) const {
    const QRect rows = GridPainter::rowsRect(*m_layout, viewport()->size());
    // Over the pinned address column, the nearest cell is the first one in view.
    const std::int64_t x = contentX(std::max(point.x(), m_layout->pinnedWidth()));
    const std::int64_t y = static_cast<std::int64_t>(m_firstRow) * m_layout->rowHeight() +
                           std::clamp(point.y(), rows.top(), rows.bottom()) - rows.top();
    return m_layout->nearestPosition(x, y, area);
}

void GridView::mousePressEvent(QMouseEvent* event) {
    m_session->sync();
    const QPoint point = event->position().toPoint();
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    std::optional<GridPosition> place = placeAt(point);
    if (!place && GridPainter::rowsRect(*m_layout, viewport()->size()).contains(point)) {
        // Between cells: the nearest place of the column the point is over.
        const std::int64_t x = contentX(point.x());
        const bool ascii =
            m_layout->showsAscii() &&
            x >= m_layout->asciiX(0) - Layout::kAsciiGapCells * m_layout->cellWidth() / 2;
        place = nearestPlace(point, ascii ? Area::Ascii : Area::Hex);
    }
    if (!place) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_session->moveTo(*place, shift);
        m_dragging = !shift;
    } else if (event->button() == Qt::RightButton) {
        // A right click inside the selection keeps it for the context menu.
        const std::optional<ByteRange> selection = m_session->selection();
        if (!selection || !selection->contains(place->offset)) {
            m_session->moveTo(*place, false);
        }
    }
    event->accept();
    afterCommand();
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging || (event->buttons() & Qt::LeftButton) == 0) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const QRect rows = GridPainter::rowsRect(*m_layout, viewport()->size());
    // Dragging past the top or bottom scrolls a row at a time.
    if (point.y() < rows.top() && m_firstRow > 0) {
        setFirstRow(m_firstRow - 1);
    } else if (point.y() > rows.bottom()) {
        setFirstRow(m_firstRow + 1);
    }
    m_session->dragTo(nearestPlace(point, m_session->cursor().area));
    event->accept();
    afterCommand();
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    m_dragging = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void GridView::wheelEvent(QWheelEvent* event) {
    const int rows = event->angleDelta().y() / kWheelNotch * kWheelRowsPerNotch;
    if (rows > 0) {
        setFirstRow(m_firstRow -
                    std::min<std::uint64_t>(m_firstRow, static_cast<std::uint64_t>(rows)));
    } else if (rows < 0) {
        setFirstRow(m_firstRow + static_cast<std::uint64_t>(-rows));
    }
    event->accept();
}

std::unique_ptr<QMenu> GridView::createContextMenu() {
    ToolWindows tools;
    tools.inspector = [this] { (void)showInspector(); };
    tools.replace = [this] { (void)showReplace(); };
    tools.checksums = [this] { (void)m_tools->showChecksums(); };
    tools.byteOperation = [this] { (void)m_tools->showByteOperation(); };
    tools.strings = [this] { (void)m_tools->showStrings(); };
    tools.statistics = [this] { (void)m_tools->showStatistics(); };
    tools.bookmarks = [this] { (void)m_tools->showBookmarks(); };
    tools.toggleBookmark = [this] { (void)m_tools->bookmarks().toggle(); };
    tools.keys = [this] { (void)showKeys(); };
    return bytegrid::createContextMenu(
        *m_session, *m_clipboard, *m_search, tools, [this] { afterCommand(); }, this);
}

void GridView::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu = createContextMenu();
    // From the keyboard (the Menu key) at the cursor, not at the mouse pointer.
    menu->exec(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                           : keyboardMenuPosition(*this));
    event->accept();
}

void GridView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void GridView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace bytegrid
