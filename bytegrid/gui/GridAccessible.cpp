/*
 * Presents the grid to Qt's accessibility as a one-row text and a numeric value, and speaks
 * changes as phrases. Queries are answered from the view's present session and document, with text
 * positions counted along the spoken form of the cursor's row. Announcements work differently: a
 * snapshot kept as a child of the view is compared with the present state, the differences are
 * joined into one phrase, and the snapshot is replaced. The factory must be installed before Qt
 * can create these interfaces for grid views.
 */
#include "bytegrid/gui/GridAccessible.h"

#include "bytegrid/core/SpokenCursor.h"
#include "bytegrid/core/SpokenRow.h"
#include "bytegrid/gui/Announcer.h"
#include "bytegrid/gui/GridPainter.h"
#include "bytegrid/gui/GridView.h"

#include <QAccessible>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace bytegrid {
namespace {

// Null for an object of another class leaves Qt free to try its other factories.
QAccessibleInterface* gridFactory(const QString&, QObject* object) {
    if (auto* view = qobject_cast<GridView*>(object)) {
        return new GridAccessible(view); // owned by Qt's accessibility cache
    }
    return nullptr;
}

// What the reader was last told of a view, so that only changes are told again.
class SpokenState final : public QObject {
public:
    explicit SpokenState(QObject* view) : QObject(view) {}

    // False until the first announcement has filled the snapshot; until then there is nothing to
    // compare with.
    bool known = false;
    bool hasBuffer = false;
    GridPosition cursor;
    std::optional<ByteRange> selection;
    bool insertMode = false;
    std::uint64_t length = 0;
    std::uint64_t historyState = 0;
    std::string unit; // the unit at the cursor
    std::string message;
    std::uint64_t messagesGiven = 0;
};

// Finds the view's snapshot or creates it on first use. SpokenState has no Q_OBJECT, so
// dynamic_cast is what tells it from the view's other children.
SpokenState* stateOf(GridView* view) {
    for (QObject* child : view->children()) {
        if (auto* state = dynamic_cast<SpokenState*>(child)) {
            return state;
        }
    }
    return new SpokenState(view); // owned by the view
}

bool hasText(const GridView& view) {
    return view.document().hasBuffer();
}

std::uint64_t cursorRow(const GridView& view) {
    return view.session().layout().rowOf(view.session().cursor().offset);
}

// Cuts the selection down to what falls in the cursor's row, in the area the cursor is in, because
// that row is the whole text a reader knows.
std::optional<TextSpan> selectionInRow(const GridView& view) {
    const std::optional<ByteRange> selected = view.session().selection();
    if (!hasText(view) || !selected) {
        return std::nullopt;
    }
    return spokenSelection(view.session().layout(), cursorRow(view), *selected,
                           view.session().cursor().area);
}

QVariant unitValue(const GridView& view) {
    const Layout& layout = view.session().layout();
    const auto unitBytes = static_cast<std::uint64_t>(layout.unitBytes());
    // Rounds down to the start of the unit: offset 7 with 4-byte units reads from 4.
    const std::uint64_t start = view.session().cursor().offset / unitBytes * unitBytes;
    std::byte bytes[4] = {};
    // The read may return fewer bytes than a unit near the end of the buffer; the value is then
    // built from those alone.
    const std::size_t count =
        view.document().read(start, std::span(bytes).first(static_cast<std::size_t>(unitBytes)));
    if (!hasText(view) || count == 0) {
        return {};
    }
    qulonglong value = 0;
    // Goes from the last byte to the first, so the bytes 34 12 give 0x12, then 0x12 << 8 | 0x34 =
    // 0x1234.
    for (std::size_t i = count; i-- > 0;) { // little-endian, as the view shows it
        value = value << 8 | std::to_integer<unsigned>(bytes[i]);
    }
    return value;
}

QString spokenText(const GridView& view) {
    if (!hasText(view)) {
        return {};
    }
    return QString::fromStdString(spokenRowText(view.document(), view.session().layout(),
                                                cursorRow(view), view.appearance().upperCaseHex));
}

} // namespace

