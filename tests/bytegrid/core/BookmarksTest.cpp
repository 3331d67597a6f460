// Bookmarks follow the document's edits, undo and redo as the bytes they stand on do; the
// commands over the edit session say what they did.
#include "bytegrid/core/Bookmarks.h"
#include "bytegrid/core/BookmarkSession.h"
#include "bytegrid/core/Document.h"

#include "bytegrid/GridTestData.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace bytegrid {
namespace {

// Checks that each bookmark stays on its byte while a document is edited, undone and redone, that
// one is dropped with its byte, and that the session commands report what they did. The helper
// here flattens the marks to text such as "4a 8b 12c ", offset then name, in the order all() gives
// them, so one string comparison covers positions, names and order. The table tests and the random
// test compare that text after edits, undo and redo; the random test builds its expected text from
// a separate model of byte identities. The last two tests cover stepping between marks and the
// session's messages.
std::string describe(const Bookmarks& marks) {
    std::string text;
    for (const Bookmark& mark : marks.all()) {
        text += std::to_string(mark.offset) + mark.name + ' ';
    }
    return text;
}

// Sixteen zero bytes with bookmarks a, b, c on bytes 4, 8 and 12.
class BookmarksFollowing : public ::testing::Test {
protected:
    void SetUp() override {
        buffer.assign(std::vector<unsigned char>(16, 0));
        document.attach(&buffer.variant);
        for (const auto& [offset, name] : {std::pair{4, "a"}, {8, "b"}, {12, "c"}}) {
            ASSERT_TRUE(document.bookmarks().set(offset, name));
        }
    }
    // Declared before the document, which is given a pointer into it, so the buffer is destroyed
    // after the document.
    OwnedBuffer buffer;
    Document document;
};

// One row of the table: the edit reports whether it was made, and after is the describe() text
// expected when it starts from "4a 8b 12c ".
struct EditCase {
    const char* what;
    std::function<bool(Document&)> edit;
    std::string after;
};

// The rows share one document, so each must end where it began. For example, erase(7, 2) takes
// bytes 7 and 8: b goes with its byte, and c moves from 12 to 10.
TEST_F(BookmarksFollowing, EditsMoveThemAndUndoRedoFollow) {
    // Only the lengths of these matter; their bytes are all zero, like the buffer's.
    const std::vector<std::byte> two(2);
    const std::vector<std::byte> one(1);
    const std::vector<std::byte> five(5);
    const std::vector<EditCase> cases = {
        {"insert before all", [&](Document& d) { return d.insert(2, two).hasValue(); },
         "6a 10b 14c "},
        {"insert at a bookmark's byte moves it on",
         [&](Document& d) { return d.insert(8, two).hasValue(); }, "4a 10b 14c "},
        {"insert after all", [&](Document& d) { return d.insert(13, two).hasValue(); },
         "4a 8b 12c "},
        {"delete before", [&](Document& d) { return d.erase(0, 2).hasValue(); }, "2a 6b 10c "},
        {"delete of a bookmark's byte removes it",
         [&](Document& d) { return d.erase(7, 2).hasValue(); }, "4a 10c "},
        {"delete spanning all", [&](Document& d) { return d.erase(3, 10).hasValue(); }, ""},
        {"delete just after one", [&](Document& d) { return d.erase(9, 1).hasValue(); },
         "4a 8b 11c "},
        {"overwrite keeps them", [&](Document& d) { return d.overwrite(7, five).hasValue(); },
         "4a 8b 12c "},
        {"shrinking replace keeps the first byte's",
         [&](Document& d) { return d.replace(8, 3, one).hasValue(); }, "4a 8b 10c "},
        {"shrinking replace drops the later bytes'",
         [&](Document& d) { return d.replace(3, 2, one).hasValue(); }, "7b 11c "},
        {"growing replace", [&](Document& d) { return d.replace(4, 1, five).hasValue(); },
         "4a 12b 16c "},
    };
    const std::string before = describe(document.bookmarks());
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.edit(document));
        EXPECT_EQ(describe(document.bookmarks()), c.after);
        ASSERT_TRUE(document.undo());
        EXPECT_EQ(describe(document.bookmarks()), before) << "undo brings removed ones back";
        ASSERT_TRUE(document.redo());
        EXPECT_EQ(describe(document.bookmarks()), c.after);
        // Puts back 4, 8 and 12 for the next row, whose expected offsets count from there.
        ASSERT_TRUE(document.undo());
    }
}

