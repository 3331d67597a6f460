// The document reads the owner's VARIANT at every access: the owner may swap or resize the
// array, and reads never pass its current end.
#include "bytegrid/core/Document.h"

#include "bytegrid/GridTestData.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace bytegrid {
namespace {

// The document is attached once and keeps looking at the VARIANT itself, so later swaps and
// resizes show without a second attach.
TEST(Document, ReadsThroughTheOwnersVariantEveryTime) {
    OwnedBuffer buffer;
    Document document;
    EXPECT_EQ(document.length(), 0u) << "detached";
    document.attach(&buffer.variant);
    EXPECT_EQ(document.length(), 0u) << "VT_EMPTY";

    buffer.assign({10, 11, 12, 13});
    EXPECT_EQ(document.length(), 4u);
    EXPECT_EQ(document.byteAt(3), std::byte{13});

    // The bound is a count and a lower bound: two elements, counted from 0. The resize goes to the
    // array directly and the document isn't told.
    const SAFEARRAYBOUND shorter{2, 0};
    ASSERT_EQ(SafeArrayRedim(buffer.variant.parray, &shorter), S_OK);
    EXPECT_EQ(document.length(), 2u);
    // Offset 2 held 12 a moment ago. No value comes back now, rather than a stale byte.
    EXPECT_EQ(document.byteAt(2), std::nullopt);

    // The target is larger than what is left, so the return value matters: from offset 1 of 2
    // bytes just one is copied. At the end and beyond it the count is 0.
    std::array<std::byte, 8> out{};
    EXPECT_EQ(document.read(1, out), 1u);
    EXPECT_EQ(out[0], std::byte{11});
    EXPECT_EQ(document.read(2, out), 0u);
    // Adding the 8 bytes of the target to this offset wraps round to 7, so a range check on the
    // sum would let it through.
    EXPECT_EQ(document.read(UINT64_MAX, out), 0u);

    buffer.assign({42});
    EXPECT_EQ(document.byteAt(0), std::byte{42});
    // A lock left behind would make the owner's next SafeArrayRedim or VariantClear fail.
    EXPECT_EQ(buffer.variant.parray->cLocks, 0u) << "reads leave no lock behind";
}

// Only a one-dimensional array of VT_UI1 counts as content. Whatever else the owner stores reads
// as length 0 and isn't an error.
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
    // Frees the array and resets the type. Without it the next SafeArrayCreate would overwrite the
    // only pointer to this one.
    ASSERT_EQ(VariantClear(&owner), S_OK);

    // The element type is right this time, so the number of dimensions alone has to turn the array
    // down.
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
    // A by-reference VARIANT holds the address of the owner's array pointer and owns nothing
    // itself, so it isn't cleared at the end.
    reference.pparray = &buffer.variant.parray;
    Document document;
    document.attach(&reference);
    EXPECT_EQ(document.byteAt(1), std::byte{6});
}

} // namespace
} // namespace bytegrid