std::string accessibleValueOf(const GridView& view) {
    const Document& document = view.document();
    if (!document.hasBuffer()) {
        return "No buffer";
    }
    const std::uint64_t offset = view.session().cursor().offset;
    // Large enough for the longest result: 16 hex digits, 20 decimal digits and the words around
    // them come to 65 characters and the terminator.
    char text[96];
    if (const std::optional<std::byte> value = document.byteAt(offset)) {
        std::snprintf(text, sizeof text, "Offset %08llX (%llu), value %02X",
                      static_cast<unsigned long long>(offset),
                      static_cast<unsigned long long>(offset), std::to_integer<unsigned>(*value));
    } else {
        std::snprintf(text, sizeof text, "Offset %08llX (%llu), end of the buffer",
                      static_cast<unsigned long long>(offset),
                      static_cast<unsigned long long>(offset));
    }
    return text;
}

GridAccessible::GridAccessible(GridView* view)
    : QAccessibleWidget(view, QAccessible::EditableText, QStringLiteral("Byte grid")) {}

QAccessible::State GridAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    const bool editable = view()->session().canEdit();
    s.editable = editable;
    s.readOnly = !editable;
    // The text is a single row, however many rows the grid shows.
    s.multiLine = false;
    return s;
}

GridView* GridAccessible::view() const {
    return static_cast<GridView*>(widget());
}

QString GridAccessible::rowText() const {
    return spokenText(*view());
}

QString GridAccessible::text(QAccessible::Text t) const {
    // Only the value and the description are worked out here. Other kinds, such as the name given
    // to the constructor, go to the base class.
    switch (t) {
    case QAccessible::Value:
        return QString::fromStdString(accessibleValueOf(*view()));
    case QAccessible::Description:
        switch (view()->session().layout().unitSize()) {
        case UnitSize::Byte:
            return QStringLiteral("Bytes");
        case UnitSize::Word:
            return QStringLiteral("Words");
        case UnitSize::DoubleWord:
            return QStringLiteral("Double words");
        }
        return {};
    default:
        return QAccessibleWidget::text(t);
    }
}

void* GridAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The casts matter: each interface is a separate base at its own address within the object,
    // and the caller gets a bare void pointer that it takes for exactly that base.
    switch (type) {
    case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface*>(this);
    case QAccessible::ValueInterface:
        return static_cast<QAccessibleValueInterface*>(this);
    default:
        return QAccessibleWidget::interface_cast(type);
    }
}

// There is at most one selection, so an index other than 0 gives the empty range 0 to 0, as does a
// row the selection does not touch.
void GridAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    const std::optional<TextSpan> span = selectionInRow(*view());
    const bool has = span && selectionIndex == 0;
    *startOffset = has ? span->start : 0;
    *endOffset = has ? span->end : 0;
}

int GridAccessible::selectionCount() const {
    return selectionInRow(*view()) ? 1 : 0;
}

int GridAccessible::cursorPosition() const {
    if (!hasText(*view())) {
        return 0;
    }
    return spokenPositionOf(view()->session().layout(), view()->session().cursor());
}

// The position counts within the cursor's present row, so a reader can move the cursor along that
// row but not to another. A position that placeAtSpoken maps to no place is ignored.
void GridAccessible::setCursorPosition(int position) {
    GridView* grid = view();
    if (!hasText(*grid)) {
        return;
    }
    if (const std::optional<GridPosition> place =
            placeAtSpoken(grid->session().layout(), cursorRow(*grid), position)) {
        grid->session().moveTo(*place, false);
        grid->showCursor();
        grid->viewport()->update();
        AnnounceGridChange(grid);
    }
}

