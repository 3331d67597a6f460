// Where a file system's times cannot show a change (FAT keeps 2 seconds, a FUSE program reports
// what it likes), a Save compares what the file holds with what was loaded before it overwrites.
#include "platform/afx/ContentChecksum.h"
#include "platform/afx/File.h"
#include "platform/afx/FileVersion.h"
#include "platform/afx/OleSafeArray.h"
#include "platform/afx/PromptSeam.h"
#include "platform/afx/ReplaceFile.h"
#include "platform/afx/SafeArrayAccess.h"

#include "afx/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kLoaded = "the bytes as loaded";
const std::string kTheirs = "THE BYTES AS LOADED"; // the same length
const std::string kOurs = "ours, edited";

// A file loaded as the dialog loads it: into a locked array, read in two pieces, the file closed.
class LoadedBuffer {
public:
    explicit LoadedBuffer(const std::string& path) {
        CFile file(path.c_str(), CFile::modeReadWrite);
        auto n = static_cast<DWORD>(file.GetLength());
        m_array.Create(VT_UI1, 1, &n);
        m_pAccess = std::make_unique<COleSafeArrayAccess>(m_array);
        const UINT half = n / 2;
        EXPECT_EQ(file.Read(m_pAccess->GetData(), half), half);
        EXPECT_EQ(file.Read(m_pAccess->GetData() + half, n - half), n - half);
        file.Close();
        m_nSize = n;
    }

    [[nodiscard]] std::shared_ptr<afx::detail::BufferOrigin> Origin() const {
        return afx::detail::BufferOriginAt(m_pAccess->GetData(), m_nSize);
    }

    // Saves content (at most the buffer's length) from the buffer; false when the user said No.
    bool Save(const std::string& path, const std::string& content) {
        std::copy(content.begin(), content.end(), m_pAccess->GetData());
        try {
            CReplaceFile file(path.c_str());
            file.Write(m_pAccess->GetData(), static_cast<UINT>(content.size()));
            file.Commit();
            return true;
        } catch (const CUserException&) {
            return false;
        }
    }

private:
    COleSafeArray m_array;
    std::unique_ptr<COleSafeArrayAccess> m_pAccess;
    DWORD m_nSize = 0;
};

void Rewrite(const std::string& path, const std::string& content) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::pwrite(fd, content.data(), content.size(), 0),
              static_cast<ssize_t>(content.size()));
    ::close(fd);
}

afx::detail::FileVersion VersionOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return afx::detail::FileVersion::Of(info);
}

// An image of a FAT file system mounted through FUSE (fusefat) in a folder; why it could not be.
class FatThroughFuse {
public:
    explicit FatThroughFuse(const std::string& folder) : m_mount(folder + "/fat") {
        const std::string image = folder + "/fat.img";
        if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0) {
            m_why = "needs root and /dev/fuse";
            return;
        }
        fs::create_directory(m_mount);
        const std::string make = "truncate -s 4M " + image + " && mkfs.vfat " + image +
                                 " >/dev/null 2>&1 && fusefat -o rw+ " + image + " " + m_mount +
                                 " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) {
            m_why = "needs mkfs.vfat (dosfstools) and fusefat";
            return;
        }
        m_bMounted = true;
    }
    ~FatThroughFuse() {
        if (m_bMounted && ::umount2(m_mount.c_str(), 0) != 0)
            ::umount2(m_mount.c_str(), MNT_DETACH);
    }
    FatThroughFuse(const FatThroughFuse&) = delete;
    FatThroughFuse& operator=(const FatThroughFuse&) = delete;

    [[nodiscard]] const std::string& Why() const { return m_why; }
    [[nodiscard]] std::string File(const std::string& name) const { return m_mount + "/" + name; }

private:
    std::string m_mount;
    std::string m_why;
    bool m_bMounted = false;
};

