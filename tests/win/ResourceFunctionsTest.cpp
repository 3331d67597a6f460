// The lookup functions over the program's module, icons and system metrics.
#include "platform/win/Icon.h"
#include "platform/win/ResourceTable.h"
#include "platform/win/WinUser.h"

#include "dialog/resource.h"

#include "ResourceImageBuilder.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using win::ResourceName;

// Takes a resource through the whole chain: find gives a handle, load and lock turn it into a data
// pointer, and the size comes from the handle. Each result is held against the entry in the
// module's own table.
TEST(ResourceFunctions, FindLoadLockAndSizeTheProgramsResources) {
    const HMODULE module = GetModuleHandle(nullptr);
    // The handle is the address of the program's module object, which is why the test can call
    // resources() through it.
    ASSERT_EQ(module, &win::Module::program());
    EXPECT_EQ(GetModuleHandle("other.dll"), nullptr);

    // FindResource takes the name before the type, whereas FindResourceEx below takes the type
    // first.
    const HRSRC dialog = FindResource(module, MAKEINTRESOURCE(IDD_DEMO_DIALOG), RT_DIALOG);
    ASSERT_NE(dialog, nullptr);
    const auto* entry = module->resources().find(ResourceName::fromOrdinal(5),
                                                 ResourceName::fromOrdinal(IDD_DEMO_DIALOG));
    EXPECT_EQ(SizeofResource(module, dialog), entry->data.size());
    // Compares addresses, not contents: the locked pointer must lead to the entry's own bytes and
    // not to a copy.
    EXPECT_EQ(LockResource(LoadResource(module, dialog)), entry->data.data());

    // A null module is the program; "#240" names the ordinal type.
    const HRSRC init = FindResource(nullptr, MAKEINTRESOURCE(IDD_DEMO_DIALOG), "#240");
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, init), 51u);

    EXPECT_EQ(FindResource(module, MAKEINTRESOURCE(999), RT_DIALOG), nullptr);
    // The name exists, but under another type; both have to match.
    EXPECT_EQ(FindResource(module, MAKEINTRESOURCE(IDD_DEMO_DIALOG), RT_VERSION), nullptr);
    // A failed find can be passed on without a check: a null handle loads as null and has size 0.
    EXPECT_EQ(LoadResource(module, nullptr), nullptr);
    EXPECT_EQ(SizeofResource(module, nullptr), 0u);
}

// The group exists in Ukrainian alone. Asking for it in US English finds nothing instead of
// falling back to the language present, while the neutral language, whose id is 0, accepts it.
TEST(ResourceFunctions, FindResourceExWantsTheLanguageUnlessNeutral) {
    const HMODULE module = GetModuleHandle(nullptr);
    const auto group = MAKEINTRESOURCE(IDR_MAINFRAME);
    EXPECT_NE(
        FindResourceEx(module, RT_GROUP_ICON, group, MAKELANGID(LANG_UKRAINIAN, SUBLANG_DEFAULT)),
        nullptr);
    EXPECT_EQ(
        FindResourceEx(module, RT_GROUP_ICON, group, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
        nullptr);
    EXPECT_NE(
        FindResourceEx(module, RT_GROUP_ICON, group, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)),
        nullptr);
}

TEST(LoadIcon, SharedIconAtTheStandardSizeWithEveryImage) {
    const HMODULE module = GetModuleHandle(nullptr);
    const HICON icon = LoadIcon(module, MAKEINTRESOURCE(IDR_MAINFRAME));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size(), QSize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));
    // Pins the standard size itself, since the line before would also pass if both sides changed
    // together.
    EXPECT_EQ(icon->size(), QSize(32, 32));
    // The handle reports one size but keeps the 16 x 16 image too, so a small icon need not be
    // scaled down from the large one.
    const auto sizes = icon->images().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));

    // The same handle every time, however the name is given.
    EXPECT_EQ(LoadIcon(module, MAKEINTRESOURCE(IDR_MAINFRAME)), icon);
    // Text of the form "#128" stands for the ordinal, so it must reach the same shared icon; this
    // relies on IDR_MAINFRAME being 128.
    EXPECT_EQ(LoadIcon(module, "#128"), icon);
}

