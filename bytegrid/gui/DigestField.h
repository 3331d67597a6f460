// A read-only field for a checksum's value in hex: a fixed-pitch font, wrapped every 64 digits,
// and as tall as its values' lines, so that a 512-bit digest shows whole on two lines at the
// window's usual width. A screen reader reads it as one text, named by the caller.
#pragma once

#include <QTextEdit>

namespace bytegrid {

class DigestField final : public QTextEdit {
    Q_OBJECT

public:
    static constexpr int kDigitsPerLine = 64;

    // digits: how long its values are, which sets how many lines it shows.
    DigestField(int digits, QWidget* parent);

    [[nodiscard]] QString text() const { return toPlainText(); }
    [[nodiscard]] int lines() const { return m_lines; }
    // How far below the field's top its first line of text starts, for a label beside it.
    [[nodiscard]] int textTop() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void fit();

    int m_lines = 1;
};

} // namespace bytegrid
