/*
 * Counts the byte values in the chosen range and shows them as a bar chart, a table and an entropy
 * line. compute() hands start() two steps that share one result: the first counts the bytes, the
 * second fills the table, then gives the counts to the chart, then writes the entropy. The
 * constructor creates the widgets and table cells beforehand, so the second step only updates
 * them. A stop without counts, a missing buffer or a refused start changes the message and leaves
 * the earlier figures standing.
 */
#include "bytegrid/gui/StatisticsWindow.h"

#include "bytegrid/gui/ToolPlacement.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace bytegrid {

HistogramChart::HistogramChart(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Histogram"));
    setMinimumSize(256, 100);
}

void HistogramChart::setHistogram(const ByteHistogram& histogram) {
    m_histogram = histogram;
    // max_element returns the first of equal counts, so on a tie the lowest byte value is named.
    // The array is never empty, which makes *most valid even when all counts are 0.
    const auto most = std::max_element(m_histogram.begin(), m_histogram.end());
    const std::uint64_t total =
        std::accumulate(m_histogram.begin(), m_histogram.end(), std::uint64_t{0});
    setAccessibleDescription(
        total == 0 ? QStringLiteral("No bytes")
                   : QStringLiteral("Most common: %1, %2 times")
                         .arg(static_cast<int>(most - m_histogram.begin()), 2, 16, QLatin1Char('0'))
                         .toUpper()
                         .arg(*most));
    update();
}

void HistogramChart::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().mid().color());
    // One less each way, because a one-pixel outline is drawn on the far edge and would otherwise
    // fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const std::uint64_t most = *std::max_element(m_histogram.begin(), m_histogram.end());
    // No counts yet, or an empty range: the frame alone is drawn, and the division by most below
    // is not reached.
    if (most == 0) {
        return;
    }
    // Two pixels in from each side keep the bars off the frame. At the size hint of 512 by 160 the
    // area is 508 by 156, a bar is about 1.98 wide, and a count a quarter of the largest is 39
    // high.
    const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
    const qreal width = area.width() / 256.0;
    for (std::size_t v = 0; v < m_histogram.size(); ++v) {
        if (m_histogram[v] == 0) {
            continue;
        }
        // At least a pixel, so that a rare value is not lost beside a common one.
        const qreal height = std::max<qreal>(
            1.0, area.height() * static_cast<qreal>(m_histogram[v]) / static_cast<qreal>(most));
        painter.fillRect(QRectF(area.left() + width * static_cast<qreal>(v), area.bottom() - height,
                                std::max<qreal>(width, 1.0), height),
                         palette().highlight());
    }
}

StatisticsWindow::StatisticsWindow(EditSession& session, QWidget* grid, QWidget* owner)
    : ToolWindow(kTitle, session, grid, owner) {
    m_entropy = new QLabel(this);
    m_entropy->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Comes after the flags, which make Qt choose a click-only focus policy: Tab has to reach this
    // text.
    m_entropy->setFocusPolicy(Qt::TabFocus);
    body()->addWidget(m_entropy);
    m_chart = new HistogramChart(this);
    body()->addWidget(m_chart);

    m_table = new QTableWidget(256, 4, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Value"), QStringLiteral("Character"),
                                        QStringLiteral("Count"), QStringLiteral("Share")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAccessibleName(QStringLiteral("Count of each byte value"));
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Every cell gets its item here, since item() returns null for a cell without one and
    // compute() writes through it unchecked.
    for (int v = 0; v < 256; ++v) {
        m_table->setItem(
            v, 0,
            new QTableWidgetItem(QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper()));
        // Space to tilde; the other values, control codes included, get an empty Character cell.
        const bool printable = v >= 0x20 && v < 0x7F;
        m_table->setItem(v, 1, new QTableWidgetItem(printable ? QString(QChar(v)) : QString()));
        m_table->setItem(v, 2, new QTableWidgetItem);
        m_table->setItem(v, 3, new QTableWidgetItem);
        m_table->item(v, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->item(v, 3)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_table->setMinimumHeight(200);
    body()->addWidget(m_table, 1);

    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_message->setFocusPolicy(Qt::TabFocus);
    body()->addWidget(m_message);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* compute = new QPushButton(QStringLiteral("Co&mpute"), this);
    auto* close = new QPushButton(QStringLiteral("Clos&e"), this);
    connect(compute, &QPushButton::clicked, this, &StatisticsWindow::compute);
    connect(close, &QPushButton::clicked, this, &ToolWindow::closeToGrid);
    row->addWidget(compute);
    row->addWidget(close);
    body()->addLayout(row);
    showMessage({});
}

QString StatisticsWindow::entropyText() const {
    return m_entropy->text();
}

QString StatisticsWindow::message() const {
    return m_message->text();
}

void StatisticsWindow::showMessage(const QString& text) {
    showToolMessage(*m_message, text);
}

void StatisticsWindow::compute() {
    if (busy()) {
        return;
    }
    showScope();
    const std::optional<ByteRange> range = scope();
    if (!range) {
        showMessage(QStringLiteral("There is no buffer."));
        return;
    }
    // Held by both lambdas, so it lives until the last of them is gone, whenever compute() itself
    // returns.
    auto result = std::make_shared<std::optional<ByteHistogram>>();
    // Taken now, so that the closing message names the range that was counted even if the
    // selection has changed since.
    const QString of = scopeText();
    const bool started = start(
        *range,
        [result](std::span<const std::byte> bytes, const SearchProgress& progress) {
            *result = countBytes(bytes, progress);
        },
        [this, result, of](bool /*stopped*/) {
            // An unset result, not the stopped flag, decides: counts that were completed are
            // shown.
            if (!*result) {
                showMessage(QStringLiteral("Stopped: no counts."));
                return;
            }
            const ByteHistogram& histogram = **result;
            const std::uint64_t total =
                std::accumulate(histogram.begin(), histogram.end(), std::uint64_t{0});
            for (int v = 0; v < 256; ++v) {
                const std::uint64_t count = histogram[static_cast<std::size_t>(v)];
                m_table->item(v, 2)->setText(QString::number(count));
                // A share is blank when nothing was counted, as 0 / 0 has no value. 64 of 256
                // bytes give 25.00 %.
                m_table->item(v, 3)->setText(
                    total == 0 ? QString()
                               : QStringLiteral("%1 %").arg(100.0 * static_cast<double>(count) /
                                                                static_cast<double>(total),
                                                            0, 'f', 2));
            }
            m_chart->setHistogram(histogram);
            // As C's printf rounds (to even at an exact half, as Python does too); Qt's own
            // formatting rounds a half up.
            char entropy[64];
            std::snprintf(entropy, sizeof entropy, "Entropy: %.2f bits per byte",
                          entropyOf(histogram));
            m_entropy->setText(QString::fromLatin1(entropy));
            m_entropy->setAccessibleName(m_entropy->text());
            showMessage(QStringLiteral("Done: ") + of);
        });
    if (!started) {
        showMessage(QStringLiteral("The bytes cannot be read now: a long read is using them."));
    }
}

} // namespace bytegrid
