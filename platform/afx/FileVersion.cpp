/*
 * Ties byte arrays in memory to the file version their bytes came from, and asks the user before a
 * save replaces a file that no longer matches. The origin is attached to the SAFEARRAY, which is
 * looked up by the address range of its bytes. An empty buffer has no bytes to look up, so two
 * thread-local notes stand in: t_emptyFile carries a version from a load to the next empty byte
 * array, and t_emptyAccess carries an origin from an array access to the save. Both work only
 * while the steps of one load or save stay on one thread.
 */
#include "platform/afx/FileVersion.h"

#include "platform/afx/Exceptions.h"
#include "platform/afx/MessageBox.h"

namespace afx::detail {

namespace {

// One integer per time makes versions easy to compare: 2 s and 5 ns give 2'000'000'005. The cast
// comes before the product, so the product is computed in 64 bits.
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

void RecordBufferOrigin(const void* data, std::size_t count, const FileVersion& version,
                        const std::optional<ContentChecksum>& content) {
    SAFEARRAY* array = ole::LockedArrayHolding(data, count);
    if (array == nullptr)
        return;
    auto origin = std::make_shared<BufferOrigin>();
    origin->version = version;
    origin->content = content;
    ole::SetArrayOrigin(array, std::move(origin));
}

namespace {

struct EmptyFile {
    const void* owner = nullptr;
    FileVersion version;
};
thread_local EmptyFile t_emptyFile;

} // namespace

void NoteEmptyFile(const void* owner, const FileVersion& version) {
    t_emptyFile = {owner, version};
}

// The owner check keeps a file that closes late from wiping the note another file has made since.
void ForgetEmptyFile(const void* owner) {
    if (t_emptyFile.owner == owner)
        t_emptyFile = {};
}

void TakeEmptyFileOrigin(SAFEARRAY* array) {
    if (t_emptyFile.owner == nullptr || array == nullptr)
        return;
    auto origin = std::make_shared<BufferOrigin>();
    origin->version = t_emptyFile.version;
    ole::SetArrayOrigin(array, std::move(origin));
    // The note serves one array only; a second empty array must not inherit the same file.
    t_emptyFile = {};
}

namespace {

// An origin of another type fails the cast and is replaced too. The new origin keeps inode 0,
// which ConfirmReplacing takes as "no file yet".
std::shared_ptr<BufferOrigin> OriginMadeIfNone(SAFEARRAY* array) {
    auto origin = std::dynamic_pointer_cast<BufferOrigin>(ole::ArrayOriginOf(array));
    if (!origin) {
        origin = std::make_shared<BufferOrigin>();
        ole::SetArrayOrigin(array, origin);
    }
    return origin;
}

struct EmptyAccess {
    std::uint64_t count = 0;
    // Weak, so that the note does not keep an origin alive; once its last owner is gone, lock()
    // gives null.
    std::weak_ptr<BufferOrigin> origin;
};
thread_local EmptyAccess t_emptyAccess;

} // namespace

void NoteEmptyArrayAccessed(SAFEARRAY* array) {
    if (array == nullptr)
        return;
    t_emptyAccess.origin = OriginMadeIfNone(array);
    ++t_emptyAccess.count;
}

std::uint64_t EmptyArrayAccesses() {
    return t_emptyAccess.count;
}

// If a save saw the count 4 at its start, an access since then makes it 5 and the origin is
// returned; with no access, 4 > 4 fails and the result is null.
std::shared_ptr<BufferOrigin> OriginOfEmptyArrayAccessedAfter(std::uint64_t count) {
    return t_emptyAccess.count > count ? t_emptyAccess.origin.lock() : nullptr;
}

std::shared_ptr<BufferOrigin> BufferOriginAt(const void* data, std::size_t count) {
    SAFEARRAY* array = ole::LockedArrayHolding(data, count);
    if (array == nullptr)
        return nullptr;
    return OriginMadeIfNone(array);
}

void ConfirmReplacing(const CString& strFileName, const BufferOrigin* loaded,
                      const std::optional<FileVersion>& target, const std::string& targetPath,
                      const std::function<std::optional<ContentChecksum>()>& targetContent) {
    // An origin without an inode was made for a buffer that was never read from a file.
    if (loaded == nullptr || loaded->version.inode == 0 || !target)
        return;
    // All five fields are compared, so a different size or either time is enough to ask.
    if (loaded->version == *target) {
        // Times that cannot show a change: the content can.
        if (!loaded->content || !targetContent)
            return;
        // Content that cannot be read now counts as unchanged, so no question is asked.
        const std::optional<ContentChecksum> now = targetContent();
        if (!now || *now == *loaded->content)
            return;
    }
    // A file renamed over the name is another program's change like any other; a link, put
    // there or pointed elsewhere, leads to a file this program never read.
    struct stat name {};
    // lstat looks at the name itself; stat would follow the link and never report one.
    const bool viaLink = ::lstat(strFileName.GetString(), &name) == 0 && S_ISLNK(name.st_mode);
    CString text;
    if (!loaded->version.SameFile(*target) && viaLink)
        text.Format("%s now leads to %s, another file than the one that was loaded. Overwrite "
                    "that file?",
                    strFileName.GetString(), targetPath.c_str());
    else
        text.Format("%s has been changed by another program since it was loaded. Overwrite it?",
                    strFileName.GetString());
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        AfxThrowUserException();
}

} // namespace afx::detail
