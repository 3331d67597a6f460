// The document reads the owner's VARIANT at every access: the owner may swap or resize the
// array, and reads never pass its current end.
#include "bytegrid/Document.h"

#include "GridTestData.h"

#include <gtest/gtest.h>

#include <array>

namespace bytegrid {
namespace {

// Checks that Document reads a byte array through a pointer to its owner's VARIANT, not through a
// view taken when it was attached. The tests attach once, then change the VARIANT or its array and
// read again without telling the document. Content other than a one-dimensional VT_UI1 array has
// length 0, and an array held by reference reads like a direct one.
TEST(Document, ReadsThroughTheOwnersVariantEveryTime) {
    OwnedBuffer buffer;
    Document document;
    EXPECT_EQ(document.length(), 0u) << "detached";
    document.attach(&buffer.variant);
    EXPECT_EQ(document.length(), 0u) << "VT_EMPTY";

    buffer.assign({10, 11, 12, 13});
    EXPECT_EQ(document.length(), 4u);
    EXPECT_EQ(document.byteAt(3), std::byte{13});

    const SAFEARRAYBOUND shorter{2, 0};
    ASSERT_EQ(SafeArrayRedim(buffer.variant.parray, &shorter), S_OK);
    EXPECT_EQ(document.length(), 2u);
    EXPECT_EQ(document.byteAt(2), std::nullopt);

    std::array<std::byte, 8> out{};
    // Two bytes are left, so a read from offset 1 fills one of the eight places.
    EXPECT_EQ(document.read(1, out), 1u);
    EXPECT_EQ(out[0], std::byte{11});
    EXPECT_EQ(document.read(2, out), 0u);
    // Adding the 8 bytes of out to this offset wraps round to 7, so a bounds check written as a
    // sum would let the read through.
    EXPECT_EQ(document.read(UINT64_MAX, out), 0u);

    buffer.assign({42});
    EXPECT_EQ(document.byteAt(0), std::byte{42});
    EXPECT_EQ(buffer.variant.parray->cLocks, 0u) << "reads leave no lock behind";
}

TEST(Document, ShowsOtherContentAsEmpty) {
    VARIANT owner;
    Document document;
    document.attach(&owner);
    owner.vt = VT_I4;
    owner.lVal = 7;
    EXPECT_EQ(document.length(), 0u);

    SAFEARRAYBOUND bound{4, 0};
    owner.vt = VT_ARRAY | VT_I2;
    owner.parray = SafeArrayCreate(VT_I2, 1, &bound);
    EXPECT_EQ(document.length(), 0u) << "not bytes";
    ASSERT_EQ(VariantClear(&owner), S_OK);

    const SAFEARRAYBOUND square[] = {{2, 0}, {2, 0}};
    owner.vt = VT_ARRAY | VT_UI1;
    owner.parray = SafeArrayCreate(VT_UI1, 2, square);
    EXPECT_EQ(document.length(), 0u) << "two dimensions";
    ASSERT_EQ(VariantClear(&owner), S_OK);
}

TEST(Document, ReadsAnArrayHeldByReference) {
    OwnedBuffer buffer;
    buffer.assign({5, 6});
    VARIANT reference;
    reference.vt = VT_BYREF | VT_ARRAY | VT_UI1;
    reference.pparray = &buffer.variant.parray;
    Document document;
    document.attach(&reference);
    EXPECT_EQ(document.byteAt(1), std::byte{6});
}

} // namespace
} // namespace bytegrid
