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
// - Before the first byte goes anywhere, the file there is compared with the one the buffer being
//   written was read from (its bytes carry it, see FileVersion.h): another file under the name,
//   a link that now leads elsewhere, or a file changed by another program since is overwritten
//   only when the user says so. Where the file's times are coarse (FAT, FUSE), equal versions
//   are not enough: what the file holds is compared with what the buffer was read from.
//   Once committed, the buffer carries the new file's version.
// The target is held locked (flock, exclusive) against other programs for the object's
// lifetime.
#pragma once

#include "platform/afx/Exceptions.h"
#include "platform/afx/String.h"

#include <cstdint>
#include <memory>

namespace afx::detail {
class FileReplacement;
struct BufferOrigin;
class ContentHasher;
} // namespace afx::detail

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
    [[nodiscard]] BOOL IsInPlace() const;

private:
    void ConfirmOnce(const void* lpBuf, UINT nCount);

    CString m_strFileName;
    std::unique_ptr<afx::detail::FileReplacement> m_pImpl;
    bool m_bConfirmed = false;
    // An empty buffer is found by its access after this began (FileVersion.h).
    std::uint64_t m_nEmptyAccessesBefore = 0;
    // The file the bytes being written were read from, kept with their buffer; told where they
    // went once committed.
    std::shared_ptr<afx::detail::BufferOrigin> m_pOrigin;
    // What was written, where the target's times cannot show a later change.
    std::unique_ptr<afx::detail::ContentHasher> m_pWritten;
};
