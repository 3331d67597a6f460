/*
 * Checks CFile on real files and devices: what a refused open reports, how mode and share flags
 * combine, how transfers move the position, and how an empty file leaves its version on an array.
 * OpenError turns a throwing open into a value, so one loop can compare refusals and successes
 * from a table of cases. Several tests close a file, or end its scope, at a chosen point, because
 * the lock lasts as long as the file is open and the next open would meet it.
 */
#include "platform/afx/File.h"
#include "afx/TempFolder.h"
#include "platform/afx/FileVersion.h"
#include "platform/afx/OleSafeArray.h"

#include <gtest/gtest.h>

#include <exception>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The exception that opening throws, or nullopt when the open succeeds.
std::optional<CFileException> OpenError(const std::string& path, UINT flags) {
    // A successful open lasts only for this block: the destructor closes the file before the
    // caller goes on, so a probe leaves no lock behind. It does leave its other effects: flags
    // with modeCreate and without modeNoTruncate empty the file.
    try {
        CFile file(path.c_str(), flags);
        return std::nullopt;
    } catch (const CFileException& e) {
        return e;
    }
}

// Runs fn on a thread without the capabilities that let root ignore file permissions
// (capabilities belong to a thread), so permission checks apply as for any user.
void WithoutPermissionOverride(const std::function<void()>& fn) {
    // An exception that leaves a thread's function ends the whole process, so it is carried out
    // through this pointer and thrown again on the calling thread.
    std::exception_ptr error;
    std::thread thread([&] {
        try {
            // A user other than root is normally subject to the permission checks already, so
            // there is nothing to drop.
            if (::geteuid() == 0) {
                // The second field, 0, names the calling thread. Version 3 of the interface passes
                // the capability sets as two 32-bit halves, hence the array of two; one element
                // would be overrun by the kernel.
                __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
                __user_cap_data_struct data[2] = {};
                if (::syscall(SYS_capget, &header, data) != 0)
                    throw std::system_error(errno, std::generic_category(), "capget");
                // Each capability is one bit in one of the two halves: CAP_FOWNER is 3, so 3 / 32
                // picks element 0 and 3 % 32 picks bit 3. Only the effective set is cleared, which
                // is the one the kernel checks.
                for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
                    data[cap / 32].effective &= ~(1u << (cap % 32));
                if (::syscall(SYS_capset, &header, data) != 0)
                    throw std::system_error(errno, std::generic_category(), "capset");
            }
            // Runs only after the capabilities are gone; if either system call failed, fn is
            // skipped and the caller gets the system_error.
            fn();
        } catch (...) {
            error = std::current_exception();
        }
    });
    // Joining comes before error is read, and before the caller reads what fn stored through its
    // captures; the thread's writes are complete and visible from here on.
    thread.join();
    if (error)
        std::rethrow_exception(error);
}

class FileTest : public ::testing::Test {
protected:
    TempFolder folder;
};

