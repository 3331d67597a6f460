// What an ending signal keeps: the name the buffer goes to, and its bytes there, written by the
// replacing save and never over the file itself.
#include "platform/afx/SessionEnd.h"
#include "platform/afx/File.h"
#include "platform/afx/OleSafeArray.h"
#include "platform/afx/PromptSeam.h"
#include "platform/afx/ReplaceFile.h"
#include "platform/afx/SafeArrayAccess.h"

#include "TempFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SessionEndTest, TheChangesGoToTheFirstFreeSaveName) {
    TempFolder folder;
    TempFolder elsewhere;
    const std::string file = folder.file("a.bin");
    struct Case {
        std::vector<std::string> taken; // in folder, before
        CString name;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{}, file.c_str(), file + ".save"},
        {{"a.bin.save"}, file.c_str(), file + ".save.1"},
        {{"a.bin.save", "a.bin.save.1"}, file.c_str(), file + ".save.2"},
        // A new buffer goes to the working folder given, not beside anything.
        {{}, "noname", elsewhere.file("noname.save")},
        {{}, "", elsewhere.file("noname.save")},
    };
    for (const Case& c : cases) {
        for (const std::string& name : c.taken) {
            std::ofstream(folder.file(name)) << "x";
        }
        EXPECT_EQ(afx::detail::RescueNameFor(c.name, elsewhere.path().string()), c.expected)
            << c.name.str();
        for (const std::string& name : c.taken) {
            std::filesystem::remove(folder.file(name));
        }
    }
    // A dangling link takes its name too: the link is not followed into somewhere else.
    std::filesystem::create_symlink(folder.file("nowhere"), folder.file("a.bin.save"));
    EXPECT_EQ(afx::detail::RescueNameFor(file.c_str(), ""), file + ".save.1");
}

TEST(SessionEndTest, TheBufferIsWrittenWholeBesideTheUntouchedFile) {
    TempFolder folder;
    const std::string file = folder.file("a.bin");
    std::ofstream(file, std::ios::binary) << "old";
    COleSafeArray data;
    DWORD count = 5;
    data.Create(VT_UI1, 1, &count);
    {
        COleSafeArrayAccess access(data);
        std::copy_n("\x01\x02\x00\x04\x05", 5, access.GetData());
    }
    const std::string saved = afx::detail::RescueBuffer(data, file.c_str(), "");
    EXPECT_EQ(saved, file + ".save");
    EXPECT_EQ(contentOf(saved), std::string("\x01\x02\x00\x04\x05", 5));
    EXPECT_EQ(contentOf(file), "old");
    EXPECT_EQ(afx::detail::RescueBuffer(data, file.c_str(), ""), file + ".save.1");
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        EXPECT_NE(entry.path().filename().string().rfind(".palvane", 0), 0u)
            << "left behind: " << entry.path();
    }
}

TEST(SessionEndTest, TheBufferStillComesFromItsFileAfterItsChangesWereKept) {
    TempFolder folder;
    const std::string file = folder.file("a.bin");
    std::ofstream(file, std::ios::binary) << "loaded";
    COleSafeArray data;
    DWORD count = 6;
    data.Create(VT_UI1, 1, &count);
    {
        COleSafeArrayAccess access(data);
        CFile loaded(file.c_str(), CFile::modeReadWrite);
        ASSERT_EQ(loaded.Read(access.GetData(), count), count);
    }
    afx::detail::RescueBuffer(data, file.c_str(), "");
    // Had the buffer taken a.bin.save for its file, a.bin would now look changed by another
    // program.
    afx::ScriptedPrompts script;
    const afx::ScopedPromptResponder scoped(script);
    {
        COleSafeArrayAccess access(data);
        CReplaceFile saved(file.c_str());
        saved.Write(access.GetData(), count);
        saved.Commit();
    }
    EXPECT_TRUE(script.records().empty());
    EXPECT_EQ(contentOf(file), "loaded");
}

// The handler only notes an ending signal: the program goes on until its event loop takes it,
// then ends by it (here with no main window, so with nothing to keep). A second signal before
// that ends it at once, so that a program stuck outside its loop can still be ended.
TEST(SessionEndDeathTest, TheEventLoopTakesTheSignalAndASecondOneEndsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto loopFor = [](int milliseconds) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    };
    for (const int signal : {SIGTERM, SIGHUP}) {
        EXPECT_EXIT(
            {
                afx::detail::WatchSessionEnd();
                std::raise(signal);
                std::exit(3); // still running: the handler did not end it
            },
            ::testing::ExitedWithCode(3), "");
        EXPECT_EXIT(
            {
                afx::detail::WatchSessionEnd();
                std::raise(signal);
                loopFor(5000);
                std::exit(3);
            },
            ::testing::KilledBySignal(signal), "");
        EXPECT_EXIT(
            {
                afx::detail::WatchSessionEnd();
                std::raise(signal);
                std::raise(signal);
                std::exit(3);
            },
            ::testing::KilledBySignal(signal), "");
    }
}

} // namespace
