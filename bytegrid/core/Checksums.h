// The checksums and digests of a run of bytes, all in one pass: CRC-32 (the zlib and PNG one),
// Adler-32, MD5, SHA-1, SHA-256, SHA-512, SHA3-256 and BLAKE2b-512, each from the library made
// for it (zlib for the two checksums, libcrypto for the digests), never written here. Each
// algorithm runs on a thread of its own over the same bytes, so the whole takes about as long as
// the slowest one.
#pragma once

#include "bytegrid/core/ByteSearch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bytegrid {

enum class Checksum { Crc32, Adler32, Md5, Sha1, Sha256, Sha512, Sha3_256, Blake2b512 };
inline constexpr std::array<Checksum, 8> kChecksums = {
    Checksum::Crc32,  Checksum::Adler32, Checksum::Md5,      Checksum::Sha1,
    Checksum::Sha256, Checksum::Sha512,  Checksum::Sha3_256, Checksum::Blake2b512};

// The algorithm's usual name: "CRC-32", "SHA3-256".
[[nodiscard]] std::string_view nameOf(Checksum checksum);

// Lower-case hex, in kChecksums' order; a checksum as the number written big-endian, as zlib's
// users print it.
using ChecksumValues = std::array<std::string, kChecksums.size()>;

// progress hears the bytes the slowest algorithm has read so far, on the calling thread; when
// it returns false, every algorithm stops and the result is nothing.
[[nodiscard]] std::optional<ChecksumValues> computeChecksums(std::span<const std::byte> bytes,
                                                             const SearchProgress& progress = {});
// One algorithm on the calling thread, for the benchmark's single figures.
[[nodiscard]] std::string computeChecksum(Checksum checksum, std::span<const std::byte> bytes);

} // namespace bytegrid