namespace bytegrid {
namespace {

// Reads the whole document into a vector sized from its length, then converts to unsigned char so
// that tests can compare with plain number lists.
std::vector<unsigned char> contentOf(const Document& document) {
    std::vector<std::byte> bytes(static_cast<std::size_t>(document.length()));
    (void)document.read(0, bytes);
    std::vector<unsigned char> out;
    for (const std::byte b : bytes) {
        out.push_back(static_cast<unsigned char>(b));
    }
    return out;
}

using Bytes = std::vector<unsigned char>;

// Each test starts with the bytes 1 to 5 attached and an empty history. The buffer is declared
// first so that it is destroyed last, since the document keeps a pointer to its VARIANT.
class DocumentEditing : public ::testing::Test {
protected:
    void SetUp() override {
        buffer.assign({1, 2, 3, 4, 5});
        document.attach(&buffer.variant);
    }
    OwnedBuffer buffer;
    Document document;
};

// Each edit's offset refers to the content the edit before it left, so the order of the edits
// can't be changed without working out the offsets again.
TEST_F(DocumentEditing, EditsLandInTheOwnersArrayAndUndoInReverse) {
    SAFEARRAY* const array = buffer.variant.parray;
    ASSERT_TRUE(document.overwrite(1, bytesOf({0xAA, 0xBB})));
    ASSERT_TRUE(document.insert(0, bytesOf({0x10})));
    // After the insert at 0 the length is 6, and an offset equal to the length is still valid for
    // an insert.
    ASSERT_TRUE(document.insert(6, bytesOf({0x60, 0x61}))); // at the end
    // Takes AA BB 04 out of 10 01 AA BB 04 05 60 61.
    ASSERT_TRUE(document.erase(2, 3));
    // One byte goes and three come in. The returned range covers the new bytes, 1 up to but not
    // including 4, not the one removed.
    const bytegrid::Expected<ByteRange> replaced = document.replace(1, 1, bytesOf({7, 7, 7}));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(*replaced, (ByteRange{1, 4}));
    // The length is 7 here, so E0 and E1 replace 60 and 61 and E2 is added. Undo must therefore
    // put two bytes back and also shorten the array by one.
    ASSERT_TRUE(document.overwrite(5, bytesOf({0xE0, 0xE1, 0xE2}))) << "runs past the end";
    const Bytes edited{0x10, 7, 7, 7, 5, 0xE0, 0xE1, 0xE2};
    EXPECT_EQ(contentOf(document), edited);
    EXPECT_EQ(buffer.variant.parray, array) << "the owner's array, resized in place";
    EXPECT_EQ(array->rgsabound[0].cElements, 8u);
    EXPECT_EQ(array->cLocks, 0u);
    EXPECT_TRUE(document.isModified());

    const std::vector<Bytes> earlier = {
        {0x10, 7, 7, 7, 5, 0x60, 0x61},          // before the overwrite past the end
        {0x10, 1, 5, 0x60, 0x61},                // before the replace
        {0x10, 1, 0xAA, 0xBB, 4, 5, 0x60, 0x61}, // before the erase
        {0x10, 1, 0xAA, 0xBB, 4, 5},             // before the insert at the end
        {1, 0xAA, 0xBB, 4, 5},                   // before the insert at 0
        {1, 2, 3, 4, 5},                         // as attached
    };
    for (const Bytes& expected : earlier) {
        ASSERT_TRUE(document.undo());
        EXPECT_EQ(contentOf(document), expected);
    }
    EXPECT_FALSE(document.isModified()) << "back at the attach state";
    EXPECT_FALSE(document.undo()) << "nothing left";
    // As many redos as undos, which is the number of edits; each edit made exactly one step.
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        ASSERT_TRUE(document.redo());
    }
    EXPECT_EQ(contentOf(document), edited);
    EXPECT_FALSE(document.redo());
}

TEST_F(DocumentEditing, RefusedEditsChangeNothing) {
    // The reason is only a fragment of the message, so the rest of its wording may change.
    struct Case {
        const char* what;
        std::function<bytegrid::Expected<ByteRange>()> edit;
        const char* reason;
    };
    // An insert at 5 would be valid and 6 is the first offset that isn't. The erase starts inside
    // the data, but 3 + 3 runs one byte past its end.
    const std::vector<Case> cases = {
        {"offset past the end", [&] { return document.insert(6, bytesOf({1})); }, "offset"},
        {"erase past the end", [&] { return document.erase(3, 3); }, "holds 5"},
    };
    for (const Case& c : cases) {
        const bytegrid::Expected<ByteRange> result = c.edit();
        ASSERT_FALSE(result) << c.what;
        EXPECT_NE(result.error().message.find(c.reason), std::string::npos)
            << c.what << ": " << result.error().message;
    }
    // The owner holds its array locked (it is reading or writing it): nothing changes, not
    // even in place, until it lets go.
    ASSERT_EQ(SafeArrayLock(buffer.variant.parray), S_OK);
    // One edit that resizes and one that doesn't: the lock has to stop both, with the same
    // message.
    for (const auto& edit : std::vector<std::function<bytegrid::Expected<ByteRange>()>>{
             [&] { return document.erase(0, 1); },
             [&] { return document.overwrite(0, bytesOf({9})); }}) {
        const bytegrid::Expected<ByteRange> locked = edit();
        ASSERT_FALSE(locked);
        EXPECT_EQ(locked.error().message, "cannot change the buffer: its owner holds it locked");
    }
    // A refused edit leaves no step, or the next undo would take back something that never
    // happened.
    EXPECT_FALSE(document.canUndo());
    ASSERT_EQ(SafeArrayUnlock(buffer.variant.parray), S_OK);
    // The same overwrite goes through once the lock is released. Undoing it restores the content
    // that the comparison further down expects.
    ASSERT_TRUE(document.overwrite(0, bytesOf({9})));
    ASSERT_TRUE(document.undo());
    // This flag forbids resizing the array, and an insert can't do without that. It is cleared
    // again below so that the array is an ordinary one for the rest of the test.
    buffer.variant.parray->fFeatures |= FADF_FIXEDSIZE;
    const bytegrid::Expected<ByteRange> fixed = document.insert(0, bytesOf({1}));
    ASSERT_FALSE(fixed);
    EXPECT_NE(fixed.error().message.find("fixed in size"), std::string::npos);
    buffer.variant.parray->fFeatures &= static_cast<USHORT>(~FADF_FIXEDSIZE);
    EXPECT_EQ(contentOf(document), (Bytes{1, 2, 3, 4, 5}));

    // There are two ways to have no buffer: never attached, and attached to a VARIANT that holds
    // no array.
    Document detached;
    EXPECT_FALSE(detached.insert(0, bytesOf({1})));
    VARIANT nothing;
    detached.attach(&nothing);
    EXPECT_FALSE(detached.hasBuffer());
    const bytegrid::Expected<ByteRange> none = detached.insert(0, bytesOf({1}));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, "there is no buffer to edit");
}