TEST_F(FileTest, OpenFailuresNameTheFileAndTheReason) {
    const std::string missing = folder.file("missing.bin");
    const std::string noFolder = folder.file("no-such-folder");
    const std::string dir = folder.path().string();
    struct Case {
        const char* what;
        std::string path;
        UINT flags;
        int cause;
        std::string text;
    };
    // The flags matter as much as the paths: modeCreate makes a missing file but not a missing
    // folder, so the second case is badPath rather than fileNotFound. A folder is refused alike
    // for reading and for writing.
    const Case cases[] = {
        {"missing file without modeCreate", missing, CFile::modeRead, CFileException::fileNotFound,
         "Cannot open " + missing + ": No such file or directory"},
        {"missing folder, even with modeCreate", noFolder + "/x.bin",
         CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate, CFileException::badPath,
         "Cannot open " + noFolder + "/x.bin: the folder " + noFolder + " does not exist"},
        {"folder for reading", dir, CFile::modeRead, CFileException::accessDenied,
         "Cannot open " + dir + ": it is a folder, not a file"},
        {"folder for writing", dir,
         CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate,
         CFileException::accessDenied, "Cannot open " + dir + ": it is a folder, not a file"},
        {"empty name", "", CFile::modeWrite | CFile::modeCreate, CFileException::fileNotFound,
         "Cannot open a file with no name: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<CFileException> error = OpenError(c.path, c.flags);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->m_cause, c.cause);
        // The exception keeps the path exactly as given, so for the empty name this is an empty
        // string; only the text puts "a file with no name" in its place.
        EXPECT_EQ(error->m_strFileName, c.path);
        EXPECT_EQ(error->GetErrorText(), c.text);
    }
    EXPECT_FALSE(std::filesystem::exists(missing)) << "an open without modeCreate created it";
}

TEST_F(FileTest, ReadOnlyFileCannotBeOpenedForWritingByAnyone) {
    const std::string path = folder.file("read-only.bin");
    WriteFile(path, "data");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // These flags would create a missing file and keep an existing one whole, so the refusal can
    // come only from the permission bits, 0444, which let nobody write.
    const UINT forWriting = CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate;
    // Root would be let in by the system: the mode decides, for it as for any user.
    std::optional<CFileException> asRoot = OpenError(path, forWriting);
    std::optional<CFileException> asUser;
    bool readable = false;
    // The results are collected here and checked after the call, on the test's own thread. The
    // read probe shows that it is writing that is refused, not the file as a whole.
    WithoutPermissionOverride([&] {
        asUser = OpenError(path, forWriting);
        readable = !OpenError(path, CFile::modeRead).has_value();
    });
    for (const auto& error : {asRoot, asUser}) {
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->m_cause, CFileException::accessDenied);
        EXPECT_EQ(error->m_lOsError, EACCES);
        EXPECT_EQ(error->GetErrorText(), "Cannot open " + path + ": the file is read-only");
    }
    EXPECT_TRUE(readable);
    EXPECT_EQ(ReadFile(path), "data");
}

TEST_F(FileTest, OpenReturnsFalseAndFillsTheError) {
    const std::string missing = folder.file("missing.bin");
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(missing.c_str(), CFile::modeRead, &error));
    // After a failed Open the object still holds no file, so the same object can be tried again,
    // as the last line does.
    EXPECT_EQ(file.m_hFile, CFile::hFileNull);
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_lOsError, ENOENT);
    EXPECT_EQ(error.m_strFileName, missing);
    EXPECT_FALSE(file.Open(missing.c_str(), CFile::modeRead)); // no error object: fine too
}

TEST_F(FileTest, ModeCreateTruncatesUnlessModeNoTruncate) {
    struct Case {
        const char* what;
        UINT flags;
        std::string after;
    };
    // modeCreate empties the file even when it is opened for reading only; modeNoTruncate is what
    // keeps the content. Without modeCreate, modeWrite alone keeps it too.
    const Case cases[] = {
        {"modeRead", CFile::modeRead, "hello"},
        {"modeWrite", CFile::modeWrite, "hello"},
        {"modeWrite | modeCreate", CFile::modeWrite | CFile::modeCreate, ""},
        {"modeRead | modeCreate", CFile::modeRead | CFile::modeCreate, ""},
        {"modeReadWrite | modeCreate | modeNoTruncate",
         CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate, "hello"},
    };
    const std::string path = folder.file("existing.bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew in each round, because the round before may have emptied it.
        WriteFile(path, "hello");
        CFile file(path.c_str(), c.flags);
        EXPECT_EQ(file.GetLength(), c.after.size());
        EXPECT_EQ(file.GetFilePath(), path);
        file.Close();
        EXPECT_EQ(ReadFile(path), c.after);
    }
}

TEST_F(FileTest, ModeCreateMakesAMissingFileEmpty) {
    for (const UINT flags : {CFile::modeWrite | CFile::modeCreate,
                             CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate}) {
        // The flags' value is part of the name, so each round starts with a file that does not
        // exist; with one shared name the second round would find the first one's file.
        const std::string path = folder.file("new-" + std::to_string(flags) + ".bin");
        CFile file(path.c_str(), flags);
        EXPECT_EQ(file.GetLength(), 0u);
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
    }
}

