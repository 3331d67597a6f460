// The narrow strip beside the grid's vertical scroll bar that draws the whole buffer top to
// bottom as blocks coloured by their kind (zeros, one value, text, code, compressed or random),
// with the rows the grid shows framed. A click moves the grid there. Reached from the grid by a
// key, it moves a marker by block (Up, Down), by a tenth (Page Up, Page Down) and to either end
// (Home, End); Enter moves the grid to the marker's block and Escape goes back to the grid. A
// screen reader hears the block under the marker (its offsets, entropy and kind) as the strip's
// description, and each block the marker moves to as an announcement.
#pragma once

#include "bytegrid/core/ByteRange.h"
#include "bytegrid/gui/OverviewWork.h"

#include <QColor>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace bytegrid {

class OverviewStrip final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 12;
    static constexpr const char* kName = "Overview of the whole buffer";

    // jump: the grid goes to this offset; back: the grid takes the focus again.
    OverviewStrip(OverviewWork& work, std::function<void(std::uint64_t)> jump,
                  std::function<void()> back, QWidget* parent);

    // The bytes the grid shows now.
    void setVisibleRange(ByteRange range);
    [[nodiscard]] ByteRange visibleRange() const { return m_visible; }
    [[nodiscard]] std::size_t marker() const { return m_marker; }
    // The block under the marker, as a screen reader says it.
    [[nodiscard]] QString markerText() const { return textOf(m_marker); }
    [[nodiscard]] QString textOf(std::size_t block) const;
    // The colour of a block of this kind, in the strip's palette.
    [[nodiscard]] QColor colourOf(BlockKind kind) const;
    [[nodiscard]] const OverviewWork& work() const { return m_work; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    [[nodiscard]] QRect blocksRect() const;
    [[nodiscard]] int yOf(std::uint64_t offset) const;
    // The offset drawn at a y of the widget; nothing without bytes.
    [[nodiscard]] std::optional<std::uint64_t> offsetAt(int y) const;
    void moveMarker(std::size_t block);
    void afterChange();

    OverviewWork& m_work;
    std::function<void(std::uint64_t)> m_jump;
    std::function<void()> m_back;
    ByteRange m_visible;
    std::size_t m_marker = 0;
    std::size_t m_told = 0; // the marker a screen reader last heard of
};

} // namespace bytegrid