TEST_F(DocumentEditing, NoBufferGrowsPastFourGibibytes) {
    OwnedBuffer big;
    // The element count of a SAFEARRAY is 32 bits wide and this is its largest value; one more
    // byte would wrap it to 0.
    if (!big.allocate(0xFFFFFFFFu)) {
        GTEST_SKIP() << "no address space for a 4 GiB buffer";
    }
    // Hides the fixture's document, which stays attached to the small buffer.
    Document document;
    document.attach(&big.variant);
    const bytegrid::Expected<ByteRange> grown = document.insert(0, bytesOf({1}));
    ASSERT_FALSE(grown);
    EXPECT_NE(grown.error().message.find("limit of 4294967295 bytes"), std::string::npos)
        << grown.error().message;
    // The last byte can still be overwritten, since that needs no resize. The limit is on growth,
    // not on editing a buffer of this size.
    EXPECT_TRUE(document.overwrite(0xFFFFFFFEu, bytesOf({0x7F})));
    EXPECT_EQ(document.byteAt(0xFFFFFFFEu), std::byte{0x7F});
}

// Modified compares the current place in the history with the one marked clean. It isn't a flag
// that edits set, so undo and redo can turn it off as well as on.
TEST_F(DocumentEditing, ModifiedFollowsTheCleanState) {
    EXPECT_FALSE(document.isModified());
    ASSERT_TRUE(document.overwrite(0, bytesOf({9})));
    EXPECT_TRUE(document.isModified());
    document.setModified(false); // saved
    // Typing edits that touch merge into one step: offsets 1 and 2 become a single undo. The
    // overwrite at 0 came before the save and must stay a step of its own, or the saved state
    // would lie inside a step where undo can't stop.
    ASSERT_TRUE(document.overwrite(1, bytesOf({9}), Document::Merge::Typing));
    ASSERT_TRUE(document.overwrite(2, bytesOf({9}), Document::Merge::Typing));
    EXPECT_TRUE(document.isModified());
    ASSERT_TRUE(document.undo()) << "the run typed after the save is one step";
    EXPECT_FALSE(document.isModified()) << "back at the saved state";
    // One step further back than the save: byte 0 is 1 again while the saved content has 9.
    ASSERT_TRUE(document.undo());
    EXPECT_TRUE(document.isModified()) << "before the saved state";
    ASSERT_TRUE(document.redo());
    EXPECT_FALSE(document.isModified());

    document.setModified(true); // the owner says so: no state is clean any more
    ASSERT_TRUE(document.undo());
    ASSERT_TRUE(document.redo());
    EXPECT_TRUE(document.isModified());

    document.attach(&buffer.variant);
    EXPECT_FALSE(document.isModified());
    EXPECT_FALSE(document.canUndo()) << "an attach starts a new history";
}

