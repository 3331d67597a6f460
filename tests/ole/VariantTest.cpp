// VARIANT and BSTR ownership: what a VARIANT owns is released or deep-copied, what it
// references (VT_BYREF) is left alone.
#include "platform/ole/OleAuto.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

namespace {

// The caller owns the array, here by putting it in a VARIANT and clearing that. An empty list
// gives an array whose pvData is null, so nothing is copied into it.
SAFEARRAY* byteArray(std::initializer_list<BYTE> bytes) {
    SAFEARRAYBOUND bound{static_cast<ULONG>(bytes.size()), 0};
    SAFEARRAY* array = SafeArrayCreate(VT_UI1, 1, &bound);
    if (array != nullptr && bytes.size() != 0) {
        std::memcpy(array->pvData, bytes.begin(), bytes.size());
    }
    return array;
}

// Takes the length stored with the BSTR and does not look for a NUL, so embedded ones are kept. A
// null BSTR gives an empty view.
std::string_view textOf(BSTR text) {
    return {text, SysStringLen(text)};
}

TEST(Bstr, KeepsLengthAndEmbeddedNul) {
    BSTR text = SysAllocStringLen("a\0b", 3);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(textOf(text), std::string_view("a\0b", 3));
    // A terminator follows the text but is not part of its length.
    EXPECT_EQ(text[3], '\0');
    SysFreeString(text);

    // A null source with a length still allocates, filled with zeros, while
    // SysAllocString(nullptr) below gives no string.
    BSTR blank = SysAllocStringLen(nullptr, 4);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(textOf(blank), std::string_view("\0\0\0\0", 4));
    SysFreeString(blank);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(VariantClear, ReleasesOwnedValuesAndResets) {
    VARIANT v;
    v.vt = VT_BSTR;
    // Storing the pointer under VT_BSTR hands the string to the VARIANT, so the test does not free
    // it itself.
    v.bstrVal = SysAllocString("owned");
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);

    v.vt = VT_ARRAY | VT_UI1;
    v.parray = byteArray({1, 2, 3});
    EXPECT_EQ(VariantClear(&v), S_OK); // the leak checker sees an array left behind
    EXPECT_EQ(v.vt, VT_EMPTY);
    // The pointer is reset along with the type, so no dangling address stays in the VARIANT.
    EXPECT_EQ(v.parray, nullptr);
}

TEST(VariantClear, LeavesTheTargetOfAReference) {
    VARIANT owner;
    owner.vt = VT_ARRAY | VT_UI1;
    owner.parray = byteArray({7, 8});
    VARIANT ref;
    ref.vt = VT_BYREF | VT_VARIANT;
    ref.pvarVal = &owner;
    // Clearing a reference resets just the VARIANT that holds it. If it released the array too,
    // the read through owner below would touch freed memory.
    EXPECT_EQ(VariantClear(&ref), S_OK);
    EXPECT_EQ(ref.vt, VT_EMPTY);
    ASSERT_EQ(owner.vt, VT_ARRAY | VT_UI1);
    EXPECT_EQ(static_cast<BYTE*>(owner.parray->pvData)[1], 8);

    VARIANT arrayRef;
    arrayRef.vt = VT_BYREF | VT_ARRAY | VT_UI1;
    // This refers to the owner's pointer to the array, one level further than parray, and must not
    // release the array either.
    arrayRef.pparray = &owner.parray;
    EXPECT_EQ(VariantClear(&arrayRef), S_OK);
    LONG upper = 0;
    EXPECT_EQ(SafeArrayGetUBound(owner.parray, 1, &upper), S_OK);
    EXPECT_EQ(upper, 1);
    // The array is released here, once, by the VARIANT that owns it.
    EXPECT_EQ(VariantClear(&owner), S_OK);
}

TEST(VariantClear, RefusesLockedArrayAndBadType) {
    VARIANT v;
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = byteArray({1});
    // Kept apart so the test can unlock the array and compare pointers after the refused clear.
    SAFEARRAY* array = v.parray;
    ASSERT_EQ(SafeArrayLock(array), S_OK);
    // A refused clear must change nothing: type and pointer stay, so the same call succeeds once
    // the lock is gone.
    EXPECT_EQ(VariantClear(&v), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(v.vt, VT_ARRAY | VT_UI1);
    EXPECT_EQ(v.parray, array);
    ASSERT_EQ(SafeArrayUnlock(array), S_OK);
    EXPECT_EQ(VariantClear(&v), S_OK);

    VARIANT bad;
    bad.vt = 0x0FFF;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    bad.vt = VT_VARIANT; // only meaningful by reference or as an array element
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST(VariantCopy, CopiesOwnedValuesDeeply) {
    VARIANT src;
    src.vt = VT_BSTR;
    src.bstrVal = SysAllocStringLen("x\0y", 3);
    VARIANT dest;
    dest.vt = VT_BSTR;
    dest.bstrVal = SysAllocString("replaced"); // released by the copy
    ASSERT_EQ(VariantCopy(&dest, &src), S_OK);
    // Both are cleared below, so a shared string would be freed twice.
    EXPECT_NE(dest.bstrVal, src.bstrVal);
    EXPECT_EQ(textOf(dest.bstrVal), std::string_view("x\0y", 3));
    EXPECT_EQ(VariantClear(&src), S_OK);
    EXPECT_EQ(VariantClear(&dest), S_OK);

    // The clear above left src as VT_EMPTY, so setting its fields loses nothing.
    src.vt = VT_ARRAY | VT_UI1;
    src.parray = byteArray({1, 2, 3});
    ASSERT_EQ(VariantCopy(&dest, &src), S_OK);
    ASSERT_NE(dest.parray, src.parray);
    // Writing to the copy and reading the source shows that the two arrays do not share their
    // data.
    static_cast<BYTE*>(dest.parray->pvData)[0] = 9;
    EXPECT_EQ(static_cast<BYTE*>(src.parray->pvData)[0], 1);
    EXPECT_EQ(VariantClear(&src), S_OK);
    EXPECT_EQ(VariantClear(&dest), S_OK);
}

TEST(VariantCopy, CopiesAReferenceAsAReference) {
    VARIANT owner;
    owner.vt = VT_I4;
    owner.lVal = 42;
    VARIANT ref;
    ref.vt = VT_BYREF | VT_VARIANT;
    ref.pvarVal = &owner;
    VARIANT dest;
    ASSERT_EQ(VariantCopy(&dest, &ref), S_OK);
    EXPECT_EQ(dest.vt, VT_BYREF | VT_VARIANT);
    // The copy points to the same owner and owns nothing, so neither it nor ref needs a clear.
    EXPECT_EQ(dest.pvarVal, &owner);
}

TEST(VariantCopy, ArrayOfVariantsHoldingStrings) {
    SAFEARRAYBOUND bound{2, 0};
    VARIANT src;
    src.vt = VT_ARRAY | VT_VARIANT;
    src.parray = SafeArrayCreate(VT_VARIANT, 1, &bound);
    ASSERT_NE(src.parray, nullptr);
    auto* elements = static_cast<VARIANT*>(src.parray->pvData);
    EXPECT_EQ(elements[0].vt, VT_EMPTY); // new elements are zero, which is VT_EMPTY
    elements[1].vt = VT_BSTR;
    // The string now belongs to the array, and clearing src releases it with the elements.
    elements[1].bstrVal = SysAllocString("inner");
    VARIANT dest;
    ASSERT_EQ(VariantCopy(&dest, &src), S_OK);
    const auto* copied = static_cast<VARIANT*>(dest.parray->pvData);
    ASSERT_EQ(copied[1].vt, VT_BSTR);
    // A copy of the element bytes alone would repeat this pointer, and the two clears below would
    // free one string twice.
    EXPECT_NE(copied[1].bstrVal, elements[1].bstrVal);
    EXPECT_EQ(textOf(copied[1].bstrVal), "inner");
    EXPECT_EQ(VariantClear(&src), S_OK);
    EXPECT_EQ(VariantClear(&dest), S_OK);
}

TEST(VariantCopy, FailureLeavesTheDestination) {
    VARIANT dest;
    dest.vt = VT_I2;
    dest.iVal = 5;
    VARIANT bad;
    bad.vt = 0x0FFF;
    // The source must prove copyable before the destination's old value is given up.
    EXPECT_EQ(VariantCopy(&dest, &bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(dest.vt, VT_I2);
    EXPECT_EQ(dest.iVal, 5);
    // A copy releases what the destination held, so copying a VARIANT onto itself needs care not
    // to lose the value.
    EXPECT_EQ(VariantCopy(&dest, &dest), S_OK);
    EXPECT_EQ(dest.iVal, 5);
}

} // namespace
