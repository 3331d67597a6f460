// The identity and version of a file as this program read or wrote it, kept with the buffer that
// holds its bytes (ole::ArrayOrigin), so that a Save can tell whether the file it is about to
// replace is still the one the buffer came from. Inside the layer only.
#pragma once

#include "platform/afx/ContentChecksum.h"
#include "platform/afx/String.h"
#include "platform/ole/ArrayOrigin.h"

#include <cstdint>
#include <functional>
#include <memory>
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
    [[nodiscard]] bool SameFile(const FileVersion& other) const {
        return device == other.device && inode == other.inode;
    }
    bool operator==(const FileVersion&) const = default;
};

// The file a buffer's bytes were read from or last saved to.
struct BufferOrigin final : ole::ArrayOrigin {
    FileVersion version;
    // Where the file's times are coarse (ContentChecksum.h): what it held.
    std::optional<ContentChecksum> content;
};

// Records on the accessed array that holds [data, data + count), if any, that its bytes are the
// file's of this version (and content).
void RecordBufferOrigin(const void* data, std::size_t count, const FileVersion& version,
                        const std::optional<ContentChecksum>& content = std::nullopt);

// A Load of an empty file reads nothing, so no read can tie its (empty) array to the file. While
// the file that said it is empty (owner) is open, the next empty byte array made on the same
// thread is taken to hold its bytes and carries its version.
void NoteEmptyFile(const void* owner, const FileVersion& version);
void ForgetEmptyFile(const void* owner);
void TakeEmptyFileOrigin(SAFEARRAY* array);

// A Save of an empty buffer writes nothing, so no write can tell which buffer it is: the empty
// byte array last accessed on this thread stands for it (the Save accesses it before its
// commit). Counted, so that a Save takes only an access made after it began.
void NoteEmptyArrayAccessed(SAFEARRAY* array);
[[nodiscard]] std::uint64_t EmptyArrayAccesses();
[[nodiscard]] std::shared_ptr<BufferOrigin> OriginOfEmptyArrayAccessedAfter(std::uint64_t count);

// The origin of the accessed array that holds [data, data + count); made (empty) for an array
// that has none, so that a Save can record where the bytes went. Null where no array holds them.
[[nodiscard]] std::shared_ptr<BufferOrigin> BufferOriginAt(const void* data, std::size_t count);

// The one place where a Save asks about the file it is about to replace: when the file there
// is not the one the buffer came from (another file put under the name, a link that now leads
// elsewhere), or was changed by another program since. No, the default, throws
// CUserException and nothing changes. Asks nothing when the buffer has no file of its own yet
// or the name leads to no file. Where the versions are equal but the buffer carries what the
// file held, targetContent tells what it holds now (read only then).
// target: the file the name leads to now, links followed.
void ConfirmReplacing(const CString& strFileName, const BufferOrigin* loaded,
                      const std::optional<FileVersion>& target, const std::string& targetPath,
                      const std::function<std::optional<ContentChecksum>()>& targetContent);

} // namespace afx::detail
