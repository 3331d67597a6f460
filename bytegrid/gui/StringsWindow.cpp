/*
 * Finds runs of text in the chosen range and lists them, filtered and in batches. find() scans
 * through start(), then passes the runs to the model, applies the filter field again and reports
 * the count; activating a row selects its bytes in the session. The model stores where each run
 * lies and reads the characters from the document when asked. Rows pass through two layers:
 * m_fetched limits how many the view knows of, and runIndex() turns a row into a run, by way of
 * m_kept while a filter is on.
 */
#include "bytegrid/gui/StringsWindow.h"

#include "bytegrid/gui/ToolPlacement.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace bytegrid {

StringListModel::StringListModel(const Document& document, QObject* parent)
    : QAbstractListModel(parent), m_document(document) {}

// m_kept holds indexes into the old runs, so it is emptied with them; a caller that wants the
// filter kept calls setFilter() afterwards.
void StringListModel::setRuns(StringRuns runs) {
    beginResetModel();
    m_runs = std::move(runs);
    m_kept.clear();
    m_filtered = false;
    m_fetched = std::min<std::size_t>(m_runs.size(), kBatch);
    endResetModel();
}

// Reads no more than most characters, at two bytes each for UTF-16: a run of 300 with most at 100
// reads 200 bytes. The vector is cut to what read() delivered, as the document may have become
// shorter since the scan.
std::string StringListModel::textAt(const StringRun& run, std::uint32_t most) const {
    const std::uint32_t shown = std::min(run.characters, most);
    std::vector<std::byte> bytes(run.utf16 ? std::size_t{shown} * 2 : shown);
    bytes.resize(m_document.read(run.offset, bytes));
    StringRun part = run;
    part.characters = shown;
    return textOf(part, bytes);
}

void StringListModel::setFilter(const QString& filter) {
    beginResetModel();
    m_kept.clear();
    m_filtered = !filter.isEmpty();
    if (m_filtered) {
        const std::string wanted = filter.toLower().toStdString();
        for (std::size_t i = 0; i < m_runs.size(); ++i) {
            // The whole run is searched, not the shortened text that data() shows, so a new filter
            // reads each run from the document again.
            std::string text = textAt(m_runs[i], UINT32_MAX);
            std::transform(text.begin(), text.end(), text.begin(), [](char c) {
                return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            });
            if (text.find(wanted) != std::string::npos) {
                m_kept.push_back(static_cast<std::uint32_t>(i));
            }
        }
    }
    m_fetched = std::min<std::size_t>(matching(), kBatch);
    endResetModel();
}

std::size_t StringListModel::matching() const {
    return m_filtered ? m_kept.size() : m_runs.size();
}

std::size_t StringListModel::runIndex(std::size_t row) const {
    // With m_kept holding 2, 5 and 9, row 1 is run 5. The row must be below matching(); it is not
    // checked here.
    return m_filtered ? m_kept[row] : row;
}

const StringRun& StringListModel::runAt(int row) const {
    return m_runs[runIndex(static_cast<std::size_t>(row))];
}

int StringListModel::rowCount(const QModelIndex& parent) const {
    // Items in a flat list have no children. The count is of the rows fetched, not of all matches.
    return parent.isValid() ? 0 : static_cast<int>(m_fetched);
}

QVariant StringListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
        return {};
    }
    const StringRun& run = runAt(index.row());
    QString text = QString::fromLatin1(textAt(run, kShownCharacters));
    if (run.characters > kShownCharacters) {
        text += QChar(0x2026);
    }
    return hexOffsetText(run.offset) + QStringLiteral("  ") + text;
}

bool StringListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_fetched < matching();
}

void StringListModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) {
        return;
    }
    // A model's rows are counted in an int.
    const std::size_t most = std::min<std::size_t>(matching(), INT32_MAX);
    const std::size_t more = std::min<std::size_t>(most - m_fetched, kBatch);
    if (more == 0) {
        return;
    }
    // beginInsertRows() takes the last row inclusively, hence the - 1 and the return above when
    // nothing is left. m_fetched must change between the begin and end calls, which is how the
    // view learns of the new rows.
    beginInsertRows({}, static_cast<int>(m_fetched), static_cast<int>(m_fetched + more - 1));
    m_fetched += more;
    endInsertRows();
}

