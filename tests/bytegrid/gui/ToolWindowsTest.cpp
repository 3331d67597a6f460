// The checksum and byte-operation windows and the "Copy as" submenu offscreen, reached as a
// person reaches them: from the context menu and by their keys.
#include "bytegrid/gui/DigestField.h"
#include "bytegrid/gui/GridView.h"

#include "bytegrid/GridTestData.h"
#include "support/PressProgressButton.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace bytegrid {
namespace {

using Bytes = std::vector<unsigned char>;

// A test selects bytes, opens a tool through trigger() or a shortcut, waits for its work and
// compares the window's texts with content(). The grid is a child of dialog, which deletes it.
// dialog is declared after the buffer, document and layout, so it is destroyed before them.
class ToolWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // All eight values differ, which the statistics test counts on for its 3.00 bits.
        buffer.assign({'a', 'b', 'c', 0x00, 0x11, 0x22, 0x33, 0x44});
        document->attach(&buffer.variant);
        layout->setRequestedColumns(8);
        dialog.resize(700, 300);
        view = new GridView(document, layout, &dialog);
        view->setGeometry(0, 0, 600, 240);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        view->setFocus();
    }

    // Reads the array inside the VARIANT itself, so a test sees what the buffer's owner would see,
    // not what the grid believes. The result is a copy and keeps its bytes when the buffer changes
    // later.
    Bytes content() const {
        const SAFEARRAY* array = buffer.variant.parray;
        const auto* data = static_cast<const unsigned char*>(array->pvData);
        return Bytes(data, data + array->rgsabound[0].cElements);
    }

    // Selects bytes [first, last] as Shift+Right from first does.
    void select(std::uint64_t first, std::uint64_t last) {
        ASSERT_TRUE(view->session().goTo(first));
        // last is included, so select(4, 7) extends four times and the session's selection is {4,
        // 8}, with its end exclusive.
        for (std::uint64_t i = first; i <= last; ++i) {
            view->session().move(Motion::Right, true);
        }
    }

    // The action of the context menu (or of one of its submenus) with this text, triggered.
    void trigger(const QString& text) {
        // The action found belongs to this menu, so the menu has to live until trigger() below has
        // returned.
        const std::unique_ptr<QMenu> menu = view->createContextMenu();
        QAction* found = nullptr;
        // A std::function, as the lambda has to call itself for submenus. Texts are compared with
        // their mnemonic ampersand, as in "Chec&ksums...", and if two items had the same text the
        // later one would be taken.
        const std::function<void(QMenu&)> search = [&](QMenu& m) {
            for (QAction* action : m.actions()) {
                if (action->text() == text) {
                    found = action;
                } else if (action->menu()) {
                    search(*action->menu());
                }
            }
        };
        search(*menu);
        ASSERT_NE(found, nullptr) << text.toStdString();
        // A person cannot click a disabled item, so a test may not get past one either.
        ASSERT_TRUE(found->isEnabled()) << text.toStdString();
        found->trigger();
    }

    OwnedBuffer buffer;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    std::shared_ptr<Layout> layout = std::make_shared<Layout>();
    QWidget dialog;
    GridView* view = nullptr;
};

