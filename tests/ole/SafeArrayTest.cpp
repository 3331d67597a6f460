// SAFEARRAY descriptors: element types, bounds, locks, copies and size overflow.
#include "platform/ole/OleAuto.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>

namespace {

struct ArrayDeleter {
    // Destroying a locked array fails, so a test that leaves a lock behind fails here. unique_ptr
    // does not call this for a null array.
    void operator()(SAFEARRAY* array) const { EXPECT_EQ(SafeArrayDestroy(array), S_OK); }
};
using ArrayPtr = std::unique_ptr<SAFEARRAY, ArrayDeleter>;

// The bounds are listed from the leftmost dimension. A refused creation gives an empty pointer,
// which tests assert on before they use the array.
ArrayPtr create(VARTYPE vt, std::initializer_list<SAFEARRAYBOUND> bounds) {
    return ArrayPtr(SafeArrayCreate(vt, static_cast<UINT>(bounds.size()), bounds.begin()));
}

struct ElementCase {
    VARTYPE vt;
    UINT size;
};

class SafeArrayElement : public ::testing::TestWithParam<ElementCase> {};

TEST_P(SafeArrayElement, SizeTypeAndZeroContent) {
    const ElementCase c = GetParam();
    ArrayPtr array = create(c.vt, {{3, 0}});
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SafeArrayGetElemsize(array.get()), c.size);
    EXPECT_EQ(SafeArrayGetDim(array.get()), 1u);
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(array.get(), &vt), S_OK);
    EXPECT_EQ(vt, c.vt);
    const auto* bytes = static_cast<const BYTE*>(array->pvData);
    // Three elements take 3 * size bytes, so VT_R8 checks 24. Zero bytes make each BSTR element a
    // null string.
    for (UINT i = 0; i < 3 * c.size; ++i) {
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Types, SafeArrayElement,
                         ::testing::Values(ElementCase{VT_UI1, 1}, ElementCase{VT_I2, 2},
                                           ElementCase{VT_I4, 4}, ElementCase{VT_BOOL, 2},
                                           ElementCase{VT_R8, 8},
                                           ElementCase{VT_BSTR, sizeof(BSTR)},
                                           ElementCase{VT_VARIANT, sizeof(VARIANT)}));

TEST(SafeArray, RefusesUnsupportedCreation) {
    SAFEARRAYBOUND bound{1, 0};
    // The first two are refused for their element type, the last two for having no dimensions and
    // no bounds.
    EXPECT_EQ(SafeArrayCreate(VT_DISPATCH, 1, &bound), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_EMPTY, 1, &bound), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_UI1, 0, &bound), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_UI1, 1, nullptr), nullptr);
}

TEST(SafeArray, BoundsCountDimensionsFromTheLeft) {
    ArrayPtr array = create(VT_I2, {{2, -5}, {3, 10}, {0, 7}});
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SafeArrayGetDim(array.get()), 3u);
    struct Expected {
        UINT dim;
        LONG lower;
        LONG upper;
    };
    // The upper bound is lower + count - 1: -5 + 2 - 1 = -4 and 10 + 3 - 1 = 12. An empty
    // dimension ends one below its start, 7 + 0 - 1 = 6.
    for (const Expected e : {Expected{1, -5, -4}, Expected{2, 10, 12}, Expected{3, 7, 6}}) {
        LONG lower = 0;
        LONG upper = 0;
        EXPECT_EQ(SafeArrayGetLBound(array.get(), e.dim, &lower), S_OK);
        EXPECT_EQ(SafeArrayGetUBound(array.get(), e.dim, &upper), S_OK);
        EXPECT_EQ(lower, e.lower) << "dim " << e.dim;
        EXPECT_EQ(upper, e.upper) << "dim " << e.dim;
    }
    LONG bound = 0;
    // Dimensions are numbered from 1, so 0 and 4 both lie outside an array of three.
    EXPECT_EQ(SafeArrayGetUBound(array.get(), 0, &bound), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetLBound(array.get(), 4, &bound), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(nullptr, 1, &bound), E_INVALIDARG);
}

TEST(SafeArray, ZeroLengthArrayHasNoData) {
    ArrayPtr array = create(VT_UI1, {{0, 0}});
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->pvData, nullptr);
    // Starts as a non-null value, so the null check below shows that the call wrote it.
    void* data = reinterpret_cast<void*>(1);
    EXPECT_EQ(SafeArrayAccessData(array.get(), &data), S_OK);
    EXPECT_EQ(data, nullptr);
    // Access locks the array even when it has no data, and the deleter needs that lock gone.
    EXPECT_EQ(SafeArrayUnaccessData(array.get()), S_OK);
    LONG upper = 0;
    EXPECT_EQ(SafeArrayGetUBound(array.get(), 1, &upper), S_OK);
    EXPECT_EQ(upper, -1);
}