// Writes the changed runs as half-open ranges, such as "[0,1)[3,5)", with nothing between them; no
// marks give an empty string.
std::string marksOf(const Document& document) {
    std::string text;
    for (const ByteRange& run : document.changes().runs()) {
        text += "[" + std::to_string(run.begin) + "," + std::to_string(run.end) + ")";
    }
    return text;
}

// The marks tell which bytes differ in origin from the clean state, in the offsets of the current
// content. They have to move along with inserts and erases, and undo has to restore them as well
// as the bytes.
TEST_F(DocumentEditing, MarksTheBytesChangedSinceTheCleanState) {
    ASSERT_TRUE(document.overwrite(0, bytesOf({9})));
    ASSERT_TRUE(document.insert(3, bytesOf({8, 8})));
    EXPECT_EQ(marksOf(document), "[0,1)[3,5)");
    // The content was 09 02 03 08 08 04 05. Without byte 0 the two inserted bytes move from 3 and
    // 4 to 2 and 3.
    ASSERT_TRUE(document.erase(0, 1));
    EXPECT_EQ(marksOf(document), "[2,4)") << "an erased byte leaves no mark, the rest moves";

    ASSERT_TRUE(document.undo());
    EXPECT_EQ(marksOf(document), "[0,1)[3,5)") << "the byte put back was changed before";
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(marksOf(document), "[0,1)") << "the undone insert is gone, unmarked";
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(marksOf(document), "") << "back at the attached content";
    ASSERT_TRUE(document.redo());
    ASSERT_TRUE(document.redo());
    EXPECT_EQ(marksOf(document), "[0,1)[3,5)");

    document.setModified(false); // saved
    EXPECT_EQ(marksOf(document), "");
    // The two bytes that leave were part of the saved content. Nothing remains at that spot to
    // mark, even though the content now differs from the save.
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(marksOf(document), "") << "undoing an insert past the save removes bytes";
    // Byte 0 goes from the saved 9 back to 1, so here there is a byte to mark.
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(marksOf(document), "[0,1)") << "differs from the saved content";
    ASSERT_TRUE(document.redo());
    ASSERT_TRUE(document.redo());
    EXPECT_EQ(marksOf(document), "") << "the saved content again";

    ASSERT_TRUE(document.overwrite(4, bytesOf({7})));
    document.attach(&buffer.variant);
    EXPECT_EQ(marksOf(document), "") << "an attach starts afresh";
    ASSERT_TRUE(document.overwrite(1, bytesOf({7})));
    // The document isn't told of the new array. The generation() call that follows makes it look
    // at the VARIANT before the marks are read.
    buffer.assign({1, 2, 3});
    (void)document.generation();
    EXPECT_EQ(marksOf(document), "") << "another array behind the grid's back";
}

