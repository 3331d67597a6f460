// The program's embedded resources against the values the dialog and the application rely on.
#include "platform/win/DialogInit.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/IconResource.h"
#include "platform/win/ResourceTable.h"
#include "platform/win/VersionInfo.h"
#include "platform/win/WinUser.h"

#include "dialog/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

using win::ResourceName;

namespace {

// A LANGID keeps the primary language in its low ten bits and the sublanguage above them: 1033 is
// 0x0409 (sublanguage 1, language 0x09) and 1058 is 0x0422 (sublanguage 1, language 0x22).
constexpr LANGID kEnglishUS = 1033;
constexpr LANGID kUkrainian = 1058;
// The control table leaves these two bits out of its flags, and the style check adds them back
// before it compares.
constexpr DWORD kChildVisible = WS_CHILD | WS_VISIBLE;

// The check is an EXPECT because gtest's ASSERT macros return without a value and so cannot be
// used in a function that returns a reference. The streamed message is evaluated only when the
// check fails, so the null error of a good image is not dereferenced.
const win::ResourceTable& programResources() {
    const win::Module& module = win::Module::program();
    EXPECT_EQ(module.imageError(), nullptr) << module.imageError()->message;
    return module.resources();
}

// Looks an entry up by two ordinals and always returns a usable reference. When there is no match
// the test is marked as failed but goes on with an empty entry, so callers still need their own
// ASSERT on what they parse from it.
const win::ResourceEntry& resource(WORD type, WORD name) {
    const auto* entry =
        programResources().find(ResourceName::fromOrdinal(type), ResourceName::fromOrdinal(name));
    if (!entry) {
        ADD_FAILURE() << "no resource of type " << type << " and name " << name;
        // Static, because the reference returned must outlive this call.
        static const win::ResourceEntry none;
        return none;
    }
    return *entry;
}

// Numeric resource types. Type 3 holds single icon images and type 14 the directory that lists
// them; the iconId of a directory entry is the name of a type 3 resource.
constexpr WORD kIcon = 3;
constexpr WORD kDialog = 5;
constexpr WORD kGroupIcon = 14;
constexpr WORD kVersion = 16;

// Taking unsigned values lets the expected data be written as plain hex literals, which do not
// convert to std::byte by themselves. The cast keeps only the low eight bits, so values must stay
// within 0 to 0xFF.
std::vector<std::byte> bytesOf(std::initializer_list<unsigned> values) {
    std::vector<std::byte> bytes;
    for (const unsigned value : values) {
        bytes.push_back(static_cast<std::byte>(value));
    }
    return bytes;
}

} // namespace

// Compares the two lists as sets, since the order of entries in the image is not part of the
// contract. Equal sizes plus a match for each of the six distinct expected rows leave no room for
// an extra resource; a duplicate row in the expected list would break that reasoning. A resource
// added to the program needs a row here.
TEST(ProgramResources, HoldExactlyTheListedResourcesInTheirLanguages) {
    struct Listed {
        WORD type;
        WORD name;
        LANGID language;
    };
    const std::vector<Listed> expected = {{kDialog, IDD_DEMO_DIALOG, kEnglishUS},
                                          {RT_DLGINIT, IDD_DEMO_DIALOG, kEnglishUS},
                                          {kIcon, 1, kUkrainian},
                                          {kIcon, 2, kUkrainian},
                                          {kGroupIcon, IDR_MAINFRAME, kUkrainian},
                                          {kVersion, 1, kEnglishUS}};
    std::vector<Listed> actual;
    for (const auto& entry : programResources().entries()) {
        // Must come before the push_back, which dereferences both ordinals; a resource with a text
        // type or name ends the test here and is printed.
        ASSERT_TRUE(entry.type.isOrdinal() && entry.name.isOrdinal())
            << entry.type.toString() << " " << entry.name.toString();
        actual.push_back({*entry.type.ordinal, *entry.name.ordinal, entry.language});
    }
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& listed : expected) {
        EXPECT_TRUE(std::ranges::any_of(actual,
                                        [&](const Listed& a) {
                                            return a.type == listed.type && a.name == listed.name &&
                                                   a.language == listed.language;
                                        }))
            << "type " << listed.type << " name " << listed.name << " language " << listed.language;
    }
}

