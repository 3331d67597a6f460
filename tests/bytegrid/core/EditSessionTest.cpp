// The edit session without widgets: typing in each unit and mode, the append place, the
// selection, Delete and Backspace, paste, undo of typing runs, and refusals.
#include "bytegrid/core/EditSession.h"
#include "bytegrid/core/SearchSession.h"

#include "bytegrid/GridTestData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace bytegrid {
namespace {

using Bytes = std::vector<unsigned char>;

// Offset of the byte, then its digit: 0 for the high one, 1 for the low one.
constexpr GridPosition hex(std::uint64_t offset, int nibble) {
    return {offset, nibble, Area::Hex};
}

// Each test starts with six bytes in rows of 8, in byte units and overwrite mode, with the cursor
// at the first digit. The session shares the document and the layout with the test and is built
// from them, so it must be declared after both.
class EditSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        layout->setRequestedColumns(8);
        load({0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
    }

    // The attach starts a new history, and sync() then lets the session catch up with the new
    // content. Without it the cursor and the layout would still belong to the old bytes.
    void load(std::initializer_list<int> bytes) {
        buffer.assign(bytes);
        document->attach(&buffer.variant);
        session.sync();
    }

    // Reads through the document, so it shows what the grid would show.
    Bytes content() const {
        std::vector<std::byte> bytes(static_cast<std::size_t>(document->length()));
        (void)document->read(0, bytes);
        Bytes out;
        for (const std::byte b : bytes) {
            out.push_back(static_cast<unsigned char>(b));
        }
        return out;
    }

    // Types each character as one key press. A failed ASSERT leaves this helper only; the test
    // goes on to its own checks.
    void typeHex(const std::string& digits) {
        for (const char c : digits) {
            const int value = std::stoi(std::string(1, c), nullptr, 16);
            ASSERT_TRUE(session.typeHexDigit(value)) << c << ": " << session.message();
        }
    }
    void typeText(const std::string& text) {
        for (const char c : text) {
            ASSERT_TRUE(session.typeCharacter(c)) << c << ": " << session.message();
        }
    }

    OwnedBuffer buffer;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    std::shared_ptr<Layout> layout = std::make_shared<Layout>();
    EditSession session{document, layout};
};

TEST_F(EditSessionTest, HexDigitsOverwriteAndUndoAsOneStep) {
    // The first key then changes only half a byte: A goes into the low digit of byte 0 (0A), and B
    // and C fill byte 1 (BC).
    session.move(Motion::Right, false); // the low digit of byte 0
    typeHex("ABC");
    EXPECT_EQ(content(), (Bytes{0x0A, 0xBC, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(session.cursor(), hex(2, 0));
    EXPECT_TRUE(document->isModified());
    // Goes to the low digit of byte 2, where F makes 2F. Had the run not ended, one undo would
    // take back ABC as well.
    session.move(Motion::Right, false); // a move ends the run
    typeHex("F");
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(content(), (Bytes{0x0A, 0xBC, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(session.cursor(), hex(2, 0)) << "at the undone bytes";
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(content(), (Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_FALSE(document->isModified());
    ASSERT_TRUE(session.redo());
    EXPECT_EQ(content(), (Bytes{0x0A, 0xBC, 0x22, 0x33, 0x44, 0x55}));
}

TEST_F(EditSessionTest, DigitsOfWordsAndDoubleWordsAreTypedAsShown) {
    layout->setUnitSize(UnitSize::Word);
    session.sync();
    EXPECT_EQ(session.cursor(), hex(0, 0)) << "byte mode's place, still valid";
    session.move(Motion::Start, false);
    EXPECT_EQ(session.cursor(), hex(1, 0)) << "the word's first digit is its second byte";
    // AB goes into byte 1 and CD into byte 0. The fifth digit is the first of the next word, the
    // high digit of byte 3, so 33 becomes 13.
    typeHex("ABCD1");
    EXPECT_EQ(content(), (Bytes{0xCD, 0xAB, 0x22, 0x13, 0x44, 0x55})) << "shown ABCD 1322";

    layout->setUnitSize(UnitSize::DoubleWord);
    session.move(Motion::Start, false);
    // The digits fill bytes 3, 2, 1 and 0 in that order, so the number reads as it was typed while
    // memory holds it lowest byte first.
    typeHex("01020304");
    EXPECT_EQ(content(), (Bytes{0x04, 0x03, 0x02, 0x01, 0x44, 0x55}));
    EXPECT_EQ(session.cursor(), hex(7, 0)) << "the next double word, bytes 4-5 and the append";
    // Goes into bytes 7 and 6, neither of which exists yet: 0A is typed first and belongs to the
    // higher offset.
    typeHex("0A0B");
    EXPECT_EQ(content(), (Bytes{0x04, 0x03, 0x02, 0x01, 0x44, 0x55, 0x0B, 0x0A}))
        << "the missing bytes of the last unit are added, as shown: 0A0B5544";
}

TEST_F(EditSessionTest, InsertModeInsertsABytePerDigitPair) {
    session.toggleInsertMode();
    session.moveTo(hex(1, 0), false);
    // A inserts a new byte A0 and B completes it to AB; C inserts the next, C0. The cursor is left
    // on that byte's low digit, so another digit would complete it and not insert again.
    typeHex("ABC");
    EXPECT_EQ(content(), (Bytes{0x00, 0xAB, 0xC0, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(session.cursor(), hex(2, 1));
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(content(), (Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55})) << "one step";
}

TEST_F(EditSessionTest, TypingAtTheAppendPlaceGrowsTheBuffer) {
    session.move(Motion::End, false);
    EXPECT_EQ(session.cursor(), hex(6, 0));
    // The first digit adds a whole byte with its low digit 0, and the cursor waits on that low
    // digit.
    typeHex("7");
    EXPECT_EQ(content().size(), 7u);
    EXPECT_EQ(content().back(), 0x70);
    // The 7 completes byte 6 to 77, and the 8 starts byte 7 as 80.
    typeHex("78");
    EXPECT_EQ(content(), (Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x77, 0x80}));
    // The ASCII column has an append place of its own: each character typed there adds one full
    // byte.
    ASSERT_TRUE(session.switchArea());
    session.move(Motion::End, false);
    typeText("Hi");
    EXPECT_EQ(content().size(), 10u);
    EXPECT_EQ(content()[8], 'H');
    EXPECT_EQ(content()[9], 'i');

    // New's empty buffer, in words.
    OwnedBuffer empty;
    // An array with no elements is still a buffer that can be typed into, unlike a VARIANT without
    // an array.
    empty.assign(std::vector<unsigned char>{});
    document->attach(&empty.variant);
    layout->setUnitSize(UnitSize::Word);
    session.sync();
    EXPECT_EQ(session.cursor(), hex(1, 0)) << "the cursor starts again, in the append unit";
    typeHex("1234");
    ASSERT_EQ(empty.variant.parray->rgsabound[0].cElements, 2u);
    // Looks at the owner's memory directly. The digits 12 came first and went to byte 1, so the
    // array holds 34 12.
    EXPECT_EQ(static_cast<BYTE*>(empty.variant.parray->pvData)[0], 0x34);
    EXPECT_EQ(static_cast<BYTE*>(empty.variant.parray->pvData)[1], 0x12);
}

TEST_F(EditSessionTest, TheAsciiColumnTakesPrintableCharacters) {
    ASSERT_TRUE(session.switchArea());
    EXPECT_EQ(session.cursor().area, Area::Ascii);
    typeText("A~");
    EXPECT_EQ(content(), (Bytes{'A', '~', 0x22, 0x33, 0x44, 0x55}));
    // A tab lies below the printable range, and 7F is the first value above "~".
    EXPECT_FALSE(session.typeCharacter('\t'));
    EXPECT_FALSE(session.typeCharacter(static_cast<char>(0x7F)));
    EXPECT_FALSE(session.typeHexDigit(1)) << "digits are the hex column's";
    session.toggleInsertMode();
    // In insert mode the character goes in before 22 and doesn't replace it.
    typeText("z");
    EXPECT_EQ(content(), (Bytes{'A', '~', 'z', 0x22, 0x33, 0x44, 0x55}));
    layout->setUnitSize(UnitSize::Word);
    session.sync();
    EXPECT_EQ(session.cursor().area, Area::Hex) << "no ASCII column for words";
    EXPECT_FALSE(session.switchArea());
}

TEST_F(EditSessionTest, TypingTakesThePlaceOfTheSelection) {
    session.moveTo(hex(1, 0), false);
    // While a selection is extended, the cursor keys move its edge by whole bytes and not by
    // digits, so two presses from byte 1 cover bytes 1 and 2.
    session.move(Motion::Right, true);
    session.move(Motion::Right, true);
    ASSERT_EQ(session.selection(), (ByteRange{1, 3}));
    // In overwrite mode the selection only says where typing starts. F changes the high digit of
    // byte 1 (11 to F1), and byte 2 stays although it was selected.
    typeHex("F");
    EXPECT_EQ(content(), (Bytes{0x00, 0xF1, 0x22, 0x33, 0x44, 0x55}))
        << "overwrite: from its start";
    EXPECT_EQ(session.selection(), std::nullopt);

    session.toggleInsertMode();
    session.moveTo(hex(2, 0), false);
    // The row has eight columns but the data ends at 6, so the edge stops there.
    session.move(Motion::RowEnd, true);
    ASSERT_EQ(session.selection(), (ByteRange{2, 6}));
    // The four selected bytes are erased and 90 is inserted in their place.
    typeHex("9");
    EXPECT_EQ(content(), (Bytes{0x00, 0xF1, 0x90})) << "insert: the selection goes";
}

TEST_F(EditSessionTest, DeleteAndBackspace) {
    // The cursor stays at offset 2 while the bytes move up to it, so two presses remove 22 and
    // then 33. Backspace then removes 11, the byte before the cursor, and follows it to offset 1.
    session.moveTo(hex(2, 0), false);
    ASSERT_TRUE(session.deleteForward());
    ASSERT_TRUE(session.deleteForward());
    EXPECT_EQ(content(), (Bytes{0x00, 0x11, 0x44, 0x55}));
    ASSERT_TRUE(session.deleteBackward());
    EXPECT_EQ(content(), (Bytes{0x00, 0x44, 0x55}));
    EXPECT_EQ(session.cursor(), hex(1, 0));
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(content(), (Bytes{0x00, 0x11, 0x44, 0x55})) << "each press is a step";
    ASSERT_TRUE(session.undo());
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(content(), (Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));

    session.moveTo(hex(0, 0), false);
    EXPECT_FALSE(session.deleteBackward()) << "nothing before the first byte";
    session.move(Motion::End, false);
    EXPECT_FALSE(session.deleteForward()) << "nothing at the append place";
    // Delete with a selection removes all of it in one press. The cursor ends on the append place
    // of the now empty buffer.
    session.selectAll();
    ASSERT_TRUE(session.deleteForward());
    EXPECT_TRUE(content().empty());
    EXPECT_EQ(session.cursor(), hex(0, 0));
}

// Typing "11" over byte 0, then one more command on the next byte: one undo takes back that
// command alone, the second the typing.
TEST_F(EditSessionTest, ACommandAfterTypingIsAnUndoStepOfItsOwn) {
    // Declared ahead of the table because the commands capture it by reference.
    const std::vector<std::byte> ee{std::byte{0xEE}};
    const struct {
        const char* name;
        std::function<bool(EditSession&)> command;
        // The last entry makes two: the digit after a Delete must not join the typing before the
        // Delete.
        int steps; // that the command makes
    } cases[] = {
        {"Delete", [](EditSession& s) { return s.deleteForward(); }, 1},
        {"Backspace", [](EditSession& s) { return s.deleteBackward(); }, 1},
        {"paste", [&ee](EditSession& s) { return s.paste(ee); }, 1},
        {"inspector write", [&ee](EditSession& s) { return s.writeAtCursor(ee); }, 1},
        {"Delete, then a digit",
         [](EditSession& s) { return s.deleteForward() && s.typeHexDigit(0xF); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load({0x00, 0x11, 0x22, 0x33});
        // Leaves the cursor at byte 1, right behind the run, where a command could most easily be
        // merged into it.
        typeHex("11");
        ASSERT_TRUE(c.command(session)) << session.message();
        // Takes back just the command's own steps; the typed 11 must survive them.
        for (int step = 0; step < c.steps; ++step) {
            ASSERT_TRUE(session.undo());
        }
        EXPECT_EQ(content(), (Bytes{0x11, 0x11, 0x22, 0x33})) << "the typing is still there";
        ASSERT_TRUE(session.undo()) << "the typing is the step before";
        EXPECT_EQ(content(), (Bytes{0x00, 0x11, 0x22, 0x33}));
        EXPECT_FALSE(session.canUndo());
    }
}

TEST_F(EditSessionTest, PasteOverwritesInsertsOrReplaces) {
    const std::vector<std::byte> pasted{std::byte{0xAA}, std::byte{0xBB}, std::byte{0xCC}};
    // The cursor is on a low digit, but a paste works on whole bytes and starts at byte 4. It
    // overwrites 44 and 55 and adds CC at the end.
    session.moveTo(hex(4, 1), false);
    ASSERT_TRUE(session.paste(pasted));
    EXPECT_EQ(content(), (Bytes{0x00, 0x11, 0x22, 0x33, 0xAA, 0xBB, 0xCC})) << "past the end";
    EXPECT_EQ(session.cursor(), hex(7, 0));
    session.toggleInsertMode();
    session.moveTo(hex(0, 0), false);
    ASSERT_TRUE(session.paste(pasted));
    EXPECT_EQ(content().size(), 10u);
    session.moveTo(hex(1, 0), false);
    // The row's eight columns end at offset 8, which selects bytes 1 to 7 of the ten. The first
    // byte and the last two remain around the three pasted ones.
    session.move(Motion::RowEnd, true);
    ASSERT_TRUE(session.paste(pasted));
    EXPECT_EQ(content(), (Bytes{0xAA, 0xAA, 0xBB, 0xCC, 0xBB, 0xCC})) << "bytes 1-7 replaced";
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(content().size(), 10u);
    // An empty paste is refused, so it can't make an undo step without content.
    EXPECT_FALSE(session.paste({}));
}

TEST_F(EditSessionTest, MouseDragSelectsBothWays) {
    // The byte where the press lands stays the anchor for the drags and the Shift+click that
    // follow.
    session.moveTo(hex(3, 1), false);
    session.dragTo(hex(5, 0));
    EXPECT_EQ(session.selection(), (ByteRange{3, 6})) << "both ends included";
    // The anchor byte 3 stays selected when the drag crosses to the other side: from 3 up to 6 it
    // becomes 1 up to 4.
    session.dragTo(hex(1, 0));
    EXPECT_EQ(session.selection(), (ByteRange{1, 4}));
    // On the anchor byte itself there is no selection, not one of a single byte, so a click with a
    // small slip doesn't select.
    session.dragTo(hex(3, 0));
    EXPECT_EQ(session.selection(), std::nullopt);
    EXPECT_EQ(session.cursor(), hex(3, 1)) << "back where the drag began";
    // Shift+click sets the edge in front of byte 5 and leaves it out, while a drag to the same
    // byte takes it in.
    session.moveTo(hex(5, 0), true);
    EXPECT_EQ(session.selection(), (ByteRange{3, 5})) << "Shift+click extends";
}

TEST_F(EditSessionTest, RefusalsSayWhyAndChangeNothing) {
    session.setReadOnly(true);
    EXPECT_FALSE(session.typeHexDigit(1));
    EXPECT_EQ(session.message(), "the grid is read-only");
    EXPECT_FALSE(session.deleteForward());
    EXPECT_FALSE(session.undo());
    session.move(Motion::End, false);
    EXPECT_EQ(session.message(), "") << "the next command clears it";
    EXPECT_EQ(session.cursor(), hex(5, 1)) << "no append place when read-only";
    session.setReadOnly(false);

    session.selectAll();
    const bytegrid::Expected<std::vector<std::byte>> all = session.selectedBytes();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 6u);
    // The argument is the most bytes the caller will accept. A longer selection gives an error and
    // not a shortened copy.
    const bytegrid::Expected<std::vector<std::byte>> tooMany = session.selectedBytes(5);
    ASSERT_FALSE(tooMany);
    EXPECT_NE(tooMany.error().message.find("6 bytes is longer than the 5"), std::string::npos);
    // The move drops the selection, and without one there are no bytes to return, which is an
    // error too.
    session.move(Motion::Start, false);
    EXPECT_FALSE(session.selectedBytes());

    ASSERT_EQ(SafeArrayLock(buffer.variant.parray), S_OK); // the owner holds it locked
    // In insert mode the digit would have to resize the array, which a held lock forbids.
    session.toggleInsertMode();
    EXPECT_FALSE(session.typeHexDigit(1));
    EXPECT_NE(session.message().find("locked"), std::string::npos) << session.message();
    ASSERT_EQ(SafeArrayUnlock(buffer.variant.parray), S_OK);
    EXPECT_EQ(content(), (Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));

    VARIANT nothing;
    // The session isn't synced after this attach, yet typing must still notice that the buffer is
    // gone and refuse.
    document->attach(&nothing);
    EXPECT_FALSE(session.typeHexDigit(1));
    EXPECT_EQ(session.message(), "there is no buffer to edit");
}

TEST_F(EditSessionTest, AnEditTooLargeToUndoSaysSoInTheStatusRow) {
    // Exactly enough for erasing two bytes, the size of the first selection below.
    document->setHistoryBudget(EditHistory::costOf(2, 0));
    session.moveTo(hex(1, 0), false);
    session.move(Motion::Right, true);
    session.move(Motion::Right, true);
    ASSERT_TRUE(session.eraseSelection());
    EXPECT_EQ(session.message(), "");
    // Four bytes are left, two more than the budget covers. No consent callback is set in this
    // test, so the erase goes ahead and the message reports it afterwards.
    session.selectAll();
    ASSERT_TRUE(session.eraseSelection());
    EXPECT_EQ(session.message(), "this change cannot be undone: it is larger than the undo "
                                 "memory of " +
                                     std::to_string(EditHistory::costOf(2, 0)) + " bytes");
    EXPECT_FALSE(session.undo());
    EXPECT_EQ(content(), Bytes{});
}

// Each way to make a change larger than the undo budget asks first: No leaves the content and
// the history as they were, Yes makes the change, which then cannot be undone. A change within
// the budget asks nothing.
TEST_F(EditSessionTest, AChangeTooLargeToUndoIsAskedAboutFirst) {
    // One way to make a large change: what to run, and the content it leaves if the user agrees.
    struct Command {
        const char* name;
        std::function<bool(EditSession&, SearchSession&)> run;
        Bytes made;
    };
    const std::vector<Command> commands = {
        {"Delete of a selection",
         [](EditSession& s, SearchSession&) {
             s.selectAll();
             return s.deleteForward();
         },
         Bytes{}},
        {"typing over a selection in insert mode",
         [](EditSession& s, SearchSession&) {
             s.toggleInsertMode();
             s.selectAll();
             // The six bytes are erased and the digit inserts one new byte, A0.
             return s.typeHexDigit(0xA);
         },
         Bytes{0xA0}},
        {"a paste of many bytes",
         [](EditSession& s, SearchSession&) {
             // Overwrites the six bytes and adds two. The step would hold 6 old and 8 new bytes
             // against a budget for one of each.
             return s.paste(bytesOf({1, 2, 3, 4, 5, 6, 7, 8}));
         },
         Bytes{1, 2, 3, 4, 5, 6, 7, 8}},
        {"Replace All",
         [](EditSession&, SearchSession& search) {
             // Replacing with nothing removes the match. The result is turned into a bool so that
             // a refusal looks the same as in the other commands.
             return search.replaceAll(bytesOf({0x22, 0x33, 0x44}), {}).has_value();
         },
         Bytes{0x00, 0x11, 0x55}},
    };
    for (const Command& c : commands) {
        for (const bool yes : {false, true}) {
            load({0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
            // A new session for each pass, so that the insert mode one command switches on doesn't
            // carry over to the next.
            EditSession edits(document, layout);
            SearchSession search(edits);
            document->setHistoryBudget(EditHistory::costOf(1, 1));
            int asked = 0;
            // The callback captures variables of this pass, so it has to be set again before the
            // next pass makes an edit.
            document->setIrreversibleConsent([&] {
                ++asked;
                return yes;
            });
            // Types a 0 over a digit that is already 0: there is now a step in the history, but
            // the content still equals the starting bytes that are compared below.
            ASSERT_TRUE(edits.typeHexDigit(0)) << "a step within the budget asks nothing";
            EXPECT_EQ(asked, 0);
            edits.move(Motion::Start, false);

            // The command reports failure when the answer is No, so the result must equal the
            // answer.
            EXPECT_EQ(c.run(edits, search), yes) << c.name;
            EXPECT_EQ(asked, 1) << c.name;
            const Bytes before{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
            if (yes) {
                EXPECT_EQ(content(), c.made) << c.name;
                // Undoes as far as it can go. Neither the large change nor the typed digit before
                // it may be reachable.
                while (edits.undo()) {
                }
                EXPECT_NE(content(), before) << c.name << ": undo cannot go back past it";
            } else {
                EXPECT_EQ(content(), before) << c.name;
                EXPECT_EQ(edits.message(), Document::kNotChanged) << c.name;
                EXPECT_TRUE(edits.canUndo()) << c.name << ": the history is kept";
            }
        }
    }
}

TEST_F(EditSessionTest, FollowsTheOwnersArray) {
    session.move(Motion::End, false);
    // From the append place the edge goes back one byte and selects byte 5, which the resize below
    // removes.
    session.move(Motion::Left, true);
    ASSERT_TRUE(session.selection());
    const SAFEARRAYBOUND shorter{2, 0};
    ASSERT_EQ(SafeArrayRedim(buffer.variant.parray, &shorter), S_OK); // behind the grid's back
    // This is where the session learns of the resize; it then passes the new length on to the
    // layout.
    session.sync();
    EXPECT_EQ(session.cursor(), hex(0, 0)) << "a new content: the cursor starts again";
    EXPECT_EQ(session.selection(), std::nullopt);
    EXPECT_EQ(layout->dataLength(), 2u);
}

} // namespace
} // namespace bytegrid