TEST(SafeArray, LocksCountAndBlockDestroyAndRedim) {
    // A raw pointer, because destroying is expected to fail twice before it succeeds. The braced
    // bounds live until the end of this statement, long enough for the call.
    SAFEARRAY* array = SafeArrayCreate(VT_UI1, 1, std::data({SAFEARRAYBOUND{4, 0}}));
    ASSERT_NE(array, nullptr);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    EXPECT_EQ(data, array->pvData);
    ASSERT_EQ(SafeArrayLock(array), S_OK);
    // SafeArrayAccessData and SafeArrayLock raise the same counter, so either unlocking call can
    // take one off.
    EXPECT_EQ(array->cLocks, 2u);

    const SAFEARRAYBOUND larger{8, 0};
    EXPECT_EQ(SafeArrayRedim(array, &larger), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnlock(array), S_OK);
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED); // one lock is still held
    EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
    // The count is back at zero, and one more unlock is refused instead of wrapping the unsigned
    // count.
    EXPECT_EQ(SafeArrayUnlock(array), E_UNEXPECTED);

    EXPECT_EQ(SafeArrayRedim(array, &larger), S_OK);
    LONG upper = 0;
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    EXPECT_EQ(upper, 7);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, RefusesSizesThatOverflow) {
    // Each count is 32-bit; the byte total must still fit size_t.
    EXPECT_EQ(SafeArrayCreate(
                  VT_VARIANT, 2,
                  std::data({SAFEARRAYBOUND{0xFFFFFFFFu, 0}, SAFEARRAYBOUND{0xFFFFFFFFu, 0}})),
              nullptr);
    // With a 64-bit size_t the product of two such counts still fits, so the case above overflows
    // at the element size. Here elements are one byte and the third dimension doubles the product
    // past 2^64, so the multiplication of the counts must be checked as well.
    EXPECT_EQ(SafeArrayCreate(VT_UI1, 3,
                              std::data({SAFEARRAYBOUND{0xFFFFFFFFu, 0},
                                         SAFEARRAYBOUND{0xFFFFFFFFu, 0}, SAFEARRAYBOUND{2, 0}})),
              nullptr);

    // Empty as created (its last dimension has no elements), too large once redimensioned.
    ArrayPtr array = create(VT_VARIANT, {{0x80000000u, 0}, {0, 0}});
    // 0x80000000 * 0 elements need no bytes, so creation has nothing to refuse.
    ASSERT_NE(array, nullptr);
    const SAFEARRAYBOUND tooMany{0xFFFFFFFFu, 0};
    // 0x80000000 * 0xFFFFFFFF is just under 2^63 elements, which exceeds a 64-bit size_t once
    // multiplied by sizeof(VARIANT).
    EXPECT_EQ(SafeArrayRedim(array.get(), &tooMany), E_OUTOFMEMORY);
    LONG upper = 0;
    EXPECT_EQ(SafeArrayGetUBound(array.get(), 2, &upper), S_OK);
    EXPECT_EQ(upper, -1) << "a refused redim keeps the old bound";
}

TEST(SafeArray, CopyIsDeepAndKeepsBounds) {
    ArrayPtr strings = create(VT_BSTR, {{2, 3}});
    ASSERT_NE(strings, nullptr);
    auto* items = static_cast<BSTR*>(strings->pvData);
    // The second element stays null, to check that a null string is copied as null.
    items[0] = SysAllocString("first");
    ASSERT_EQ(SafeArrayLock(strings.get()), S_OK); // copying a locked array is allowed
    SAFEARRAY* raw = nullptr;
    ASSERT_EQ(SafeArrayCopy(strings.get(), &raw), S_OK);
    ASSERT_EQ(SafeArrayUnlock(strings.get()), S_OK);
    ArrayPtr copy(raw);
    // The lock belongs to the source, so the copy can be destroyed at once.
    EXPECT_EQ(copy->cLocks, 0u);
    LONG lower = 0;
    EXPECT_EQ(SafeArrayGetLBound(copy.get(), 1, &lower), S_OK);
    EXPECT_EQ(lower, 3);
    const auto* copied = static_cast<BSTR*>(copy->pvData);
    ASSERT_NE(copied[0], nullptr);
    // Both arrays release their strings when destroyed, so a shared pointer would be freed twice.
    EXPECT_NE(copied[0], items[0]);
    EXPECT_STREQ(copied[0], "first");
    EXPECT_EQ(copied[1], nullptr);

    ArrayPtr matrix = create(VT_I4, {{2, 0}, {3, 0}});
    for (LONG i = 0; i < 6; ++i) {
        static_cast<LONG*>(matrix->pvData)[i] = i * 11;
    }
    // raw can be used again because copy owns the array it pointed to.
    ASSERT_EQ(SafeArrayCopy(matrix.get(), &raw), S_OK);
    ArrayPtr matrixCopy(raw);
    EXPECT_EQ(std::memcmp(matrixCopy->pvData, matrix->pvData, 6 * sizeof(LONG)), 0);
    LONG upper = 0;
    EXPECT_EQ(SafeArrayGetUBound(matrixCopy.get(), 2, &upper), S_OK);
    EXPECT_EQ(upper, 2);
}

} // namespace