TEST_F(BookmarksFollowing, ReplaceEverywhereMovesThemInOnePass) {
    // Two zero bytes at 4 and at 8 become one: 4 stays (its byte was replaced), 8 goes to 7.
    const std::vector<std::byte> removed(2);
    const std::vector<std::byte> inserted(1);
    // Byte 5 is the second byte of the pair at 4. Two bytes become one, so only the first keeps
    // its place and x must vanish until the undo.
    ASSERT_TRUE(document.bookmarks().set(5, "x")); // on a removed byte
    ASSERT_TRUE(document.replaceEach(PlaceList{4, 8}, removed, inserted));
    // c has both places before it and each is one byte shorter, so 12 becomes 10.
    EXPECT_EQ(describe(document.bookmarks()), "4a 7b 10c ");
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(describe(document.bookmarks()), "4a 5x 8b 12c ");
    ASSERT_TRUE(document.redo());
    EXPECT_EQ(describe(document.bookmarks()), "4a 7b 10c ");

    // Growing: one byte at 2 and at 9 becomes three.
    ASSERT_TRUE(document.undo());
    const std::vector<std::byte> three(3);
    // Here the one-byte vector is what gets removed. Each place adds two bytes: 4, 5 and 8 lie
    // after the first place only and become 6, 7 and 10, while 12 lies after both and becomes 16.
    ASSERT_TRUE(document.replaceEach(PlaceList{2, 9}, inserted, three));
    EXPECT_EQ(describe(document.bookmarks()), "6a 7x 10b 16c ");
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(describe(document.bookmarks()), "4a 5x 8b 12c ");
}

TEST_F(BookmarksFollowing, GoWithTheBuffer) {
    OwnedBuffer other;
    other.assign({1, 2, 3});
    document.attach(&other.variant);
    EXPECT_TRUE(document.bookmarks().empty()) << "a Load or New";
    ASSERT_TRUE(document.bookmarks().set(1));

    // generation() is then called and its number dropped, so the check relies on that call coming
    // between the swap and the look at the bookmarks.
    other.assign({1, 2, 3, 4}); // the owner swapped its array behind the grid's back
    (void)document.generation();
    EXPECT_TRUE(document.bookmarks().empty());
}

