#include "platform/afx/FileVersion.h"

#include "platform/afx/PosixFile.h"

#include <map>
#include <mutex>

namespace afx::detail {

namespace {

std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, FileVersion>& Registry() {
    static std::map<std::string, FileVersion> versions;
    return versions;
}

std::int64_t Nanoseconds(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

FileVersion FileVersion::Of(const struct stat& info) {
    return FileVersion{static_cast<std::uint64_t>(info.st_dev),
                       static_cast<std::uint64_t>(info.st_ino),
                       static_cast<std::int64_t>(info.st_size), Nanoseconds(info.st_mtim),
                       Nanoseconds(info.st_ctim)};
}

void RecordFileVersion(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return;
    const std::string path = PathOfDescriptor(fd);
    if (!path.empty())
        RecordFileVersion(path, FileVersion::Of(info));
}

void RecordFileVersion(const std::string& resolvedPath, const FileVersion& version) {
    const std::lock_guard lock(RegistryMutex());
    Registry()[resolvedPath] = version;
}

std::optional<FileVersion> RecordedFileVersion(const std::string& resolvedPath) {
    const std::lock_guard lock(RegistryMutex());
    const auto found = Registry().find(resolvedPath);
    if (found == Registry().end())
        return std::nullopt;
    return found->second;
}

} // namespace afx::detail
