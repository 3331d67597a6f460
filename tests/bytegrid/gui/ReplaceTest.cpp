// Replace and Replace All, checked against a plain scan that replaces a match and goes on after
// it; the splice of many places, its bound and its undo; and the Replace window offscreen.
#include "bytegrid/core/ArraySplice.h"
#include "bytegrid/core/SearchSession.h"
#include "bytegrid/gui/GridView.h"

#include "bytegrid/GridTestData.h"
#include "platform/win/LongWork.h"
#include "support/PressProgressButton.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace bytegrid {
namespace {

using Bytes = std::vector<unsigned char>;

std::vector<std::byte> bytesOf(const std::string& text) {
    std::vector<std::byte> bytes;
    for (const char c : text) {
        bytes.push_back(static_cast<std::byte>(c));
    }
    return bytes;
}

// The model: from the start, a match is replaced and the scan goes on after it.
std::string replacedAll(const std::string& content, const std::string& find,
                        const std::string& with, std::uint64_t& count) {
    std::string out;
    count = 0;
    // The search text must not be empty, or the index would stand still. After a match it skips
    // the whole match: "aaaaa" with "aa" replaced by "b" matches at 0 and 2, copies the last "a"
    // and gives "bba" with a count of 2.
    for (std::size_t i = 0; i < content.size();) {
        // Near the end compare() sees a shorter piece, which is unequal to the search text: in
        // "abcab" the "ab" at 3 is no match for "abc".
        if (content.compare(i, find.size(), find) == 0 && i + find.size() <= content.size()) {
            out += with;
            i += find.size();
            ++count;
        } else {
            out += content[i++];
        }
    }
    return out;
}

// Tests the replace on the sessions alone, without a widget. load() may be called repeatedly in
// one test and starts over with a new content.
class Replacing : public ::testing::Test {
protected:
    void load(const std::string& text) {
        buffer.assign(Bytes(text.begin(), text.end()));
        document->attach(&buffer.variant);
        // The session keeps state of its own about the buffer, so it is brought into line after
        // the document has been given another one.
        session.sync();
    }
    // Reads the owner's array directly and not through the document, so the tests see what the
    // owner of the buffer would see.
    std::string content() const {
        const SAFEARRAY* array = buffer.variant.parray;
        const auto* data = static_cast<const char*>(array->pvData);
        return std::string(data, data + array->rgsabound[0].cElements);
    }
    // Adds up the lengths of the runs of changed bytes. The sum does not depend on how
    // neighbouring changes are joined into runs.
    std::uint64_t marked() const {
        std::uint64_t bytes = 0;
        for (const ByteRange& run : document->changes().runs()) {
            bytes += run.size();
        }
        return bytes;
    }

