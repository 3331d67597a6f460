/*
 * Feeds hand-built .res images to the resource table parser and checks the entries it yields or
 * the exact error text. Malformed images are mostly a valid empty entry followed by raw fields, so
 * that one field at a known offset is wrong; valid ones come from resourceEntry, which computes
 * header sizes and padding. The last test passes a broken and then a good image through a module,
 * which keeps the parse error beside its resources.
 */
#include "platform/win/ResourceTable.h"

#include "ResourceImageBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using win::ResourceName;
using win::ResourceTable;

namespace {

// Three bytes, so an entry's data ends off a DWORD boundary: the next entry needs a byte of
// padding, and a final entry leaves the image unpadded.
const ByteBuilder kData = ByteBuilder().u8s({0xD1, 0xD2, 0xD3});

} // namespace

TEST(ResourceTable, MalformedImagesAreReportedExactly) {
    struct Case {
        const char* name;
        ByteBuilder bytes;
        std::string error;
    };
    // Entry numbers in the messages start at 1 and count the empty entry. That entry takes 32
    // bytes (8 for the sizes, 4 for each ordinal, 16 for the fixed fields), so the second entry
    // starts at offset 32 and its header size is at 36.
    std::vector<Case> cases;
    cases.push_back({"empty image", ByteBuilder(),
                     "resource image: entry 1 data size at offset 0: needs 4 bytes, 0 left"});
    {
        // The entry is well formed in itself; only its place is wrong, as type 5 stands where the
        // empty entry must be.
        ByteBuilder b;
        resourceEntry(b, ResourceName::fromOrdinal(5), ResourceName::fromOrdinal(1), 1033, kData);
        cases.push_back({"first entry is not the empty one (a 16-bit file or no .res)", b,
                         "resource image: entry 1 header at offset 0: not the empty entry that "
                         "opens a 32-bit resource file"});
    }
    cases.push_back({"header size smaller than the header's fields",
                     emptyResourceEntry()
                         .u32(0)     // 32: data size
                         .u32(16)    // 36: header size
                         .ordinal(5) // 40: type
                         .ordinal(1) // 44: name
                         .fill(16),  // 48: data version .. characteristics
                     "resource image: entry 2 header size at offset 36: 16 is smaller than its "
                     "fields (32 bytes)"});
    // The image is 64 bytes long and the entry starts at 32, which leaves the 32 bytes named in
    // the message.
    cases.push_back({"header size beyond the image",
                     emptyResourceEntry()
                         .u32(0)          // 32: data size
                         .u32(0xFFFFFFFF) // 36: header size
                         .ordinal(5)      // 40: type
                         .ordinal(1)      // 44: name
                         .fill(16),       // 48: data version .. characteristics
                     "resource image: entry 2 header size at offset 36: 4294967295 runs past the "
                     "end (32 bytes from the entry's start)"});
    // In 32-bit arithmetic 64 + 0xFFFFFFF0 wraps to 48, which would look like an end inside this
    // 68-byte image. The size has to be compared with the 4 bytes left instead.
    cases.push_back({"data size whose end overflows",
                     emptyResourceEntry()
                         .u32(0xFFFFFFF0) // 32: data size
                         .u32(32)         // 36: header size
                         .ordinal(5)      // 40: type
                         .ordinal(1)      // 44: name
                         .fill(16)        // 48: data version .. characteristics
                         .fill(4),        // 64: four bytes of data
                     "resource image: entry 2 data at offset 64: needs 4294967280 bytes, 4 left"});
    cases.push_back({"type name running off the end",
                     emptyResourceEntry()
                         .u32(0)              // 32: data size
                         .u32(32)             // 36: header size
                         .sz16("PNG", false), // 40: type without its zero
                     "resource image: entry 2 type at offset 40: no terminating zero before the "
                     "end"});
    // The data size fills 32 to 35, so only two of the four header size bytes remain at 36.
    cases.push_back({"stray bytes after the last entry",
                     emptyResourceEntry().u32(0).u16(0), // 32: data size, half a header size
                     "resource image: entry 2 header size at offset 36: needs 4 bytes, 2 left"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto table = ResourceTable::parse(c.bytes);
        // A failed ASSERT leaves the whole test, so later cases do not run, whereas a wrong
        // message below lets the loop go on. The trace names the case in either event.
        ASSERT_FALSE(table);
        EXPECT_EQ(table.error().message, c.error);
    }
}

TEST(ResourceTable, EntriesWithNamesLanguagesAndUnpaddedEnd) {
    ByteBuilder b = emptyResourceEntry();
    resourceEntry(b, ResourceName::fromText("PNG"), ResourceName::fromText("Logo"), 1033, kData);
    resourceEntry(b, ResourceName::fromOrdinal(5), ResourceName::fromOrdinal(102), 1058, kData);
    resourceEntry(b, ResourceName::fromOrdinal(5), ResourceName::fromOrdinal(102), 1033, kData);
    resourceEntry(b, ResourceName::fromOrdinal(16), ResourceName::fromOrdinal(1), 1033, kData);
    const auto table = ResourceTable::parse(b); // ends after 3 data bytes, without padding
    ASSERT_TRUE(table) << table.error().message;
    // Five entries were written, but the empty opening one is not listed.
    ASSERT_EQ(table->entries().size(), 4u);
    EXPECT_EQ(table->entries()[0].memoryFlags, 0x1030);

    const auto* logo = table->find(ResourceName::fromText("png"), ResourceName::fromText("LOGO"));
    ASSERT_NE(logo, nullptr);
    ASSERT_EQ(logo->data.size(), 3u);
    EXPECT_EQ(logo->data[2], std::byte{0xD3});

    const auto dialog = ResourceName::fromOrdinal(5);
    const auto name = ResourceName::fromOrdinal(102);
    EXPECT_EQ(table->find(dialog, name)->language, 1058);       // the first, without a wish
    EXPECT_EQ(table->find(dialog, name, 1033)->language, 1033); // the exact one
    // 1031 is not stored, so the first entry in image order wins: 1058, not 1033.
    EXPECT_EQ(table->find(dialog, name, 1031)->language, 1058); // any other, failing that
    EXPECT_EQ(table->find(dialog, ResourceName::fromOrdinal(103)), nullptr);
    // A type given as the text "5" does not match ordinal 5.
    EXPECT_EQ(table->find(ResourceName::fromText("5"), name), nullptr);
}

TEST(ResourceTable, ModuleWithAMalformedImageHasNoResourcesAndSaysWhy) {
    win::Module module;
    // Four bytes hold a data size and nothing more, so parsing stops at the header size.
    const ByteBuilder broken = ByteBuilder().u32(0);
    module.setImage(broken);
    ASSERT_NE(module.imageError(), nullptr);
    EXPECT_EQ(module.imageError()->message,
              "resource image: entry 1 header size at offset 4: needs 4 bytes, 0 left");
    EXPECT_TRUE(module.resources().entries().empty());

    ByteBuilder good = emptyResourceEntry();
    resourceEntry(good, ResourceName::fromOrdinal(16), ResourceName::fromOrdinal(1), 1033, kData);
    // Setting a good image on the same module must clear the earlier error as well as fill the
    // table.
    module.setImage(good);
    EXPECT_EQ(module.imageError(), nullptr);
    EXPECT_EQ(module.resources().entries().size(), 1u);
}
