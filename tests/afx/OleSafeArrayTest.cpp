/*
 * Checks COleSafeArray, a VARIANT that owns a safe array: creating, resizing, reaching the data,
 * and passing ownership on. The data is reached only between AccessData and UnaccessData, and in
 * that time the array cannot be replaced. Bytes and Fill wrap that pair, and OleErrorOf turns a
 * thrown COleException into its SCODE, so misuse can be compared in one line.
 */
#include "platform/afx/OleSafeArray.h"
#include "platform/afx/Exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

std::vector<BYTE> Bytes(COleSafeArray& array) {
    void* data = nullptr;
    array.AccessData(&data);
    const auto* bytes = static_cast<const BYTE*>(data);
    // Copied out while the access is held, since the pointer is meant for use only until
    // UnaccessData. The release matters as well: an array left in access refuses the next Create.
    std::vector<BYTE> copy(bytes, bytes + array.GetOneDimSize());
    array.UnaccessData();
    return copy;
}

// The array must already have at least content.size() elements of one byte; nothing is resized
// here.
void Fill(COleSafeArray& array, const std::vector<BYTE>& content) {
    void* data = nullptr;
    array.AccessData(&data);
    std::memcpy(data, content.data(), content.size());
    array.UnaccessData();
}

// The SCODE of the COleException that fn throws; S_OK when it throws none.
SCODE OleErrorOf(const std::function<void()>& fn, CString* text = nullptr) {
    // Only COleException is turned into a code; an exception of another type passes through to the
    // test.
    try {
        fn();
    } catch (const COleException& e) {
        if (text)
            *text = e.GetErrorText();
        return e.m_sc;
    }
    return S_OK;
}

TEST(OleSafeArrayTest, StartsWithoutAnArray) {
    COleSafeArray array;
    EXPECT_EQ(array.vt, VT_EMPTY);
    EXPECT_EQ(array.parray, nullptr);
    EXPECT_EQ(array.GetDim(), 0u);
    EXPECT_EQ(SafeArrayGetDim(array.parray), 0u); // how the dialog asks
}

TEST(OleSafeArrayTest, CreateReplacesTheArrayWithZeroedElements) {
    COleSafeArray array;
    SAFEARRAYBOUND bound{5, 0};
    array.Create(VT_UI1, 1, &bound);
    EXPECT_EQ(array.vt, VT_ARRAY | VT_UI1);
    EXPECT_EQ(array.GetDim(), 1u);
    EXPECT_EQ(array.GetOneDimSize(), 5u);
    EXPECT_EQ(Bytes(array), std::vector<BYTE>(5, 0));
    Fill(array, {1, 2, 3, 4, 5});
    EXPECT_EQ(Bytes(array), (std::vector<BYTE>{1, 2, 3, 4, 5}));

    // The array held 1 to 5 until now, so three zeros show that Create does not carry old content
    // over.
    bound.cElements = 3;
    array.Create(VT_UI1, 1, &bound);
    EXPECT_EQ(Bytes(array), std::vector<BYTE>(3, 0));

    // An array of no elements is still an array: it has one dimension, unlike a variable that
    // holds none, whose GetDim is 0.
    bound.cElements = 0;
    array.Create(VT_UI1, 1, &bound);
    EXPECT_EQ(array.GetDim(), 1u);
    EXPECT_EQ(array.GetOneDimSize(), 0u);
}

TEST(OleSafeArrayTest, OneDimArraysCanBeFilledAndResized) {
    const BYTE source[] = {9, 8, 7};
    COleSafeArray array;
    array.CreateOneDim(VT_UI1, 3, source);
    EXPECT_EQ(Bytes(array), (std::vector<BYTE>{9, 8, 7}));
    // Growing keeps the old elements and adds zeros behind them; shrinking cuts from the end.
    array.ResizeOneDim(5);
    EXPECT_EQ(Bytes(array), (std::vector<BYTE>{9, 8, 7, 0, 0}));
    array.ResizeOneDim(2);
    EXPECT_EQ(Bytes(array), (std::vector<BYTE>{9, 8}));

    COleSafeArray words;
    // Create takes plain counts as well as bounds. The lower bound is then 0, so 4 elements have
    // the upper bound 3.
    DWORD count = 4;
    words.Create(VT_I4, 1, &count);
    EXPECT_EQ(words.GetElemSize(), 4u);
    long lower = -1;
    long upper = -1;
    words.GetLBound(1, &lower);
    words.GetUBound(1, &upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 3);
}