    // The order of declaration matters: the session is built from the document and the layout, and
    // the search from the session, so they must exist in this order.
    OwnedBuffer buffer;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    std::shared_ptr<Layout> layout = std::make_shared<Layout>();
    EditSession session{document, layout};
    SearchSession search{session};
};

TEST_F(Replacing, ReplaceAllAgreesWithTheModelAndUndoesInOneStep) {
    struct Case {
        const char* content;
        const char* find;
        const char* with;
    };
    const std::vector<Case> cases = {
        {"abcabcabc", "abc", "XYZ"}, // all, same length
        {"xxabxx", "ab", "Q"},       // one, shorter
        {"abab", "ab", "LONGER"},    // longer: the buffer grows
        {"a-b-c-", "-", ""},         // removed altogether
        {"aaaaa", "aa", "b"},        // overlapping candidates: the first of each wins
        {"aaaaa", "aa", "aaa"},      // the replacement makes new candidates: not replaced
        {"abcab", "abc", "Z"},       // a candidate cut off by the end is no match
        {"zzzab", "ab", "CD"},       // a match that ends at the end
        {"ab", "ab", "0123456789"},  // the whole buffer
        {"\x01\x02\x01\x02\x01", "\x01\x02\x01", "\x03"},
    };
    // The exact size of the history checked below also shows that load() leaves nothing behind
    // from the case before, whose steps were undone and redone.
    for (const Case& c : cases) {
        load(c.content);
        std::uint64_t expectedCount = 0;
        const std::string expected = replacedAll(c.content, c.find, c.with, expectedCount);
        // For "abab" with "ab" replaced by "LONGER" the count is 2 and the content grows from 4 to
        // 12 bytes. The history then holds 2 * 4 + 2 + 6 = 16 bytes, and 12 bytes are marked as
        // changed.
        const std::optional<std::uint64_t> count =
            search.replaceAll(bytesOf(c.find), bytesOf(c.with));
        ASSERT_EQ(count, std::optional(expectedCount)) << c.content << " " << c.find;
        EXPECT_EQ(content(), expected) << c.content << " " << c.find;
        EXPECT_NE(session.message().find("replaced " + std::to_string(expectedCount) + " match"),
                  std::string::npos)
            << session.message();
        // Only the places (four bytes each) and the two byte strings are kept, not the buffer.
        EXPECT_EQ(document->history().storedBytes(), expectedCount * sizeof(std::uint32_t) +
                                                         std::strlen(c.find) + std::strlen(c.with));
        // The changed bytes are marked where the replacements now are.
        EXPECT_EQ(marked(), expectedCount * std::strlen(c.with)) << c.content << " " << c.find;

        // A single undo must take back the whole replace, whatever the count, and bring the
        // document back to its unmodified state with no marks left.
        ASSERT_TRUE(session.undo());
        EXPECT_EQ(content(), c.content);
        EXPECT_FALSE(document->isModified());
        EXPECT_TRUE(document->changes().empty());
        ASSERT_TRUE(session.redo());
        EXPECT_EQ(content(), expected);
        EXPECT_TRUE(document->isModified());
        EXPECT_EQ(marked(), expectedCount * std::strlen(c.with)) << c.content << " " << c.find;
        // Saved, then undone: the bytes put back are the changes now, at the places in the
        // content after the replace worked back to the content before it.
        document->setModified(false);
        // The marks now measure the distance from the saved content, so they cover the search
        // text. For "a-b-c-" nothing was marked after the hyphens were removed, but three bytes
        // are once they are back.
        ASSERT_TRUE(session.undo());
        EXPECT_EQ(content(), c.content);
        EXPECT_TRUE(document->isModified());
        EXPECT_EQ(marked(), expectedCount * std::strlen(c.find)) << c.content << " " << c.find;
    }
}

// Goes through the reasons for a refusal on one buffer. A refusal returns no count and leaves its
// reason in the session's message; the checks at the end show that the refusals left no trace.
TEST_F(Replacing, ReplaceAllRefusesWithoutChangingAnything) {
    load("abcabc");
    EXPECT_FALSE(search.replaceAll(bytesOf("zz"), bytesOf("y")));
    EXPECT_EQ(session.message(), "nothing replaced: 7A 7A not found");
    // An empty search text would match everywhere without moving on, so it is refused before the
    // buffer is searched.
    EXPECT_FALSE(search.replaceAll({}, bytesOf("y")));
    EXPECT_EQ(session.message(), "there is nothing to find");

    // The progress callback ends the work by returning false. Here it does so at its first call.
    const SearchProgress stop = [](std::uint64_t) { return false; };
    EXPECT_FALSE(search.replaceAll(bytesOf("abc"), bytesOf("y"), stop));
    EXPECT_EQ(session.message(), "the replace was stopped: nothing was replaced");

    // The last argument is the largest number of matches taken. "abc" occurs twice, which a bound
    // of 2 still allows; "b" also occurs twice, which is one too many for the bound of 1 below.
    EXPECT_EQ(search.replaceAll(bytesOf("abc"), bytesOf("y"), {}, 2),
              std::optional<std::uint64_t>(2));
    // Takes back the one replace that was made, so that the following refusals and the final
    // checks start from "abcabc" with nothing to undo.
    ASSERT_TRUE(session.undo());
    EXPECT_FALSE(search.replaceAll(bytesOf("b"), bytesOf("y"), {}, 1));
    EXPECT_EQ(session.message(),
              "nothing replaced: 62 occurs more than 1 times, more than one Replace All replaces");

    session.setReadOnly(true);
    EXPECT_FALSE(search.replaceAll(bytesOf("abc"), bytesOf("y")));
    EXPECT_EQ(session.message(), "the grid is read-only");
    session.setReadOnly(false);

    // The owner holds its array locked.
    ASSERT_EQ(SafeArrayLock(buffer.variant.parray), S_OK);
    // Replacing three bytes with one changes the length, and a locked SAFEARRAY cannot be resized.
    EXPECT_FALSE(search.replaceAll(bytesOf("abc"), bytesOf("y")));
    EXPECT_EQ(session.message(), "cannot change the buffer: its owner holds it locked");
    // The lock has to be given back here, because a locked array cannot be destroyed when the
    // fixture ends.
    ASSERT_EQ(SafeArrayUnlock(buffer.variant.parray), S_OK);

    EXPECT_EQ(content(), "abcabc");
    // The replace undone above would count for redo but not for undo, so an entry here could come
    // only from a refusal.
    EXPECT_FALSE(document->canUndo());
    EXPECT_FALSE(document->isModified());
}

TEST_F(Replacing, AReplaceAllLargerThanTheBudgetIsMadeButCannotBeUndone) {
    load("abababababab");
    // The step needs six places of four bytes, two bytes removed and one inserted, 27 in all,
    // where the budget leaves 8 beyond the fixed cost of a step.
    document->setHistoryBudget(EditHistory::kStepOverhead + 8);
    ASSERT_EQ(search.replaceAll(bytesOf("ab"), bytesOf("c")), std::optional<std::uint64_t>(6));
    EXPECT_EQ(content(), "cccccc");
    EXPECT_NE(session.message().find("replaced 6 matches of 61 62; this change cannot be undone"),
              std::string::npos)
        << session.message();
    // The change is kept although its undo step is not: the document counts as modified and there
    // is nothing to go back to.
    EXPECT_FALSE(session.canUndo());
    EXPECT_TRUE(document->isModified());
}

TEST(SpliceEach, GrowingPastTheBoundOfTheArrayIsRefusedBeforeAnythingMoves) {
    OwnedBuffer buffer;
    // The limit is 4294967295 bytes, so this test takes nearly 4 GiB of memory. The allocation is
    // asserted because the rest has no meaning without it.
    ASSERT_TRUE(buffer.allocate(static_cast<ULONG>(kMaxBufferLength - 3)));
    const std::vector<std::uint32_t> offsets = {0, 10};
    const std::vector<std::byte> removed(1);
    // Two places that each grow from one byte to three add 4 to a length that is 3 below the
    // limit. The bound is on the sum, as neither place alone would exceed it.
    const std::vector<std::byte> inserted(3, std::byte{0x41}); // grows by 4: one too many
    const bytegrid::Expected<Done> done =
        spliceEach(buffer.variant.parray, Places{offsets, 0}, removed, inserted);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message, "cannot replace 2 times 1 bytes with 3: the buffer would grow "
                                    "past its limit of 4294967295 bytes");
    // The unchanged length shows that the refusal came before the array was resized.
    EXPECT_EQ(lengthOf(buffer.variant.parray), kMaxBufferLength - 3);
    const std::vector<std::byte> fits(2, std::byte{0x41}); // grows by 2
    ASSERT_TRUE(spliceEach(buffer.variant.parray, Places{offsets, 0}, removed, fits));
    // Two places growing by one byte each add 2 and end one below the limit, so the same call
    // succeeds just inside the bound.
    EXPECT_EQ(lengthOf(buffer.variant.parray), kMaxBufferLength - 1);
}

