/*
 * Moves bytes between the session and the system clipboard. handleKeyPress() maps the shortcuts to
 * copy(), cut() and paste() with Format::Auto, which the cursor's column then settles. copy()
 * offers the same bytes in two forms, raw and as text, and paste() prefers the raw form unless the
 * caller names a format. Refusals are reported through the session.
 */
#include "bytegrid/gui/ClipboardController.h"

#include "bytegrid/core/ClipboardText.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QStringDecoder>

#include <memory>

namespace bytegrid {

namespace {

// Text that is UTF-8 reads as such; other bytes one character each.
QString rawTextOf(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a later
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Must be stored as a QString, not auto: decode() works lazily, and hasError() means something
    // only after the conversion. For 4D 5A 90 the stray 90 is an error, so Latin-1 gives three
    // characters.
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString::fromLatin1(bytes) : text;
}

QByteArray toByteArray(const std::vector<std::byte>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// The span does not own the bytes, so the array must outlive it; paste() keeps its arrays in named
// variables for this.
std::span<const std::byte> spanOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::byte*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

} // namespace

ClipboardController::Format ClipboardController::columnFormat() const {
    return m_session.cursor().area == Area::Ascii ? Format::Text : Format::Hex;
}

bool ClipboardController::handleKeyPress(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = modifiersOf(event);
    // Compared for equality, so Ctrl+Shift+C is not taken for a copy.
    const bool control = modifiers == Qt::ControlModifier;
    const bool shift = modifiers == Qt::ShiftModifier;
    if ((control && event.key() == Qt::Key_C) || (control && event.key() == Qt::Key_Insert)) {
        (void)copy(Format::Auto);
        // The key counts as handled even when the copy was refused.
        return true;
    }
    if ((control && event.key() == Qt::Key_X) || (shift && event.key() == Qt::Key_Delete)) {
        (void)cut(Format::Auto);
        return true;
    }
    if ((control && event.key() == Qt::Key_V) || (shift && event.key() == Qt::Key_Insert)) {
        (void)paste(Format::Auto);
        return true;
    }
    return false;
}

bool ClipboardController::copy(Format format) {
    m_session.sync();
    m_session.report({});
    Expected<std::vector<std::byte>> bytes = m_session.selectedBytes();
    if (!bytes) {
        m_session.report("cannot copy: " + bytes.error().message);
        return false;
    }
    if (format == Format::Auto) {
        format = columnFormat();
    }
    const QByteArray raw = toByteArray(*bytes);
    auto data = std::make_unique<QMimeData>();
    data->setData(kBytesMimeType, raw);
    data->setText(format == Format::Hex ? QString::fromStdString(hexText(*bytes, m_upperCase))
                                        : rawTextOf(raw));
    // The clipboard takes ownership of the data, hence release().
    QApplication::clipboard()->setMimeData(data.release());
    return true;
}

bool ClipboardController::cut(Format format) {
    // Tested before the copy, so that a cut refused here leaves the clipboard as it was.
    if (!m_session.canEdit()) {
        m_session.report("cannot cut: " + std::string(m_session.readOnly()
                                                          ? "the grid is read-only"
                                                          : "there is no buffer to edit"));
        return false;
    }
    // The selection is erased only once its bytes are on the clipboard.
    return copy(format) && m_session.eraseSelection();
}

bool ClipboardController::canPaste() const {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data != nullptr && (data->hasFormat(kBytesMimeType) || data->hasText());
}

bool ClipboardController::paste(Format format) {
    m_session.report({});
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data == nullptr || (!data->hasFormat(kBytesMimeType) && !data->hasText())) {
        m_session.report("cannot paste: the clipboard holds no bytes and no text");
        return false;
    }
    // Only Auto takes the raw bytes; with Hex or Text named, the clipboard's text is used even
    // when raw bytes are there.
    if (format == Format::Auto && data->hasFormat(kBytesMimeType)) {
        const QByteArray raw = data->data(kBytesMimeType);
        return m_session.paste(spanOf(raw));
    }
    const QString text = data->text();
    const QByteArray utf8 = text.toUtf8();
    const bool asHex =
        format == Format::Hex || (format == Format::Auto && columnFormat() == Format::Hex);
    // In the hex column the text "4D 5A" becomes two bytes; in the ASCII column it becomes five,
    // 34 44 20 35 41. Under Auto, text that is not hex falls through to its UTF-8 bytes, while a
    // named Hex refuses it.
    if (asHex) {
        std::optional<std::vector<std::byte>> bytes = parseHexText(utf8.toStdString());
        if (bytes) {
            return m_session.paste(*bytes);
        }
        if (format == Format::Hex) {
            m_session.report("cannot paste as hex: the clipboard's text is not pairs of hex "
                             "digits");
            return false;
        }
    }
    if (utf8.isEmpty()) {
        m_session.report("cannot paste: the clipboard's text is empty");
        return false;
    }
    return m_session.paste(spanOf(utf8));
}

} // namespace bytegrid
