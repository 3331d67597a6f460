// Load, New, Save and Exit through the real dialog, with scripted prompts, a recording grid and
// real faults; each case checks the bytes on disk and the dialog's state afterwards.
#include "DialogHarness.h"
#include "FileBytes.h"
#include "FileFaults.h"
#include "RegistryScope.h"

#include "afx/TempFolder.h"
#include "dialog/DemoDlg.h"
#include "platform/afx/PromptSeam.h"
#include "platform/afx/SessionEnd.h"
#include "support/PressProgressButton.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using testsupport::Item;
using testsupport::ReadAll;
using testsupport::WriteAll;

namespace {

// Drives the dialog's file commands by clicking its buttons, while scripted prompts answer file
// dialogs and message boxes and a recording grid notes the calls it gets. Answers are queued
// before the click that needs them, because a click runs its whole command before it returns. A
// typical case loads or creates a buffer, changes the array directly, marks the grid edited, acts,
// and then compares disk, buffer, name and Modified flag. Tests that need several dialogs make one
// for each row, with its own script, and reach its grid through the fixture's shared log.
std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        // The odd step of 7 goes through all 256 byte values before it repeats (3, 10, 17 and so
        // on), so shifted or missing bytes show up in a comparison.
        s[i] = static_cast<char>(i * 7 + 3);
    }
    return s;
}

// Gives the buffer new bytes as the grid's edits do: the same array, resized, which keeps what
// it knows of the file it was read from.
void EditInPlace(COleSafeArray& data, const std::string& bytes) {
    // The bound holds the new element count and a lower bound of 0. A failed resize returns from
    // this helper alone; the calling test goes on with its failure noted.
    SAFEARRAYBOUND bound{static_cast<ULONG>(bytes.size()), 0};
    ASSERT_EQ(SafeArrayRedim(data.parray, &bound), S_OK);
    void* p = nullptr;
    // AccessData locks the array, and a locked array cannot be resized, so the UnaccessData below
    // must be reached before the next edit.
    data.AccessData(&p);
    if (!bytes.empty()) { // an empty array's data may be null, which memcpy must not be given
        std::memcpy(p, bytes.data(), bytes.size());
    }
    data.UnaccessData();
}

// The order of the members matters: the scope is given the log, the responder is given the
// prompts, and the dialog is destroyed before any of them. Tests that install a second responder
// get their prompts there, and the fixture's list then stays empty.
class FileCommands : public ::testing::Test {
protected:
    TempFolder folder;
    std::shared_ptr<testsupport::RecordingLog> log = std::make_shared<testsupport::RecordingLog>();
    testsupport::GridRegistryScope scope{log};
    afx::ScriptedPrompts prompts;
    afx::ScopedPromptResponder answer{prompts};
    CDemoDlg dlg;

    INT_PTR Run(const std::function<void()>& body) { return testsupport::RunModal(dlg, body); }
    void Click(int id) { SendMessage(Item(dlg, id), BM_CLICK, 0, 0); }
    // With unsaved edits in the dialog the save question comes up as well, so the caller must have
    // queued a button for it.
    void Load(const std::string& path) {
        prompts.choose(path.c_str());
        Click(IDC_LOAD);
    }
    // Sets the grid's modified state without touching a byte. Tests change the array themselves,
    // so the flag and the content can be varied separately.
    void Edit() { log->component->simulateEdit(); }
    // Without a grid component the answer is false, so a check that expects true also proves that
    // the grid exists.
    [[nodiscard]] bool Modified() const { return log->component && log->component->modified(); }

    // Tells two empty states apart: no array at all gives the marker text, while an array of zero
    // elements gives an empty string.
    [[nodiscard]] std::string Buffer() {
        if (SafeArrayGetDim(dlg.m_data.parray) == 0) {
            return "<no array>";
        }
        const DWORD n = dlg.m_data.GetOneDimSize();
        void* p = nullptr;
        dlg.m_data.AccessData(&p);
        std::string bytes(static_cast<const char*>(p), n);
        dlg.m_data.UnaccessData();
        return bytes;
    }
    // Builds the array anew instead of resizing it. Cases that depend on what the buffer knows of
    // its file use EditInPlace.
    void SetBuffer(const std::string& bytes) {
        dlg.m_data.CreateOneDim(VT_UI1, static_cast<DWORD>(bytes.size()), bytes.data());
    }

    // Texts of the message boxes shown, in order.
    [[nodiscard]] std::vector<std::string> Boxes() const {
        // File dialogs are in the same record list and are left out here, so this can be shorter
        // than prompts.records().
        std::vector<std::string> texts;
        for (const auto& r : prompts.records()) {
            if (r.kind == afx::PromptRecord::Kind::MessageBox) {
                texts.emplace_back(r.text.GetString());
            }
        }
        return texts;
    }
    [[nodiscard]] std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
            names.push_back(e.path().filename().string());
        }
        // Directory iteration has no fixed order; sorting lets the tests compare against a literal
        // list and so catch leftover files by name.
        std::sort(names.begin(), names.end());
        return names;
    }
    [[nodiscard]] bool OptionControlsEnabled() const {
        // Two controls stand for the whole group of options, which the tests expect to be off
        // until there is a buffer.
        return IsWindowEnabled(Item(dlg, IDC_COLUMNS)) && IsWindowEnabled(Item(dlg, IDC_DATA_BYTE));
    }

    void TearDown() override {
        // The streamed part is evaluated on failure alone, so the index is not applied to an empty
        // list.
        EXPECT_TRUE(prompts.errors().empty()) << prompts.errors()[0].GetString();
    }
};

const char* const kQuestion = "Do you want to save changes?";

} // namespace