// The matches start at 0, 4 and 8. replaceSelection returns whether it replaced something, and in
// either case goes on to select the next match.
TEST_F(Replacing, ReplaceTakesASelectedMatchAndSelectsTheNextRoundTheEnd) {
    load("ab--ab--ab");
    const std::vector<std::byte> find = bytesOf("ab");
    const std::vector<std::byte> with = bytesOf("XYZ");
    // The cursor stands between the first match and the second, so the search begins behind the
    // first one and comes to it last.
    ASSERT_TRUE(session.goTo(3));
    // Nothing selected: the first press only finds.
    EXPECT_FALSE(search.replaceSelection(find, with));
    EXPECT_EQ(session.selection(), (ByteRange{4, 6}));
    EXPECT_TRUE(search.replaceSelection(find, with));
    EXPECT_EQ(content(), "ab--XYZ--ab");
    // The replacement is one byte longer than the match, so the last match has moved from 8 to 9.
    EXPECT_EQ(session.selection(), (ByteRange{9, 11}));
    EXPECT_TRUE(search.replaceSelection(find, with));
    EXPECT_EQ(content(), "ab--XYZ--XYZ");
    EXPECT_EQ(session.selection(), (ByteRange{0, 2})) << "from the start again";
    // This press still returns true, since it replaced the selected match; that no further match
    // exists shows in the missing selection and the message.
    EXPECT_TRUE(search.replaceSelection(find, with));
    EXPECT_EQ(content(), "XYZ--XYZ--XYZ");
    EXPECT_FALSE(session.selection());
    EXPECT_EQ(session.message(), "not found: 61 62");
    // Each replace is its own undo step.
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(content(), "ab--XYZ--XYZ");
}

