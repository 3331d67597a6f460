/*
 * Shows the bytes at the session's cursor as one text per kind of value and writes an edited text
 * back. refresh() reads the bytes and decodes them into the fields; Enter in a field runs write(),
 * which encodes the text, passes the bytes to the session, calls the owner's callback and
 * refreshes. Both directions use the same decoder, so the chosen byte order holds for reading and
 * writing alike. A message is stored with the buffer state and cursor offset of its moment, and a
 * refresh clears it once these differ.
 */
#include "bytegrid/gui/ValueInspector.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace bytegrid {

namespace {

// Enough for the longest value shown, a float64 such as -2.2250738585072014e-308.
constexpr int kFieldCharacters = 26;
// The most bytes any field reads from the cursor.
constexpr std::size_t kMostBytes = 8;

// Pads to at least eight digits: 255 gives 000000FF, and a larger offset keeps all its digits.
QString hexOffset(std::uint64_t offset) {
    return QStringLiteral("%1").arg(offset, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

ValueInspector::ValueInspector(EditSession& session, QWidget* grid, QWidget* owner,
                               std::function<void()> after)
    : QWidget(owner, Qt::Tool), m_session(session), m_grid(grid), m_after(std::move(after)) {
    adoptOwnersLook(*this, owner);
    setWindowTitle(QString::fromLatin1(kTitle));
    setAccessibleName(windowTitle());
    auto* outer = new QVBoxLayout(this);

    m_offset = new QLabel(this);
    outer->addWidget(m_offset);

    auto* rows = new QGridLayout;
    const int width = QFontMetrics(font()).horizontalAdvance(QString(kFieldCharacters, u'0'));
    int row = 0;
    for (const ValueField kind : kValueFields) {
        const QString name = QString::fromUtf8(labelOf(kind));
        auto* label = new QLabel(name, this);
        auto* edit = new QLineEdit(this);
        label->setBuddy(edit);
        edit->setAccessibleName(name);
        edit->setMinimumWidth(width);
        // kind is captured by value because the loop variable is gone by the time Enter is
        // pressed.
        connect(edit, &QLineEdit::returnPressed, this, [this, kind] { write(kind); });
        rows->addWidget(label, row, 0);
        rows->addWidget(edit, row, 1);
        m_fields.emplace(kind, edit);
        ++row;
    }
    outer->addLayout(rows);

    auto* order = new QGroupBox(QStringLiteral("Byte order"), this);
    auto* orderRow = new QHBoxLayout(order);
    // Mnemonics apart from the dialog's, whose shortcuts also reach a tool window over it.
    m_little = new QRadioButton(QStringLiteral("L&ittle-endian"), order);
    m_big = new QRadioButton(QStringLiteral("&Big-endian"), order);
    m_little->setAccessibleDescription(order->title());
    m_big->setAccessibleDescription(order->title());
    m_little->setChecked(true);
    auto* group = new QButtonGroup(order);
    group->addButton(m_little);
    group->addButton(m_big);
    // One button is enough to listen to: the two exclude each other, so a change of either toggles
    // m_big.
    connect(m_big, &QRadioButton::toggled, this,
            [this](bool big) { setByteOrder(big ? ByteOrder::Big : ByteOrder::Little); });
    orderRow->addWidget(m_little);
    orderRow->addWidget(m_big);
    outer->addWidget(order);

    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Not a Tab stop: a reader hears it as the window's message, and Tab keeps to the fields.
    m_message->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(m_message);
    showMessage({});
    refresh();
}

QString ValueInspector::message() const {
    return m_message->text();
}

ValueInspector::Moment ValueInspector::now() const {
    const Document& document = m_session.document();
    return {document.hasBuffer(), document.length(), m_session.cursor().offset};
}

void ValueInspector::showMessage(const QString& text) {
    // Recorded with each text, the empty one included, so that refresh() compares against the
    // moment of the text on display.
    m_said = now();
    showToolMessage(*m_message, text);
}

void ValueInspector::setByteOrder(ByteOrder order) {
    if (order == m_decoder.order()) {
        return;
    }
    // Changed before the button is checked: checking it can emit toggled, which calls this method
    // again, and that call must find the order already set and return.
    m_decoder = ValueDecoder(order);
    (order == ByteOrder::Big ? m_big : m_little)->setChecked(true);
    for (const auto& [kind, edit] : m_fields) {
        edit->setModified(false); // a typed text meant the other order
    }
    refresh();
}

void ValueInspector::refresh() {
    m_session.sync();
    const Document& document = m_session.document();
    const std::uint64_t offset = m_session.cursor().offset;
    std::array<std::byte, kMostBytes> buffer{};
    // Near the end fewer bytes arrive than the buffer holds, and the span is cut to that count so
    // that the zero filling is not decoded as data. With three bytes left, a float64 shows
    // kNoValue.
    const std::size_t count = document.read(offset, buffer);
    const std::span<const std::byte> bytes(buffer.data(), count);
    m_offset->setText(document.hasBuffer()
                          ? QStringLiteral("Offset %1 (%2)").arg(hexOffset(offset)).arg(offset)
                          : QStringLiteral("No buffer"));
    m_offset->setAccessibleName(m_offset->text());
    if (!m_message->text().isEmpty() && now() != m_said) {
        showMessage({});
    }
    const bool editable = m_session.canEdit();
    for (const auto& [kind, edit] : m_fields) {
        edit->setReadOnly(!editable);
        // Typed text is kept only while its field has the focus; once the focus has left, the next
        // refresh replaces it.
        if (edit->hasFocus() && edit->isModified()) {
            continue;
        }
        const std::optional<std::string> text = m_decoder.decode(kind, bytes);
        // setText() also clears the modified flag, which is how write() tells a typed text from a
        // displayed one.
        edit->setText(text ? QString::fromStdString(*text) : QString::fromUtf16(kNoValue));
        edit->setCursorPosition(0);
    }
}

// Nothing changes until both the encoding and the session's write have succeeded; on a failure the
// field keeps its text and its modified flag, so the user can correct it and press Enter again.
void ValueInspector::write(ValueField kind) {
    QLineEdit* edit = m_fields.at(kind);
    if (!edit->isModified()) {
        showMessage({}); // nothing typed: Enter alone writes nothing, and what was said is old
        return;
    }
    const Expected<std::vector<std::byte>> bytes =
        m_decoder.encode(kind, edit->text().toStdString());
    if (!bytes) {
        showMessage(QString::fromStdString(bytes.error().message));
        return;
    }
    // Taken before the write, so that the message names the place written even if the cursor moves
    // afterwards.
    const std::uint64_t offset = m_session.cursor().offset;
    if (!m_session.writeAtCursor(*bytes)) {
        showMessage(QString::fromStdString(m_session.message()));
        return;
    }
    // Without this the refresh below would skip the field, which still has the focus, and leave
    // the typed spelling instead of the decoded one.
    edit->setModified(false);
    showMessage(QStringLiteral("%1 written at offset %2")
                    .arg(QString::fromUtf8(labelOf(kind)))
                    .arg(hexOffset(offset)));
    if (m_after) {
        m_after();
    }
    refresh();
}

void ValueInspector::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeToGrid(*this, m_grid);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ValueInspector::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show places the window; later ones leave it where the user may have moved it.
    if (!m_placed && parentWidget()) {
        m_placed = true;
        placeBeside(*this, *parentWidget()->window(), rowsAroundCursor(m_grid));
    }
    refresh();
}

} // namespace bytegrid