// Unlike FindResource, where a null module means the program, LoadIcon returns null for it even
// though the name exists there.
TEST(LoadIcon, NothingWithoutAModuleOrForAnUnknownName) {
    EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(IDR_MAINFRAME)), nullptr);
    EXPECT_EQ(LoadIcon(GetModuleHandle(nullptr), MAKEINTRESOURCE(129)), nullptr);
}

TEST(LoadIcon, BrokenGroupsSayWhichImageFailedAndWhy) {
    // Builds a complete group of one 16 x 16 entry, so that the only thing that can go wrong is
    // the image its id points to.
    const auto groupOf = [](WORD iconId) {
        return ByteBuilder()
            .u16(0) // reserved
            .u16(1) // icons
            .u16(1) // one entry
            .u8(16) // width
            .u8(16) // height
            .u8(16) // colours
            .u8(0)  // reserved
            .u16(1) // planes
            .u16(4) // bits per pixel
            .u32(0) // image size
            .u16(iconId);
    };
    // 4 + 4 + 32 bytes make a full 40-byte header, so decoding gets as far as the zero width and
    // does not stop at missing data.
    const ByteBuilder badImage = ByteBuilder().u32(40).i32(0).fill(32); // zero width
    const auto groupType = ResourceName::fromOrdinal(14);
    const auto iconType = ResourceName::fromOrdinal(3);

    ByteBuilder image = emptyResourceEntry();
    // The four entries set up three faults: group 1 names image 9, which is not added; BROKEN
    // names image 2, which is present but has zero width; group 3 ends after its reserved word,
    // before the type at offset 2.
    resourceEntry(image, groupType, ResourceName::fromOrdinal(1), 1033, groupOf(9));
    resourceEntry(image, groupType, ResourceName::fromText("BROKEN"), 1033, groupOf(2));
    resourceEntry(image, iconType, ResourceName::fromOrdinal(2), 1033, badImage);
    resourceEntry(image, groupType, ResourceName::fromOrdinal(3), 1033, ByteBuilder().u16(0));
    win::Module module;
    module.setImage(image);
    // The container itself must parse, so that the errors below come from the icons in it.
    ASSERT_EQ(module.imageError(), nullptr) << module.imageError()->message;

    const QSize size(32, 32);
    EXPECT_EQ(win::loadIconResource(module, ResourceName::fromOrdinal(1), size).error().message,
              "icon group #1: image #9 (16 x 16) is not in the module's resources");
    // The group is stored as "BROKEN" and asked for as "broken": the lookup ignores case, and the
    // message shows the name as the caller gave it. The decoder's own message follows the group
    // and image that led to it.
    EXPECT_EQ(win::loadIconResource(module, ResourceName::fromText("broken"), size).error().message,
              "icon group broken: image #2 (16 x 16): icon image: width at offset 4: 0 is not "
              "positive");
    EXPECT_EQ(win::loadIconResource(module, ResourceName::fromOrdinal(3), size).error().message,
              "icon group #3: icon group: type at offset 2: needs 2 bytes, 0 left");
    // Number 4 was not added, which gives the message for a missing group as opposed to a damaged
    // one.
    EXPECT_EQ(win::loadIconResource(module, ResourceName::fromOrdinal(4), size).error().message,
              "icon group #4: not in the module's resources");
    // LoadIcon has no way to pass the message on, so the same failure comes back as a plain null.
    EXPECT_EQ(LoadIcon(&module, MAKEINTRESOURCE(1)), nullptr);
}

TEST(SystemMetrics, IconSizesAndThePrimaryScreen) {
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CYSMICON), 16);
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // Follows Qt's geometry, which is in device-independent pixels, so on a scaled display this is
    // not the physical resolution.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screen->geometry().width());
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), screen->geometry().height());
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    // An unknown index gives 0, not an error.
    EXPECT_EQ(GetSystemMetrics(-1), 0);
}
