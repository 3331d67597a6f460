// The identity and version of each file as this program last read or wrote it, so that a Save
// can tell whether another program changed the file since. Inside the layer only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace afx::detail {

struct FileVersion {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    [[nodiscard]] static FileVersion Of(const struct stat& info);
    bool operator==(const FileVersion&) const = default;
};

// Records the version of the file open on fd, under its resolved path. Thread-safe.
void RecordFileVersion(int fd);
// Records a version under the resolved path given.
void RecordFileVersion(const std::string& resolvedPath, const FileVersion& version);
// The version last recorded under a resolved path, if any.
[[nodiscard]] std::optional<FileVersion> RecordedFileVersion(const std::string& resolvedPath);

} // namespace afx::detail
