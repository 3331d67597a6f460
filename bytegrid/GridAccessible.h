// The grid as assistive technology sees it: an editable text named "Byte grid" whose value is
// where the cursor is and the byte there, announced whenever either changes.
#pragma once

#include <QAccessibleWidget>

#include <string>

namespace bytegrid {

class GridView;

// "Offset 0000001F (31), value 4D"; "Offset 00000020 (32), end of the buffer"; "No buffer".
[[nodiscard]] std::string accessibleValueOf(const GridView& view);

class GridAccessible final : public QAccessibleWidget {
public:
    explicit GridAccessible(GridView* view);
    [[nodiscard]] QString text(QAccessible::Text t) const override;
};

// Makes Qt's accessibility ask for GridAccessible for every grid view (once per process).
void InstallGridAccessibility();

// Tells assistive technology that the view's value changed, when any is listening.
void AnnounceGridValue(GridView* view);

} // namespace bytegrid
