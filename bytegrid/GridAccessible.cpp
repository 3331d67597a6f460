/*
 * Describes the cursor's place and byte as one string and hands it to Qt's accessibility. The
 * factory wraps a grid view when Qt asks for its interface, so it must be installed before that. A
 * client that queries the value and one that hears it announced get the same wording, since both
 * come from accessibleValueOf.
 */
#include "bytegrid/GridAccessible.h"

#include "bytegrid/GridView.h"

#include <QAccessible>

#include <cstdio>

namespace bytegrid {
namespace {

QAccessibleInterface* gridFactory(const QString&, QObject* object) {
    if (auto* view = qobject_cast<GridView*>(object)) {
        return new GridAccessible(view); // owned by Qt's accessibility cache
    }
    return nullptr;
}

} // namespace

std::string accessibleValueOf(const GridView& view) {
    const Document& document = view.document();
    if (!document.hasBuffer()) {
        return "No buffer";
    }
    const std::uint64_t offset = view.session().cursor().offset;
    // The longest text, with 16 hex and 20 decimal digits, takes 65 characters and the terminator.
    char text[96];
    // Empty when the cursor stands just past the last byte.
    if (const std::optional<std::byte> value = document.byteAt(offset)) {
        std::snprintf(text, sizeof text, "Offset %08llX (%llu), value %02X",
                      static_cast<unsigned long long>(offset),
                      static_cast<unsigned long long>(offset), std::to_integer<unsigned>(*value));
    } else {
        std::snprintf(text, sizeof text, "Offset %08llX (%llu), end of the buffer",
                      static_cast<unsigned long long>(offset),
                      static_cast<unsigned long long>(offset));
    }
    return text;
}

GridAccessible::GridAccessible(GridView* view)
    : QAccessibleWidget(view, QAccessible::EditableText, QStringLiteral("Byte grid")) {}

QString GridAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) {
        // The cast holds because the constructor takes nothing but a GridView.
        return QString::fromStdString(accessibleValueOf(*static_cast<const GridView*>(widget())));
    }
    return QAccessibleWidget::text(t);
}

void InstallGridAccessibility() {
    // The static's initialiser runs once, so later calls do not add the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&gridFactory);
        return true;
    }();
    (void)installed;
}

void AnnounceGridValue(GridView* view) {
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleValueChangeEvent event(view, QString::fromStdString(accessibleValueOf(*view)));
    QAccessible::updateAccessibility(&event);
}

} // namespace bytegrid
