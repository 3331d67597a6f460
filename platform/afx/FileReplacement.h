// The replacing save behind CReplaceFile (ReplaceFile.h says what it does). Inside the layer
// only: the application sees CReplaceFile, which holds one of these.
#pragma once

#include "platform/afx/ContentChecksum.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/FileVersion.h"
#include "platform/afx/PosixFile.h"
#include "platform/afx/String.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace afx::detail {

class FileReplacement {
public:
    // As CReplaceFile's members.
    // keepWaiting is asked while a write waits for a slow reader; false stops it.
    explicit FileReplacement(LPCTSTR lpszFileName, KeepWaiting keepWaiting = {});
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void Write(const void* lpBuf, UINT nCount);
    void Commit();
    // The version of the file that the new content replaces; none for a new file, a device or a
    // FIFO.
    [[nodiscard]] std::optional<FileVersion> OldVersion() const;
    // What the file that the new content replaces holds now; none where it cannot be read.
    [[nodiscard]] std::optional<ContentChecksum> OldContent() const;
    // Whether the file that gets the content keeps times that may not show a change.
    [[nodiscard]] bool HasCoarseTimes() const;
    // After Commit: the version of the file that now holds the content.
    [[nodiscard]] const std::optional<FileVersion>& CommittedVersion() const { return m_committed; }

    [[nodiscard]] const std::string& TargetPath() const { return m_strTarget; }
    [[nodiscard]] BOOL IsInPlace() const { return m_method != Method::newFile ? TRUE : FALSE; }

private:
    enum class Method { newFile, stream, behindBackup };

    [[noreturn]] void Fail(int nError, CFileException::Operation operation,
                           LPCTSTR lpszReason = nullptr) const;
    void ResolveTarget();
    void OpenOldFile();
    bool CreateNewFile();
    [[nodiscard]] bool CarryIdentity() const;
    void ReadLateAttributes();
    void PutLateAttributes(int fd) const;
    void MakeBackup();
    [[nodiscard]] CString RestoreFromBackup();
    void WriteNewFile(std::span<const std::byte> data);
    void LinkIn();
    // Names an unnamed file, or renames a file, under a free name with the prefix; returns it.
    [[nodiscard]] std::string LinkUnnamed(int fd, const char* prefix) const;
    [[nodiscard]] std::string RenameNoReplace(const std::string& from, const char* prefix) const;
    void Rename();
    [[nodiscard]] std::optional<FileVersion> VersionNow() const;

    CString m_strFileName; // as given; errors name it
    KeepWaiting m_keepWaiting;
    std::string m_strTarget; // the file that gets the content, links followed
    std::string m_strFolder;
    std::string m_strBase;
    UniqueFd m_hFolder;
    UniqueFd m_hOld; // the old file, held locked
    struct stat m_oldInfo {};
    bool m_bExisted = false;
    bool m_bOldReadable = false;
    struct LateAttribute {
        std::string name;
        std::vector<char> value;
    };
    std::vector<LateAttribute> m_late; // put on after the data (putOnAfterData)

    Method m_method = Method::newFile;
    UniqueFd m_hFile;         // the new file, or the device
    bool m_bUnnamed = false;  // m_hFile has no name yet (O_TMPFILE)
    std::string m_strNewName; // the new file's name in the folder, until renamed

    std::string m_strBackup; // the backup's name in the folder, while it exists
    off_t m_nWritten = 0;    // written so far
    WriteBehind m_writeBehind;
    bool m_bDirect = true;   // large aligned pieces of a new file may bypass the page cache
    bool m_bTouched = false; // the target's content was changed in place

    bool m_bCommitted = false;
    std::optional<FileVersion> m_committed;
};

} // namespace afx::detail