TEST_F(FileTest, ShareModesExcludeEachOtherUntilClosed) {
    struct Case {
        UINT first;
        UINT second;
        bool conflict;
    };
    // shareCompat refuses a second shareCompat, so it acts as an exclusive mode. Two
    // shareDenyWrite opens get along, but neither order of shareDenyWrite and shareExclusive does.
    // shareDenyNone conflicts with nothing, not even with shareExclusive.
    const Case cases[] = {
        {CFile::shareCompat, CFile::shareCompat, true},
        {CFile::shareExclusive, CFile::shareDenyWrite, true},
        {CFile::shareDenyWrite, CFile::shareExclusive, true},
        {CFile::shareDenyWrite, CFile::shareDenyWrite, false},
        {CFile::shareDenyNone, CFile::shareExclusive, false},
        {CFile::shareExclusive, CFile::shareDenyNone, false},
    };
    const std::string path = folder.file("shared.bin");
    WriteFile(path, "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "first 0x" << std::hex << c.first << ", second 0x" << c.second);
        // The first open is for writing and the second for reading in every case, so the outcome
        // varies with the share flags alone.
        CFile first(path.c_str(), CFile::modeReadWrite | c.first);
        // flock locks belong to the open file description, so a second open in this process
        // conflicts exactly as another process would.
        const std::optional<CFileException> error = OpenError(path, CFile::modeRead | c.second);
        EXPECT_EQ(error.has_value(), c.conflict);
        if (error) {
            EXPECT_EQ(error->m_cause, CFileException::sharingViolation);
        }
        // Closed by hand, since the destructor would run only at the end of the round, after the
        // check that the same second open now succeeds.
        first.Close();
        EXPECT_FALSE(OpenError(path, CFile::modeRead | c.second).has_value())
            << "closing did not release the lock";
    }
}

TEST_F(FileTest, RefusedOpenDoesNotTruncateTheLockedFile) {
    const std::string path = folder.file("in-use.bin");
    WriteFile(path, "precious");
    // No share flag is given, and the file is locked all the same. The open below asks for
    // truncation, so the content survives only if the lock is tested before the file is emptied.
    CFile holder(path.c_str(), CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate);
    const std::optional<CFileException> error =
        OpenError(path, CFile::modeWrite | CFile::modeCreate);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->GetErrorText(),
              "Cannot open " + path + ": the file is in use by another program");
    EXPECT_EQ(ReadFile(path), "precious");
}

TEST_F(FileTest, FileLockedByAnotherProcessIsInUse) {
    const std::string path = folder.file("other-process.bin");
    WriteFile(path, "x");
    // Two pipes keep the processes in step: the child reports over ready whether it has the lock,
    // then holds it until the parent closes release.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls here: the parent has other threads. Close the parent's ends, or
        // reading the release pipe would never see its end.
        ::close(ready[0]);
        ::close(release[1]);
        ::alarm(60); // never outlive a parent that failed half-way
        // The child uses the bare system calls, so CFile's check is tested against a plain flock
        // and not against another CFile. LOCK_NB makes a lock that cannot be had come back as '0'
        // instead of blocking.
        const int fd = ::open(path.c_str(), O_RDONLY);
        const char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        char byte;
        (void)!::read(release[0], &byte, 1); // until the parent closes its end
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char ok = '0';
    // Waits until the child has tried the lock. The parent closed its own write end above, so a
    // child that dies early gives end of file, a count of 0, and not an endless wait.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1') << "the child could not lock the file";

    // Must come before release is closed: from then on the child may exit and its lock go with it.
    const std::optional<CFileException> error =
        OpenError(path, CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate);
    ::close(release[1]);
    // The child is waited for because its lock goes when it exits; the last open in this test
    // could otherwise still find the file locked.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->m_cause, CFileException::sharingViolation);
    EXPECT_EQ(error->GetErrorText(),
              "Cannot open " + path + ": the file is in use by another program");
    EXPECT_FALSE(OpenError(path, CFile::modeRead).has_value()) << "the lock outlived its process";
}