TEST(OleSafeArrayTest, MisuseThrowsOleExceptionsThatSayWhy) {
    COleSafeArray empty;
    void* data = nullptr;
    CString text;
    EXPECT_EQ(OleErrorOf([&] { empty.AccessData(&data); }, &text), E_INVALIDARG);
    EXPECT_EQ(text, "Cannot access the data of the array: the variable holds no array "
                    "(invalid argument, error 0x80070057)");
    EXPECT_EQ(OleErrorOf([&] { empty.UnaccessData(); }), E_INVALIDARG);
    EXPECT_EQ(OleErrorOf([&] { (void)empty.GetOneDimSize(); }), E_INVALIDARG);
    EXPECT_EQ(OleErrorOf([&] { empty.ResizeOneDim(1); }), E_INVALIDARG);

    // A valid count, so the two refusals below come from the element type and from the number of
    // dimensions.
    DWORD count = 1;
    EXPECT_EQ(OleErrorOf([&] { empty.Create(VT_EMPTY, 1, &count); }), DISP_E_BADVARTYPE);
    EXPECT_EQ(OleErrorOf([&] { empty.Create(VT_UI1, 0, &count); }), E_INVALIDARG);

    COleSafeArray array;
    array.Create(VT_UI1, 1, &count);
    EXPECT_TRUE(FAILED(OleErrorOf([&] { array.UnaccessData(); }))) << "no access was taken";

    // Two dimensions of 2 and 3 elements: valid as an array, but with no single size to return, so
    // GetOneDimSize throws and its text gives the number of dimensions.
    DWORD counts[] = {2, 3};
    COleSafeArray grid;
    grid.Create(VT_UI1, 2, counts);
    EXPECT_EQ(grid.GetDim(), 2u);
    EXPECT_EQ(OleErrorOf([&] { (void)grid.GetOneDimSize(); }, &text), E_INVALIDARG);
    EXPECT_NE(text.Find("2 dimensions"), -1);
}

TEST(OleSafeArrayTest, ArrayInUseIsNotReplaced) {
    COleSafeArray array;
    array.CreateOneDim(VT_UI1, 2);
    void* data = nullptr;
    // Holds the array in access across the Create below, which must fail and leave the 2 elements
    // in place. The same Create succeeds once the access is given back.
    array.AccessData(&data);
    DWORD count = 8;
    EXPECT_EQ(OleErrorOf([&] { array.Create(VT_UI1, 1, &count); }), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(array.GetOneDimSize(), 2u);
    array.UnaccessData();
    array.Create(VT_UI1, 1, &count);
    EXPECT_EQ(array.GetOneDimSize(), 8u);
}

TEST(OleSafeArrayTest, UnallocatableArrayThrowsMemoryExceptionAndLeavesNoArray) {
    COleSafeArray array;
    array.CreateOneDim(VT_UI1, 4);
    // Three dimensions of 2^32 - 1 elements make nearly 2^96 elements of 8 bytes each, far more
    // than a 64-bit size can express.
    DWORD counts[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    try {
        array.Create(VT_R8, 3, counts);
        FAIL() << "an array beyond the address space was created";
    } catch (const CMemoryException& e) {
        EXPECT_EQ(e.GetErrorText(),
                  "Out of memory: cannot allocate an array larger than the address space");
    }
    // The previous array was released first.
    EXPECT_EQ(array.GetDim(), 0u);
    EXPECT_EQ(SafeArrayGetDim(array.parray), 0u);
}

TEST(OleSafeArrayTest, AttachDetachAndCopyMoveOwnership) {
    COleSafeArray source;
    source.CreateOneDim(VT_UI1, 3);
    Fill(source, {4, 5, 6});

    COleSafeArray copy(source);
    // Overwriting the source after the copy shows whether the two have separate data.
    Fill(source, {0, 0, 0});
    EXPECT_EQ(Bytes(copy), (std::vector<BYTE>{4, 5, 6})) << "the copy shares the data";

    // Detach hands the array to a plain VARIANT, which frees nothing by itself; it has to be
    // attached or cleared by someone.
    VARIANT detached = copy.Detach();
    EXPECT_EQ(copy.vt, VT_EMPTY);
    EXPECT_EQ(copy.parray, nullptr);
    EXPECT_EQ(detached.vt, VT_ARRAY | VT_UI1);

    COleSafeArray attached;
    attached.Attach(detached);
    // Attach takes the array out of the VARIANT it is given, so it never has two owners that would
    // both free it.
    EXPECT_EQ(detached.vt, VT_EMPTY);
    EXPECT_EQ(Bytes(attached), (std::vector<BYTE>{4, 5, 6}));

    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    // A VARIANT that holds no array is refused before the present one is released, so the 3
    // elements are still there.
    EXPECT_EQ(OleErrorOf([&] { attached.Attach(number); }), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(attached.GetOneDimSize(), 3u);

    attached.Clear();
    EXPECT_EQ(attached.vt, VT_EMPTY);
    EXPECT_EQ(attached.parray, nullptr);
    // The conversion gives the address of the object itself and not of a copy, so a function that
    // fills the VARIANT fills this array.
    LPVARIANT asVariant = attached;
    EXPECT_EQ(asVariant, static_cast<VARIANT*>(&attached));
}

} // namespace
