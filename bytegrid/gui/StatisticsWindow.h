// The Statistics window: how often each byte value occurs in the selection or the whole buffer,
// drawn as a histogram and listed in a table a screen reader can walk (value, character, count,
// share), with the Shannon entropy in bits per byte to two decimals.
#pragma once

#include "bytegrid/core/ByteStatistics.h"
#include "bytegrid/gui/ToolWindow.h"

class QTableWidget;

namespace bytegrid {

// The 256 counts as bars, 0x00 at the left, scaled to the largest; in the palette's colours.
class HistogramChart final : public QWidget {
    Q_OBJECT

public:
    explicit HistogramChart(QWidget* parent = nullptr);
    void setHistogram(const ByteHistogram& histogram);
    [[nodiscard]] QSize sizeHint() const override { return {512, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ByteHistogram m_histogram{};
};

class StatisticsWindow final : public ToolWindow {
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Statistics";

    StatisticsWindow(EditSession& session, QWidget* grid, QWidget* owner);

    void compute();
    [[nodiscard]] QTableWidget* table() const { return m_table; }
    [[nodiscard]] QString entropyText() const;
    [[nodiscard]] QString message() const;

private:
    void showMessage(const QString& text);

    HistogramChart* m_chart = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_entropy = nullptr;
    QLabel* m_message = nullptr;
};

} // namespace bytegrid
