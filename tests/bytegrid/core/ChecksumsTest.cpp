/*
 * Checksums are compared with Python's, as lowercase hex text, on short fixed inputs and on a
 * large input hashed by python3 during the test. The order of kChecksums ties everything together:
 * the computed values, the expected values in the table and the lines Python prints are all
 * matched by index. The large run is repeated on fewer cores, which FewerCores arranges for the
 * calling thread and undoes when it goes. A progress callback that returns false must leave no
 * result, whatever the input's size.
 */
#include "bytegrid/core/Checksums.h"

#include "bytegrid/Oracle.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace bytegrid {
namespace {

// Views the text without copying, so the text must outlive the span. The length comes from the
// view and not from a terminator, which lets the input of a single zero byte through.
std::span<const std::byte> bytesOf(std::string_view text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

// The values stand in the order of kChecksums; a change to that order needs the same change in
// each entry.
struct Vector {
    std::string_view input;
    ChecksumValues values;
};

// From Python's zlib and hashlib (blake2b with its default 64-byte digest).
const Vector kVectors[] = {
    {"",
     {"00000000", "00000001", "d41d8cd98f00b204e9800998ecf8427e",
      "da39a3ee5e6b4b0d3255bfef95601890afd80709",
      "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
      "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d287"
      "7eec2f63b931bd47417a81a538327af927da3e",
      "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a",
      "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419d25e1031afee585313896444934"
      "eb04b903a685b1448b755d56f701afe9be2ce"}},
    {std::string_view("\0", 1),
     {"d202ef8d", "00010001", "93b885adfe0da089cdf634904fd59f71",
      "5ba93c9db0cff93f52b521d7420e43f6eda2784f",
      "6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d",
      "b8244d028981d693af7b456af8efa4cad63d282e19ff14942c246e50d9351d22704a802a71c3580b6370de4ceb"
      "293c324a8423342557d4e5c38438f0e36910ee",
      "5d53469f20fef4f8eab52b88044ede69c77a6a68a60728609fc4a65ff531e7d0",
      "2fa3f686df876995167e7c2e5d74c4c7b6e48f8068fe0e44208344d480f7904c36963e44115fe3eb2a3ac8694c2"
      "8bcb4f5a0f3276f2e79487d8219057a506e4b"}},
    {"The quick brown fox jumps over the lazy dog",
     {"414fa339", "5bdc0fda", "9e107d9d372bb6826bd81d3542a419d6",
      "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12",
      "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592",
      "07e547d9586f6a73f73fbac0435ed76951218fb7d0c8d788a309d785436bbb642e93a252a954f23912547d1e8a"
      "3b5ed6e1bfd7097821233fa0538f3db854fee6",
      "69070dda01975c8c120c3aada1b282394e7f032fa9cf32f4cb2259a0897dfc04",
      "a8add4bdddfd93e4877d2746e62817b116364a1fa7bc148d95090bc7333b3673f82401cf7aa2e4cb1ecd90296e3"
      "f14cb5413f8ed77be73045b13914cdcd6a918"}},
};

TEST(Checksums, AgreeWithPythonsOnEmptyOneByteAndText) {
    for (const Vector& vector : kVectors) {
        const std::optional<ChecksumValues> values = computeChecksums(bytesOf(vector.input));
        ASSERT_TRUE(values.has_value());
        // Each algorithm is also run alone, which must give the same text as the run of them all.
        for (std::size_t i = 0; i < kChecksums.size(); ++i) {
            EXPECT_EQ((*values)[i], vector.values[i])
                << nameOf(kChecksums[i]) << " of " << vector.input.size() << " bytes";
            EXPECT_EQ(computeChecksum(kChecksums[i], bytesOf(vector.input)), vector.values[i]);
        }
    }
}

// The calling thread, and the threads it starts, on at most the first n of its cores.
class FewerCores {
public:
    // Takes the first n cores the thread is already allowed, not cores 0 to n - 1, as the allowed
    // set may have gaps. If fewer than n are allowed it keeps those and still succeeds. Pass at
    // least 1: with 0 the set would be empty, which the system refuses.
    explicit FewerCores(unsigned n) {
        CPU_ZERO(&m_old);
        m_ok = ::sched_getaffinity(0, sizeof m_old, &m_old) == 0;
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        for (unsigned cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < n; ++cpu) {
            if (CPU_ISSET(cpu, &m_old)) {
                CPU_SET(cpu, &fewer);
                ++kept;
            }
        }
        // If the old set could not be read, the thread's cores are left as they are.
        m_ok = m_ok && ::sched_setaffinity(0, sizeof fewer, &fewer) == 0;
    }
    // Acts on the thread that runs it, so the object must end on the thread that made it. Threads
    // started meanwhile inherit the smaller set.
    ~FewerCores() { (void)::sched_setaffinity(0, sizeof m_old, &m_old); }
    // A copy would put the old cores back when it ended, while the original was still meant to
    // hold.
    FewerCores(const FewerCores&) = delete;
    FewerCores& operator=(const FewerCores&) = delete;
    [[nodiscard]] bool ok() const { return m_ok; }

private:
    cpu_set_t m_old;
    bool m_ok = false;
};

// Large enough for the threads and many pieces, and a length that is no multiple of a piece;
// with a thread per algorithm, and with fewer cores than algorithms, where the threads take
// turns at them.
TEST(Checksums, AgreeWithPythonOverManyPiecesInParallel) {
    if (!hasProgram("python3")) {
        GTEST_SKIP() << "python3 is missing";
    }
    const std::vector<std::byte> bytes = mixedBytes((std::size_t{9} << 20) + 7);
    // One line per algorithm, in the order of kChecksums; the two 32-bit sums are padded to eight
    // digits, as in the table above.
    const std::optional<std::string> oracle =
        oracleOutput("python3 -c 'import sys, zlib, hashlib; d = open(sys.argv[1], \"rb\").read(); "
                     "print(\"%08x\" % zlib.crc32(d)); print(\"%08x\" % zlib.adler32(d)); "
                     "[print(hashlib.new(n, d).hexdigest()) for n in "
                     "(\"md5\", \"sha1\", \"sha256\", \"sha512\", \"sha3_256\", \"blake2b\")]'",
                     bytes);
    ASSERT_TRUE(oracle.has_value());
    // 0 means the cores are left alone, and no FewerCores is made for it.
    for (const unsigned cores : {0u, 3u, 1u}) {
        SCOPED_TRACE(cores == 0 ? "every core" : std::to_string(cores) + " cores");
        // Declared inside the loop, so each round gives the cores back before the next one picks
        // from them.
        std::optional<FewerCores> fewer;
        if (cores != 0) {
            fewer.emplace(cores);
            ASSERT_TRUE(fewer->ok());
        }
        std::vector<std::uint64_t> heard;
        const std::optional<ChecksumValues> values =
            computeChecksums(bytes, [&](std::uint64_t read) {
                heard.push_back(read);
                return true;
            });
        ASSERT_TRUE(values.has_value());
        // A new stream each round, to read the expected lines from the first again.
        std::istringstream lines(*oracle);
        for (std::size_t i = 0; i < kChecksums.size(); ++i) {
            std::string line;
            std::getline(lines, line);
            EXPECT_EQ((*values)[i], line) << nameOf(kChecksums[i]);
        }
        ASSERT_FALSE(heard.empty());
        EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
        // The last report must be the whole length, 9437191 bytes, including the 7 past the last
        // full MiB.
        EXPECT_EQ(heard.back(), bytes.size());
    }
}

TEST(Checksums, StopEndsEveryAlgorithmWithNoResult) {
    // 64 MiB of zeros; the content doesn't matter, as no checksum may come out.
    const std::vector<std::byte> bytes(std::size_t{64} << 20);
    EXPECT_FALSE(computeChecksums(bytes, [](std::uint64_t) { return false; }).has_value());
    {
        // Named, so that it holds until the block ends; a temporary would give the cores back at
        // once.
        const FewerCores two(2); // the threads taking turns stop too
        ASSERT_TRUE(two.ok());
        EXPECT_FALSE(computeChecksums(bytes, [](std::uint64_t) { return false; }).has_value());
    }
    // A small run is done at once, but a Stop heard at its end still means no result.
    EXPECT_FALSE(computeChecksums(bytesOf("abc"), [](std::uint64_t) { return false; }));
}

} // namespace
} // namespace bytegrid
