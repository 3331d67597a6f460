/*
 * Shows a row for each checksum, with its name, a field and a Copy button, and fills the fields
 * from one pass of work over the bytes in scope. compute() clears the fields, then gives start()
 * two callables: one works the values out, the other shows them or says why there are none. The
 * two share only a result and a failure text. Fields are found by the checksum's enumerator value,
 * so that numbering and the order of kChecksums have to agree.
 */
#include "bytegrid/gui/ChecksumWindow.h"

#include "bytegrid/gui/DigestField.h"

#include "bytegrid/gui/ToolPlacement.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace bytegrid {

namespace {

// Hex digits of a value: a field is as tall as its longest value needs.
int digitsOf(Checksum checksum) {
    // Two hex digits stand for each byte of the value: SHA-256 has 32 bytes and so needs 64
    // digits.
    switch (checksum) {
    case Checksum::Crc32:
    case Checksum::Adler32:
        return 8;
    case Checksum::Md5:
        return 32;
    case Checksum::Sha1:
        return 40;
    case Checksum::Sha256:
    case Checksum::Sha3_256:
        return 64;
    case Checksum::Sha512:
    case Checksum::Blake2b512:
        return 128;
    }
    return 0;
}

// The enumerators must count up from 0 without gaps and stay below kChecksums.size(), since
// m_fields is indexed without a range check.
std::size_t indexOf(Checksum checksum) {
    return static_cast<std::size_t>(checksum);
}

} // namespace

ChecksumWindow::ChecksumWindow(EditSession& session, QWidget* grid, QWidget* owner)
    : ToolWindow(kTitle, session, grid, owner) {
    auto* rows = new QGridLayout;
    int row = 0;
    for (const Checksum checksum : kChecksums) {
        const QString name = QString::fromUtf8(nameOf(checksum).data(),
                                               static_cast<qsizetype>(nameOf(checksum).size()));
        auto* label = new QLabel(name, this);
        auto* edit = new DigestField(digitsOf(checksum), this);
        edit->setAccessibleName(name);
        label->setBuddy(edit);
        // Moves the name down by the field's own text offset, so that it lines up with the first
        // line of digits.
        label->setContentsMargins(0, edit->textTop(), 0, 0);
        auto* copy = new QPushButton(QStringLiteral("Copy"), this);
        copy->setAccessibleName(QStringLiteral("Copy ") + name);
        connect(copy, &QPushButton::clicked, this, [this, edit, name] {
            // With no value to copy, the clipboard keeps what it held.
            if (edit->text().isEmpty()) {
                return;
            }
            QApplication::clipboard()->setText(edit->text());
            showMessage(name + QStringLiteral(" copied"));
        });
        rows->addWidget(label, row, 0, Qt::AlignTop);
        rows->addWidget(edit, row, 1);
        rows->addWidget(copy, row, 2, Qt::AlignTop);
        m_fields[indexOf(checksum)] = edit;
        ++row;
    }
    body()->addLayout(rows);

    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_message->setFocusPolicy(Qt::TabFocus);
    body()->addWidget(m_message);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_compute = new QPushButton(QStringLiteral("Co&mpute"), this);
    auto* close = new QPushButton(QStringLiteral("Clos&e"), this);
    connect(m_compute, &QPushButton::clicked, this, &ChecksumWindow::compute);
    connect(close, &QPushButton::clicked, this, &ToolWindow::closeToGrid);
    buttons->addWidget(m_compute);
    buttons->addWidget(close);
    body()->addLayout(buttons);
    showMessage({});
}

DigestField* ChecksumWindow::field(Checksum checksum) const {
    return m_fields[indexOf(checksum)];
}

QString ChecksumWindow::message() const {
    return m_message->text();
}

void ChecksumWindow::showMessage(const QString& text) {
    showToolMessage(*m_message, text);
}

void ChecksumWindow::compute() {
    if (busy()) {
        return;
    }
    showScope();
    // Cleared before anything can fail, so that values of an earlier scope never stand beside the
    // new scope line.
    for (DigestField* edit : m_fields) {
        edit->clear();
    }
    const std::optional<ByteRange> range = scope();
    if (!range) {
        showMessage(QStringLiteral("There is no buffer."));
        return;
    }
    // Held by shared pointers because both callables use them: they live as long as either
    // callable does, even if compute() has returned by then.
    auto result = std::make_shared<std::optional<ChecksumValues>>();
    auto failure = std::make_shared<QString>();
    const QString of = scopeText();
    showMessage(QStringLiteral("Computing..."));
    const bool started = start(
        *range,
        [result, failure](std::span<const std::byte> bytes, const SearchProgress& progress) {
            // An exception becomes text here, and the second callable reports it in the window.
            try {
                *result = computeChecksums(bytes, progress);
            } catch (const std::exception& error) {
                *failure = QString::fromUtf8(error.what());
            }
        },
        [this, result, failure, of](bool /*stopped*/) {
            // The failure has to be looked at first: after an exception the result is empty too,
            // and would be taken for a stop.
            if (!failure->isEmpty()) {
                showMessage(QStringLiteral("Cannot compute: ") + *failure);
                return;
            }
            if (!*result) {
                showMessage(QStringLiteral("Stopped: no values."));
                return;
            }
            // Values are matched to fields by position alone, so computeChecksums() must give them
            // in the order of the enumerators.
            for (std::size_t i = 0; i < kChecksums.size(); ++i) {
                m_fields[i]->setPlainText(QString::fromStdString((**result)[i]));
            }
            showMessage(QStringLiteral("Done: ") + of);
        });
    // When the work could not start, this replaces the "Computing..." text set above; the fields
    // stay empty.
    if (!started) {
        showMessage(QStringLiteral("The bytes cannot be read now: a long read is using them."));
    }
}

} // namespace bytegrid