// The model they must agree with: every byte has an identity, kept where it is overwritten in
// place and new where it is inserted; a bookmark is on an identity, and is there whenever its
// byte is, also after an undo or a redo brings the byte back.
TEST(Bookmarks, FollowTheirBytesThroughRandomEditsUndoAndRedo) {
    // A fixed seed repeats the same run with the same standard library, so a failing step number
    // can be reproduced.
    std::mt19937 random(23);
    // Gives 0 to n - 1. n must not be 0, as n - 1 would wrap to the largest value; the callers
    // guard against it or pass length + 1.
    const auto below = [&](std::uint64_t n) {
        return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(random);
    };
    OwnedBuffer buffer;
    buffer.assign(std::vector<unsigned char>(48, 0));
    Document document;
    document.attach(&buffer.variant);
    // ids[i] is the identity of the byte now at offset i.
    std::vector<int> ids(48);
    std::iota(ids.begin(), ids.end(), 0);
    // The next unused identity. Numbers are not reused, so an inserted byte cannot inherit a
    // bookmark from a deleted one.
    int fresh = 48;
    // Whole copies of ids: undone holds the states an undo returns to, redone those a redo returns
    // to, newest last in both.
    std::vector<std::vector<int>> undone;
    std::vector<std::vector<int>> redone;
    // Keyed by identity, not offset. An entry stays when its byte is deleted, which is how the
    // model expects the bookmark back once an undo restores the byte.
    std::map<int, std::string> marked;
    // One splice of the model: at place, removed ids give way to inserted, the first kept.
    const auto splice = [&](std::vector<int>& v, std::size_t place, std::size_t removed,
                            std::size_t inserted) {
        // Replacing 3 bytes by 5 at 10 keeps the ids at 10 to 12 and adds fresh ones at 13 and 14;
        // replacing 3 by 1 keeps the id at 10 and erases the next two.
        const std::size_t kept = std::min(removed, inserted);
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(place + kept),
                v.begin() + static_cast<std::ptrdiff_t>(place + removed));
        for (std::size_t i = kept; i < inserted; ++i) {
            v.insert(v.begin() + static_cast<std::ptrdiff_t>(place + i), fresh++);
        }
    };
    for (int step = 0; step < 3000; ++step) {
        const std::uint64_t length = document.length();
        // Of ten draws, three toggle a bookmark, four replace, one replaces at many places, one
        // undoes and one redoes. A draw whose condition fails falls through to the later branches:
        // with nothing to undo, 8 tries a redo.
        const auto kind = below(10);
        std::string what;
        if (kind < 3 && length > 0) {
            const std::uint64_t at = below(length);
            const int id = ids[at];
            // Setting or removing a bookmark is not an edit step, so neither stack of states
            // changes and a pending redo must still work.
            if (document.bookmarks().remove(at)) {
                marked.erase(id);
            } else {
                const std::string name = std::to_string(step);
                ASSERT_TRUE(document.bookmarks().set(at, name));
                marked[id] = name;
            }
        } else if (kind < 7) {
            const std::uint64_t at = below(length + 1);
            // Cut to the bytes left, so it is 0 at the end of the document and the replace becomes
            // an append.
            const std::uint64_t count = std::min<std::uint64_t>(below(6), length - at);
            // Up to 7 bytes rather than 5 when the document is short, which helps keep it from
            // running empty.
            const std::vector<std::byte> inserted(below(length < 8 ? 8 : 6));
            what = "replace " + std::to_string(count) + " at " + std::to_string(at) + " by " +
                   std::to_string(inserted.size());
            std::vector<int> before = ids;
            // The model moves only if the document accepts the change; a draw can ask for nothing
            // removed and nothing inserted.
            if (document.replace(at, count, inserted)) {
                undone.push_back(std::move(before));
                // A new edit ends the redo chain, in the model as in the document.
                redone.clear();
                splice(ids, at, count, inserted.size());
            }
        } else if (kind < 8 && length > 8) {
            // The same change every few bytes, as Replace All makes it.
            const std::size_t removed = 1 + below(2);
            const std::size_t inserted = below(4);
            std::vector<std::uint32_t> places;
            // Each place is at least removed bytes past the one before, so places ascend and may
            // touch but not overlap.
            for (std::uint64_t at = below(4); at + removed <= length; at += removed + below(9)) {
                places.push_back(static_cast<std::uint32_t>(at));
            }
            if (places.empty()) {
                continue;
            }
            what = "replace each " + std::to_string(places.size());
            std::vector<int> before = ids;
            if (document.replaceEach(PlaceList::copyOf(places), std::vector<std::byte>(removed),
                                     std::vector<std::byte>(inserted))) {
                undone.push_back(std::move(before));
                redone.clear();
                // Places are offsets from before the change, so the model works from the last to
                // the first. Starting at the front, growth at 2 would shift the byte meant by a
                // place at 9.
                for (std::size_t i = places.size(); i-- > 0;) {
                    splice(ids, places[i], removed, inserted);
                }
            }
        } else if (kind < 9 && !undone.empty()) {
            what = "undo";
            // A saved state in the model means the document must have a step to undo, so a refusal
            // here is a failure.
            ASSERT_TRUE(document.undo());
            redone.push_back(std::move(ids));
            ids = std::move(undone.back());
            undone.pop_back();
        } else if (!redone.empty()) {
            what = "redo";
            ASSERT_TRUE(document.redo());
            undone.push_back(std::move(ids));
            ids = std::move(redone.back());
            redone.pop_back();
        }
        std::string expected;
        // Walking by offset gives describe()'s format in ascending order; marks whose byte is
        // absent are not met and so not expected.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (const auto mark = marked.find(ids[i]); mark != marked.end()) {
                expected += std::to_string(i) + mark->second + ' ';
            }
        }
        ASSERT_EQ(document.length(), ids.size());
        ASSERT_EQ(describe(document.bookmarks()), expected) << "step " << step << ": " << what;
    }
}

