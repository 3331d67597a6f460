// The grid's widget. It paints the rows inside the viewport (never the whole buffer) below a
// header row and above a status row, both pinned, and scrolls over rows with a scroll bar that
// stays correct past 2^31 rows. Input goes to small controllers in turn (navigator, undo,
// search, clipboard, value editor, character editor), which act on the edit session; a key none of
// them takes goes on to the parent, so Tab, Enter and Escape stay the dialog's.
#pragma once

#include "bytegrid/core/Document.h"
#include "bytegrid/core/EditSession.h"
#include "bytegrid/core/Layout.h"
#include "bytegrid/core/SearchSession.h"
#include "bytegrid/gui/Appearance.h"
#include "bytegrid/gui/ChangeQuestion.h"
#include "bytegrid/gui/ClipboardController.h"
#include "bytegrid/gui/GridColours.h"
#include "bytegrid/gui/KeyController.h"
#include "bytegrid/gui/KeysWindow.h"
#include "bytegrid/gui/OverviewStrip.h"
#include "bytegrid/gui/OverviewWork.h"
#include "bytegrid/gui/ReplaceWindow.h"
#include "bytegrid/gui/ScrollMapping.h"
#include "bytegrid/gui/SearchController.h"
#include "bytegrid/gui/StatusRow.h"
#include "bytegrid/gui/ToolSet.h"
#include "bytegrid/gui/ValueInspector.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace bytegrid {

class GridView : public QAbstractScrollArea {
    Q_OBJECT

public:
    GridView(std::shared_ptr<Document> document, std::shared_ptr<Layout> layout,
             QWidget* parent = nullptr);
    ~GridView() override;

    void setAppearance(const Appearance& appearance);
    [[nodiscard]] const Appearance& appearance() const { return m_appearance; }
    // After the document or the layout changed: the scroll range and a repaint.
    void refresh();

    [[nodiscard]] const Document& document() const { return *m_document; }
    [[nodiscard]] EditSession& session() { return *m_session; }
    [[nodiscard]] const EditSession& session() const { return *m_session; }
    [[nodiscard]] SearchSession& searchSession() { return *m_searchSession; }
    [[nodiscard]] ClipboardController& clipboard() { return *m_clipboard; }
    [[nodiscard]] SearchController& search() { return *m_search; }
    // What Find and Go To ask with; by default a small modal input box over the grid.
    void setSearchPrompt(SearchController::Prompt prompt);
    // What a change that cannot be undone is asked about with; by default a question box.
    void setChangeQuestion(ChangeQuestion question) { m_changeQuestion = std::move(question); }

    [[nodiscard]] std::uint64_t firstRow() const { return m_firstRow; }
    void setFirstRow(std::uint64_t row);
    [[nodiscard]] std::uint64_t maxFirstRow() const;
    // Rows that fit between the header and the status row (at least one).
    [[nodiscard]] int visibleRows() const;
    // Rows of the buffer that the last paint event drew.
    [[nodiscard]] std::uint64_t lastPaintedRows() const { return m_lastPaintedRows; }
    // Scrolls, if need be, so that the cursor's cell is in view.
    void showCursor();
    // The viewport's x of a content x: the pinned address column does not scroll sideways.
    [[nodiscard]] int viewportX(int contentX) const;
    // Opens the value inspector over the grid's window (Ctrl+I), or brings it to the front.
    ValueInspector& showInspector();
    // The status row's accessible object, with the text it shows.
    [[nodiscard]] const StatusRow& statusRow() const { return *m_statusRow; }
    // The inspector once it has been opened; null before.
    [[nodiscard]] ValueInspector* inspector() const { return m_inspector.data(); }
    // Opens the Replace window (Ctrl+H), or brings it to the front.
    ReplaceWindow& showReplace();
    [[nodiscard]] ReplaceWindow* replaceWindow() const { return m_replace.data(); }
    // The other tool windows: checksums, byte operations.
    [[nodiscard]] ToolSet& tools() { return *m_tools; }
    // The strip beside the scroll bar that draws the whole buffer (Ctrl+Shift+W reaches it).
    [[nodiscard]] OverviewStrip& overview() { return *m_overview; }
    // Opens the list of keys and commands (F1), or brings it to the front.
    KeysWindow& showKeys();
    [[nodiscard]] KeysWindow* keysWindow() const { return m_keys.data(); }
    // The grid's tooltip: how to find its commands.
    static constexpr const char* kCommandsTip = "Right-click for commands, F1 for every key";
    // The context menu for the present state, as a right click would open it.
    [[nodiscard]] std::unique_ptr<QMenu> createContextMenu();