// The same replace as a user reaches it: a grid in a dialog, and the Replace window that the grid
// opens with Ctrl+H.
class ReplaceWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // "one" lies at 0, 8 and 16, "two" at 4 and 12; the selections expected below are worked
        // out from this.
        const std::string text = "one two one two one";
        buffer.assign(Bytes(text.begin(), text.end()));
        document->attach(&buffer.variant);
        dialog.resize(700, 300);
        view = new GridView(document, layout, &dialog);
        view->setGeometry(0, 0, 600, 240);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        view->setFocus();
    }
    std::string content() const {
        const SAFEARRAY* array = buffer.variant.parray;
        const auto* data = static_cast<const char*>(array->pvData);
        return std::string(data, data + array->rgsabound[0].cElements);
    }
    // Opens the window by its key and fills both fields. The key must come first, because the
    // window is dereferenced right after it. Text in double quotes is taken as characters,
    // anything else as hex digits.
    ReplaceWindow& open(const QString& find, const QString& with) {
        QTest::keyClick(view, Qt::Key_H, Qt::ControlModifier);
        ReplaceWindow& window = *view->replaceWindow();
        window.findField()->setText(find);
        window.replaceField()->setText(with);
        return window;
    }

    OwnedBuffer buffer;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    std::shared_ptr<Layout> layout = std::make_shared<Layout>();
    // The dialog owns the view and is destroyed before the document, layout and buffer declared
    // above it.
    QWidget dialog;
    GridView* view = nullptr;
};