TEST_F(FileCommands, LoadReadsTheWholeFileAndHandsItOver) {
    const std::string path = folder.file("data.bin");
    WriteAll(path, Pattern(1000));
    Run([&] {
        EXPECT_FALSE(OptionControlsEnabled());
        Load(path);
        EXPECT_EQ(Buffer(), Pattern(1000));
        EXPECT_STREQ(dlg.m_strFileName, path.c_str());
        EXPECT_TRUE(OptionControlsEnabled());
        // Id 9 is the attach call: one for a successful load.
        ASSERT_EQ(log->callsTo(9).size(), 1u);
        // Compares addresses, not content: the grid must work on the dialog's own array, because
        // Save writes that array and would miss edits made to a copy.
        EXPECT_EQ(log->component->attachedData(), static_cast<VARIANT*>(&dlg.m_data));
    });
    ASSERT_EQ(prompts.records().size(), 1u);
    const afx::PromptRecord& open = prompts.records()[0];
    EXPECT_TRUE(open.openDialog);
    EXPECT_EQ(open.flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    EXPECT_TRUE(open.filter.IsEmpty());
    EXPECT_TRUE(open.defaultExtension.IsEmpty());
}

TEST_F(FileCommands, LoadOfEmptyAndMissingFilesGivesAnEmptyBuffer) {
    const std::string empty = folder.file("empty.bin");
    WriteAll(empty, "");
    const std::string missing = folder.file("new.bin");
    Run([&] {
        Load(empty);
        // An empty string, not the marker for a missing array: even a file of no bytes yields a
        // buffer that can be edited.
        EXPECT_EQ(Buffer(), "");
        EXPECT_TRUE(OptionControlsEnabled());
        Load(missing);
        EXPECT_EQ(Buffer(), "");
        EXPECT_STREQ(dlg.m_strFileName, missing.c_str());
    });
    EXPECT_TRUE(std::filesystem::exists(missing)) << "the typed name was created";
    EXPECT_EQ(std::filesystem::file_size(missing), 0u);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(FileCommands, CancellingOpenChangesNothing) {
    const std::string path = folder.file("data.bin");
    WriteAll(path, "abc");
    Run([&] {
        Load(path);
        prompts.cancel();
        Click(IDC_LOAD);
        EXPECT_EQ(Buffer(), "abc");
        EXPECT_STREQ(dlg.m_strFileName, path.c_str());
        // The one attach is from the first load; a cancelled dialog must not hand the buffer over
        // again.
        EXPECT_EQ(log->callsTo(9).size(), 1u);
    });
}

TEST_F(FileCommands, FailedLoadsChangeNothing) {
    const std::string kept = folder.file("kept.bin");
    WriteAll(kept, "kept");
    const std::string readOnly = folder.file("readonly.bin");
    WriteAll(readOnly, "ro");
    ::chmod(readOnly.c_str(), 0444);
    const std::string locked = folder.file("locked.bin");
    WriteAll(locked, "locked");
    struct Case {
        const char* name;
        std::string path;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"read-only file", readOnly, "the file is read-only"},
        {"locked by another process", locked, "in use by another program"},
        {"a folder", folder.path().string(), "folder"},
        {"missing folder", folder.file("nowhere/file.bin"), "does not exist"},
    };
    Run([&] {
        Load(kept);
        Edit();
        // Forgets the attach made by loading kept.bin, so that an empty list at the end speaks for
        // the failed loads alone.
        log->calls.clear();
        // Root may open a 0444 file for writing, so run as root the read-only row would not fail
        // without this. It is made after the files and their modes are set up.
        testsupport::WithoutPermissionOverride asAnyUser;
        testsupport::LockedByAnotherProcess other(locked);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            prompts.choose(c.path.c_str());
            prompts.button(IDNO); // do not save kept.bin first
            prompts.button(IDOK); // the error
            Click(IDC_LOAD);
            // Fatal, because back() on an empty list is undefined.
            ASSERT_FALSE(Boxes().empty());
            const std::string text = Boxes().back();
            EXPECT_NE(text.find(c.path), std::string::npos) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            EXPECT_EQ(Buffer(), "kept");
            EXPECT_STREQ(dlg.m_strFileName, kept.c_str());
            // The No to saving must not clear the flag by itself: the load failed, so the edited
            // buffer is still the current one.
            EXPECT_TRUE(Modified());
        }
        EXPECT_TRUE(log->callsTo(9).empty()) << "no attach after a failed load";
    });
    EXPECT_EQ(ReadAll(readOnly), "ro");
    EXPECT_EQ(ReadAll(locked), "locked");
}

TEST_F(FileCommands, FilesOf4GiBAndMoreAreRefusedBeforeAnyAllocation) {
    const std::string big = folder.file("big.bin");
    { std::ofstream(big, std::ios::binary); }
    // 2^32 + 1 is 4294967297, the number the message must quote. Cut to 32 bits it would be 1, and
    // the file would pass for a tiny one.
    std::filesystem::resize_file(big, (1ull << 32) + 1); // sparse
    Run([&] {
        prompts.choose(big.c_str()).button(IDOK);
        Click(IDC_LOAD);
        // No array at all, so the refusal came before a buffer was made, and the option controls
        // stay off.
        EXPECT_EQ(Buffer(), "<no array>");
        EXPECT_TRUE(dlg.m_strFileName.IsEmpty());
        EXPECT_FALSE(OptionControlsEnabled());
    });
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("4294967297 bytes"), std::string::npos) << Boxes()[0];
    EXPECT_NE(Boxes()[0].find("4 GiB"), std::string::npos) << Boxes()[0];
}

namespace {

// Shortens the file once the first piece has been read, as another program might.
class ShrinkAfterFirstPiece : public afx::ScriptedPrompts {
public:
    explicit ShrinkAfterFirstPiece(std::string path) : m_path(std::move(path)) {}
    // Steps come during a long read as well: the first that has the whole first piece.
    bool cancelTransfer(const CString&, ULONGLONG done, ULONGLONG) override {
        // 64 << 20 is 67108864. A step at just that point cuts the file to 67108874 bytes, the
        // count the test expects in the message. The flag limits this to one cut; otherwise later
        // steps would move the end of the file again.
        if (!m_done && done >= ULONGLONG{64} << 20) {
            std::filesystem::resize_file(m_path, done + 10);
            m_done = true;
        }
        return false;
    }

private:
    std::string m_path;
    bool m_done = false;
};

} // namespace

