// The replacing save against real faults. Each case checks the old bytes, the new bytes, what
// is left in the folder, and the message.
#include "platform/afx/ReplaceFile.h"
#include "afx/TempFolder.h"
#include "dialog/FileFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Sorted because directory_iterator gives no particular order. Hidden names are included, so a
// temporary file or backup left behind shows up, while the contents of subfolders do not.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Saves bytes to path as the dialog does; beforeCommit runs between the writes and Commit.
// Returns the error text, empty on success.
std::string Save(const std::string& path, const std::string& bytes,
                 const std::function<void()>& beforeCommit = {}) {
    // The constructor is inside the try as well, so a refusal to open counts as a Save error. When
    // an exception leaves this block, file is destroyed before the handler runs, so its cleanup is
    // over by the time the caller looks at the folder.
    try {
        CReplaceFile file(path.c_str());
        // In pieces, as the dialog writes them.
        for (std::size_t at = 0; at < bytes.size(); at += 4096)
            file.Write(bytes.data() + at,
                       static_cast<UINT>(std::min<std::size_t>(4096, bytes.size() - at)));
        if (beforeCommit)
            beforeCommit();
        file.Commit();
        return {};
    } catch (const CFileException& e) {
        return e.GetErrorText().GetString();
    }
}

// Bytes run 5, 18, 31 and so on modulo 256. As neighbours differ by 13, content shifted by one
// byte is wrong at every position, so the test with unaligned memory would notice a slip of one.
std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i * 13 + 5);
    return s;
}

// A mount over a folder, undone with its owner; why it could not be made otherwise.
class Mount {
public:
    // Keeps a copy of the target, since callers pass temporary strings. A failed mount does not
    // throw: the reason is kept for the caller to skip with, and the destructor then leaves the
    // path alone.
    Mount(const std::string& source, const std::string& target, const char* type,
          unsigned long flags, const char* options)
        : m_target(target) {
        if (::mount(source.c_str(), target.c_str(), type, flags, options) == 0)
            m_mounted = true;
        else
            m_why = std::string("cannot mount here (it needs root): ") + std::strerror(errno);
    }
    // MNT_DETACH takes the mount off the tree at once even if a file in it is still open, where a
    // plain unmount would fail as busy.
    ~Mount() {
        if (m_mounted)
            ::umount2(m_target.c_str(), MNT_DETACH);
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;
    // Changes only the flags of this bind mount, not of the file system beneath. On failure
    // m_mounted stays true, so the destructor still unmounts, while the filled m_why makes
    // Mounted() false.
    [[nodiscard]] bool Remount(unsigned long flags) {
        if (::mount(nullptr, m_target.c_str(), nullptr, MS_REMOUNT | MS_BIND | flags, nullptr) == 0)
            return true;
        m_why = std::string("cannot remount read-only: ") + std::strerror(errno);
        return false;
    }
    [[nodiscard]] bool Mounted() const { return m_mounted && m_why.empty(); }
    [[nodiscard]] const std::string& Why() const { return m_why; }

private:
    std::string m_target;
    bool m_mounted = false;
    std::string m_why;
};

// An access ACL in the system's binary form: the owner rw, user 12345 r, the group r, mask r,
// others nothing.
std::string SampleAcl() {
    // Two 16-bit fields and one 32-bit field leave no padding, so each entry can be appended as
    // its 8 raw bytes: 4 for the version and 5 times 8 make 44 in all.
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    // Only the named user's entry carries an id; the others hold the all-ones value for no id. The
    // kernel wants the entries in this order of tags.
    const Entry entries[] = {{0x01, 6, 0xFFFFFFFF},
                             {0x02, 4, 12345},
                             {0x04, 4, 0xFFFFFFFF},
                             {0x10, 4, 0xFFFFFFFF},
                             {0x20, 0, 0xFFFFFFFF}};
    std::string value(4, '\0');
    const std::uint32_t version = 2;
    std::memcpy(value.data(), &version, 4);
    for (const Entry& e : entries)
        value.append(reinterpret_cast<const char*>(&e), sizeof e);
    return value;
}

std::optional<std::string> Attribute(const std::string& path, const char* name) {
    char value[1024];
    const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    if (n < 0)
        return std::nullopt;
    return std::string(value, static_cast<std::size_t>(n));
}

const std::string kOld = "the old bytes";

// One row of the table. The loop calls arrange, then Save with beforeCommit, then compares the
// message and the folder listing, and calls check last, with a fresh folder for each row.
struct Case {
    const char* what;
    // Arranges the fault in folder and returns the path to save to; sets skip to a reason
    // where the fault cannot be made here.
    std::function<std::string(const std::string& folder, std::string& skip)> arrange;
    std::string newBytes;
    std::function<void(const std::string& folder)> beforeCommit;
    // The message's tail, empty for success.
    std::string message;
    // The folder to look into (relative to the case's folder), and what it should hold.
    std::string look;
    std::vector<std::string> entries;
    // Checks of the bytes and the rest, after the Save.
    std::function<void(const std::string& folder, const std::string& newBytes)> check;
};

} // namespace