// Checks the raw bytes first and the parsed item second, so a failure tells changed data from a
// changed parser. Numbers are little-endian: 0xe8, 0x03 is 0x03E8, or 1000.
TEST(ProgramResources, CreationDataIsTheFiftyOneBytesOfTheGridItem) {
    const auto expected =
        bytesOf({
            0xe8, 0x03,             // control id 1000
            0x76, 0x03,             // WM_OCC_LOADFROMSTREAM
            0x29, 0x00, 0x00, 0x00, // 41 data bytes
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x94, 0x20, 0x00,
            0x00, 0xf4, 0x1a, 0x00, 0x00, 0x89, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x01, 0x00, 0x01, 0x01, 0x02,
            0x00, 0x08, 0x00, 0x08, 0x00, 0x0e, 0x00, 0x00, 0x00, 0x00, // end of the list
        });
    // Guards the table above against a slip in typing: 2 for the id, 2 for the message, 4 for the
    // length, 41 of data and 2 for the end of the list make 51.
    ASSERT_EQ(expected.size(), 51u);
    const auto& entry = resource(RT_DLGINIT, IDD_DEMO_DIALOG);
    EXPECT_EQ(std::vector<std::byte>(entry.data.begin(), entry.data.end()), expected);

    const auto items = win::parseDialogInit(entry.data);
    ASSERT_TRUE(items) << items.error().message;
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ(items->front().controlId, IDC_GRID);
    EXPECT_EQ(items->front().message, WM_OCC_LOADFROMSTREAM);
    // Dropping the 8 bytes of id, message and length in front and the 2 closing bytes behind
    // leaves 51 - 8 - 2 = 41 bytes, the length the item states.
    EXPECT_EQ(items->front().data,
              std::vector<std::byte>(expected.begin() + 8, expected.end() - 2));
}

