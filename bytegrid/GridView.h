// The grid's widget: paints the rows inside the viewport (never the whole buffer) from the
// document and the layout it shares with the component, below a header row pinned at the top,
// and scrolls over rows with a scroll bar that stays correct past 2^31 rows. Display only, no
// editing yet.
#pragma once

#include "bytegrid/Appearance.h"
#include "bytegrid/Document.h"
#include "bytegrid/Layout.h"
#include "bytegrid/ScrollMapping.h"

#include <QAbstractScrollArea>
#include <QFont>

class QPainter;

#include <cstdint>
#include <memory>

namespace bytegrid {

class GridView : public QAbstractScrollArea {
    Q_OBJECT

public:
    GridView(std::shared_ptr<const Document> document, std::shared_ptr<Layout> layout,
             QWidget* parent = nullptr);

    void setAppearance(const Appearance& appearance);
    [[nodiscard]] const Appearance& appearance() const { return m_appearance; }
    // After the document or the layout changed: the scroll range and a repaint.
    void refresh();

    [[nodiscard]] std::uint64_t firstRow() const { return m_firstRow; }
    void setFirstRow(std::uint64_t row);
    [[nodiscard]] std::uint64_t maxFirstRow() const;
    // Rows that fit below the header (at least one).
    [[nodiscard]] int visibleRows() const;
    // Rows of the buffer that the last paint event drew.
    [[nodiscard]] std::uint64_t lastPaintedRows() const { return m_lastPaintedRows; }

    // The font of a grid with the given pixel height, and the cell size it gives: the layout's
    // cell size is taken from here by the view and by the component alike.
    [[nodiscard]] static QFont fontFor(int pixelHeight);
    [[nodiscard]] static QSize cellSizeOf(const QFont& font);
    // The viewport width of a grid window of this outer width (frame and scroll bar taken off).
    [[nodiscard]] static int viewportWidthFor(int outerWidth, bool sunkenBorder);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void syncLayout();
    void updateScrollBars();
    void paintHeader(QPainter& painter, const QColor& back, const QColor& text, int dx,
                     int ascent) const;
    [[nodiscard]] ScrollMapping verticalMapping() const { return ScrollMapping(maxFirstRow()); }

    std::shared_ptr<const Document> m_document;
    std::shared_ptr<Layout> m_layout;
    Appearance m_appearance;
    std::uint64_t m_firstRow = 0;
    std::uint64_t m_lastPaintedRows = 0;
    std::uint64_t m_scrolledLength = 0; // the buffer length the scroll range was made for
};

} // namespace bytegrid
