// The grid's tools on a large buffer (1 GiB unless a size in MiB is given), each figure beside
// its limit measured in the same run: the eight checksums in one pass beside the slowest of them
// alone from plain C through the same library, CRC-32 beside zlib's own call, and the byte
// operations beside a plain C loop over the same bytes on one core. Peak memory is the
// process's resident high-water mark beside the buffer plus 64 MiB.
#include "BenchSupport.h"

#include "bytegrid/core/ByteOperation.h"
#include "bytegrid/core/ByteStatistics.h"
#include "bytegrid/core/Checksums.h"
#include "bytegrid/core/Document.h"
#include "bytegrid/core/StringScan.h"

#include <openssl/evp.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

void report(const std::string& what, double value, double limit, double goal) {
    std::printf("%-60s %10.3f ms %10.3f ms %6.2f %6.2f\n", what.c_str(), value * 1e3, limit * 1e3,
                value / limit, goal);
}

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The digest from plain C: one EVP call over all of the bytes.
double plainDigest(const EVP_MD* md, const unsigned char* data, std::size_t size) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    return bench::seconds([&] {
        if (EVP_Digest(data, size, out, &length, md, nullptr) != 1) {
            std::fprintf(stderr, "tools_bench: EVP_Digest failed\n");
            std::exit(1);
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    const std::uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
    const std::uint64_t size = mib << 20;
    bench::Buffer buffer(size);
    unsigned char* data = buffer.data();
    // Text, zeros and noise, as a file holds them.
    std::uint32_t state = 1;
    for (std::uint64_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        const unsigned kind = static_cast<unsigned>((i >> 12) % 3);
        data[i] = kind == 0   ? 0
                  : kind == 1 ? static_cast<unsigned char>(0x20 + (state >> 24) % 95)
                              : static_cast<unsigned char>(state >> 24);
    }
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    const double baseMiB = peakMiB();
    std::printf("%llu MiB, %u cores\n", static_cast<unsigned long long>(mib),
                bytegrid::searchThreads());
    std::printf("%-60s %14s %14s %6s %6s\n", "figure", "measured", "limit", "ratio", "goal");

    // Each algorithm alone from plain C and the eight in one pass, in turns, three rounds, each
    // side its best: one run of each, the pass after all the others, read 1.02-1.17 between runs
    // of the script. CRC-32 and zlib's own take turns within the rounds too, six runs each: run
    // apart (zlib's three before the pass, ours three after it), that ratio read 0.54-1.66.
    const struct {
        const char* name;
        const EVP_MD* md;
    } digests[] = {{"MD5", EVP_md5()},           {"SHA-1", EVP_sha1()},
                   {"SHA-256", EVP_sha256()},    {"SHA-512", EVP_sha512()},
                   {"SHA3-256", EVP_sha3_256()}, {"BLAKE2b-512", EVP_blake2b512()}};
    constexpr std::size_t kDigests = std::size(digests);
    std::array<double, kDigests> alone;
    alone.fill(1e30);
    unsigned long crc = 0;
    unsigned long adler = 0;
    std::string ours;
    std::optional<bytegrid::ChecksumValues> values;
    double plainCrc = 1e30;
    double oneCrc = 1e30;
    double plainAdler = 1e30;
    double all = 1e30;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < kDigests; ++i) {
            alone[i] = std::min(alone[i], plainDigest(digests[i].md, data, size));
        }
        plainAdler =
            std::min(plainAdler, bench::seconds([&] { adler = adler32_z(1, data, size); }));
        for (int pair = 0; pair < 2; ++pair) {
            plainCrc = std::min(plainCrc, bench::seconds([&] { crc = crc32_z(0, data, size); }));
            oneCrc = std::min(oneCrc, bench::seconds([&] {
                                  ours =
                                      bytegrid::computeChecksum(bytegrid::Checksum::Crc32, bytes);
                              }));
        }
        all = std::min(all, bench::seconds([&] { values = bytegrid::computeChecksums(bytes); }));
    }
    double slowest = 0;
    double summed = 0; // each alone is one core's time, so this is the eight's CPU time
    std::string slowestName;
    const auto weigh = [&](const char* name, double t) {
        summed += t;
        if (t > slowest) {
            slowest = t;
            slowestName = name;
        }
    };
    for (std::size_t i = 0; i < kDigests; ++i) {
        weigh(digests[i].name, alone[i]);
    }
    weigh("CRC-32", plainCrc);
    weigh("Adler-32", plainAdler);
    char crcText[9];
    std::snprintf(crcText, sizeof crcText, "%08lx", crc);
    if (!values || (*values)[0] != crcText || ours != crcText) {
        std::fprintf(stderr, "tools_bench: the checksums disagree with zlib\n");
        return 1;
    }
    report("checksums: all eight in one pass / slowest alone (" + slowestName + ")", all, slowest,
           1.1);
    // Where cores are fewer than the eight, the pass cannot end before their summed CPU time is
    // shared out: the floor no way of running them in one pass gets under.
    const unsigned cores = std::min(bytegrid::searchThreads(), 8u);
    report("checksums: all eight / their summed CPU time over " + std::to_string(cores) + " cores",
           all, std::max(slowest, summed / cores), 1.1);
    report("checksums: CRC-32 / zlib's crc32_z", oneCrc, plainCrc, 1.1);
    std::printf("%-60s %10.0f MiB %10.0f MiB %6.2f %6.2f\n", "checksums: peak memory", peakMiB(),
                baseMiB + 64, peakMiB() / (baseMiB + 64), 1.0);

    // The histogram on one core, beside the plain C count into one table, in turns.
    std::optional<bytegrid::ByteHistogram> histogram;
    std::uint64_t plainCounts[256] = {};
    double ourHistogram = 1e30;
    double plainHistogram = 1e30;
    for (int round = 0; round < 3; ++round) {
        ourHistogram = std::min(ourHistogram,
                                bench::seconds([&] { histogram = bytegrid::countBytes(bytes); }));
        // The buffer's address and size in locals, as for the byte operations below: the
        // counts' stores could otherwise alias the captured ones, read again for every byte.
        plainHistogram = std::min(plainHistogram, bench::seconds([&] {
                                      const unsigned char* const bytesAt = data;
                                      const std::uint64_t length = size;
                                      std::uint64_t* const counts = plainCounts;
                                      std::memset(counts, 0, sizeof plainCounts);
                                      for (std::uint64_t i = 0; i < length; ++i) {
                                          ++counts[bytesAt[i]];
                                      }
                                  }));
    }
    if (!histogram || !std::equal(histogram->begin(), histogram->end(), plainCounts)) {
        std::fprintf(stderr, "tools_bench: the histogram disagrees with the plain count\n");
        return 1;
    }
    report("statistics: histogram / plain C count", ourHistogram, plainHistogram, 1.5);

    // Strings on one core, beside a plain C scan that finds the same runs and keeps their places.
    std::optional<bytegrid::StringScanResult> strings;
    bytegrid::StringScanOptions allRuns; // every run, as the plain scan keeps them all
    allRuns.mostRuns = SIZE_MAX;
    const double ourStrings =
        bench::seconds([&] { strings = bytegrid::scanStrings(bytes, 0, allRuns); });
    const double stringsMiB = peakMiB();
    std::vector<std::uint64_t> places;
    const double plainStrings = bench::seconds([&] {
        std::uint64_t start = 0;
        std::uint64_t count = 0;
        for (std::uint64_t i = 0; i < size; ++i) {
            const unsigned char c = data[i];
            if ((c >= 0x20 && c < 0x7F) || c == '\t') {
                if (count++ == 0) {
                    start = i;
                }
            } else {
                if (count >= 4) {
                    places.push_back(start);
                }
                count = 0;
            }
        }
        if (count >= 4) {
            places.push_back(start);
        }
    });
    if (!strings || strings->runs.size() != places.size()) {
        std::fprintf(stderr, "tools_bench: the strings disagree with the plain scan\n");
        return 1;
    }
    places = {};
    report("strings: " + std::to_string(strings->runs.size()) + " runs / plain C scan", ourStrings,
           plainStrings, 1.5);
    strings.reset();
    std::printf("%-60s %10.0f MiB %10.0f MiB %6.2f %6.2f\n", "strings: peak memory", stringsMiB,
                baseMiB + 64, stringsMiB / (baseMiB + 64), 1.0);

    // Byte operations on one core, in place as the grid makes them (an undo step and the
    // change marks included), beside a plain C loop in place over the same bytes. Each operation
    // undoes itself, so ours then the plain loop must give the bytes back as they were.
    // The high-water mark starts again here (Linux: 5 to clear_refs), so that what the limits
    // above held does not count as the operations' own.
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
    bytegrid::Document document;
    document.attach(buffer.variant());
    const unsigned long before = crc32_z(0, data, size);
    const bytegrid::ByteOperation xorOp{bytegrid::ByteOperationKind::Xor,
                                        {std::byte{0x5A}, std::byte{0xA5}, std::byte{0x3C}}};
    bool made = true;
    const double ourXor =
        bench::seconds([&] { made = made && document.transform(0, size, xorOp).hasValue(); });
    // The plain loops work a 64-bit word at a time, as plain C written for speed would: the key
    // repeats every 24 bytes, three words; a byte at a time would be a limit far easier than
    // the work.
    const unsigned char key[3] = {0x5A, 0xA5, 0x3C};
    // Each loop takes the buffer's address and size into locals first: its stores through an
    // unsigned char pointer may alias anything, so the captured ones would be read again for
    // every word, which no plain C written for speed does.
    const double plainXor = bench::seconds([&] {
        unsigned char* const bytesAt = buffer.data();
        const std::uint64_t length = mib << 20;
        std::uint64_t wide[3];
        unsigned char repeated[24];
        for (unsigned k = 0; k < 24; ++k) {
            repeated[k] = key[k % 3];
        }
        std::memcpy(wide, repeated, sizeof wide);
        std::uint64_t i = 0;
        for (; i + 24 <= length; i += 24) {
            std::uint64_t w[3];
            std::memcpy(w, bytesAt + i, 24);
            w[0] ^= wide[0];
            w[1] ^= wide[1];
            w[2] ^= wide[2];
            std::memcpy(bytesAt + i, w, 24);
        }
        for (; i < length; ++i) {
            bytesAt[i] ^= key[i % 3];
        }
    });
    const bool xorAgrees = crc32_z(0, data, size) == before;
    const double ourSwap = bench::seconds([&] {
        made = made &&
               document.transform(0, size, {bytegrid::ByteOperationKind::Swap4, {}}).hasValue();
    });
    const double operationMiB = peakMiB();
    const double plainSwap = bench::seconds([&] {
        unsigned char* const bytesAt = buffer.data();
        const std::uint64_t length = mib << 20;
        std::uint64_t i = 0;
        for (; i + 8 <= length; i += 8) { // two units a word: reversed whole, then halves swapped
            std::uint64_t v = 0;
            std::memcpy(&v, bytesAt + i, 8);
            v = __builtin_bswap64(v);
            v = v >> 32 | v << 32;
            std::memcpy(bytesAt + i, &v, 8);
        }
        for (; i + 4 <= length; i += 4) {
            std::uint32_t v = 0;
            std::memcpy(&v, bytesAt + i, 4);
            v = __builtin_bswap32(v);
            std::memcpy(bytesAt + i, &v, 4);
        }
    });
    const bool swapAgrees = crc32_z(0, data, size) == before;
    if (!made || !xorAgrees || !swapAgrees) {
        std::fprintf(stderr, "tools_bench: a byte operation disagrees with the plain loop\n");
        return 1;
    }
    report("byte operation: XOR with a 3-byte key / plain C loop", ourXor, plainXor, 1.3);
    report("byte operation: swap 4-byte units / plain C loop", ourSwap, plainSwap, 1.3);
    std::printf("%-60s %10.0f MiB %10.0f MiB %6.2f %6.2f\n",
                "byte operation: peak memory (in place, one undo step)", operationMiB, baseMiB + 64,
                operationMiB / (baseMiB + 64), 1.0);
    return 0;
}