TEST_F(ToolWindows, ChecksumsOfTheSelectionThenOfTheWholeBuffer) {
    select(0, 2);
    trigger("Chec&ksums...");
    ChecksumWindow* window = view->tools().checksums();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->parentWidget(), &dialog) << "owned by the dialog";
    // The work may still be going on when the menu action returns; the fields and the message are
    // read only after this.
    window->waitUntilDone();
    // Python: zlib.crc32(b"abc"), hashlib.sha256(b"abc").
    EXPECT_EQ(window->field(Checksum::Crc32)->text(), "352441c2");
    EXPECT_EQ(window->field(Checksum::Sha256)->text(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(window->field(Checksum::Sha256)->accessibleName(), "SHA-256");
    EXPECT_TRUE(window->field(Checksum::Md5)->isReadOnly());
    // The message names the last byte included, 2, where a ByteRange for the same bytes would end
    // at 3.
    EXPECT_EQ(window->message(), "Done: Selection: offsets 00000000 to 00000002, 3 bytes");
    // At the window's own size every value shows whole: a 512-bit digest on two lines of 64.
    for (const Checksum checksum : kChecksums) {
        DigestField* field = window->field(checksum);
        const QSizeF whole = field->document()->size();
        EXPECT_LE(whole.width(), field->viewport()->width()) << nameOf(checksum);
        EXPECT_LE(whole.height(), field->viewport()->height()) << nameOf(checksum);
        // 512 bits are 128 hex digits, so two lines of 64. The 64 digits of SHA-256 still fit on
        // one.
        const int lines = checksum == Checksum::Sha512 || checksum == Checksum::Blake2b512 ? 2 : 1;
        EXPECT_EQ(field->lines(), lines) << nameOf(checksum);
        // This is Qt's layout of the text, hiding the fixture's grid layout of the same name. Its
        // line count shows how the text really wrapped, next to the count the field gives in
        // lines().
        const QTextLayout* layout = field->document()->firstBlock().layout();
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->lineCount(), lines) << nameOf(checksum);
    }

    // The Copy button beside a field puts its value on the clipboard.
    QPushButton* copy = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        // The accessible name tells this Copy button from those of the other fields.
        if (button->accessibleName() == "Copy CRC-32") {
            copy = button;
        }
    }
    ASSERT_NE(copy, nullptr);
    copy->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "352441c2");

    // Escape hands the focus back to the grid; Ctrl+Shift+K opens the window over all bytes.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    (void)view->session().goTo(0);
    // goTo(0) has dropped the selection, so the window now takes the whole buffer. Escape only hid
    // it, and the pointer from before still serves.
    QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(window->isVisible());
    window->waitUntilDone();
    // zlib.adler32(b"abc\0\x11\x22\x33\x44")
    EXPECT_EQ(window->field(Checksum::Adler32)->text(), "096401d1");
    EXPECT_EQ(window->message(), "Done: Whole buffer: offsets 00000000 to 00000007, 8 bytes");
}

TEST_F(ToolWindows, ByteOperationIsOneUndoStepThatMarksWhatChanged) {
    select(4, 7);
    trigger("&Byte operation...");
    ByteOperationWindow* window = view->tools().byteOperation();
    ASSERT_NE(window, nullptr);
    window->keyField()->setText("FF 00");
    // No operation was chosen, so this is the one the window starts with, XOR as its message says.
    window->applyButton()->click();
    window->waitUntilDone();
    // The two key bytes repeat over the selection: 11 and 33 meet FF and become EE and CC, 22 and
    // 44 meet 00 and stay.
    EXPECT_EQ(content(), (Bytes{'a', 'b', 'c', 0x00, 0xEE, 0x22, 0xCC, 0x44}));
    EXPECT_EQ(window->message(), "XOR applied to Selection: offsets 00000004 to 00000007, 4 bytes");
    const ChangeMarks& marks = view->document().changes();
    // Marks follow the values, not the range worked on: offsets 5 and 7 were in the selection but
    // came out the same.
    EXPECT_TRUE(marks.contains(4) && marks.contains(6));
    EXPECT_FALSE(marks.contains(5) || marks.contains(7)) << "XOR 00 changed nothing there";
    EXPECT_EQ(view->session().selection(), (ByteRange{4, 8})) << "the selection stays";

    ASSERT_TRUE(view->session().undo());
    EXPECT_EQ(content(), (Bytes{'a', 'b', 'c', 0x00, 0x11, 0x22, 0x33, 0x44}));
    // Were the four bytes recorded one by one, a single undo() would leave something here to take
    // back.
    EXPECT_FALSE(view->session().canUndo()) << "one step";

    // A swap over a length that is no whole number of units is refused, and nothing changes.
    select(0, 2);
    window->choose(ByteOperationKind::Swap2);
    window->applyButton()->click();
    window->waitUntilDone();
    EXPECT_EQ(window->message(), "Cannot apply Swap 2-byte units: 3 bytes are no whole number of "
                                 "2-byte units");
    // The refusal is told twice, in the tool's window and as the grid's own message, and both must
    // read the same.
    EXPECT_EQ(view->session().message(), window->message().toStdString());
    window->keyField()->setText("zz");
    window->choose(ByteOperationKind::Or);
    // The message is expected as soon as click() returns, with no waitUntilDone().
    window->applyButton()->click();
    EXPECT_TRUE(window->message().startsWith("Cannot apply OR: the key must be hex"));
    EXPECT_EQ(content(), (Bytes{'a', 'b', 'c', 0x00, 0x11, 0x22, 0x33, 0x44}));

    // Without a selection: the whole buffer.
    (void)view->session().goTo(0);
    // The key field still holds "zz". Reverse goes through all the same, so an operation without a
    // key must not be stopped by what stands there.
    window->choose(ByteOperationKind::Reverse);
    window->applyButton()->click();
    window->waitUntilDone();
    EXPECT_EQ(content(), (Bytes{0x44, 0x33, 0x22, 0x11, 0x00, 'c', 'b', 'a'}));
}