TEST_F(FileTest, ReadStopsShortOnlyAtTheEndOfTheFile) {
    const std::string path = folder.file("ten.bin");
    WriteFile(path, "0123456789");
    CFile file(path.c_str(), CFile::modeRead);
    char buffer[100] = {};
    // Ten bytes in all: 4 are read, then 6 although 100 are asked for, then 0. The end of the file
    // is reported by the count and not by an exception, and a null buffer is accepted for a count
    // of 0.
    EXPECT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 6u);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(file.Read(nullptr, 0), 0u);
}

TEST_F(FileTest, WrittenBytesReadBackWhole) {
    const std::string path = folder.file("roundtrip.bin");
    std::vector<unsigned char> data(3 * 1024 * 1024 + 17);
    // i * 7 alone would repeat every 256 bytes; the i / 251 term shifts the pattern, so misplaced
    // blocks show. Byte 0 is 0, while byte 256 is 1792 + 1, which is 1 after the cast.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7 + i / 251);
    CFile file(path.c_str(), CFile::modeReadWrite | CFile::modeCreate);
    file.Write(data.data(), static_cast<UINT>(data.size()));
    file.Write(nullptr, 0);
    file.Flush();
    EXPECT_EQ(file.GetLength(), data.size());
    EXPECT_EQ(file.GetPosition(), data.size());
    // Writing left the position at the end, where a read would return 0 bytes.
    file.SeekToBegin();
    std::vector<unsigned char> back(data.size());
    EXPECT_EQ(file.Read(back.data(), static_cast<UINT>(back.size())), data.size());
    EXPECT_EQ(back, data);
    // Seek returns the new position counted from the start: 17 bytes before the end of 3 MiB + 17
    // is exactly 3 MiB.
    EXPECT_EQ(file.Seek(-17, CFile::end), data.size() - 17);
}

TEST_F(FileTest, LargeReadsSplitOverThreadsArriveWholeAndInPlace) {
    // Large enough to be read in parallel pieces; the counts and starts are chosen so that
    // the pieces, the buffer's 2 MiB boundaries and the file's end fall apart.
    const std::string path = folder.file("large.bin");
    std::string data((std::size_t{40} << 20) + 12345, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 31 + i / 4093);
    WriteFile(path, data);
    struct Case {
        const char* what;
        std::size_t start;
        std::size_t count;
        std::size_t offsetInBuffer;
    };
    // The file is 40 MiB + 12345 bytes long. The second case starts at 3 and stops inside the
    // file; the third asks for 30 MiB at 20 MiB, where only 20 MiB + 12345 bytes are left, so the
    // count must come back short.
    const Case cases[] = {
        {"the whole file", 0, data.size(), 0},
        {"from a position, into an odd place", 3, std::size_t{33} << 20, 4097},
        {"more than is left", std::size_t{20} << 20, std::size_t{30} << 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFile file(path.c_str(), CFile::modeRead);
        file.Seek(static_cast<LONGLONG>(c.start), CFile::begin);
        // One byte more than the read may fill, and every byte preset to 0x5a, so that a write
        // past the requested count shows in the last one.
        std::vector<char> buffer(c.count + c.offsetInBuffer + 1, '\x5a');
        const std::size_t expected = std::min(c.count, data.size() - c.start);
        EXPECT_EQ(file.Read(buffer.data() + c.offsetInBuffer, static_cast<UINT>(c.count)),
                  expected);
        EXPECT_EQ(file.GetPosition(), c.start + expected) << "the position moves on";
        // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of data.
        EXPECT_TRUE(std::string(buffer.data() + c.offsetInBuffer, expected) ==
                    data.substr(c.start, expected));
        EXPECT_EQ(buffer[c.offsetInBuffer + c.count], '\x5a') << "nothing written beyond";
        // One more byte tells whether the position really is at the end: the second case still
        // gets 1, the other two get 0.
        EXPECT_EQ(file.Read(buffer.data(), 1), c.start + expected < data.size() ? 1u : 0u);
    }
}

TEST_F(FileTest, TransferErrorsNameTheOperation) {
    // Linux's /dev/full refuses every write with "No space left on device", so a full disk can be
    // had without filling one. shareDenyNone keeps the test from competing for a lock on a device
    // that other programs share.
    CFile full("/dev/full", CFile::modeWrite | CFile::shareDenyNone);
    const char byte = 0;
    try {
        full.Write(&byte, 1);
        FAIL() << "writing /dev/full succeeded";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
        EXPECT_EQ(e.GetErrorText(), "Cannot write /dev/full: No space left on device");
    }

    const std::string path = folder.file("write-only.bin");
    // The file is open, but its descriptor has no read access; the system calls that a bad
    // descriptor, which explains the text expected below.
    CFile writeOnly(path.c_str(), CFile::modeWrite | CFile::modeCreate);
    char buffer[4];
    try {
        (void)writeOnly.Read(buffer, sizeof buffer);
        FAIL() << "reading a write-only file succeeded";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.GetErrorText(), "Cannot read " + path + ": Bad file descriptor");
    }
    try {
        (void)writeOnly.Seek(-1, CFile::begin);
        FAIL() << "seeking before the start succeeded";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::badSeek);
        EXPECT_EQ(e.GetErrorText(), "Cannot seek in " + path + ": Invalid argument");
    }
}

