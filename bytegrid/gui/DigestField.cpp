/*
 * Sets up a text edit that wraps at a fixed column, shows no scroll bars and takes its height from
 * a line count fixed at construction. Its size depends on font and style metrics, so it is worked
 * out again when either changes.
 */
#include "bytegrid/gui/DigestField.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QTextDocument>

namespace bytegrid {

// The line count is rounded up and is at least 1: 128 digits give (128 + 63) / 64 = 2, 65 also
// give 2, and 0 gives 1.
DigestField::DigestField(int digits, QWidget* parent)
    : QTextEdit(parent), m_lines(std::max(1, (digits + kDigitsPerLine - 1) / kDigitsPerLine)) {
    setReadOnly(true);
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    setLineWrapMode(QTextEdit::FixedColumnWidth);
    setLineWrapColumnOrWidth(kDigitsPerLine);
    setWordWrapMode(QTextOption::WrapAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    fit();
}

void DigestField::fit() {
    // Room for a whole line of digits and the caret beside the last one.
    const QFontMetrics metrics(font());
    const int margins = 2 * (frameWidth() + static_cast<int>(document()->documentMargin()));
    setMinimumWidth(metrics.horizontalAdvance(QString(kDigitsPerLine, u'0')) + margins +
                    cursorWidth() + 1);
    setFixedHeight(m_lines * metrics.lineSpacing() + margins);
}

int DigestField::textTop() const {
    return frameWidth() + static_cast<int>(document()->documentMargin());
}

void DigestField::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    // Without this the fixed height would keep the old font's line spacing and cut lines off.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fit();
    }
}

} // namespace bytegrid