TEST(SaveCore, RealFaults) {
    // Kept outside the table because arrange creates them and the loop ends them. The rows capture
    // them by reference, as they do longName, so they are declared before cases.
    std::unique_ptr<testsupport::FileSizeLimit> limit;
    std::unique_ptr<Mount> mount;
    const std::string longName(255, 'n');
    auto plainTarget = [](const std::string& folder, std::string&) {
        WriteFile(folder + "/target.bin", kOld);
        return folder + "/target.bin";
    };
    auto oldKept = [](const std::string& folder, const std::string&) {
        EXPECT_EQ(ReadFile(folder + "/target.bin"), kOld);
    };

    const std::vector<Case> cases = {
        {"a file size limit",
         [&](const std::string& folder, std::string& skip) {
             // Of the sixteen 4096-byte pieces only the first fits under the limit. It can be set
             // before the old file is written, as those 13 bytes fit too.
             limit = std::make_unique<testsupport::FileSizeLimit>(4096);
             return plainTarget(folder, skip);
         },
         Pattern(64 * 1024),
         {},
         "File too large",
         ".",
         {"target.bin"},
         oldKept},
        {"a full small tmpfs",
         [&](const std::string& folder, std::string& skip) {
             fs::create_directory(folder + "/small");
             // Mounted before the old file is written, which would otherwise be hidden beneath the
             // mount. 64 KiB cannot take the 1 MiB of new bytes. If the mount fails, the lines
             // below write to the plain folder, and the loop skips the row before any Save.
             mount = std::make_unique<Mount>("tmpfs", folder + "/small", "tmpfs", 0, "size=64k");
             if (!mount->Mounted())
                 skip = mount->Why();
             WriteFile(folder + "/small/target.bin", kOld);
             return folder + "/small/target.bin";
         },
         Pattern(1 << 20),
         {},
         "No space left on device",
         "small",
         {"target.bin"},
         [](const std::string& folder, const std::string&) {
             EXPECT_EQ(ReadFile(folder + "/small/target.bin"), kOld);
         }},
        {"a folder put in the target's place before the commit",
         plainTarget,
         "new",
         [](const std::string& folder) {
             // Happens after the new bytes are written, so it is Commit that has to notice that
             // the name now belongs to something else, and to leave that there.
             fs::remove(folder + "/target.bin");
             fs::create_directory(folder + "/target.bin");
         },
         "another program has put something else in its place meanwhile",
         ".",
         {"target.bin"},
         [](const std::string& folder, const std::string&) {
             EXPECT_TRUE(fs::is_directory(folder + "/target.bin"));
         }},
        {"a FIFO put in the target's place before the commit",
         plainTarget,
         "new",
         [](const std::string& folder) {
             fs::remove(folder + "/target.bin");
             ASSERT_EQ(::mkfifo((folder + "/target.bin").c_str(), 0644), 0);
         },
         "another program has put something else in its place meanwhile",
         ".",
         {"target.bin"},
         [](const std::string& folder, const std::string&) {
             // Looks at the type only: opening a FIFO to read it would wait for a writer.
             EXPECT_TRUE(fs::is_fifo(folder + "/target.bin"));
         }},
        {"a read-only bind mount",
         [&](const std::string& folder, std::string& skip) {
             fs::create_directory(folder + "/ro");
             WriteFile(folder + "/ro/target.bin", kOld);
             // The old file is written before this, while the folder is still writable. A bind
             // mount ignores MS_RDONLY when first made, so a second call sets it. Unlike mode
             // bits, a read-only mount stops root too.
             mount =
                 std::make_unique<Mount>(folder + "/ro", folder + "/ro", nullptr, MS_BIND, nullptr);
             if (!mount->Mounted() || !mount->Remount(MS_RDONLY))
                 skip = mount->Why();
             return folder + "/ro/target.bin";
         },
         "new",
         {},
         "Read-only file system",
         "ro",
         {"target.bin"},
         [](const std::string& folder, const std::string&) {
             EXPECT_EQ(ReadFile(folder + "/ro/target.bin"), kOld);
         }},
        {"a hard-linked target",
         [&](const std::string& folder, std::string& skip) {
             std::string path = plainTarget(folder, skip);
             fs::create_hard_link(path, folder + "/other.bin");
             return path;
         },
         Pattern(100000),
         {},
         "",
         ".",
         {"other.bin", "target.bin"},
         [](const std::string& folder, const std::string& newBytes) {
             // A rename over target.bin would give that name a new file and leave other.bin with
             // the old bytes. Equal content and a count of 2 show that the shared file itself was
             // written.
             EXPECT_EQ(ReadFile(folder + "/target.bin"), newBytes);
             EXPECT_EQ(ReadFile(folder + "/other.bin"), newBytes) << "the other name too";
             EXPECT_EQ(fs::hard_link_count(folder + "/target.bin"), 2u);
         }},
        {"a hard-linked target and a file size limit",
         [&](const std::string& folder, std::string& skip) {
             std::string path = plainTarget(folder, skip);
             fs::create_hard_link(path, folder + "/other.bin");
             // Set once the old file and its link exist. The backup of 13 bytes fits, but the 64
             // KiB of new content does not, so the Save fails in the middle of writing in place
             // and has to restore the old bytes.
             limit = std::make_unique<testsupport::FileSizeLimit>(4096);
             return path;
         },
         Pattern(64 * 1024),
         {},
         "File too large; the old content was put back",
         ".",
         {"other.bin", "target.bin"},
         [](const std::string& folder, const std::string&) {
             EXPECT_EQ(ReadFile(folder + "/target.bin"), kOld);
             EXPECT_EQ(ReadFile(folder + "/other.bin"), kOld);
         }},
        {"a hard-linked target too large for its backup",
         [&](const std::string& folder, std::string&) {
             WriteFile(folder + "/target.bin", Pattern(64 * 1024));
             fs::create_hard_link(folder + "/target.bin", folder + "/other.bin");
             // Here the old file of 64 KiB is written before the limit. The new content is 3 bytes
             // and would fit, so it is the backup that fails, and the Save has to stop before it
             // touches the target.
             limit = std::make_unique<testsupport::FileSizeLimit>(4096);
             return folder + "/target.bin";
         },
         "new",
         {},
         "its old content cannot be kept aside first: File too large",
         ".",
         {"other.bin", "target.bin"},
         [](const std::string& folder, const std::string&) {
             EXPECT_EQ(ReadFile(folder + "/target.bin"), Pattern(64 * 1024));
         }},
        {"a target with a user attribute and an ACL",
         [&](const std::string& folder, std::string& skip) {
             std::string path = plainTarget(folder, skip);
             const std::string acl = SampleAcl();
             if (::setxattr(path.c_str(), "user.note", "kept", 4, 0) != 0 ||
                 ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) !=
                     0)
                 skip = std::string("no extended attributes or ACLs here: ") + std::strerror(errno);
             return path;
         },
         "new",
         {},
         "",
         ".",
         {"target.bin"},
         [](const std::string& folder, const std::string& newBytes) {
             const std::string path = folder + "/target.bin";
             EXPECT_EQ(ReadFile(path), newBytes);
             EXPECT_EQ(Attribute(path, "user.note"), "kept");
             EXPECT_EQ(Attribute(path, "system.posix_acl_access"), SampleAcl());
         }},
        {"a broken link into an existing folder",
         [](const std::string& folder, std::string&) {
             fs::create_directory(folder + "/into");
             // A relative link counts from the folder the link is in, so it names into/later.bin
             // beside it, which does not exist yet. The Save has to create that file and keep the
             // link.
             fs::create_symlink("into/later.bin", folder + "/link.bin");
             return folder + "/link.bin";
         },
         "new",
         {},
         "",
         ".",
         {"into", "link.bin"},
         [](const std::string& folder, const std::string& newBytes) {
             EXPECT_EQ(fs::read_symlink(folder + "/link.bin"), "into/later.bin");
             EXPECT_EQ(ReadFile(folder + "/into/later.bin"), newBytes);
             // The loop lists only the folder named in look, so the folder the file really went to
             // is checked here for leftovers.
             EXPECT_EQ(Entries(folder + "/into"), std::vector<std::string>{"later.bin"});
         }},
        {"a broken link into a missing folder",
         [](const std::string& folder, std::string&) {
             fs::create_symlink("nowhere/later.bin", folder + "/link.bin");
             return folder + "/link.bin";
         },
         "new",
         {},
         "in a folder that does not exist",
         ".",
         {"link.bin"},
         [](const std::string& folder, const std::string&) {
             EXPECT_TRUE(fs::is_symlink(folder + "/link.bin"));
             EXPECT_EQ(fs::read_symlink(folder + "/link.bin"), "nowhere/later.bin");
         }},
        {"a loop of links",
         [](const std::string& folder, std::string&) {
             fs::create_symlink("b", folder + "/a");
             fs::create_symlink("a", folder + "/b");
             return folder + "/a";
         },
         "new",
         {},
         "loop of symbolic links",
         ".",
         {"a", "b"},
         [](const std::string& folder, const std::string&) {
             EXPECT_EQ(fs::read_symlink(folder + "/a"), "b");
         }},
        {"a 255-byte name",
         [&](const std::string& folder, std::string&) {
             // 255 bytes is the longest name common Linux file systems take, so a temporary name
             // made by adding to the target's own would be refused.
             WriteFile(folder + "/" + longName, kOld);
             return folder + "/" + longName;
         },
         "new",
         {},
         "",
         ".",
         {longName},
         [&](const std::string& folder, const std::string& newBytes) {
             EXPECT_EQ(ReadFile(folder + "/" + longName), newBytes);
         }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string root = folder.path().string();
        std::string skip;
        const std::string path = c.arrange(root, skip);
        if (!skip.empty()) {
            std::cout << "[ SKIPPED  ] " << c.what << ": " << skip << "\n";
            mount.reset();
            continue;
        }
        // The empty function tells Save that there is nothing to run before Commit. A lambda
        // around an empty beforeCommit would count as set, be called and throw.
        const std::string message =
            Save(path, c.newBytes,
                 c.beforeCommit ? [&] { c.beforeCommit(root); } : std::function<void()>());
        limit.reset();
        if (c.message.empty()) {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        EXPECT_EQ(Entries(root + "/" + c.look), c.entries) << "nothing else left behind";
        c.check(root, c.newBytes);
        // Comes after check, which may read files on the mount, and before folder goes out of
        // scope, as a folder with a mount on it cannot be removed.
        mount.reset();
    }
}

TEST(SaveCore, AnUnfinishedSaveLeavesNothing) {
    TempFolder folder;
    const std::string path = folder.file("target.bin");
    WriteFile(path, kOld);
    for (const bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "written in place behind a backup" : "a new file");
        if (hardLinked)
            fs::create_hard_link(path, folder.file("other.bin"));
        {
            // Destroyed at the end of this block without Commit, which is what an abandoned Save
            // amounts to. 26 is the text's length without its terminating zero.
            CReplaceFile file(path.c_str());
            file.Write("new bytes, never committed", 26);
        }
        EXPECT_EQ(ReadFile(path), kOld);
        const std::vector<std::string> expected =
            hardLinked ? std::vector<std::string>{"other.bin", "target.bin"}
                       : std::vector<std::string>{"target.bin"};
        EXPECT_EQ(Entries(folder.path().string()), expected);
    }
}

