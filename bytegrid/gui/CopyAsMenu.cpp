/*
 * Puts the selected bytes on the clipboard as text in a chosen notation, and builds the submenu
 * that offers the notations. A triggered entry runs the copy, which leaves a message in the
 * session whether it succeeds or is refused. The optional callback follows in both cases, so the
 * view can show that message.
 */
#include "bytegrid/gui/CopyAsMenu.h"

#include <QApplication>
#include <QClipboard>

namespace bytegrid {

namespace {

QString menuTextOf(CopyForm form) {
    switch (form) {
    case CopyForm::CArray:
        return QStringLiteral("&C array");
    case CopyForm::PythonBytes:
        return QStringLiteral("&Python bytes");
    case CopyForm::Base64:
        return QStringLiteral("&Base64");
    case CopyForm::HexString:
        return QStringLiteral("&Hex string");
    }
    return {};
}

} // namespace

bool copyAs(EditSession& session, CopyForm form) {
    session.sync();
    session.report({});
    const std::string name(nameOf(form));
    const std::optional<ByteRange> selected = session.selection();
    // Tested on the range's size before a byte is read; a selection of exactly kMostCopiedAs still
    // passes.
    if (selected && selected->size() > kMostCopiedAs) {
        session.report("cannot copy as " + name + ": the selection of " +
                       std::to_string(selected->size()) +
                       " bytes is larger than 16 MiB, the most copied in that form");
        return false;
    }
    const Expected<std::vector<std::byte>> bytes = session.selectedBytes(kMostCopiedAs);
    if (!bytes) {
        session.report("cannot copy as " + name + ": " + bytes.error().message);
        return false;
    }
    QApplication::clipboard()->setText(QString::fromStdString(copyAsText(form, *bytes)));
    session.report("copied " + std::to_string(bytes->size()) + " bytes as " + name);
    return true;
}

void addCopyAsMenu(QMenu& menu, EditSession& session, const std::function<void()>& after) {
    QMenu* sub = menu.addMenu(QStringLiteral("Cop&y as"));
    sub->setEnabled(session.selection().has_value());
    for (const CopyForm form : kCopyForms) {
        QAction* action = sub->addAction(menuTextOf(form));
        // The session is held by reference and must outlive the submenu. The form and the callback
        // are copied, since the loop variable and the caller's argument may be gone when the
        // action fires.
        QObject::connect(action, &QAction::triggered, sub, [&session, form, after] {
            (void)copyAs(session, form);
            if (after) {
                after();
            }
        });
    }
}

} // namespace bytegrid
