// What a file holds, as a fast checksum, for file systems whose times cannot show every change
// (FAT keeps modification times to 2 seconds, and a FUSE file system's times are whatever its
// program reports): there a Save compares the content too before it overwrites. Inside the layer
// only.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace afx::detail {

struct ContentChecksum {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool operator==(const ContentChecksum&) const = default;
};

// Whether the file system fd lies on keeps times that may not show a change.
[[nodiscard]] bool HasCoarseFileSystem(int fd);
// The same, or the file's modification time has no part below the second (ext2 and ext3 with
// small inodes, and servers and FUSE programs of any kind that keep whole seconds).
[[nodiscard]] bool HasCoarseTimes(int fd, const struct stat& info);

// While one lives, every file counts as on such a file system (for tests: this machine's file
// systems keep nanoseconds).
class CoarseTimesEverywhere {
public:
    CoarseTimesEverywhere();
    ~CoarseTimesEverywhere();
    CoarseTimesEverywhere(const CoarseTimesEverywhere&) = delete;
    CoarseTimesEverywhere& operator=(const CoarseTimesEverywhere&) = delete;
};

// The checksum of bytes given in order, in any pieces.
class ContentHasher {
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;

    void Add(std::span<const std::byte> bytes);
    [[nodiscard]] ContentChecksum Digest() const;

private:
    struct State;
    std::unique_ptr<State> m_pState;
};

// The checksum of what a Load reads, taken only where the times are coarse. A Load reads the file
// from its start in order into one buffer; anything else (a seek, another buffer) gives none.
class LoadChecksum {
public:
    // After bytes were read at offset of the file fd (of info) into bytes: the checksum once the
    // whole file has been read so.
    [[nodiscard]] std::optional<ContentChecksum> Read(int fd, const struct stat& info, off_t offset,
                                                      std::span<const std::byte> bytes);

private:
    std::unique_ptr<ContentHasher> m_pHasher;
    off_t m_nNext = 0;
    const std::byte* m_pBase = nullptr;
};

// The checksum of the whole content of fd as it is now, read from its start; none when it cannot
// be read.
[[nodiscard]] std::optional<ContentChecksum> ChecksumOfFile(int fd);

} // namespace afx::detail