StringsWindow::StringsWindow(EditSession& session, QWidget* grid, QWidget* owner,
                             std::function<void()> after)
    : ToolWindow(kTitle, session, grid, owner), m_after(std::move(after)) {
    auto* options = new QHBoxLayout;
    auto* leastLabel = new QLabel(QStringLiteral("Least len&gth:"), this);
    m_least = new QSpinBox(this);
    m_least->setRange(1, 1024);
    m_least->setValue(4);
    m_least->setAccessibleName(QStringLiteral("Least length"));
    leastLabel->setBuddy(m_least);
    m_utf16 = new QCheckBox(QStringLiteral("&UTF-16LE too"), this);
    m_find = new QPushButton(QStringLiteral("&Find strings"), this);
    connect(m_find, &QPushButton::clicked, this, &StringsWindow::find);
    options->addWidget(leastLabel);
    options->addWidget(m_least);
    options->addWidget(m_utf16);
    options->addStretch(1);
    options->addWidget(m_find);
    body()->addLayout(options);

    auto* filterRow = new QHBoxLayout;
    auto* filterLabel = new QLabel(QStringLiteral("F&ilter:"), this);
    m_filter = new QLineEdit(this);
    m_filter->setAccessibleName(QStringLiteral("Filter"));
    m_filter->setClearButtonEnabled(true);
    filterLabel->setBuddy(m_filter);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(m_filter, 1);
    body()->addLayout(filterRow);

    m_model = new StringListModel(session.document(), this);
    m_list = new QListView(this);
    m_list->setModel(m_model);
    m_list->setUniformItemSizes(true); // the view needs not measure every item
    m_list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_list->setAccessibleName(QStringLiteral("Strings found"));
    m_list->setMinimumSize(480, 320);
    connect(m_list, &QListView::activated, this,
            [this](const QModelIndex& index) { goToRow(index.row()); });
    body()->addWidget(m_list, 1);
    // While a scan runs the model is left alone; text typed meanwhile is picked up from the field
    // when the scan's result arrives.
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!busy()) {
            m_model->setFilter(text);
            showCount();
        }
    });

    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Comes after the flags, since these make Qt set a click-only focus policy, which would leave
    // the message out of the Tab order.
    m_message->setFocusPolicy(Qt::TabFocus);
    body()->addWidget(m_message);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Clos&e"), this);
    connect(close, &QPushButton::clicked, this, &ToolWindow::closeToGrid);
    row->addWidget(close);
    body()->addLayout(row);
    showMessage({});
}

QString StringsWindow::message() const {
    return m_message->text();
}

void StringsWindow::showMessage(const QString& text) {
    showToolMessage(*m_message, text);
}

void StringsWindow::showCount() {
    QString text = m_found;
    if (!m_filter->text().isEmpty()) {
        // The filter text is put in last, so that a %1 typed by the user is shown as it is.
        text += QStringLiteral("; %1 of them hold \"%2\"")
                    .arg(m_model->matching())
                    .arg(m_filter->text());
    }
    showMessage(text);
}

void StringsWindow::find() {
    if (busy()) {
        return;
    }
    showScope();
    // The old list goes before the scan starts, so no stale row can be activated while it runs.
    m_model->setRuns({});
    const std::optional<ByteRange> range = scope();
    if (!range) {
        showMessage(QStringLiteral("There is no buffer."));
        return;
    }
    StringScanOptions options;
    options.leastLength = static_cast<std::uint32_t>(m_least->value());
    options.utf16 = m_utf16->isChecked();
    auto result = std::make_shared<std::optional<StringScanResult>>();
    auto failed = std::make_shared<bool>(false);
    // The scan gets a span that begins at the range, while textAt() and goToRow() need offsets in
    // the document; base bridges the two.
    const std::uint64_t base = range->begin;
    const QString of = scopeText();
    showMessage(QStringLiteral("Finding strings..."));
    const bool started = start(
        *range,
        [result, failed, base, options](std::span<const std::byte> bytes,
                                        const SearchProgress& progress) {
            // Running out of memory becomes a flag, which the second step turns into a message.
            try {
                *result = scanStrings(bytes, base, options, progress);
            } catch (const std::bad_alloc&) {
                *failed = true;
            }
        },
        [this, result, failed, of](bool /*stopped*/) {
            // Asked first, because a failed scan also leaves the result unset and would be taken
            // for a stopped one.
            if (*failed) {
                showMessage(QStringLiteral("Not enough memory for the strings."));
                return;
            }
            if (!*result) {
                showMessage(QStringLiteral("Stopped: no strings."));
                return;
            }
            const std::size_t count = (*result)->runs.size();
            m_found = (count == 1 ? QStringLiteral("1 string")
                                  : QStringLiteral("%1 strings").arg(count)) +
                      QStringLiteral(" in ") + of;
            if ((*result)->cutShort) {
                m_found += QStringLiteral(" (the first ones only: there are more)");
            }
            // setRuns() switches the filter off, so it is applied again afterwards, and
            // showCount() follows because it reads matching().
            m_model->setRuns(std::move((*result)->runs));
            result->reset();
            m_model->setFilter(m_filter->text());
            showCount();
            if (m_model->rowCount() > 0) {
                m_list->setCurrentIndex(m_model->index(0));
            }
        });
    if (!started) {
        showMessage(QStringLiteral("The bytes cannot be read now: a long read is using them."));
    }
}

void StringsWindow::goToRow(int row) {
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const StringRun run = m_model->runAt(row);
    m_session.beginCommand();
    const std::uint64_t length = m_session.document().length();
    // The buffer may have shrunk since the scan: a run at 100 of 8 bytes needs a length of at
    // least 108.
    if (run.offset + run.bytes() > length) {
        showMessage(QStringLiteral("That string is past the end of the buffer now."));
        return;
    }
    m_session.select(ByteRange{run.offset, run.offset + run.bytes()});
    if (m_after) {
        m_after();
    }
}

} // namespace bytegrid