// Steps hold offsets into one particular array. When that array is swapped or resized from
// outside, replaying them could hit the wrong bytes or run past the end, so the whole history is
// dropped.
TEST_F(DocumentEditing, ChangesBehindTheGridsBackEndTheHistory) {
    ASSERT_TRUE(document.overwrite(0, bytesOf({9})));
    // Only equality of this number matters to the tests: the same value means that the content
    // wasn't replaced in between.
    const std::uint64_t generation = document.generation();
    EXPECT_EQ(document.generation(), generation) << "nothing changed";
    buffer.assign({7, 7}); // the owner puts another array in its VARIANT
    EXPECT_NE(document.generation(), generation);
    EXPECT_FALSE(document.canUndo()) << "its steps were the old array's";
    EXPECT_FALSE(document.undo());
    EXPECT_TRUE(document.isModified()) << "unchanged by the owner's move";
    EXPECT_EQ(contentOf(document), (Bytes{7, 7}));

    document.setModified(false);
    // The content becomes 7 7 8. After the resize to one byte, undoing this insert would mean
    // removing a byte at offset 2 that isn't there any more.
    ASSERT_TRUE(document.insert(2, bytesOf({8})));
    const SAFEARRAYBOUND shorter{1, 0};
    ASSERT_EQ(SafeArrayRedim(buffer.variant.parray, &shorter), S_OK); // resized behind the back
    EXPECT_FALSE(document.undo());
    EXPECT_EQ(contentOf(document), (Bytes{7}));
}

// The buffer is 3 MiB, so a step that kept a copy of it would show at once in the stored byte
// count.
TEST(DocumentHistory, HoldsOnlyTheBytesEachEditTouched) {
    OwnedBuffer big;
    ASSERT_TRUE(big.allocate(3u << 20));
    Document document;
    document.attach(&big.variant);
    ASSERT_TRUE(document.overwrite(100, bytesOf({1})));
    ASSERT_TRUE(document.insert(0, bytesOf({2, 3})));
    ASSERT_TRUE(document.erase(5, 4));
    EXPECT_EQ(document.history().storedBytes(), 2u + 2u + 4u) << "old and new byte, two, four";
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(document.history().storedBytes(), 8u) << "kept for redo";
}

TEST(DocumentHistory, BudgetFollowsTheBufferBetweenItsBounds) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    // The default budget is the buffer's length, held between 64 MiB and 512 MiB: 5 bytes get the
    // lower bound, 100 MiB gets its own size and 600 MiB the upper bound.
    for (const auto& [length, budget] : std::vector<std::pair<ULONG, std::uint64_t>>{
             {5, 64 * kMiB}, {100 * kMiB, 100 * kMiB}, {600 * kMiB, 512 * kMiB}}) {
        OwnedBuffer buffer;
        ASSERT_TRUE(buffer.allocate(length)); // mapped, never touched
        Document document;
        document.attach(&buffer.variant);
        EXPECT_EQ(document.historyBudget(), budget) << length;
        // A budget set by hand replaces the derived one and isn't raised to the lower bound.
        document.setHistoryBudget(1000);
        EXPECT_EQ(document.historyBudget(), 1000u);
    }
}

// A budget that holds two one-byte steps.
constexpr std::uint64_t kTwoSteps = 2 * EditHistory::costOf(1, 1);

TEST_F(DocumentEditing, ForgetsTheOldestStepsPastTheBudget) {
    // costOf takes the bytes removed and then the bytes added, so (1, 1) is a one-byte overwrite.
    document.setHistoryBudget(kTwoSteps);
    // Writes 10, 20 and 30 at offsets 1, 2 and 3. The third step goes over the budget and pushes
    // out the first.
    for (const int value : {10, 20, 30}) {
        ASSERT_TRUE(document.overwrite(static_cast<std::uint64_t>(value / 10), bytesOf({value})));
        EXPECT_TRUE(document.lastEditKept());
    }
    EXPECT_LE(document.history().usage(), kTwoSteps);
    ASSERT_TRUE(document.undo());
    ASSERT_TRUE(document.undo());
    EXPECT_FALSE(document.undo()) << "the first step is forgotten";
    // Only the steps for 30 and 20 could be undone, so the 10 stays.
    EXPECT_EQ(contentOf(document), (Bytes{1, 10, 3, 4, 5}));
    EXPECT_TRUE(document.isModified()) << "the attached state cannot be reached again";
    EXPECT_TRUE(document.changes().contains(1)) << "marks keep following the edits";
    ASSERT_TRUE(document.redo());
    ASSERT_TRUE(document.redo());
    EXPECT_EQ(contentOf(document), (Bytes{1, 10, 20, 30, 5}));
    // Marking the present state clean works even after the earlier clean state was forgotten.
    document.setModified(false);
    EXPECT_FALSE(document.isModified());
}