    // The font of a grid with the given line height, and the cell size it gives: the layout's
    // cell size is taken from here by the view and by the component alike. A fixed-pitch font
    // gets the letter spacing that makes each character exactly one cell wide.
    [[nodiscard]] static QFont fontFor(int pixelHeight);
    [[nodiscard]] static QSize cellSizeOf(const QFont& font);
    // The desktop's fixed font when it is fixed-pitch, else DejaVu Sans Mono, else any
    // fixed-pitch family there is; without one, the desktop's font as it is.
    [[nodiscard]] static QFont fixedPitchFont();
    // The viewport width of a grid window of this outer width (frame and scroll bar taken off).
    [[nodiscard]] static int viewportWidthFor(int outerWidth, bool sunkenBorder);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Cells and the drawing mode from the font in effect, then a new layout.
    void adoptFont();
    void syncLayout();
    void updateScrollBars();
    // After a command: the layout and scroll range for a new length, the cursor in view.
    void afterCommand();
    // The grid's own windows show the new state.
    void updateTools();
    // The place under a viewport point; nearest: clamp to the cells of the given area.
    [[nodiscard]] std::optional<GridPosition> placeAt(QPoint point) const;
    [[nodiscard]] GridPosition nearestPlace(QPoint point, Area area) const;
    [[nodiscard]] ScrollMapping verticalMapping() const { return ScrollMapping(maxFirstRow()); }
    // The content x of a viewport x, the inverse of viewportX().
    [[nodiscard]] std::int64_t contentX(int viewportX) const;
    // Where the cursor is on screen, kept so that a change of geometry (unit, columns, address,
    // ASCII column, font, width) shows the cursor's cell at the same place where it can.
    struct Shape {
        std::uint64_t bytesPerRow = 0;
        int unitBytes = 0;
        int hexStart = 0;
        bool ascii = false;
        int cellWidth = 0;
        int cellHeight = 0;
        bool operator==(const Shape&) const = default;
    };
    [[nodiscard]] Shape shape() const;
    [[nodiscard]] int cursorContentX() const;
    void rememberCursorSpot();
    void restoreCursorSpot(std::int64_t screenRow, int screenX);

    // The overview strip beside the scroll bar, and what it draws caught up.
    void placeOverview();
    // The status object's place and text, as the painter shows them.
    void updateStatus();

    class StatusCorner;
    [[nodiscard]] GridColours colours() const;

    std::shared_ptr<Document> m_document;
    std::shared_ptr<Layout> m_layout;
    std::unique_ptr<EditSession> m_session;
    ChangeQuestion m_changeQuestion;
    std::unique_ptr<SearchSession> m_searchSession;
    bool m_upperCase = true; // read by the clipboard controller
    std::unique_ptr<ClipboardController> m_clipboard;
    std::unique_ptr<SearchController> m_search;
    // A child of the dialog's window, which would delete it with itself; the view deletes it
    // first when it goes.
    QPointer<ValueInspector> m_inspector;
    QPointer<ReplaceWindow> m_replace;
    QPointer<KeysWindow> m_keys;
    std::unique_ptr<ToolSet> m_tools;
    std::unique_ptr<OverviewWork> m_overviewWork;
    OverviewStrip* m_overview = nullptr; // a child of the view, deleted before the work
    StatusCorner* m_overviewFoot = nullptr;
    std::vector<std::unique_ptr<KeyController>> m_controllers;
    std::vector<KeyController*> m_chain; // the order keys go through them
    Appearance m_appearance;
    StatusCorner* m_statusCorner = nullptr;
    StatusRow* m_statusRow = nullptr; // a child of the viewport
    bool m_exactCells = true;
    bool m_dragging = false;
    std::uint64_t m_firstRow = 0;
    Shape m_shape;                // of the layout when the spot was taken
    std::int64_t m_cursorRow = 0; // the cursor's row on screen, 0 the top one
    int m_cursorX = 0;            // and its viewport x
    std::uint64_t m_lastPaintedRows = 0;
    std::uint64_t m_scrolledLength = 0; // the buffer length the scroll range was made for
    std::uint64_t m_scrolledRows = 0;   // and the rows it had
};

} // namespace bytegrid
