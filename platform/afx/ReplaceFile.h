// CReplaceFile: gives a file new content without destroying the old content first.
//
// - The data go to an unnamed file in the target's folder (O_TMPFILE; where the file system
//   refuses that, a file with a short random name), which carries the old file's owner, group,
//   mode and extended attributes (ACLs included). Commit flushes it, links it in under a short
//   random name, renames it over the target and flushes the folder. Until then the target is
//   untouched; an object destroyed earlier leaves no file behind.
// - A target with other hard links, or whose attributes cannot all be carried, keeps its
//   identity: its old content is copied to a flushed backup beside it
//   (".palvane-backup-XXXXXX"), the new content is written in place, and the backup goes once
//   that is flushed. A failure puts the old content back from the backup; after a crash the
//   backup is still there.
// - Symbolic links are followed, also to a file that does not exist yet: the link stays.
// - A target that is no regular file (a device, a FIFO) is written in place, without blocking:
//   a slow reader is waited for in steps in which the transfer's Cancel is honoured.
// - A file changed by another program since this one last read or wrote it is overwritten only
//   when the user says so.
// The target is held locked (flock, exclusive) against other programs for the object's
// lifetime.
#pragma once

#include "platform/afx/Exceptions.h"
#include "platform/afx/PosixFile.h"
#include "platform/afx/String.h"

#include <cstddef>
#include <span>
#include <string>

#include <sys/stat.h>

class CReplaceFile {
public:
    // Throws CFileException when the target cannot be written: no name, a folder, a read-only
    // file, a file in use by another program, a folder that does not exist or cannot take a
    // new file, a link into a missing folder or a loop of links. Throws CUserException when
    // the user chose not to overwrite another program's change.
    explicit CReplaceFile(LPCTSTR lpszFileName);
    ~CReplaceFile();
    CReplaceFile(const CReplaceFile&) = delete;
    CReplaceFile& operator=(const CReplaceFile&) = delete;

    // Writes the whole count or throws (a full disk, a quota, an I/O error, a reader that
    // left, Cancel while waiting for a reader).
    void Write(const void* lpBuf, UINT nCount);
    // Makes the written content the target's. Throws when that cannot be done safely; the
    // target then keeps its old content.
    void Commit();

    // TRUE when the target itself is written (a device, a FIFO, a file kept behind a backup).
    [[nodiscard]] BOOL IsInPlace() const { return m_method != Method::newFile ? TRUE : FALSE; }
    [[nodiscard]] const std::string& GetTargetPath() const { return m_strTarget; }

private:
    enum class Method { newFile, stream, behindBackup };

    [[noreturn]] void Fail(int nError, CFileException::Operation operation,
                           LPCTSTR lpszReason = nullptr) const;
    void ResolveTarget();
    void OpenOldFile();
    void AskAboutOutsideChange() const;
    bool CreateNewFile();
    [[nodiscard]] bool CarryIdentity() const;
    void MakeBackup();
    [[nodiscard]] CString RestoreFromBackup();
    void WriteNewFile(std::span<const std::byte> data);
    void LinkIn();
    void Rename();
    void RecordVersion() const;

    CString m_strFileName;   // as given; errors name it
    std::string m_strTarget; // the file that gets the content, links followed
    std::string m_strFolder;
    std::string m_strBase;
    afx::detail::UniqueFd m_hFolder;
    afx::detail::UniqueFd m_hOld; // the old file, held locked
    struct stat m_oldInfo {};
    bool m_bExisted = false;
    bool m_bOldReadable = false;

    Method m_method = Method::newFile;
    afx::detail::UniqueFd m_hFile; // the new file, or the device
    bool m_bUnnamed = false;       // m_hFile has no name yet (O_TMPFILE)
    std::string m_strNewName;      // the new file's name in the folder, until renamed

    std::string m_strBackup; // the backup's name in the folder, while it exists
    off_t m_nWritten = 0;    // written so far
    afx::detail::WriteBehind m_writeBehind;
    bool m_bDirect = true;   // large aligned pieces of a new file may bypass the page cache
    bool m_bTouched = false; // the target's content was changed in place

    bool m_bCommitted = false;
};