// The folder's names. FUSE keeps a replaced file that is still open as .fuse_hidden*, and its
// program removes it only once the kernel has told it of the last close, which comes a little
// later: such names are waited for (2 s at most).
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (int tries = 0; tries < 40; ++tries) {
        names.clear();
        bool hidden = false;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
            hidden = hidden || names.back().starts_with(".fuse_hidden");
        }
        if (!hidden)
            break;
        ::usleep(50'000);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(SaveCore, WhereTimesAreCoarseWhatTheFileHoldsIsComparedBeforeOverwriting) {
    struct Case {
        const char* what;
        bool onFat;  // else on this machine's file system, told that its times are coarse
        bool change; // another program rewrites the file, same length, times as they were
        int answer;  // to the question; 0: none expected
    };
    const Case cases[] = {
        {"changed, No", false, true, IDNO},
        {"changed, Yes", false, true, IDYES},
        {"unchanged", false, false, 0},
        {"FAT through FUSE: changed, No", true, true, IDNO},
        {"FAT through FUSE: unchanged", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        std::optional<afx::detail::CoarseTimesEverywhere> coarse;
        std::unique_ptr<FatThroughFuse> fat;
        std::string path = folder.file("data.bin");
        if (c.onFat) {
            fat = std::make_unique<FatThroughFuse>(folder.path().string());
            if (!fat->Why().empty()) {
                std::cout << "[ SKIPPED  ] " << c.what << ": " << fat->Why() << "\n";
                continue;
            }
            path = fat->File("data.bin");
        } else {
            coarse.emplace();
        }
        WriteFile(path, kLoaded);
        LoadedBuffer buffer(path);
        ASSERT_TRUE(buffer.Origin()->content.has_value()) << "a checksum is taken at Load";
        if (c.change) {
            const afx::detail::FileVersion loaded = VersionOf(path);
            Rewrite(path, kTheirs);
            if (c.onFat && VersionOf(path) != loaded) {
                std::cout << "[ SKIPPED  ] " << c.what << ": these times showed the change\n";
                continue;
            }
            // What FAT's 2-second granule shows of a change: nothing.
            buffer.Origin()->version = VersionOf(path);
        }

        afx::ScriptedPrompts script;
        const afx::ScopedPromptResponder scoped(script);
        if (c.answer != 0)
            script.button(c.answer);
        const bool saved = buffer.Save(path, kOurs);

        EXPECT_EQ(saved, c.answer != IDNO);
        if (c.answer != 0) {
            ASSERT_EQ(script.records().size(), 1u);
            EXPECT_EQ(script.records()[0].text,
                      path + " has been changed by another program since it was loaded. "
                             "Overwrite it?");
            EXPECT_EQ(script.records()[0].style,
                      static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        } else {
            EXPECT_TRUE(script.records().empty());
        }
        EXPECT_EQ(ReadFile(path), c.answer == IDNO ? kTheirs : kOurs);
        if (saved) {
            // The buffer now carries what was written: saving it again asks nothing.
            EXPECT_TRUE(buffer.Save(path, kOurs));
            EXPECT_EQ(script.records().size(), c.answer != 0 ? 1u : 0u);
        }
        EXPECT_EQ(Entries(fs::path(path).parent_path()), std::vector<std::string>{"data.bin"})
            << "nothing else left behind";
        EXPECT_TRUE(script.errors().empty());
    }
}

TEST(SaveCore, OnlyCoarseTimesCostAChecksumAtLoad) {
    struct Case {
        const char* what;
        long nanoseconds; // of the modification time
        bool checksum;
    };
    const Case cases[] = {
        {"times to the nanosecond", 123456789, false},
        {"whole seconds", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder.file("data.bin");
        WriteFile(path, kLoaded);
        const timespec times[2] = {{1700000000, c.nanoseconds}, {1700000000, c.nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        LoadedBuffer buffer(path);
        EXPECT_EQ(buffer.Origin()->content.has_value(), c.checksum);
    }
}