TEST_F(ReplaceWindowTest, ReplaceAllFromTheWindowIsOneUndoStepAndSaysHowMany) {
    ReplaceWindow& window = open("\"one\"", "\"1\"");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), "Replace");
    // A tool window does not block the dialog it belongs to, so the grid can still take the undo
    // key below while the window is open.
    EXPECT_EQ(window.windowType(), Qt::Tool);
    EXPECT_EQ(window.parentWidget(), &dialog);
    QTest::mouseClick(window.replaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(content(), "1 two 1 two 1");
    EXPECT_EQ(window.message(), "replaced 3 matches of 6F 6E 65");
    EXPECT_EQ(view->session().message(), "replaced 3 matches of 6F 6E 65") << "the status row";
    // One Ctrl+Z brings back the three matches together.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(content(), "one two one two one");

    // Five hex digits do not make whole bytes. The message begins with the label of the field at
    // fault, here and for the replacement below.
    window.findField()->setText("6F 6E 6");
    QTest::mouseClick(window.replaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(window.message(), "Find: \"6F 6E 6\" has an odd number of hex digits");
    window.findField()->setText("\"two\"");
    window.replaceField()->setText("zz");
    QTest::mouseClick(window.replaceAllButton(), Qt::LeftButton);
    EXPECT_TRUE(window.message().startsWith("Replace with: ")) << window.message().toStdString();
    // An empty replacement is valid, unlike an empty search text. The spaces on both sides of
    // "two" stay, hence the double spaces in the result.
    window.replaceField()->setText("");
    QTest::mouseClick(window.replaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(content(), "one  one  one") << "an empty replacement removes";
}

TEST_F(ReplaceWindowTest, StopInTheProgressWindowEndsAFindAndAReplaceAll) {
    // The prompt is answered by a function, so no modal window waits for input. "six" does not
    // occur in the text, so a search that ran to its end would say "not found" and not that it was
    // stopped.
    view->setSearchPrompt(
        [](const QString&, const QString&, const QString&) { return QString("\"six\""); });
    {
        // The helper has to exist before the key is sent, since the search runs inside keyClick.
        // The block ends its life before the second helper is made for the replace.
        const testsupport::PressProgressButton press;
        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        EXPECT_TRUE(press.pressed());
        EXPECT_EQ(press.button(), "Stop");
    }
    EXPECT_FALSE(view->session().selection());
    EXPECT_EQ(view->session().message(), "the search was stopped");

    ReplaceWindow& window = open("\"one\"", "\"1\"");
    const testsupport::PressProgressButton press;
    QTest::mouseClick(window.replaceAllButton(), Qt::LeftButton);
    EXPECT_TRUE(press.pressed());
    // The stop comes before anything is written, so the content is whole and not partly replaced.
    EXPECT_EQ(content(), "one two one two one");
    EXPECT_EQ(window.message(), "the replace was stopped: nothing was replaced");
}

TEST_F(ReplaceWindowTest, KeysTypedDuringAReplaceAllActAfterIt) {
    ReplaceWindow& window = open("\"one\"", "\"1\"");
    // Typed at the first step of the work, in the window the user is in: the Find field.
    bool typed = false;
    // A timer with interval 0 fires as soon as events are served, which the work does between its
    // steps.
    QTimer typer;
    QObject::connect(&typer, &QTimer::timeout, [&] {
        // The override cursor is the sign that the work is under way. The flag lets the keys be
        // typed once, though the timer goes on firing.
        if (!typed && QApplication::overrideCursor()) {
            typed = true;
            QTest::keyClicks(window.findField(), "xy");
        }
    });
    typer.start(0);
    window.findField()->setFocus();
    // Puts the text cursor at the end with nothing selected; the keys would otherwise replace
    // selected text or land inside the quotes.
    window.findField()->end(false);
    const win::LongWork::ShowAtOnce atOnce; // the work steps, and serves events, at once
    QTest::mouseClick(window.replaceAllButton(), Qt::LeftButton);
    ASSERT_TRUE(typed);
    EXPECT_EQ(content(), "1 two 1 two 1");
    // The click returns when the work is done, but the keys are still held back. They reach the
    // field when events are next processed.
    EXPECT_EQ(window.findField()->text(), "\"one\"") << "nothing acted during the work";
    QApplication::processEvents();
    EXPECT_EQ(window.findField()->text(), "\"one\"xy") << "the keys came after it, in order";
}

TEST_F(ReplaceWindowTest, FindNextAndReplaceGoThroughTheMatches) {
    ReplaceWindow& window = open("\"two\"", "\"2\"");
    QTest::mouseClick(window.findNextButton(), Qt::LeftButton);
    EXPECT_EQ(view->session().selection(), (ByteRange{4, 7}));
    EXPECT_EQ(window.message(), "found at offset 00000004");
    QTest::mouseClick(window.replaceButton(), Qt::LeftButton);
    EXPECT_EQ(content(), "one 2 one two one");
    // "two" became "2", two bytes shorter, so the next match has moved from 12 to 10.
    EXPECT_EQ(view->session().selection(), (ByteRange{10, 13}));
    // Enter in a field is Find Next.
    QTest::keyClick(window.findField(), Qt::Key_Return);
    // The search starts behind the selected match, finds nothing up to the end, and wraps round to
    // the same match.
    EXPECT_EQ(view->session().selection(), (ByteRange{10, 13})) << "round the end to the only one";

    QTest::keyClick(window.replaceField(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    // Activation passes between windows through events, so the focus is waited for.
    EXPECT_TRUE(QTest::qWaitFor([this] { return view->hasFocus(); }));

    std::unique_ptr<QMenu> menu = view->createContextMenu();
    QAction* item = nullptr;
    // The item is looked up by its text, where the ampersand marks the mnemonic letter.
    for (QAction* action : menu->actions()) {
        if (action->text() == "&Replace...") {
            item = action;
        }
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    item->trigger();
    // Escape hid the window without destroying it: the reference taken at the start shows the same
    // window open again.
    EXPECT_TRUE(window.isVisible());
}

// A megabyte pasted into a field, which can hold only so much, is refused as too long instead of
// being read for what was left of it; the Find prompt's field the same.
TEST_F(ReplaceWindowTest, APasteTooLongForAFieldIsRefusedAsTooLong) {
    // A million hex digits of one kind: if the field silently kept the first part, there would be
    // plausible digits left to search for.
    const QString pasted(1 << 20, u'6');
    ReplaceWindow& window = open({}, QStringLiteral("\"1\""));
    // insert() adds text at the cursor, as a paste does.
    window.findField()->insert(pasted);
    QTest::mouseClick(window.replaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(window.message().toStdString(),
              "Find: the text is too long: at most 32767 characters are taken");
    window.findField()->setText(QStringLiteral("\"one\""));
    window.replaceField()->clear();
    // Here the closing quote is beyond what the field can hold, but the message must name the
    // length and not a missing quote.
    window.replaceField()->insert(QLatin1Char('"') + pasted + QLatin1Char('"'));
    QTest::mouseClick(window.replaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(window.message().toStdString(),
              "Replace with: the text is too long: at most 32767 characters are taken");
    EXPECT_EQ(content(), "one two one two one");
    QTest::mouseClick(window.closeButton(), Qt::LeftButton);

    // The grid's own prompt, as a user meets it.
    QTimer::singleShot(0, [&] {
        // This runs inside the prompt's own event loop. It is scheduled before Ctrl+F is sent,
        // because that key press does not return until the prompt is closed.
        auto* prompt = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(prompt, nullptr);
        prompt->findChild<QLineEdit*>()->insert(pasted);
        prompt->accept();
    });
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    // The Replace window is closed by now, so the message is looked for in the grid's session.
    EXPECT_EQ(view->session().message(),
              "Find: the text is too long: at most 32767 characters are taken");
}

TEST_F(ReplaceWindowTest, EveryFieldAndButtonIsNamedAndReachedByTab) {
    ReplaceWindow& window = open({}, {});
    // The widgets in the order Tab should reach them; the names below stand at the same positions.
    const std::vector<QWidget*> order = {window.findField(),        window.replaceField(),
                                         window.findNextButton(),   window.replaceButton(),
                                         window.replaceAllButton(), window.closeButton()};
    const std::vector<QString> names = {"Find:",   "Replace with:", "Find Next",
                                        "Replace", "Replace All",   "Close"};
    QWidget* at = order.front();
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(at, order[i]) << i;
        // A screen reader gets the field's label as its name, colon included, and the buttons'
        // texts without mnemonic marks.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(order[i])->text(QAccessible::Name),
                  names[i]);
        // Takes one step, then skips what Tab would skip: hidden widgets and those without Tab
        // focus. The focus chain is a ring, so the inner loop ends at the latest when it is back
        // at a field.
        at = at->nextInFocusChain();
        while (!at->isVisible() || (at->focusPolicy() & Qt::TabFocus) == 0) {
            at = at->nextInFocusChain();
        }
    }
    QTest::mouseClick(window.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace bytegrid
