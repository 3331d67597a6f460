/*
 * Decides whether a file's modification time is too coarse to show a change, and hashes content
 * with 128-bit XXH3 for those cases. LoadChecksum hashes the pieces of a load as they arrive, and
 * ChecksumOfFile reads a descriptor again from the start. Both feed ContentHasher, so equal bytes
 * give equal checksums however they were split.
 */
#include "platform/afx/ContentChecksum.h"

#include <atomic>
#include <cerrno>
#include <vector>

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <xxhash.h>

namespace afx::detail {

namespace {

// Counts the living CoarseTimesEverywhere objects, so that nested ones work: the override ends
// when the last is destroyed.
std::atomic<int> g_nCoarseEverywhere{0};

} // namespace

bool HasCoarseFileSystem(int fd) {
    if (g_nCoarseEverywhere.load() > 0)
        return true;
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0)
        return false;
    // FAT keeps 2 s, exFAT 10 ms; a FUSE program (FAT and NTFS are mostly mounted so) reports
    // what it likes; SMB servers keep their own granule and the client caches attributes.
    switch (static_cast<unsigned long>(info.f_type)) {
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC:
    case FUSE_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case SMB2_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

bool HasCoarseTimes(int fd, const struct stat& info) {
    // A fine-grained time that happens to fall on a whole second also counts as coarse. The
    // nanosecond test comes first and saves the system call.
    return info.st_mtim.tv_nsec == 0 || HasCoarseFileSystem(fd);
}

CoarseTimesEverywhere::CoarseTimesEverywhere() {
    ++g_nCoarseEverywhere;
}

CoarseTimesEverywhere::~CoarseTimesEverywhere() {
    --g_nCoarseEverywhere;
}

struct ContentHasher::State {
    struct Free {
        void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
    };
    std::unique_ptr<XXH3_state_t, Free> xxh;
};

ContentHasher::ContentHasher() : m_pState(std::make_unique<State>()) {
    m_pState->xxh.reset(XXH3_createState());
    if (!m_pState->xxh)
        throw std::bad_alloc();
    XXH3_128bits_reset(m_pState->xxh.get());
}

// Defined here, where State is complete, because unique_ptr must be able to delete it.
ContentHasher::~ContentHasher() = default;

void ContentHasher::Add(std::span<const std::byte> bytes) {
    XXH3_128bits_update(m_pState->xxh.get(), bytes.data(), bytes.size());
}

ContentChecksum ContentHasher::Digest() const {
    const XXH128_hash_t hash = XXH3_128bits_digest(m_pState->xxh.get());
    return {hash.low64, hash.high64};
}

std::optional<ContentChecksum> LoadChecksum::Read(int fd, const struct stat& info, off_t offset,
                                                  std::span<const std::byte> bytes) {
    // Offset 0 starts a new load and drops a half-finished hash from an earlier one.
    if (offset == 0) {
        m_pHasher.reset();
        if (HasCoarseTimes(fd, info)) {
            m_pHasher = std::make_unique<ContentHasher>();
            m_pBase = bytes.data();
            m_nNext = 0;
        }
    }
    if (!m_pHasher)
        return std::nullopt;
    // The pieces must touch both in the file and in memory: after 100 bytes at offset 0, the next
    // must come from offset 100 and lie at m_pBase + 100. Otherwise hashing stops until a read at
    // offset 0.
    if (offset != m_nNext || bytes.data() != m_pBase + offset) {
        m_pHasher.reset();
        return std::nullopt;
    }
    m_pHasher->Add(bytes);
    m_nNext += static_cast<off_t>(bytes.size());
    if (m_nNext != info.st_size)
        return std::nullopt;
    const ContentChecksum sum = m_pHasher->Digest();
    m_pHasher.reset();
    return sum;
}

std::optional<ContentChecksum> ChecksumOfFile(int fd) {
    ContentHasher hasher;
    std::vector<std::byte> buffer(std::size_t{4} << 20);
    for (off_t at = 0;;) {
        // pread leaves the descriptor's own file position alone, and an interrupted call is
        // repeated at the same offset.
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), at);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            return hasher.Digest();
        hasher.Add(std::span(buffer).first(static_cast<std::size_t>(got)));
        at += got;
    }
}

} // namespace afx::detail