TEST_F(FileCommands, AFileThatEndsEarlyIsAnErrorNotAShortBuffer) {
    const std::string path = folder.file("shrinking.bin");
    { std::ofstream(path, std::ios::binary); }
    // 65 MiB is 68157440 bytes, one piece of 64 MiB and a rest of 1 MiB, so the cut falls inside
    // the second piece.
    std::filesystem::resize_file(path, 65 * 1024 * 1024);
    ShrinkAfterFirstPiece shrinking(path);
    shrinking.choose(path.c_str()).button(IDOK);
    // Takes over from the fixture's responder for the rest of the test, which is why the records
    // are read from this object.
    afx::ScopedPromptResponder scoped(shrinking);
    Run([&] {
        Click(IDC_LOAD);
        EXPECT_EQ(Buffer(), "<no array>");
        EXPECT_TRUE(dlg.m_strFileName.IsEmpty());
    });
    // The Open dialog and the error. The check is fatal because the next line reads the second
    // record.
    ASSERT_EQ(shrinking.records().size(), 2u);
    const std::string text = shrinking.records()[1].text.GetString();
    EXPECT_NE(text.find("ended after 67108874 of its 68157440 bytes"), std::string::npos) << text;
}

TEST_F(FileCommands, CancelledTransfersLeaveEverythingAsItWas) {
    const std::string path = folder.file("large.bin");
    { std::ofstream(path, std::ios::binary); }
    std::filesystem::resize_file(path, 65 * 1024 * 1024);
    const std::string small = folder.file("small.bin");
    WriteAll(small, "small");
    Run([&] {
        Load(small);
        Edit();
        // Set once and expected to stop both transfers below, the 65 MiB load and the ten-byte
        // save.
        prompts.cancelTransferAt(1);
        // Load cancelled half-way.
        prompts.choose(path.c_str()).button(IDNO);
        Click(IDC_LOAD);
        EXPECT_EQ(Buffer(), "small");
        EXPECT_STREQ(dlg.m_strFileName, small.c_str());
        // Save cancelled half-way.
        SetBuffer(Pattern(10));
        Click(IDC_SAVE);
        EXPECT_TRUE(Modified());
    });
    EXPECT_EQ(ReadAll(small), "small");
    // A cancelled save must also remove whatever it had begun to write beside the target.
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"large.bin", "small.bin"}));
    EXPECT_EQ(Boxes().size(), 1u) << "only the question: a cancel is no error";
}

TEST_F(FileCommands, CancelInTheProgressWindowStopsALoadAndASave) {
    const std::string path = folder.file("large.bin");
    WriteAll(path, Pattern((65 << 20) + 3)); // two pieces: the window shows after the first
    const std::string small = folder.file("small.bin");
    WriteAll(small, "small");
    Run([&] {
        Load(small);
        {
            // Must exist before the click, since the load runs to its end inside that call. The
            // block ends this helper before the save gets one of its own.
            const testsupport::PressProgressButton press;
            Load(path);
            EXPECT_TRUE(press.pressed());
            EXPECT_EQ(press.text().toStdString(), "Loading " + path);
            EXPECT_EQ(press.button(), "Cancel");
        }
        EXPECT_EQ(Buffer(), "small");
        EXPECT_STREQ(dlg.m_strFileName, small.c_str());

        // The buffer gets the length of the large file, so that the save too is long enough for
        // the progress window to show.
        SetBuffer(Pattern((65 << 20) + 3));
        // Marked as edited after the cancelled load, which therefore raised no save question; the
        // flag then has to survive the cancelled save.
        Edit();
        const testsupport::PressProgressButton press;
        Click(IDC_SAVE);
        EXPECT_TRUE(press.pressed());
        EXPECT_EQ(press.text().toStdString(), "Saving " + small);
        EXPECT_TRUE(Modified());
    });
    EXPECT_EQ(ReadAll(small), "small");
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"large.bin", "small.bin"}));
    EXPECT_TRUE(Boxes().empty()) << "a cancel is no error";
}

TEST_F(FileCommands, SaveAfterLoadRewritesTheFileWithTheBuffersBytes) {
    const std::string path = folder.file("data.bin");
    WriteAll(path, Pattern(100));
    ::chmod(path.c_str(), 0640);
    const std::string link = folder.file("link.bin");
    std::filesystem::create_symlink(path, link);
    Run([&] {
        // Loading by the link's name makes Save meet both traps at once: replacing the link with a
        // plain file, and losing the mode of the file behind it.
        Load(link);
        Edit();
        SetBuffer(Pattern(150)); // the grid's edits changed the length
        Click(IDC_SAVE);
        EXPECT_FALSE(Modified());
        // Id 4 is Modified. The last call to it must have put 0, so the grid was told of the save
        // and not just the dialog.
        EXPECT_EQ(log->callsTo(4).back().value, 0) << "Modified set FALSE";
    });
    EXPECT_EQ(ReadAll(path), Pattern(150));
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The mask drops the file type bits. 0640 differs from the 0644 that a newly created file gets
    // under the common umask of 022, so a lost mode would show.
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "permissions kept";
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"data.bin", "link.bin"}));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(FileCommands, SaveAfterNewAsksForANameUntilOneIsGiven) {
    const std::string path = folder.file("new.bin");
    Run([&] {
        Click(IDC_NEW);
        // This placeholder is what makes Save ask for a name; once a real path replaces it, Save
        // writes without a dialog.
        EXPECT_STREQ(dlg.m_strFileName, "noname");
        EXPECT_EQ(Buffer(), "");
        EXPECT_TRUE(OptionControlsEnabled());
        Edit();
        prompts.cancel();
        Click(IDC_SAVE);
        // A cancelled Save As must leave the placeholder, or the next Save would try to write to a
        // file called noname.
        EXPECT_STREQ(dlg.m_strFileName, "noname");
        EXPECT_TRUE(Modified());
        prompts.choose(path.c_str());
        Click(IDC_SAVE);
        EXPECT_STREQ(dlg.m_strFileName, path.c_str());
        EXPECT_FALSE(Modified());
        SetBuffer("x");
        Click(IDC_SAVE); // no dialog this time
    });
    EXPECT_EQ(ReadAll(path), "x");
    // The cancelled and the accepted Save As. The third Save must not have added a record.
    ASSERT_EQ(prompts.records().size(), 2u);
    EXPECT_FALSE(prompts.records()[0].openDialog);
    EXPECT_EQ(prompts.records()[0].flags,
              static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
}

TEST_F(FileCommands, SaveOfAnUntouchedNewBufferWritesAnEmptyFile) {
    const std::string path = folder.file("existing.bin");
    WriteAll(path, "old content");
    Run([&] {
        Click(IDC_NEW);
        prompts.choose(path.c_str()); // chosen over an existing file, confirmed in the dialog
        Click(IDC_SAVE);
    });
    EXPECT_TRUE(std::filesystem::exists(path));
    // Being empty proves that the save took place although nothing was edited; a save skipped as
    // unnecessary would have left the old content.
    EXPECT_EQ(ReadAll(path), "");
}

TEST_F(FileCommands, SaveBeforeAnyBufferTriesTheEmptyName) {
    Run([&] {
        prompts.button(IDOK);
        // Neither New nor Load has run, so the name is empty rather than the placeholder, and Save
        // goes straight to an error box.
        Click(IDC_SAVE);
        EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
    });
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("no name"), std::string::npos) << Boxes()[0];
    EXPECT_EQ(prompts.records().size(), 1u) << "no Save As dialog for the empty name";
}