// A large file is closed off the Save's clock: the replaced one after a Save, the new one after
// a Save that was stopped. It must still be closed, or its blocks would stay taken until the
// program ends.
TEST(SaveCore, LargeFilesClosedAsideAreLetGo) {
    const std::string big(std::size_t{64} << 20, 'o'); // long enough to be closed aside
    for (const bool finished : {true, false}) {
        SCOPED_TRACE(finished ? "the replaced file" : "the new file of a stopped Save");
        TempFolder folder;
        const std::string path = folder.file("target.bin");
        // The large file is the old one in the first round and the new one in the second, so each
        // round has one file big enough to be closed aside.
        WriteFile(path, finished ? big : kOld);
        if (finished) {
            EXPECT_EQ(Save(path, "new"), "");
        } else {
            CReplaceFile file(path.c_str());
            file.Write(big.data(), static_cast<UINT>(big.size()));
        }
        auto held = [&] {
            // Each entry links to what the descriptor has open. An unlinked file still shows its
            // former path, with a note added at the end, so the prefix test finds it as well. The
            // slash keeps a folder whose name merely begins the same from matching.
            for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
                // A descriptor can be closed between being listed and being read; the error code
                // turns that into a miss instead of an exception.
                std::error_code error;
                const fs::path target = fs::read_symlink(entry.path(), error);
                if (!error && target.string().starts_with(folder.path().string() + "/"))
                    return true;
            }
            return false;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (held() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(held()) << "a file of the Save is still open";
        EXPECT_EQ(ReadFile(path), finished ? "new" : kOld);
        EXPECT_EQ(Entries(folder.path().string()), std::vector<std::string>{"target.bin"});
    }
}

TEST(SaveCore, TheNewFileCarriesOwnerGroupAndMode) {
    TempFolder folder;
    const std::string path = folder.file("target.bin");
    WriteFile(path, kOld);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // Only root may give a file away. The ids differ from root's own 0, so a new file that merely
    // kept its creator's ids would show.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), 4321, 8765), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    EXPECT_EQ(Save(path, "new"), "");
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(ReadFile(path), "new");
}

TEST(SaveCore, LargePiecesArriveWholeWhateverTheirAlignmentAndFileSystem) {
    // Pieces that may go straight to the disk, with a tail that may not, from memory that is
    // and is not aligned, on a disk's file system and on tmpfs.
    constexpr std::size_t kSize = (std::size_t{9} << 20) + 123;
    constexpr std::size_t kPiece = std::size_t{4} << 20;
    // aligned_alloc wants a size that is a whole number of alignments.
    constexpr std::size_t kAllocated = (kSize + 4096 + 4095) / 4096 * 4096;
    void* memory = ::aligned_alloc(4096, kAllocated);
    ASSERT_NE(memory, nullptr);
    const std::unique_ptr<void, decltype(&std::free)> owner(memory, &std::free);
    // One byte more than is saved, because the shifted round starts at byte 1 and still reads
    // kSize bytes. The allocation comes to 9445376 bytes, which leaves room for it.
    const std::string bytes = Pattern(kSize + 1);
    std::memcpy(memory, bytes.data(), bytes.size());

    TempFolder folder;
    const std::string disk = folder.file("disk");
    const std::string memoryFs = folder.file("tmpfs");
    fs::create_directory(disk);
    fs::create_directory(memoryFs);
    // Declared after folder, so it is unmounted first. If it cannot be made, only the tmpfs round
    // is skipped.
    const Mount mount("tmpfs", memoryFs, "tmpfs", 0, "size=32m");
    for (const std::string& where : {disk, memoryFs}) {
        if (where == memoryFs && !mount.Mounted()) {
            std::cout << "[ SKIPPED  ] tmpfs: " << mount.Why() << "\n";
            continue;
        }
        for (const std::size_t shift : {0, 1}) {
            SCOPED_TRACE(where + (shift ? ", unaligned memory" : ", aligned memory"));
            // A name of its own: writing the old bytes again would be another program's change.
            const std::string name = shift ? "unaligned.bin" : "aligned.bin";
            const std::string path = where + "/" + name;
            WriteFile(path, kOld);
            // kPiece is a multiple of 4096, so with shift 1 every piece starts one byte off the
            // alignment, not just the first.
            const char* data = static_cast<const char*>(memory) + shift;
            {
                CReplaceFile file(path.c_str());
                for (std::size_t at = 0; at < kSize; at += kPiece)
                    file.Write(data + at, static_cast<UINT>(std::min(kPiece, kSize - at)));
                file.Commit();
            }
            EXPECT_TRUE(ReadFile(path) == bytes.substr(shift, kSize)) << "the bytes differ";
        }
        EXPECT_EQ(Entries(where), (std::vector<std::string>{"aligned.bin", "unaligned.bin"}));
    }
}

namespace {

// In a child process: makes this process unable to start a thread (as an ordinary user at a
// limit of no more processes); false where that cannot be arranged here.
bool WithoutThreads() {
    // Groups go first, because after giving up the user id the process may no longer change them.
    // Root has to become an ordinary user, since the process limit does not hold root back.
    if (::geteuid() == 0 && (::setresgid(65534, 65534, 65534) != 0 ||
                             ::setgroups(0, nullptr) != 0 || ::setresuid(65534, 65534, 65534) != 0))
        return false;
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0)
        return false;
    pthread_t thread;
    // Tries it out instead of relying on the limit: only a refused thread makes the function
    // return true.
    const int rc = ::pthread_create(
        &thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr);
    if (rc == 0)
        ::pthread_join(thread, nullptr);
    return rc != 0;
}

} // namespace