TEST_F(ToolWindows, ByteOperationIsRefusedWhenReadOnly) {
    view->session().setReadOnly(true);
    // The window still opens over a read-only grid; it is Apply that refuses.
    ByteOperationWindow& window = view->tools().showByteOperation();
    window.choose(ByteOperationKind::Not);
    window.applyButton()->click();
    EXPECT_EQ(window.message(), "Cannot apply NOT: the grid is read-only");
    // NOT would have turned 'a', 61, into 9E.
    EXPECT_EQ(content()[0], 'a');
}

// An AND whose old bytes pass the undo memory asks first, as other such changes do.
TEST_F(ToolWindows, ByteOperationPastTheUndoMemoryIsAskedAbout) {
    // Room for one step's overhead and 4 old bytes, while this AND runs over all 8. An AND loses
    // bits, so the old bytes cannot be worked out from the new ones.
    document->setHistoryBudget(EditHistory::kStepOverhead + 4);
    int asked = 0;
    bool answer = false;
    // answer is captured by reference, so setting it to true further down changes the reply
    // without a new question being installed.
    view->setChangeQuestion([&](const QString&) {
        ++asked;
        return answer;
    });
    ByteOperationWindow& window = view->tools().showByteOperation();
    window.choose(ByteOperationKind::And);
    window.keyField()->setText("0F");
    window.applyButton()->click();
    EXPECT_EQ(asked, 1);
    // Saying no counts as a refusal: the window words it like one, and the bytes stay.
    EXPECT_EQ(window.message(), "Cannot apply AND: nothing was changed");
    EXPECT_EQ(content()[0], 'a');
    answer = true;
    window.applyButton()->click();
    // The single key byte is used for every byte and keeps the low digit: 61 & 0F is 01, 44 & 0F
    // is 04.
    EXPECT_EQ(content(), (Bytes{0x01, 0x02, 0x03, 0x00, 0x01, 0x02, 0x03, 0x04}));
    // Whoever agrees gives up the undo: the change is made, but no step is kept for it.
    EXPECT_FALSE(view->session().canUndo());
}

