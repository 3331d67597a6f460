/*
 * Checks win::parseDialogInit, which turns a byte list into items of control id, message and data,
 * or into an error. An item is a 16-bit control id, a 16-bit message, a 32-bit data length and
 * that many bytes, and a control id of 0 ends the list. One test runs a table of broken lists
 * against their exact messages, the other reads well-formed lists.
 */
#include "platform/win/DialogInit.h"

#include "ByteBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DialogInit, MalformedInputsAreReportedExactly) {
    struct Case {
        const char* name;
        ByteBuilder bytes;
        std::string error;
    };
    // Items are numbered from 1 in the messages. The fixed part of an item is 2 + 2 + 4 = 8 bytes,
    // so item 2 starts at offset 10 after two data bytes and at 8 after none. Where a control id
    // cannot be read in full, the message speaks of the missing terminator, as that is what could
    // have stood there.
    const std::vector<Case> cases = {
        {"empty input", ByteBuilder(),
         "dialog init data: item 1 control id at offset 0: the list ends without its "
         "terminating zero"},
        {"item header cut inside the message",
         ByteBuilder()
             .u16(1000) // control id
             .u8(0x76), // half of the message
         "dialog init data: item 1 message at offset 2: needs 2 bytes, 1 left"},
        {"data length far beyond the data",
         ByteBuilder()
             .u16(1000)       // control id
             .u16(0x0376)     // message
             .u32(0xFFFFFFFF) // data length
             .fill(4),        // four data bytes
         "dialog init data: item 1 data at offset 8: needs 4294967295 bytes, 4 left"},
        {"no terminating zero",
         ByteBuilder()
             .u16(1000)   // control id
             .u16(0x0376) // message
             .u32(2)      // data length
             .fill(2),    // data, and nothing after it
         "dialog init data: item 2 control id at offset 10: the list ends without its "
         "terminating zero"},
        {"one byte where the terminating zero belongs",
         ByteBuilder()
             .u16(1000)   // control id
             .u16(0x0376) // message
             .u32(0)      // data length
             .u8(0),      // half a terminator
         "dialog init data: item 2 control id at offset 8: the list ends without its "
         "terminating zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = win::parseDialogInit(c.bytes);
        // A case that parses after all ends the whole test here, before error() is asked of a
        // result that has none; a wrong message only fails its own case.
        ASSERT_FALSE(items);
        EXPECT_EQ(items.error().message, c.error);
    }
}

TEST(DialogInit, ItemsUpToTheTerminatorAndNotBeyond) {
    // The three data bytes put the second item at the odd offset 11: items follow each other
    // without padding.
    const ByteBuilder bytes = ByteBuilder()
                                  .u16(1000)      // control id
                                  .u16(0x0376)    // message
                                  .u32(3)         // data length
                                  .u8s({1, 2, 3}) // data
                                  .u16(1001)      // control id
                                  .u16(0x0378)    // message
                                  .u32(0)         // no data
                                  .u16(0)         // end of the list
                                  .u16(0xBEEF);   // padding after the list is not read
    const auto items = win::parseDialogInit(bytes);
    ASSERT_TRUE(items) << items.error().message;
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0].controlId, 1000);
    EXPECT_EQ((*items)[0].message, 0x0376);
    EXPECT_EQ((*items)[0].data, (std::vector<std::byte>{std::byte{1}, std::byte{2}, std::byte{3}}));
    EXPECT_EQ((*items)[1].controlId, 1001);
    EXPECT_TRUE((*items)[1].data.empty());

    // A lone terminator is a valid empty list, unlike the input of no bytes in the table above.
    const auto none = win::parseDialogInit(ByteBuilder().u16(0));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}