TEST_F(FileCommands, FailedSavesKeepTheOldFileByteForByte) {
    const std::string path = folder.file("target.bin");
    const std::string old = Pattern(64);
    struct Case {
        const char* name;
        // The pair sets up one fault and takes it away again around a single Save, all rows
        // sharing one dialog and one edited buffer.
        std::function<void()> arrange;
        std::function<void()> undo;
        const char* reason;
    };
    // Held by pointers declared outside the table, so that one lambda can start a fault and
    // another can end it. The lambdas capture them by reference, so they must outlive the table.
    std::unique_ptr<testsupport::WithoutPermissionOverride> asUser;
    std::unique_ptr<testsupport::LockedByAnotherProcess> other;
    std::unique_ptr<testsupport::FileSizeLimit> limit;
    const std::vector<Case> cases = {
        {"unwritable folder",
         [&] {
             ::chmod(folder.path().c_str(), 0555);
             // The mode is changed first and the override dropped second; the undo step runs the
             // two in the opposite order.
             asUser = std::make_unique<testsupport::WithoutPermissionOverride>();
         },
         [&] {
             asUser.reset();
             ::chmod(folder.path().c_str(), 0755);
         },
         "cannot create a file in the folder"},
        {"target locked by another process",
         [&] { other = std::make_unique<testsupport::LockedByAnotherProcess>(path); },
         [&] { other.reset(); }, "in use by another program"},
        {"full disk", [&] { limit = std::make_unique<testsupport::FileSizeLimit>(4096); },
         [&] { limit.reset(); }, "File too large"},
        // Last: the change of mode is a change by another program that later Saves would ask
        // about.
        {"read-only target", [&] { ::chmod(path.c_str(), 0444); },
         [&] { ::chmod(path.c_str(), 0644); }, "the file is read-only"},
    };
    WriteAll(path, old);
    Run([&] {
        Load(path);
        Edit();
        // 64 KiB is far above the 4096-byte limit of the full-disk row, so that write fails on the
        // size, while the old 64-byte file stays easy to compare.
        SetBuffer(Pattern(64 * 1024));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            c.arrange();
            prompts.button(IDOK);
            Click(IDC_SAVE);
            // Undone before the checks, so that a fatal one, which leaves the lambda, does not
            // leave a locked file or an unwritable folder for the clean-up.
            c.undo();
            ASSERT_FALSE(Boxes().empty());
            EXPECT_NE(Boxes().back().find(path), std::string::npos) << Boxes().back();
            EXPECT_NE(Boxes().back().find(c.reason), std::string::npos) << Boxes().back();
            EXPECT_EQ(ReadAll(path), old);
            EXPECT_EQ(FolderEntries(), std::vector<std::string>{"target.bin"})
                << "no file left behind";
            // The flag has to survive each failure, both for the user's sake and because the next
            // row saves the same edit again.
            EXPECT_TRUE(Modified());
        }
    });
}