TEST_F(ToolWindows, StringsListsFiltersAndSelectsInTheGrid) {
    buffer.assign({'\x01', 'h', 'e', 'l', 'l', 'o', 0, 'W', 'o', 'r', 'l', 'd', '!', 0, 'a', 'b'});
    document->attach(&buffer.variant);
    view->refresh();
    trigger("Strin&gs...");
    StringsWindow* window = view->tools().strings();
    ASSERT_NE(window, nullptr);
    window->waitUntilDone();
    StringListModel& model = window->model();
    // The "ab" at offset 0E is a run too, but shorter than the least length the window starts
    // with.
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), "00000001  hello");
    EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString(), "00000007  World!");
    EXPECT_EQ(window->message(),
              "2 strings in Whole buffer: offsets 00000000 to 0000000F, 16 bytes");

    // The filter ignores case, as "WORLD" finds "World!". It narrows the rows at once, without a
    // new search, and the message goes on counting both strings.
    window->filterField()->setText("WORLD");
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(window->message(), "2 strings in Whole buffer: offsets 00000000 to 0000000F, 16 "
                                 "bytes; 1 of them hold \"WORLD\"");
    // Enter on the item selects the string's bytes in the grid.
    window->list()->setFocus();
    // Row 0 is now the first row the filter left, "World!" at 7 with six bytes, hence {7, 13}.
    // Taking row 0 of the unfiltered list would select "hello".
    window->list()->setCurrentIndex(model.index(0));
    QTest::keyClick(window->list(), Qt::Key_Return);
    EXPECT_EQ(view->session().selection(), (ByteRange{7, 13}));

    // Within the selection, a shorter least length finds the two-character run too.
    window->filterField()->clear();
    window->leastLengthField()->setValue(2);
    // Offset 10 is the 'l' inside "World!", so the run is cut at the start of the selection and
    // listed as "ld!". Offsets are still counted from the start of the buffer.
    select(10, 15);
    window->find();
    window->waitUntilDone();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), "0000000A  ld!");
    EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString(), "0000000E  ab");
}

// Items are handed to the view in batches as it scrolls, so millions open at once.
TEST(StringList, FetchesItsItemsInBatches) {
    OwnedBuffer buffer;
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 2500; ++i) {
        bytes.insert(bytes.end(), {'a', 'b', 'c', 'd', 0});
    }
    // The scan reads the vector and the model is given the document, so both must hold the same
    // bytes for the runs to fit.
    buffer.assign(bytes);
    Document document;
    document.attach(&buffer.variant);
    const std::optional<StringScanResult> result =
        scanStrings(std::as_bytes(std::span(bytes.data(), bytes.size())), 0, StringScanOptions{});
    ASSERT_TRUE(result);
    StringListModel model(document);
    model.setRuns(result->runs);
    // setRuns() brings in the first batch by itself; only the rest waits for fetchMore().
    EXPECT_EQ(model.rowCount(), StringListModel::kBatch);
    EXPECT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    model.fetchMore({});
    // The last fetch stops at the end of the runs instead of adding a full batch.
    EXPECT_EQ(model.rowCount(), 2500);
    EXPECT_FALSE(model.canFetchMore({}));
    // Each string takes five bytes with its zero, so number 2499 starts at 12495, which is 30CF.
    EXPECT_EQ(model.data(model.index(2499), Qt::DisplayRole).toString(), "000030CF  abcd");
}

TEST_F(ToolWindows, StatisticsCountEachValueOfTheSelectionWithItsEntropy) {
    select(4, 7); // 11 22 33 44: four values once each, two bits
    trigger("S&tatistics...");
    StatisticsWindow* window = view->tools().statistics();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->entropyText(), "Entropy: 2.00 bits per byte");
    QTableWidget* table = window->table();
    // The row is the byte value itself, and the columns read here are its hex, its character, its
    // count and its share: one of four bytes is 25.00 %.
    EXPECT_EQ(table->item(0x11, 0)->text(), "11");
    EXPECT_EQ(table->item(0x11, 2)->text(), "1");
    EXPECT_EQ(table->item(0x11, 3)->text(), "25.00 %");
    EXPECT_EQ(table->item(0x61, 1)->text(), "a");
    // Values that do not occur keep their row with a count of 0, so a row number can be used as
    // the byte value.
    EXPECT_EQ(table->item(0x61, 2)->text(), "0");
    EXPECT_EQ(window->message(), "Done: Selection: offsets 00000004 to 00000007, 4 bytes");

    (void)view->session().goTo(0);
    QTest::keyClick(view, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    // Read through the table pointer taken before, so the second run has to refill the same table.
    EXPECT_EQ(table->item(0x00, 2)->text(), "1");
    EXPECT_EQ(window->entropyText(), "Entropy: 3.00 bits per byte") << "eight values once each";
}