// A negative end means the end of the row. The start is clamped first because it is the lower
// bound for the end: in a row of 10 characters, 4 to -1 gives the last six, and 8 to 3 gives an
// empty string.
QString GridAccessible::text(int startOffset, int endOffset) const {
    const QString row = rowText();
    startOffset = std::clamp(startOffset, 0, static_cast<int>(row.size()));
    endOffset = endOffset < 0 ? static_cast<int>(row.size())
                              : std::clamp(endOffset, startOffset, static_cast<int>(row.size()));
    return row.mid(startOffset, endOffset - startOffset);
}

int GridAccessible::characterCount() const {
    return static_cast<int>(rowText().size());
}

// Gives screen coordinates, unlike cursorCellRect. The result is empty for an offset outside the
// text, the one just past its end included, and when the cursor's row is scrolled out of view.
QRect GridAccessible::characterRect(int offset) const {
    GridView* grid = view();
    const Layout& layout = grid->session().layout();
    const std::uint64_t row = cursorRow(*grid);
    if (offset < 0 || offset >= characterCount() || row < grid->firstRow() ||
        row >= grid->firstRow() + static_cast<std::uint64_t>(grid->visibleRows())) {
        return {};
    }
    const QRect rows = GridPainter::rowsRect(layout, grid->viewport()->size());
    const int x = grid->viewportX((offset + Layout::kMarginCells) * layout.cellWidth());
    const int y = rows.top() + static_cast<int>(row - grid->firstRow()) * layout.rowHeight();
    const QRect cell(x, y, layout.cellWidth(), layout.rowHeight());
    return QRect(grid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

// Tries each character's rectangle in turn, so hit testing cannot disagree with characterRect.
// Points on rows other than the cursor's give -1.
int GridAccessible::offsetAtPoint(const QPoint& point) const {
    for (int offset = 0, count = characterCount(); offset < count; ++offset) {
        if (characterRect(offset).contains(point)) {
            return offset;
        }
    }
    return -1;
}

void GridAccessible::scrollToSubstring(int, int) {
    view()->showCursor(); // the text is the cursor's row
}

QString GridAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // One run over the whole row: a reader that joins the runs of a line to speak it would
    // otherwise stop one character short of its end.
    const int count = characterCount();
    // An offset outside the text gets an empty run at that same offset.
    const bool inside = offset >= 0 && offset < count;
    *startOffset = inside ? 0 : offset;
    *endOffset = inside ? count : offset;
    return {};
}

QVariant GridAccessible::currentValue() const {
    return unitValue(*view());
}

QVariant GridAccessible::maximumValue() const {
    const int bits = 8 * view()->session().layout().unitBytes();
    // The shift is done in 64 bits because a 4-byte unit shifts by 32, which a 32-bit integer
    // cannot do. The results are 255, 65535 and 4294967295 for units of 1, 2 and 4 bytes.
    return static_cast<qulonglong>((std::uint64_t{1} << bits) - 1);
}

QVariant GridAccessible::minimumValue() const {
    return 0;
}

QVariant GridAccessible::minimumStepSize() const {
    return 1;
}

void InstallGridAccessibility() {
    // The static's initialiser runs once however often this is called, so the factory is not
    // registered twice.
    static const bool installed = [] {
        QAccessible::installFactory(&gridFactory);
        return true;
    }();
    (void)installed;
}

// Gathers the parts of the phrase in speaking order: message, mode, then at most one of typed
// unit, selection or place. The snapshot must be read for all of them before it is overwritten.
void AnnounceGridChange(GridView* view, GridChange change) {
    // Kept up even while no reader listens: a reader that starts later hears the changes from
    // the present state on.
    SpokenState* last = stateOf(view);
    const EditSession& session = view->session();
    const Document& document = view->document();
    const Layout& layout = session.layout();
    const bool upper = view->appearance().upperCaseHex;
    const bool has = document.hasBuffer();
    const GridPosition cursor = session.cursor();
    const std::optional<ByteRange> selection = session.selection();
    const std::uint64_t length = document.length();
    const std::uint64_t historyState = document.history().state();
    const std::string unit = has ? spokenUnit(document, layout, cursor.offset, upper) : "";
    const std::string& message = session.message();

    std::vector<std::string> parts;
    // A message given again (the same refusal twice) is said again; one left from an earlier
    // command is not.
    if (!message.empty() && (session.messagesGiven() != last->messagesGiven ||
                             (change == GridChange::State && message != last->message))) {
        std::string said = message;
        // The cast keeps toupper defined for bytes above 0x7F, which a signed char would pass as
        // negative numbers.
        said[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(said[0])));
        parts.push_back(said);
    }
    // The first call, and a call where a buffer has just come or gone, can speak only the message;
    // the rest is recorded silently.
    if (last->known && has && last->hasBuffer) {
        if (session.insertMode() != last->insertMode) {
            parts.emplace_back(session.insertMode() ? "Insert" : "Overwrite");
        }
        // The last test reads the unit at the old cursor place again and compares it with the text
        // kept for it, which notices changed bytes even when length and history state are the
        // same.
        const bool edited = length != last->length || historyState != last->historyState ||
                            spokenUnit(document, layout, last->cursor.offset, upper) != last->unit;
        // Typing moves the cursor on by a digit or a byte; an undo that takes it back is no
        // typing.
        const bool movedOn =
            cursor.offset > last->cursor.offset ||
            (cursor.offset == last->cursor.offset && cursor.nibble > last->cursor.nibble);
        // With 2-byte units a move from offset 4 to 6 counts as typing and one to 7 does not.
        // Testing movedOn first keeps the unsigned subtraction from wrapping on a move backwards.
        const bool typedOn = movedOn && cursor.offset - last->cursor.offset <=
                                            static_cast<std::uint64_t>(layout.unitBytes());
        if (edited && typedOn && !selection) {
            // Typing: the unit it changed, which the cursor may have left.
            const std::string now = spokenUnit(document, layout, last->cursor.offset, upper);
            // When the old place yields no text any more, the cursor's new place is spoken
            // instead.
            parts.push_back(now.empty() ? spokenPlace(document, layout, cursor, upper) : now);
        } else if (selection && selection != last->selection) {
            // A new or altered selection is spoken in place of the cursor move that came with it.
            parts.push_back(spokenSelection(*selection, upper));
        } else if (edited || cursor != last->cursor || selection != last->selection) {
            // A selection that was just cleared ends up here too, so the reader hears where the
            // cursor is.
            parts.push_back(spokenPlace(document, layout, cursor, upper));
        }
    }

    // Stored before the early return below, so a change that gave no phrase is not taken for a new
    // one at the next call.
    last->known = true;
    last->hasBuffer = has;
    last->cursor = cursor;
    last->selection = selection;
    last->insertMode = session.insertMode();
    last->length = length;
    last->historyState = historyState;
    last->unit = unit;
    last->message = message;
    last->messagesGiven = session.messagesGiven();
    if (parts.empty()) {
        return;
    }
    std::string phrase;
    for (const std::string& part : parts) {
        // The parts "Insert" and a place become one phrase with a comma between them, spoken by a
        // single Announce.
        phrase += (phrase.empty() ? "" : ", ") + part;
    }
    // Not through the text's own caret and change events: a reader would read a lone digit or
    // the whole row for them instead (Announcer.h).
    Announce(QString::fromStdString(phrase));
}

// Reads the present state alone and leaves the snapshot untouched, so the next AnnounceGridChange
// still reports what changed before this call.
void SpeakWhereAmI(GridView* view) {
    const EditSession& session = view->session();
    Announce(QString::fromStdString(
        spokenWhereAmI(view->document(), session.layout(), session.cursor(), session.selection(),
                       session.insertMode(), session.readOnly(), view->appearance().upperCaseHex)));
}

} // namespace bytegrid