TEST_F(FileTest, DescriptorIsNotInheritedAndClosesWithTheObject) {
    const std::string path = folder.file("cloexec.bin");
    int fd = -1;
    {
        CFile file(path.c_str(), CFile::modeReadWrite | CFile::modeCreate);
        fd = file.m_hFile;
        ASSERT_GE(fd, 0);
        // With this flag a program started from this process does not get the descriptor. A copy
        // there would share the open file description, and so keep the flock lock after this
        // object has closed its own.
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    }
    // The destructor closed it, and with it the lock.
    EXPECT_FALSE(OpenError(path, CFile::modeRead | CFile::shareExclusive).has_value());
}

} // namespace

// An empty file has no bytes to read, and no Read happens here: the link between file and array
// comes from creating an array of zero elements while the file is open. The first such array takes
// the version, so a second one finds none, and neither does one created after the file is closed.
TEST_F(FileTest, AnEmptyFileGivesItsVersionOnlyToTheEmptyArrayMadeWhileItIsOpen) {
    const std::string path = folder.file("empty.bin");
    std::ofstream(path).flush();
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Null both when the array has no origin and when its origin is of another type than
    // BufferOrigin.
    auto originOf = [](COleSafeArray& array) {
        return std::dynamic_pointer_cast<afx::detail::BufferOrigin>(
            ole::ArrayOriginOf(array.parray));
    };
    DWORD none = 0;
    COleSafeArray loaded;
    COleSafeArray later;
    {
        CFile file(path.c_str(), CFile::modeReadWrite);
        ASSERT_EQ(file.GetLength(), 0u);
        loaded.Create(VT_UI1, 1, &none);
        later.Create(VT_UI1, 1, &none); // taken once only
    }
    ASSERT_NE(originOf(loaded), nullptr);
    // The file's state was taken before the open, so this also needs the open itself to leave the
    // version unchanged.
    EXPECT_EQ(originOf(loaded)->version, afx::detail::FileVersion::Of(info));
    EXPECT_EQ(originOf(later), nullptr);

    COleSafeArray afterClose;
    {
        CFile file(path.c_str(), CFile::modeReadWrite);
        ASSERT_EQ(file.GetLength(), 0u);
    }
    afterClose.Create(VT_UI1, 1, &none); // a New buffer after the Load
    EXPECT_EQ(originOf(afterClose), nullptr);
}