TEST(Bookmarks, NextAndPreviousWrapAround) {
    Bookmarks marks;
    EXPECT_EQ(marks.next(0), nullptr);
    EXPECT_EQ(marks.previous(0), nullptr);
    // Set out of order on purpose of the checks below, which expect stepping by offset and not by
    // order of setting.
    EXPECT_TRUE(marks.set(8));
    EXPECT_TRUE(marks.set(4));
    EXPECT_FALSE(marks.set(4, "again")) << "one per byte";
    const auto offsetOf = [](const Bookmark* mark) { return mark->offset; };
    EXPECT_EQ(offsetOf(marks.next(0)), 4u);
    // The search starts strictly after the given offset, so a mark on 4 itself is not returned;
    // from 8 it wraps to 4.
    EXPECT_EQ(offsetOf(marks.next(4)), 8u);
    EXPECT_EQ(offsetOf(marks.next(8)), 4u);
    EXPECT_EQ(offsetOf(marks.previous(8)), 4u);
    // The starting offset need not carry a mark.
    EXPECT_EQ(offsetOf(marks.previous(5)), 4u);
    EXPECT_EQ(offsetOf(marks.previous(4)), 8u);
    EXPECT_TRUE(marks.rename(8, "end"));
    EXPECT_FALSE(marks.rename(9, "none"));
    EXPECT_EQ(marks.at(8)->name, "end");
}

TEST(BookmarkSession, CommandsSayWhatTheyDid) {
    OwnedBuffer buffer;
    buffer.assign(std::vector<unsigned char>(40, 0));
    auto document = std::make_shared<Document>();
    auto layout = std::make_shared<Layout>();
    layout->setRequestedColumns(16);
    document->attach(&buffer.variant);
    EditSession session(document, layout);
    BookmarkSession bookmarks(session, *document);
    session.setReadOnly(true); // bookmarks change no byte

    EXPECT_FALSE(bookmarks.goToNext());
    EXPECT_EQ(session.message(), "there are no bookmarks");
    ASSERT_TRUE(session.goTo(0x1F));
    ASSERT_TRUE(bookmarks.toggle());
    EXPECT_EQ(session.message(), "bookmark set at 0000001F");
    ASSERT_TRUE(session.goTo(3));
    ASSERT_TRUE(bookmarks.toggle());
    ASSERT_TRUE(bookmarks.rename(3, "header"));

    // The cursor is still on 3 from the toggle, so the next mark is 0x1F. It has no name, and the
    // message shows none.
    ASSERT_TRUE(bookmarks.goToNext());
    EXPECT_EQ(session.cursor().offset, 0x1Fu);
    EXPECT_EQ(session.message(), "bookmark");
    // Nothing lies after 0x1F, so the step wraps to 3 and the message says so.
    ASSERT_TRUE(bookmarks.goToNext());
    EXPECT_EQ(session.cursor().offset, 3u);
    EXPECT_EQ(session.message(), "bookmark header, back at the first");
    ASSERT_TRUE(bookmarks.goToPrevious());
    EXPECT_EQ(session.message(), "bookmark, back at the last");
    // Toggles at the cursor, which the backward step left on 0x1F, so this clears that mark.
    ASSERT_TRUE(bookmarks.toggle());
    EXPECT_EQ(session.message(), "bookmark cleared at 0000001F");

    session.setReadOnly(false); // for the append place
    // The bytes are 0 to 39, so 40 is the place just past the last one.
    ASSERT_TRUE(session.goTo(40));
    EXPECT_FALSE(bookmarks.toggle()) << "the end has no byte";
    EXPECT_EQ(describe(document->bookmarks()), "3header ");
}

} // namespace
} // namespace bytegrid
