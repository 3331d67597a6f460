// The dialog's template names its grid control by class id; the component registers under the
// one in the interface header. The two are written in different files (the resource script and
// the header), so nothing but this test keeps them the same.
#include "bytegrid/component/GridInterface.h"
#include "dialog/resource.h"
#include "platform/ole/Guid.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/ResourceTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

TEST(GridClassId, TheDialogTemplatesGridControlNamesTheComponentsClassId) {
    constexpr WORD kDialog = 5;
    const win::Module& module = win::Module::program();
    ASSERT_EQ(module.imageError(), nullptr) << module.imageError()->message;
    const auto* entry = module.resources().find(win::ResourceName::fromOrdinal(kDialog),
                                                win::ResourceName::fromOrdinal(IDD_DEMO_DIALOG));
    ASSERT_NE(entry, nullptr);
    const auto dialog = win::DialogTemplate::parse(entry->data);
    ASSERT_TRUE(dialog) << dialog.error().message;
    const auto grid = std::ranges::find_if(
        dialog->items, [](const auto& item) { return item.id == static_cast<DWORD>(IDC_GRID); });
    ASSERT_NE(grid, dialog->items.end());
    ASSERT_FALSE(grid->windowClass.isOrdinal());
    const std::optional<GUID> named = ParseGuid(grid->windowClass.text);
    ASSERT_TRUE(named) << grid->windowClass.text;
    EXPECT_EQ(GuidToString(*named), GuidToString(bytegrid::kByteGridClsid));
}
