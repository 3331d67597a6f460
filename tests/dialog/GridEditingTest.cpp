// Editing with the real grid through the real dialog, offscreen: typing into a loaded file,
// saving, undoing to the loaded state, inserting and deleting, and a file past 2^31 bytes. Every
// case checks the bytes on disk.
#include "DialogHarness.h"
#include "FileBytes.h"

#include "afx/TempFolder.h"
#include "dialog/DemoDlg.h"
#include "platform/afx/PromptSeam.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using testsupport::Face;
using testsupport::Item;
using testsupport::ReadAll;
using testsupport::WriteAll;

namespace {

// A few bytes of a file, read where they are, without reading the rest.
std::string ReadAt(const std::string& path, off_t offset, std::size_t count) {
    std::string bytes(count, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return "<cannot open>";
    }
    const ssize_t got = ::pread(fd, bytes.data(), count, offset);
    ::close(fd);
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return bytes;
}

class GridEditing : public ::testing::Test {
protected:
    TempFolder folder;
    afx::ScriptedPrompts prompts;
    afx::ScopedPromptResponder answer{prompts};
    CDemoDlg dlg;

    INT_PTR Run(const std::function<void()>& body) { return testsupport::RunModal(dlg, body); }
    void Click(int id) { SendMessage(Item(dlg, id), BM_CLICK, 0, 0); }
    void Load(const std::string& path) {
        prompts.choose(path.c_str());
        Click(IDC_LOAD);
    }
    QWidget* Grid() { return Face(Item(dlg, IDC_GRID)); }
    void Type(const char* keys) { QTest::keyClicks(Grid(), keys); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Grid(), key, modifiers);
    }
    [[nodiscard]] bool Modified() { return dlg.m_ctlGrid.GetModified() != FALSE; }

    void TearDown() override {
        EXPECT_TRUE(prompts.errors().empty()) << prompts.errors()[0].GetString();
        EXPECT_EQ(prompts.pendingAnswers(), 0u) << "a scripted answer was not asked for";
    }
};

TEST_F(GridEditing, TypedBytesAreSavedIntoTheFile) {
    const std::string path = folder.file("data.bin");
    WriteAll(path, "0123456789abcdef");
    Run([&] {
        Load(path);
        EXPECT_FALSE(Modified());
        Type("4d5a"); // hex digits over the first two bytes
        EXPECT_TRUE(Modified());
        Key(Qt::Key_Tab, Qt::ControlModifier); // the ASCII column, at byte 2
        Type("Hi!");
        Key(Qt::Key_End, Qt::ControlModifier);
        Type("Z"); // appended
        Click(IDC_SAVE);
        EXPECT_FALSE(Modified()) << "Save clears it";
        EXPECT_EQ(GetFocus(), Item(dlg, IDC_GRID)) << "Ctrl+Tab stayed in the grid";
    });
    EXPECT_EQ(ReadAll(path), "MZHi!56789abcdefZ");
}

TEST_F(GridEditing, UndoToTheLoadedStateLeavesNothingToSave) {
    const std::string path = folder.file("data.bin");
    WriteAll(path, "abcdef");
    Run([&] {
        Load(path);
        Type("00");
        Key(Qt::Key_Right);
        Key(Qt::Key_Delete);
        EXPECT_TRUE(Modified());
        Key(Qt::Key_Z, Qt::ControlModifier);
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_FALSE(Modified()) << "back at the loaded state";
        Click(IDC_EXIT); // no question about unsaved changes: none is scripted
    });
    EXPECT_TRUE(prompts.records().size() == 1) << "only the Open dialog was shown";
    EXPECT_EQ(ReadAll(path), "abcdef");
}

TEST_F(GridEditing, InsertAndDeleteChangeTheFilesLength) {
    const std::string path = folder.file("data.bin");
    WriteAll(path, "ABCDEFGH");
    Run([&] {
        Load(path);
        Key(Qt::Key_Insert);
        Type("3132"); // "12" inserted before "A"
        Click(IDC_SAVE);
        EXPECT_EQ(ReadAll(path), "12ABCDEFGH");
        Key(Qt::Key_Right, Qt::ShiftModifier);
        Key(Qt::Key_Right, Qt::ShiftModifier);
        Key(Qt::Key_Right, Qt::ShiftModifier);
        Key(Qt::Key_Delete); // "ABC" goes
        Key(Qt::Key_End, Qt::ControlModifier);
        Key(Qt::Key_Backspace); // and "H"
        Click(IDC_SAVE);
    });
    EXPECT_EQ(ReadAll(path), "12DEFG");
}

TEST_F(GridEditing, ANewBufferIsTypedIntoAndSavedUnderAName) {
    const std::string path = folder.file("new.bin");
    Run([&] {
        Click(IDC_NEW);
        Type("cafe");
        Key(Qt::Key_Tab, Qt::ControlModifier);
        Type("ok");
        EXPECT_TRUE(Modified());
        prompts.choose(path.c_str()); // Save As
        Click(IDC_SAVE);
        EXPECT_FALSE(Modified());
    });
    EXPECT_EQ(ReadAll(path), "\xCA\xFEok");
}

// A sparse file of 2^31 + 4096 bytes: edits at and past 2^31 land where they belong.
TEST_F(GridEditing, EditsPastTwoToTheThirtyOneReachTheFile) {
    constexpr off_t kLength = (off_t{1} << 31) + 4096;
    const std::string path = folder.file("sparse.bin");
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, kLength), 0);
        ASSERT_EQ(::pwrite(fd, "tail", 4, kLength - 4), 4);
        ::close(fd);
    }
    Run([&] {
        Load(path);
        Key(Qt::Key_End, Qt::ControlModifier);
        Type("7e"); // appended after the last byte
        Key(Qt::Key_PageUp);
        Key(Qt::Key_Home, Qt::ControlModifier);
        Key(Qt::Key_End, Qt::ControlModifier);
        Key(Qt::Key_Left);
        Key(Qt::Key_Left);
        Key(Qt::Key_Left); // the last byte of the file, its high digit
        Key(Qt::Key_Tab, Qt::ControlModifier);
        Type("L"); // "tail" becomes "taiL"
        Click(IDC_SAVE);
    });
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(kLength) + 1);
    EXPECT_EQ(ReadAt(path, kLength - 4, 5), "taiL\x7e");
    EXPECT_EQ(ReadAt(path, off_t{1} << 31, 4), std::string(4, '\0'));
}

} // namespace
