// The Strings window: the strings of the selection or of the whole buffer (see StringScan),
// listed as "OFFSET  text" in a list that fetches its items as they are scrolled to, so that
// millions of them open at once; a filter keeps those that contain its text, in any case; Enter
// on an item moves the grid's cursor there and selects the string's bytes.
#pragma once

#include "bytegrid/core/StringScan.h"
#include "bytegrid/gui/ToolWindow.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListView;
class QSpinBox;

namespace bytegrid {

// The runs a scan found, or those of them the filter keeps, as list items read from the
// document when shown.
class StringListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    // Items are handed to the view this many at a time.
    static constexpr int kBatch = 1000;
    // The most characters an item shows of its string.
    static constexpr std::uint32_t kShownCharacters = 256;

    explicit StringListModel(const Document& document, QObject* parent = nullptr);

    void setRuns(StringRuns runs);
    // Keeps the runs whose text holds filter, without regard to case; all for an empty one.
    void setFilter(const QString& filter);
    [[nodiscard]] std::size_t matching() const;
    [[nodiscard]] const StringRun& runAt(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    [[nodiscard]] std::string textAt(const StringRun& run, std::uint32_t most) const;
    [[nodiscard]] std::size_t runIndex(std::size_t row) const;

    const Document& m_document;
    StringRuns m_runs;
    std::vector<std::uint32_t> m_kept; // indices into m_runs while a filter is set
    bool m_filtered = false;
    std::size_t m_fetched = 0;
};

class StringsWindow final : public ToolWindow {
    Q_OBJECT

public:
    static constexpr const char* kTitle = "Strings";

    // after runs once the grid's cursor was moved to a string.
    StringsWindow(EditSession& session, QWidget* grid, QWidget* owner, std::function<void()> after);

    // Scans the scope now again.
    void find();
    // Selects the string of the list's row in the grid.
    void goToRow(int row);
    [[nodiscard]] QListView* list() const { return m_list; }
    [[nodiscard]] QLineEdit* filterField() const { return m_filter; }
    [[nodiscard]] QSpinBox* leastLengthField() const { return m_least; }
    [[nodiscard]] QCheckBox* utf16Box() const { return m_utf16; }
    [[nodiscard]] StringListModel& model() const { return *m_model; }
    [[nodiscard]] QString message() const;

private:
    void showMessage(const QString& text);
    void showCount();

    std::function<void()> m_after;
    QSpinBox* m_least = nullptr;
    QCheckBox* m_utf16 = nullptr;
    QPushButton* m_find = nullptr;
    QLineEdit* m_filter = nullptr;
    QListView* m_list = nullptr;
    StringListModel* m_model = nullptr;
    QLabel* m_message = nullptr;
    QString m_found; // what the last scan found, for the count line
};

} // namespace bytegrid