// The suffix DeathTest makes googletest run this suite before the ordinary ones, so its forks come
// before those tests can have started threads.
TEST(SaveCoreDeathTest, ASaveEndsWellWhereNoThreadCanStart) {
    TempFolder folder;
    const std::string path = folder.file("target.bin");
    WriteFile(path, kOld);
    if (::geteuid() == 0) {
        // The child gives up root for this user id and still has to create files in the folder.
        ASSERT_EQ(::chown(folder.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    // A rehearsal in a child, because what WithoutThreads gives up cannot be regained and a skip
    // has to be decided in the parent. _exit runs no destructors, so the child leaves the parent's
    // folder object alone.
    const pid_t probe = ::fork();
    if (probe == 0)
        ::_exit(WithoutThreads() ? 0 : 1);
    int status = 0;
    ::waitpid(probe, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        GTEST_SKIP() << "this process cannot be kept from starting threads";
    // The statement runs in a process of its own and reports by exit code: 0 for a good Save, 2
    // when threads could still start, 3 for an error text or wrong content.
    EXPECT_EXIT(
        {
            if (!WithoutThreads())
                ::_exit(2);
            const std::string message = Save(path, "new");
            ::_exit(message.empty() && ReadFile(path) == "new" ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SaveCore, CapabilitiesSurviveTheNewContent) {
    if (::geteuid() != 0 || std::system("command -v setcap getcap >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs root and setcap/getcap";
    for (const bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "written in place behind a backup" : "a new file");
        TempFolder folder;
        const std::string path = folder.file("tool");
        WriteFile(path, kOld);
        ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
        if (hardLinked)
            fs::create_hard_link(path, folder.file("other"));
        // Done after the content is in place, because the kernel drops a file's capabilities when
        // it is written to. So writing in place loses them and a new file starts without them;
        // either way the Save has to set them again.
        if (std::system(("setcap cap_net_raw+ep " + path).c_str()) != 0)
            GTEST_SKIP() << "this file system takes no capabilities";
        EXPECT_EQ(Save(path, Pattern(100000)), "");
        EXPECT_EQ(ReadFile(path), Pattern(100000));
        const std::string shown = folder.file("shown");
        ASSERT_EQ(std::system(("getcap " + path + " > " + shown).c_str()), 0);
        EXPECT_NE(ReadFile(shown).find("cap_net_raw"), std::string::npos) << ReadFile(shown);
    }
}

TEST(SaveCore, ABackupCarriesItsNameOnlyOnceComplete) {
    // A Save behind a backup, killed by the kernel (SIGXFSZ at a file-size limit) while it copies
    // the old content aside: whatever backup has a name holds all of it.
    TempFolder folder;
    const std::string path = folder.file("target.bin");
    const std::string old = Pattern(std::size_t{1} << 20);
    WriteFile(path, old);
    fs::create_hard_link(path, folder.file("other.bin"));
    const pid_t child = ::fork();
    if (child == 0) {
        // By default the signal kills the process. If it were ignored, the write would merely fail
        // and the Save could clean up after itself, which is not the case wanted here.
        std::signal(SIGXFSZ, SIG_DFL);
        // 256 KiB is a quarter of the 1 MiB to be copied aside, while the 3 new bytes would fit,
        // so it is the backup copy that is cut.
        const rlimit limit{256 * 1024, 256 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        (void)Save(path, "new");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the copy was not cut";
    EXPECT_EQ(ReadFile(path), old);
    // Finding no backup name passes as well, since the copy may be cut before it gets one. The
    // rule is that a backup with a name is whole.
    for (const std::string& name : Entries(folder.path().string())) {
        if (name.starts_with(".palvane-backup-")) {
            EXPECT_TRUE(ReadFile(folder.file(name)) == old) << name << " is incomplete";
        }
    }
}

namespace {

// In a child process: from now on fchmod, fchown and ftruncate fail with EPERM, as on a file
// system without owners or modes (FAT through FUSE). False where that cannot be arranged.
bool RefusingModesOwnersAndLengths() {
    // Jumps count from the next instruction. A foreign architecture is let through at once, since
    // call numbers mean something else there. For x86-64 the matches skip 3, 2 or 1 instructions
    // and all land on the last one, which returns EPERM; other calls reach the ALLOW before it.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmod, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchown, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_ftruncate, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // An unprivileged process may install a filter only after giving up new privileges. The filter
    // cannot be taken off again, hence the child process.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace

TEST(SaveCore, AFileSystemWithoutModesOrOwnersTakesTheReplacingWay) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the refusals are arranged for x86-64";
#endif
    TempFolder folder;
    const std::string path = folder.file("target.bin");
    // Longer than the 3 new bytes on purpose of the check below: with ftruncate refused, writing
    // in place would leave 99997 old bytes behind the new ones.
    WriteFile(path, Pattern(100000));
    // Every file there has the mode the mount gives (here 0600), the new one too.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // A failed expectation in the child would not reach the parent's result, so the child
        // sends the error text instead. Nothing in the pipe means success.
        const std::string message =
            RefusingModesOwnersAndLengths() ? Save(path, "new") : "no seccomp here";
        (void)!::write(pipeFds[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string message;
    char chunk[512];
    // read returns 0 only when no write end is open any more, which is why the parent closed its
    // own above. Waiting for the child comes after, so a long text cannot block it on a full pipe.
    for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        message.append(chunk, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    // Has to match the text the child sends when the filter could not be set.
    if (message == "no seccomp here")
        GTEST_SKIP() << message;
    EXPECT_EQ(message, "");
    EXPECT_TRUE(ReadFile(path) == "new");
    EXPECT_EQ(Entries(folder.path().string()), std::vector<std::string>{"target.bin"})
        << "nothing stray";
}