TEST_F(DocumentEditing, AnEditLargerThanTheBudgetIsMadeButCannotBeUndone) {
    document.setHistoryBudget(kTwoSteps);
    ASSERT_TRUE(document.overwrite(0, bytesOf({9})));
    document.setModified(false);
    ASSERT_TRUE(document.overwrite(0, bytesOf({8})));
    // The new bytes alone come to twice the budget, so dropping older steps can't make room for
    // this one.
    const std::vector<std::byte> large(2 * kTwoSteps, std::byte{7});
    ASSERT_TRUE(document.replace(1, 3, large));
    EXPECT_FALSE(document.lastEditKept());
    // Three of the five bytes were replaced, so two old ones remain beside the new.
    EXPECT_EQ(document.length(), 2 + large.size());
    // The older steps have to go as well: their offsets fit the content before the replace, and
    // undoing them across an edit that can't be undone would damage the data.
    EXPECT_FALSE(document.canUndo()) << "the history is forgotten, not just this step";
    EXPECT_EQ(document.history().storedBytes(), 0u) << "no copy of the removed bytes";
    EXPECT_TRUE(document.isModified());
    EXPECT_TRUE(document.changes().contains(1));
    ASSERT_TRUE(document.overwrite(0, bytesOf({6})));
    EXPECT_TRUE(document.lastEditKept()) << "a small edit after it is kept again";
    // Goes back to the content just after the large replace, which isn't the saved one.
    ASSERT_TRUE(document.undo());
    EXPECT_TRUE(document.isModified()) << "the saved state stays out of reach";
}

TEST_F(DocumentEditing, ATypingRunThatOutgrowsTheBudgetForgetsTheHistory) {
    // Room for one step that inserts four bytes.
    document.setHistoryBudget(EditHistory::costOf(0, 4));
    // Each insert is at the current end and merges with the run, so a single step grows from one
    // byte to four and just fits.
    for (std::uint64_t at = 5; at < 9; ++at) {
        ASSERT_TRUE(document.insert(at, bytesOf({0xAA}), Document::Merge::Typing));
        EXPECT_TRUE(document.lastEditKept()) << at;
    }
    // The fifth byte would make the merged step too large. The run can't be cut in two, so it is
    // forgotten whole, but the byte itself is still inserted.
    ASSERT_TRUE(document.insert(9, bytesOf({0xAA}), Document::Merge::Typing));
    EXPECT_FALSE(document.lastEditKept());
    EXPECT_FALSE(document.canUndo());
    EXPECT_EQ(document.length(), 10u);
}

// Resizing through the reference has to reach the owner's array, so the element count is read from
// the buffer and not from the reference.
TEST_F(DocumentEditing, EditsAnArrayHeldByReference) {
    VARIANT reference;
    reference.vt = VT_BYREF | VT_ARRAY | VT_UI1;
    reference.pparray = &buffer.variant.parray;
    document.attach(&reference);
    ASSERT_TRUE(document.insert(5, bytesOf({6, 7})));
    EXPECT_EQ(buffer.variant.parray->rgsabound[0].cElements, 7u);
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(buffer.variant.parray->rgsabound[0].cElements, 5u);
}

} // namespace
} // namespace bytegrid