TEST(ProgramResources, DialogTemplateHasTheFrameCaptionAndFont) {
    const auto dialog = win::DialogTemplate::parse(resource(kDialog, IDD_DEMO_DIALOG).data);
    ASSERT_TRUE(dialog) << dialog.error().message;
    // Version 1 with signature 0xFFFF is what marks a template as the extended kind, the one that
    // has help ids and the font's weight, italic and charset.
    EXPECT_TRUE(dialog->extended);
    EXPECT_EQ(dialog->version, 1);
    EXPECT_EQ(dialog->signature, 0xFFFF);
    EXPECT_EQ(dialog->helpId, 0u);
    // DS_SETFONT says that the template carries a font, so the point size and typeface checked
    // below depend on this bit.
    EXPECT_EQ(dialog->style,
              DWORD(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
    EXPECT_EQ(dialog->exStyle, DWORD(WS_EX_APPWINDOW));
    // Position and size are in dialog units, which scale with the dialog's font, and not in
    // pixels.
    EXPECT_EQ(dialog->x, 0);
    EXPECT_EQ(dialog->y, 0);
    EXPECT_EQ(dialog->cx, 321);
    EXPECT_EQ(dialog->cy, 210);
    EXPECT_TRUE(dialog->menu.empty());
    EXPECT_TRUE(dialog->windowClass.empty());
    EXPECT_EQ(dialog->title, "Palvane Demo");
    EXPECT_EQ(dialog->pointSize, 8);
    EXPECT_EQ(dialog->weight, 0);
    EXPECT_EQ(dialog->italic, 0);
    EXPECT_EQ(dialog->charset, 1);
    EXPECT_EQ(dialog->typeface, "MS Sans Serif");
}

// The order matters as much as the content, because the dialog creates its controls in template
// order and takes the tab order and radio groups from it. Controls are matched by position rather
// than by id, since IDC_STATIC occurs three times.
TEST(ProgramResources, DialogControlsAreTheEighteenInTemplateOrder) {
    struct Control {
        int id;
        ResourceName windowClass;
        const char* text;
        SHORT x, y, cx, cy;
        DWORD flags; // beyond WS_CHILD | WS_VISIBLE
    };
    const ResourceName button = ResourceName::fromOrdinal(win::kButtonClassOrdinal);
    const ResourceName edit = ResourceName::fromOrdinal(win::kEditClassOrdinal);
    // Two flags work through the neighbouring rows. UDS_AUTOBUDDY makes the spin control serve the
    // control just before it, so IDC_COLUMNS must directly precede IDC_COLUMNS_SPIN. WS_GROUP
    // opens a radio group that runs to the next WS_GROUP, so IDC_ADDR_WORD and IDC_DATA_BYTE keep
    // the address and data choices independent of each other.
    const std::vector<Control> expected = {
        {IDC_GRID, ResourceName::fromText("{2E93307E-777D-49E4-886A-D5B04470796A}"), "", 7, 7, 197,
         163, WS_TABSTOP},
        {IDC_STATIC, button, "&Columns", 219, 7, 95, 36, BS_GROUPBOX},
        {IDC_COLUMNS, edit, "", 230, 20, 25, 15,
         WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL | ES_LEFT},
        {IDC_COLUMNS_SPIN, ResourceName::fromText("msctls_updown32"), "Spin1", 255, 20, 10, 15,
         UDS_ARROWKEYS | UDS_AUTOBUDDY | UDS_ALIGNRIGHT},
        {IDC_AUTO, button, "&Auto", 274, 20, 34, 14, WS_TABSTOP | BS_PUSHBUTTON},
        {IDC_STATIC, button, "", 219, 50, 95, 50, BS_GROUPBOX},
        {IDC_SHOW_ADDRESS, button, "Add&ress", 224, 50, 41, 10, WS_TABSTOP | BS_AUTOCHECKBOX},
        {IDC_ADDR_WORD, button, "WORD", 224, 65, 39, 10, WS_GROUP | BS_AUTORADIOBUTTON},
        {IDC_ADDR_DWORD, button, "DWORD", 224, 80, 45, 10, BS_AUTORADIOBUTTON},
        {IDC_STATIC, button, "&Data", 219, 105, 95, 60, BS_GROUPBOX},
        {IDC_DATA_BYTE, button, "BYTE", 224, 120, 35, 10, WS_GROUP | BS_AUTORADIOBUTTON},
        {IDC_DATA_WORD, button, "WORD", 224, 135, 39, 10, BS_AUTORADIOBUTTON},
        {IDC_DATA_DWORD, button, "DWORD", 224, 150, 45, 10, BS_AUTORADIOBUTTON},
        {IDC_SHOW_ASCII, button, "Show ASCII", 224, 170, 51, 10, WS_TABSTOP | BS_AUTOCHECKBOX},
        {IDC_LOAD, button, "&Load file...", 7, 189, 50, 14, WS_TABSTOP | BS_PUSHBUTTON},
        {IDC_NEW, button, "&New file", 67, 189, 50, 14, WS_TABSTOP | BS_PUSHBUTTON},
        {IDC_SAVE, button, "&Save", 204, 189, 50, 14, WS_TABSTOP | BS_PUSHBUTTON},
        {IDC_EXIT, button, "Exit", 264, 189, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON},
    };

    const auto dialog = win::DialogTemplate::parse(resource(kDialog, IDD_DEMO_DIALOG).data);
    ASSERT_TRUE(dialog) << dialog.error().message;
    // Fatal on purpose: the loop uses one index for both lists.
    ASSERT_EQ(dialog->items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& item = dialog->items[i];
        const auto& want = expected[i];
        SCOPED_TRACE("control " + std::to_string(i + 1) + " \"" + want.text + "\"");
        EXPECT_EQ(item.id, static_cast<DWORD>(want.id));
        // Predefined classes must come as ordinals, not as names.
        EXPECT_EQ(item.windowClass.ordinal, want.windowClass.ordinal);
        // Both halves of the class name are compared, so the grid's class id and the spin
        // control's class name must match as text, while the buttons and the edit box match by
        // ordinal.
        EXPECT_EQ(item.windowClass.text, want.windowClass.text);
        EXPECT_FALSE(item.title.isOrdinal());
        EXPECT_EQ(item.title.text, want.text);
        EXPECT_EQ(item.x, want.x);
        EXPECT_EQ(item.y, want.y);
        EXPECT_EQ(item.cx, want.cx);
        EXPECT_EQ(item.cy, want.cy);
        // The whole style must be equal, not just contain the flags. For IDC_LOAD that is
        // 0x40000000 | 0x10000000 | 0x00010000 = 0x50010000, as BS_PUSHBUTTON is zero. On failure
        // the unexpected and absent bits are printed in hex.
        EXPECT_EQ(item.style, kChildVisible | want.flags)
            << std::hex << "extra " << (item.style & ~(kChildVisible | want.flags)) << " missing "
            << ((kChildVisible | want.flags) & ~item.style);
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_EQ(item.helpId, 0u);
        // The grid's initial state is not stored here but in the RT_DLGINIT resource of the same
        // name, so the template item has none either.
        EXPECT_TRUE(item.creationData.empty());
    }
}

// Follows each directory entry to its image resource, and checks that the size the directory
// states, the real size and the decoded picture agree.
TEST(ProgramResources, IconGroupHasTheTwoSixteenColourImages) {
    const auto& groupEntry = resource(kGroupIcon, IDR_MAINFRAME);
    EXPECT_EQ(groupEntry.language, kUkrainian);
    const auto group = win::parseIconGroup(groupEntry.data);
    ASSERT_TRUE(group) << group.error().message;
    EXPECT_EQ(group->type, 1);
    ASSERT_EQ(group->entries.size(), 2u);

    struct Image {
        BYTE size;
        DWORD bytes;
        WORD id;
    };
    // Header, palette, colour rows and mask rows add up to 40 + 64 + 512 + 128 = 744 bytes for 32
    // x 32 and 40 + 64 + 128 + 64 = 296 for 16 x 16. The small mask takes 64 bytes rather than 32
    // because its 2-byte rows are padded to 4.
    const std::array<Image, 2> expected = {{{32, 744, 1}, {16, 296, 2}}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& entry = group->entries[i];
        SCOPED_TRACE("image " + std::to_string(expected[i].id));
        EXPECT_EQ(entry.width, expected[i].size);
        EXPECT_EQ(entry.height, expected[i].size);
        EXPECT_EQ(entry.colorCount, 16);
        EXPECT_EQ(entry.planes, 1);
        EXPECT_EQ(entry.bitCount, 4);
        EXPECT_EQ(entry.bytesInRes, expected[i].bytes);
        EXPECT_EQ(entry.iconId, expected[i].id);

        const auto& image = resource(kIcon, entry.iconId);
        EXPECT_EQ(image.language, kUkrainian);
        // Fatal, because the iterator arithmetic below would leave the data if the image were
        // shorter.
        ASSERT_EQ(image.data.size(), expected[i].bytes);
        // The AND mask, after the header, the palette and the 4-bit colour rows, is all zero.
        const std::size_t side = expected[i].size;
        // Two pixels share a byte, hence side * side / 2; rows of 16 and 8 bytes need no padding.
        // The mask starts at 616 for the large image and at 232 for the small one.
        const std::size_t maskStart = 40 + 16 * 4 + side * side / 2;
        EXPECT_TRUE(std::all_of(image.data.begin() + static_cast<std::ptrdiff_t>(maskStart),
                                image.data.end(), [](std::byte b) { return b == std::byte{0}; }));

        const auto decoded = win::decodeIconImage(image.data);
        ASSERT_TRUE(decoded) << decoded.error().message;
        EXPECT_EQ(decoded->width(), int(side));
        EXPECT_EQ(decoded->height(), int(side));
        // A zero mask bit means an opaque pixel, so the decoder must give alpha 255 throughout.
        // One flag gathers the result, which keeps a failure to a single message instead of up to
        // 1024.
        bool opaque = true;
        for (int y = 0; y < decoded->height(); ++y) {
            for (int x = 0; x < decoded->width(); ++x) {
                opaque = opaque && qAlpha(decoded->pixel(x, y)) == 255;
            }
        }
        EXPECT_TRUE(opaque);
    }
}

TEST(ProgramResources, VersionBlockHasTheFixedPartStringsAndTranslation) {
    const auto info = win::parseVersionInfo(resource(kVersion, 1).data);
    ASSERT_TRUE(info) << info.error().message;
    const auto& fixed = info->fixed;
    EXPECT_EQ(fixed.signature, 0xFEEF04BDu);
    // Each half packs two numbers, the high word first: 0x00010000 is 1.0 and 0x00000001 is 0.1,
    // together 1.0.0.1. The FileVersion and ProductVersion strings below repeat it and have to
    // change with it.
    EXPECT_EQ(fixed.fileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed.fileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed.productVersionMS, 0x00010000u);
    EXPECT_EQ(fixed.productVersionLS, 0x00000001u);
    EXPECT_EQ(fixed.fileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed.fileFlags, 0u);
    EXPECT_EQ(fixed.fileOS, DWORD(VOS__WINDOWS32));
    EXPECT_EQ(fixed.fileType, DWORD(VFT_APP));
    EXPECT_EQ(fixed.fileSubtype, 0u);
    EXPECT_EQ(fixed.fileDateMS, 0u);
    EXPECT_EQ(fixed.fileDateLS, 0u);

    using Strings = std::vector<std::pair<std::string, std::string>>;
    // Must hold before the table is indexed.
    ASSERT_EQ(info->stringTables.size(), 1u);
    // The key is the language and the code page in hex: 0x0409 is US English and 0x04B0 is 1200,
    // Unicode.
    EXPECT_EQ(info->stringTables[0].key, "040904B0");
    // Compared as an ordered list, so the sequence counts, and strings with an empty value must be
    // kept rather than dropped.
    EXPECT_EQ(info->stringTables[0].strings, (Strings{
                                                 {"CompanyName", ""},
                                                 {"FileDescription", "PalvaneDlg MFC Application"},
                                                 {"FileVersion", "1, 0, 0, 1"},
                                                 {"InternalName", "PalvaneDlg"},
                                                 {"LegalTrademarks", ""},
                                                 {"OriginalFilename", "PalvaneDlg.EXE"},
                                                 {"ProductName", "PalvaneDlg Application"},
                                                 {"ProductVersion", "1, 0, 0, 1"},
                                             }));
    using Translations = std::vector<std::pair<WORD, WORD>>;
    // Readers build the string table's key from this pair, so it has to match "040904B0" above.
    EXPECT_EQ(info->translations, (Translations{{0x0409, 0x04B0}}));
}