TEST_F(FileCommands, SaveAsToAFolderOrAMissingFolderFails) {
    struct Case {
        std::string path;
        const char* reason;
    };
    const std::vector<Case> cases = {{folder.path().string(), "folder"},
                                     {folder.file("nowhere/x.bin"), "does not exist"}};
    Run([&] {
        Click(IDC_NEW);
        Edit();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            // The previous row left its chosen path as the name. Without the placeholder, Save
            // would go to that path and raise no dialog, and the queued choice would stay unused.
            dlg.m_strFileName = "noname";
            prompts.choose(c.path.c_str()).button(IDOK);
            Click(IDC_SAVE);
            ASSERT_FALSE(Boxes().empty());
            EXPECT_NE(Boxes().back().find(c.reason), std::string::npos) << Boxes().back();
            EXPECT_STREQ(dlg.m_strFileName, c.path.c_str()) << "the chosen path stays";
            EXPECT_TRUE(Modified());
        }
    });
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(FileCommands, AFifoIsWrittenInPlace) {
    const std::string fifo = folder.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::string arrived;
    Run([&] {
        Click(IDC_NEW);
        SetBuffer(Pattern(5000));
        // Sets the name directly, so Save finds a real path and goes to the pipe without a Save As
        // dialog.
        dlg.m_strFileName = fifo.c_str();
        prompts.button(IDOK);
        Click(IDC_SAVE); // nobody reads: refused, not waited for
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_NE(Boxes()[0].find("no program is reading"), std::string::npos) << Boxes()[0];
        // A reader that takes the bytes later: they fit the pipe's buffer.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        // With O_NONBLOCK the reading end opens although no writer is there yet. A blocking open
        // would hang here, since the writer is this same thread.
        ASSERT_GE(reader, 0);
        Click(IDC_SAVE);
        char buffer[8192];
        ssize_t n;
        // Reads until the pipe is drained: with the writer gone read returns 0, and an error ends
        // the loop as well.
        while ((n = ::read(reader, buffer, sizeof buffer)) > 0) {
            arrived.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(reader);
    });
    EXPECT_EQ(arrived, Pattern(5000));
    // Still the one box from the attempt without a reader, so the second save went through
    // quietly.
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(FileCommands, AFifoWhoseReaderLeavesOrIdlesCostsNeitherTheProgramNorTheEdits) {
    const std::string fifo = folder.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string ours = Pattern(1 << 20); // more than the pipe holds
    Run([&] {
        Click(IDC_NEW);
        SetBuffer(ours);
        Edit();
        dlg.m_strFileName = fifo.c_str();

        // A reader that takes one byte and goes.
        int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        // Save keeps this thread busy, so the reader has to act from another. The poll waits up to
        // ten seconds for the first bytes, which makes the reader leave in the middle of the write
        // and not before it.
        std::thread leaving([reader] {
            pollfd entry{reader, POLLIN, 0};
            ::poll(&entry, 1, 10000);
            char byte;
            (void)!::read(reader, &byte, 1);
            ::close(reader);
        });
        prompts.button(IDOK);
        Click(IDC_SAVE);
        // Joined before the fatal check below: leaving the lambda with a joinable thread would
        // terminate the whole test program.
        leaving.join();
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0], "Cannot write " + fifo + ": no program is reading from it any more");
        EXPECT_TRUE(Modified());
        EXPECT_EQ(Buffer(), ours);

        // A reader that never reads: the wait shows the progress, and its Cancel ends it.
        reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        // This reader stays open and takes nothing, so once the pipe is full the write cannot go
        // on, and the cancel is what gets Save to return.
        prompts.cancelTransferAt(0);
        Click(IDC_SAVE);
        ::close(reader);
        EXPECT_EQ(Boxes().size(), 1u) << "a Cancel is no error";
        EXPECT_TRUE(Modified());
        EXPECT_EQ(Buffer(), ours);
    });
}

TEST_F(FileCommands, FilesThatAreNotWhatTheySeemLoadAsAReaderGetsThemOrAreRefused) {
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string socketPath = folder.file("socket");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    // Binding is what creates the socket's entry in the folder. Nothing has to listen on it, since
    // opening it as a file is expected to be refused.
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    struct Case {
        std::string path;
        std::string refusal; // empty: loads what a reader gets
    };
    // The refusal is the text after the path in the message, so these rows also check that each
    // kind of file is named for what it is.
    std::vector<Case> cases = {
        {"/dev/null", "it is a character device, not a file that can be loaded"},
        {"/dev/zero", "it is a character device, not a file that can be loaded"},
        {"/dev/urandom", "it is a character device, not a file that can be loaded"},
        {fifo, "it is a FIFO, not a file that can be loaded"},
        {socketPath, "it is a socket, not a file that can be opened"},
    };
    // The system's files whose size says 0 hold what cat shows; writable ones load (as root).
    if (::access("/proc/sys/kernel/hostname", W_OK) == 0) {
        cases.push_back({"/proc/sys/kernel/hostname", ""});
    }
    // A block device loads its whole length, as a disk image does (a loop device, as root).
    const std::string image = folder.file("image.bin");
    WriteAll(image, Pattern(1 << 20));
    std::string loop;
    if (::geteuid() == 0) {
        const std::string shown = folder.file("loop");
        // losetup prints the name of the device it picked, and the shell sends that to a file.
        // Where no loop device can be had the command fails, the name stays empty and the case is
        // left out.
        if (std::system(("losetup -f --show " + image + " > " + shown + " 2>/dev/null").c_str()) ==
            0) {
            loop = ReadAll(shown);
            // Removes the line end that losetup prints, which would otherwise become part of the
            // path.
            loop.erase(loop.find_last_not_of('\n') + 1);
            cases.push_back({loop, ""});
        }
    }
    const std::string small = folder.file("small.bin");
    WriteAll(small, "small");
    Run([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            // Puts a known buffer and name back before each row, so that a refusal has something
            // to preserve whatever the row before loaded.
            Load(small);
            // The boxes add up over the rows, so each row compares with the count before its own
            // load.
            const std::size_t boxes = Boxes().size();
            prompts.choose(c.path.c_str());
            if (!c.refusal.empty()) {
                prompts.button(IDOK);
            }
            Click(IDC_LOAD);
            const std::vector<std::string> shown = Boxes();
            if (c.refusal.empty()) {
                EXPECT_EQ(Buffer(), ReadAll(c.path));
                // Guards the comparison above, which would also hold if both reads came back
                // empty, as for a file whose stated size of 0 is taken at its word.
                EXPECT_FALSE(Buffer().empty());
                EXPECT_STREQ(dlg.m_strFileName, c.path.c_str());
                EXPECT_EQ(shown.size(), boxes);
            } else {
                EXPECT_EQ(Buffer(), "small");
                EXPECT_STREQ(dlg.m_strFileName, small.c_str());
                ASSERT_EQ(shown.size(), boxes + 1);
                EXPECT_NE(shown.back().find(c.path + ": " + c.refusal), std::string::npos)
                    << shown.back();
            }
        }
    });
    ::close(sock);
    // Runs after the dialog has closed, so that it no longer holds the device.
    if (!loop.empty()) {
        // A detach that fails leaves only a loop device behind, not a wrong result.
        EXPECT_EQ(std::system(("losetup -d " + loop).c_str()), 0) << "cannot detach " << loop;
    }
}