// Long work shows the grid's one progress window; its Stop ends the work and changes nothing.
TEST_F(ToolWindows, StopInTheProgressWindowEndsAToolsWork) {
    // 256 MiB, so that the work lasts long enough to be stopped.
    ASSERT_TRUE(buffer.allocate(256u << 20));
    document->attach(&buffer.variant);
    view->refresh();
    const win::LongWork::ShowAtOnce atOnce;
    {
        // In place before the window opens, as showChecksums() already starts the work; its
        // outcome is read right after it. The block ends this helper before the second one is
        // made.
        const testsupport::PressProgressButton press;
        ChecksumWindow& window = view->tools().showChecksums();
        EXPECT_TRUE(press.pressed());
        EXPECT_EQ(press.button(), "Stop");
        EXPECT_EQ(window.message(), "Stopped: no values.");
        // A stopped run leaves the fields empty, so no value of a part of the bytes can be taken
        // for the whole.
        EXPECT_TRUE(window.field(Checksum::Sha256)->text().isEmpty());
    }
    const testsupport::PressProgressButton press;
    ByteOperationWindow& window = view->tools().showByteOperation();
    window.choose(ByteOperationKind::Not);
    window.applyButton()->click();
    EXPECT_TRUE(press.pressed());
    EXPECT_EQ(window.message(), "Stopped: nothing was changed.");
    EXPECT_FALSE(view->session().canUndo());
    // NOT would have made this zero byte FF.
    EXPECT_EQ(content()[0], 0);
}

TEST_F(ToolWindows, CopyAsPutsEachFormOnTheClipboard) {
    // The bytes 62 63 00 11: two printable ones, a zero and a control code, so the Python form
    // needs both plain characters and escapes. Base64 turns the first three into "YmMA" and the
    // one left over into "EQ==".
    select(1, 4);
    const struct {
        const char* item;
        const char* text;
    } cases[] = {
        {"&C array", "unsigned char data[4] = {\n    0x62, 0x63, 0x00, 0x11\n};\n"},
        {"&Python bytes", "b'bc\\x00\\x11'"},
        {"&Base64", "YmMAEQ=="},
        {"&Hex string", "62630011"},
    };
    for (const auto& c : cases) {
        // The selection has to outlive each copy, as it is made only once for all the forms.
        trigger(c.item);
        EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(c.text)) << c.item;
    }
}

// Just past the cap and at the largest buffer, 4 GiB - 1 (untouched, so it costs no memory).
TEST_F(ToolWindows, CopyAsRefusesMoreThanSixteenMebibytesWithAMessage) {
    // The cap counts the selected bytes, not the longer text they would become: 16777216 would be
    // the most, and the first length here is one above it.
    for (const ULONG length : {(16u << 20) + 1, 0xFFFFFFFFu}) {
        ASSERT_TRUE(buffer.allocate(length));
        document->attach(&buffer.variant);
        view->refresh();
        // A known text, so that a refusal which emptied or replaced the clipboard would show.
        QApplication::clipboard()->setText("before");
        view->session().selectAll();
        // trigger() insists on an enabled item, so too large a selection is refused with a message
        // and not by a greyed item.
        trigger("&Base64");
        EXPECT_EQ(QApplication::clipboard()->text(), "before");
        EXPECT_EQ(view->session().message(),
                  "cannot copy as Base64: the selection of " + std::to_string(length) +
                      " bytes is larger than 16 MiB, the most copied in that form");
    }
}

} // namespace
} // namespace bytegrid