TEST_F(FileCommands, ANameThatLeadsToAnotherFileSinceLoadIsAskedAbout) {
    const std::string ours = "ours, edited";
    struct Case {
        const char* name;
        // Covers both ways for a name to change its target: a plain file replaced by a link, and
        // an existing link aimed at another file.
        bool loadedThroughLink; // else the loaded file itself is swapped for a link
        int answer;
        std::string loadedBytes;
    };
    const Case cases[] = {
        {"the file replaced by a link, No", false, IDNO, "loaded"},
        {"the loaded link pointed elsewhere, No", true, IDNO, "loaded"},
        {"the file replaced by a link, Yes", false, IDYES, "loaded"},
        // Nothing is read from an empty file, and still the buffer is its.
        {"an empty file replaced by a link, No", false, IDNO, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own folder, so that links and files left by one row cannot get in the
        // way of the next.
        TempFolder where;
        const std::string name = where.file("a.bin");
        const std::string loaded = where.file("loaded.bin");
        const std::string other = where.file("other.bin");
        WriteAll(other, "another file");
        if (c.loadedThroughLink) {
            WriteAll(loaded, c.loadedBytes);
            std::filesystem::create_symlink(loaded, name);
        } else {
            WriteAll(name, c.loadedBytes);
        }
        CDemoDlg caseDlg;
        afx::ScriptedPrompts script;
        afx::ScopedPromptResponder scoped(script);
        // One button is queued for the one expected question. The second Save of the Yes row has
        // no answer waiting, so a question there would be noticed.
        script.choose(name.c_str()).button(c.answer);
        bool modified = false;
        testsupport::RunModal(caseDlg, [&] {
            SendMessage(Item(caseDlg, IDC_LOAD), BM_CLICK, 0, 0);
            // Resized in place, so the buffer still knows which file it was read from; an array
            // made anew would not put that knowledge to the test.
            EditInPlace(caseDlg.m_data, ours);
            // The log is shared by all dialogs of the test, so its component is taken to be the
            // grid of the dialog now running.
            log->component->simulateEdit();
            // The name stays the same but now leads to other.bin, so comparing names alone could
            // not reveal the change.
            std::filesystem::remove(name);
            std::filesystem::create_symlink(other, name);
            SendMessage(Item(caseDlg, IDC_SAVE), BM_CLICK, 0, 0);
            // Read before the second edit, so in the Yes row it shows the effect of the confirmed
            // save.
            modified = log->component->modified();
            if (c.answer == IDYES) {
                // After the Yes the buffer belongs to the file just written, so this save must go
                // through without a question and leave "ours, edited again".
                EditInPlace(caseDlg.m_data, ours + " again");
                SendMessage(Item(caseDlg, IDC_SAVE), BM_CLICK, 0, 0); // the file it wrote
            }
        });
        ASSERT_EQ(script.records().size(), 2u) << "one question, at the first Save only";
        const afx::PromptRecord& question = script.records()[1];
        EXPECT_EQ(question.text, name + " now leads to " + other +
                                     ", another file than the one that was loaded. Overwrite "
                                     "that file?");
        // The second button, No, is the default, so pressing Enter without reading does not
        // overwrite the other file.
        EXPECT_EQ(question.style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        EXPECT_EQ(ReadAll(other), c.answer == IDYES ? ours + " again" : "another file");
        EXPECT_EQ(modified, c.answer == IDNO);
        if (c.loadedThroughLink) {
            // The file behind the old link must be left alone too: the save may not follow the
            // name as it was at load time.
            EXPECT_EQ(ReadAll(loaded), "loaded");
        }
        EXPECT_TRUE(std::filesystem::is_symlink(name));
        EXPECT_TRUE(script.errors().empty());
    }
}

TEST_F(FileCommands, AChangeByAnotherProgramIsOverwrittenOnlyWhenTheUserSaysSo) {
    const std::string path = folder.file("data.bin");
    const std::string theirs = "theirs";
    const std::string ours = "ours, edited";
    // Three kinds of outside change: new content in the same file, another file put under the same
    // name, and no file at all.
    enum class Change { rewritten, replaced, deleted };
    struct Case {
        const char* name;
        Change change;
        bool onExit;
        std::vector<int> answers; // after the first: to the outside-change question
        INT_PTR result;
        std::string content;
        bool modified;
        // This field and the next have defaults, so a row names them just when it starts from an
        // empty file or empties the buffer.
        std::string loaded = "loaded";
        bool emptied = false; // our edit deletes every byte
    };
    const std::vector<Case> cases = {
        {"No at Save",
         Change::rewritten,
         false,
         {IDNO},
         testsupport::kEndedByHarness,
         theirs,
         true},
        {"Yes at Save",
         Change::rewritten,
         false,
         {IDYES},
         testsupport::kEndedByHarness,
         ours,
         false},
        {"replaced by a new file (another instance's Save), No",
         Change::replaced,
         false,
         {IDNO},
         testsupport::kEndedByHarness,
         theirs,
         true},
        {"No at Exit keeps the dialog open",
         Change::rewritten,
         true,
         {IDYES, IDNO},
         testsupport::kEndedByHarness,
         theirs,
         true},
        {"Yes at Exit", Change::rewritten, true, {IDYES, IDYES}, IDOK, ours, false},
        {"deleted since Load: created without a question",
         Change::deleted,
         false,
         {},
         testsupport::kEndedByHarness,
         ours,
         false},
        {"empty at Load, then rewritten, No",
         Change::rewritten,
         false,
         {IDNO},
         testsupport::kEndedByHarness,
         theirs,
         true,
         ""},
        {"emptied, then rewritten, No",
         Change::rewritten,
         false,
         {IDNO},
         testsupport::kEndedByHarness,
         theirs,
         true,
         "loaded",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the file back to the row's starting content, since rows share one path and the one
        // before may have overwritten or deleted it.
        WriteAll(path, c.loaded);
        CDemoDlg caseDlg;
        afx::ScriptedPrompts script;
        afx::ScopedPromptResponder scoped(script);
        script.choose(path.c_str());
        for (const int a : c.answers) {
            script.button(a);
        }
        bool modified = false;
        const INT_PTR result = testsupport::RunModal(caseDlg, [&] {
            SendMessage(Item(caseDlg, IDC_LOAD), BM_CLICK, 0, 0);
            EditInPlace(caseDlg.m_data, c.emptied ? "" : ours);
            log->component->simulateEdit();
            switch (c.change) {
            case Change::rewritten:
                // "theirs" has six bytes, as has "loaded", so in most rows the size alone cannot
                // give the change away.
                WriteAll(path, theirs);
                break;
            case Change::replaced:
                WriteAll(path + ".new", theirs);
                // The rename swaps a finished file into place, so the path now names a different
                // file from the one that was loaded.
                std::filesystem::rename(path + ".new", path);
                break;
            case Change::deleted:
                std::filesystem::remove(path);
                break;
            }
            // Exit adds a question of its own before the save. That is why the Exit rows queue two
            // answers, the first for saving and the second for overwriting.
            SendMessage(Item(caseDlg, c.onExit ? IDC_EXIT : IDC_SAVE), BM_CLICK, 0, 0);
            modified = log->component->modified();
        });
        // kEndedByHarness means that the dialog was still open when the body returned. With No to
        // the overwrite, Exit must not close it, or the edits would be lost.
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(ReadAll(path), c.content);
        EXPECT_EQ(modified, c.modified);
        const bool asked = c.change != Change::deleted;
        // One record for the Open dialog and one for each queued answer. For the deleted file this
        // proves that no question came up.
        ASSERT_EQ(script.records().size(), 1 + c.answers.size());
        if (asked) {
            // The last record, because on Exit the question about saving comes before this one.
            const afx::PromptRecord& question = script.records().back();
            EXPECT_EQ(question.text, path + " has been changed by another program since it was "
                                            "loaded. Overwrite it?");
            EXPECT_EQ(question.style,
                      static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        }
        EXPECT_TRUE(script.errors().empty());
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"data.bin"});
    }
}

// A Save of an empty buffer writes no bytes that could tell which buffer it is; the next Save
// must still know the file it wrote.
TEST_F(FileCommands, AnEmptyBufferSavedThenEditedSavesAgainWithoutAQuestion) {
    const std::string path = folder.file("data.bin");
    // Two ways to an empty buffer: a file that had no bytes from the start, and one whose bytes
    // were all removed.
    for (const std::string& loaded : {std::string(), std::string("loaded")}) {
        SCOPED_TRACE(loaded.empty() ? "empty at Load" : "emptied after Load");
        WriteAll(path, loaded);
        CDemoDlg caseDlg;
        afx::ScriptedPrompts script;
        afx::ScopedPromptResponder scoped(script);
        script.choose(path.c_str());
        testsupport::RunModal(caseDlg, [&] {
            SendMessage(Item(caseDlg, IDC_LOAD), BM_CLICK, 0, 0);
            EditInPlace(caseDlg.m_data, "");
            log->component->simulateEdit();
            // This save writes nothing, yet it must renew what the dialog knows of the file, or
            // the next save would take its own change for somebody else's.
            SendMessage(Item(caseDlg, IDC_SAVE), BM_CLICK, 0, 0);
            EditInPlace(caseDlg.m_data, "typed");
            log->component->simulateEdit();
            SendMessage(Item(caseDlg, IDC_SAVE), BM_CLICK, 0, 0);
        });
        // A false alarm about another program would add a second record.
        EXPECT_EQ(script.records().size(), 1u) << "the Open dialog only";
        EXPECT_TRUE(script.errors().empty());
        EXPECT_EQ(ReadAll(path), "typed");
    }
}

TEST_F(FileCommands, ExitAsksOnlyAboutUnsavedChanges) {
    const std::string path = folder.file("data.bin");
    WriteAll(path, "abc");
    struct Case {
        const char* name;
        bool modified;
        std::vector<int> answers; // to the question, then to what follows
        INT_PTR result;           // kEndedByHarness: the dialog stayed open
        const char* content;      // of the file afterwards
    };
    const std::vector<Case> cases = {
        {"unmodified", false, {}, IDOK, "abc"},
        {"No", true, {IDNO}, IDOK, "abc"},
        {"Yes", true, {IDYES}, IDOK, "xyz"},
        {"Cancel", true, {IDCANCEL}, testsupport::kEndedByHarness, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The Yes row leaves "xyz" on disk, so the content is put back before each row.
        WriteAll(path, "abc");
        CDemoDlg exitDlg;
        afx::ScriptedPrompts script;
        afx::ScopedPromptResponder scoped(script);
        script.choose(path.c_str());
        for (int a : c.answers) {
            script.button(a);
        }
        const INT_PTR result = testsupport::RunModal(exitDlg, [&] {
            SendMessage(Item(exitDlg, IDC_LOAD), BM_CLICK, 0, 0);
            // The bytes change in every row, even the unmodified one, which shows that Exit goes
            // by the grid's Modified flag and does not compare content.
            exitDlg.m_data.CreateOneDim(VT_UI1, 3, "xyz");
            if (c.modified) {
                log->component->simulateEdit();
            }
            SendMessage(Item(exitDlg, IDC_EXIT), BM_CLICK, 0, 0);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(ReadAll(path), c.content);
        // The first record is the Open dialog, so anything beyond it is a question.
        const bool asked = script.records().size() > 1;
        EXPECT_EQ(asked, c.modified);
        if (asked) {
            EXPECT_STREQ(script.records()[1].text, kQuestion);
            EXPECT_EQ(script.records()[1].style,
                      static_cast<UINT>(MB_ICONQUESTION | MB_YESNOCANCEL));
        }
        EXPECT_TRUE(script.errors().empty());
    }
}

TEST_F(FileCommands, NothingUnsavedIsDiscardedWhenItsSaveDoesNotHappen) {
    // After New, Yes brings Save As; cancelling it keeps the dialog open, for every way out.
    const std::vector<std::pair<const char*, std::function<void(CDemoDlg&)>>> ways = {
        {"Exit", [](CDemoDlg& d) { SendMessage(Item(d, IDC_EXIT), BM_CLICK, 0, 0); }},
        {"Escape", [](CDemoDlg&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"close box", [](CDemoDlg& d) { testsupport::Face(d.m_hWnd)->close(); }},
        {"New", [](CDemoDlg& d) { SendMessage(Item(d, IDC_NEW), BM_CLICK, 0, 0); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.first);
        const auto& act = way.second; // clang 14 cannot capture a structured binding
        CDemoDlg wayDlg;
        afx::ScriptedPrompts script;
        afx::ScopedPromptResponder scoped(script);
        // Yes to the question, then a cancel in the Save As dialog that follows since the buffer
        // has no name yet: two records in all.
        script.button(IDYES).cancel();
        const INT_PTR result = testsupport::RunModal(wayDlg, [&] {
            SendMessage(Item(wayDlg, IDC_NEW), BM_CLICK, 0, 0);
            wayDlg.m_data.CreateOneDim(VT_UI1, 2, "hi");
            log->component->simulateEdit();
            act(wayDlg);
            EXPECT_TRUE(IsWindowVisible(wayDlg.m_hWnd));
            EXPECT_EQ(wayDlg.m_data.GetOneDimSize(), 2u) << "the buffer is still there";
            EXPECT_TRUE(log->component->modified());
        });
        // The body finished with the dialog still open, so none of the four ways closed it.
        EXPECT_EQ(result, testsupport::kEndedByHarness);
        EXPECT_EQ(script.records().size(), 2u);
        EXPECT_TRUE(script.errors().empty());
    }
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(FileCommands, EscapeWithoutChangesClosesAtOnce) {
    const std::string path = folder.file("data.bin");
    WriteAll(path, "abc");
    const INT_PTR result = Run([&] {
        Load(path);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    // Escape ends the dialog with IDCANCEL, where the Exit button gives IDOK.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Boxes().size(), 0u);
}

TEST_F(FileCommands, LaterLoadsAndNewsLeaveTheOptionControlsAlone) {
    const std::string path = folder.file("data.bin");
    WriteAll(path, "abc");
    Run([&] {
        Load(path);
        // Switched off by hand as a marker. If a later New or Load enabled the option controls
        // again, as the first buffer does, this one would come back on.
        EnableWindow(Item(dlg, IDC_ADDR_WORD), FALSE);
        Click(IDC_NEW);
        Load(path);
        EXPECT_FALSE(IsWindowEnabled(Item(dlg, IDC_ADDR_WORD)));
        // The neighbour is still on, so the later commands did not switch the group off either.
        EXPECT_TRUE(IsWindowEnabled(Item(dlg, IDC_ADDR_DWORD)));
    });
}

// The session's end, through the class library's seam: a logout asks as Exit does (Cancel keeps
// the session), and an ending signal finds the dialog's unsaved buffer and its name and keeps it
// in NAME.save, the file itself untouched; without changes there is nothing to keep.
TEST_F(FileCommands, TheSessionsEndAsksOrKeepsTheUnsavedBuffer) {
    const std::string path = folder.file("data.bin");
    WriteAll(path, "abc");
    struct Case {
        const char* name;
        bool modified;
        int answer;    // to the question; 0: none is asked
        BOOL proceeds; // the reply to the session
        const char* content;
    };
    const std::vector<Case> cases = {
        {"unmodified", false, 0, TRUE, "abc"},
        {"No", true, IDNO, TRUE, "abc"},
        {"Yes", true, IDYES, TRUE, "xyz"},
        {"Cancel", true, IDCANCEL, FALSE, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(path, "abc");
        // Removes the rescue file of the previous row, so that what is read below was written by
        // this one.
        std::filesystem::remove(path + ".save");
        CDemoDlg endDlg;
        afx::ScriptedPrompts script;
        afx::ScopedPromptResponder scoped(script);
        script.choose(path.c_str());
        if (c.answer != 0) {
            script.button(c.answer);
        }
        (void)testsupport::RunModal(endDlg, [&] {
            SendMessage(Item(endDlg, IDC_LOAD), BM_CLICK, 0, 0);
            // Unlike the file's "abc", so content tells the buffer, the file and the rescue copy
            // apart.
            endDlg.m_data.CreateOneDim(VT_UI1, 3, "xyz");
            if (c.modified) {
                log->component->simulateEdit();
            }
            // FALSE asks the session to stay, which is what Cancel must produce; after No it may
            // end although the edit is still unsaved.
            EXPECT_EQ(endDlg.OnQueryEndSession(), c.proceeds);
            CString name;
            COleSafeArray* unsaved = endDlg.GetUnsavedBuffer(name);
            // What a signal would find now: the changes that the question left unsaved.
            EXPECT_EQ(unsaved != nullptr, c.modified && c.answer != IDYES);
            if (unsaved) {
                // The dialog's own array and not a copy, so the rescue writes what the user last
                // had in the grid.
                EXPECT_EQ(unsaved, &endDlg.m_data);
                EXPECT_STREQ(name, path.c_str());
                EXPECT_EQ(afx::detail::RescueBuffer(*unsaved, name, ""), path + ".save");
                EXPECT_EQ(ReadAll(path + ".save"), "xyz");
                EXPECT_EQ(ReadAll(path), "abc") << "the file itself is not touched";
            }
        });
        // Read after the dialog has closed: of the four rows, Yes alone may have changed the file.
        EXPECT_EQ(ReadAll(path), c.content);
        EXPECT_EQ(script.records().size() > 1, c.answer != 0);
        EXPECT_TRUE(script.errors().empty());
    }
}
