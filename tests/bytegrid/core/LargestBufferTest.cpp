// Each tool's core on the largest buffer there can be, 4 GiB - 1 bytes: zeros but for a string at
// the very end, so that every count and offset needs all 32 bits. The bytes are an anonymous
// mapping whose untouched pages all read the one zero page, so the test costs a page of memory
// and the time of a pass; a sanitizer's build skips the passes, which would take minutes there.
#include "bytegrid/core/ByteOperation.h"
#include "bytegrid/core/ByteStatistics.h"
#include "bytegrid/core/Checksums.h"
#include "bytegrid/core/Document.h"
#include "bytegrid/core/StringScan.h"

#include "bytegrid/GridTestData.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <string_view>

namespace bytegrid {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr std::uint64_t kLargest = 0xFFFFFFFFu;
constexpr std::string_view kTail = "tail of the data";

class LargestBuffer : public ::testing::Test {
protected:
    void SetUp() override {
        if (kSanitized) {
            GTEST_SKIP() << "a pass over 4 GiB takes minutes under the sanitizers";
        }
        void* at = ::mmap(nullptr, kLargest, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (at == MAP_FAILED) {
            GTEST_SKIP() << "no address space for 4 GiB";
        }
        // Small pages: a read of an untouched one maps the zero page, never memory of its own.
        (void)::madvise(at, kLargest, MADV_NOHUGEPAGE);
        m_data = static_cast<std::byte*>(at);
        std::memcpy(m_data + kLargest - kTail.size(), kTail.data(), kTail.size());
    }
    void TearDown() override {
        if (m_data != nullptr) {
            (void)::munmap(m_data, kLargest);
        }
    }
    [[nodiscard]] std::span<const std::byte> bytes() const { return {m_data, kLargest}; }

    std::byte* m_data = nullptr;
};

// From Python, over the same bytes fed in 64 MiB pieces:
//   zlib.crc32, zlib.adler32 and hashlib's md5, sha1, sha256, sha512, sha3_256, blake2b of
//   bytes(0xFFFFFFFF - 16) + b"tail of the data"
TEST_F(LargestBuffer, ChecksumsAgreeWithPython) {
    const ChecksumValues python = {
        "46493db1",
        "31dc05bb",
        "34fb83c4adb51aa51b7e7fef904af6c8",
        "f5563c4c4ff1592cda776af854edd6354a316791",
        "e13707a465b90ee96136170ea11408aee04fc8deb1ee13899c0098ec9697cd00",
        "f4bd011968de4d6da56180265a8e05e8a1bdb204e097b4311d7bc7b1bc53a5553611cab614685ce0ef0df04417"
        "669dd3734e243679f379287ab9faad428480f6",
        "e643b644ce5ffddcbe530fc4aff9a9a4cf334703b46540194974aaae8433f606",
        "c93408fc3426ac7cc5e09022ca5783e97522fc05dbd9bcd34a2a4a528b67a0db87d6a5e83a35619171b7322dd1"
        "aed0eeb353a34ba7e125daba6f4cdb5b366c11"};
    const std::optional<ChecksumValues> values = computeChecksums(bytes());
    ASSERT_TRUE(values);
    for (std::size_t i = 0; i < kChecksums.size(); ++i) {
        EXPECT_EQ((*values)[i], python[i]) << nameOf(kChecksums[i]);
    }
}

// The count of zeros needs all 32 bits; the entropy is Python's
//   -sum(c / n * math.log2(c / n) for c in collections.Counter(data).values()).
TEST_F(LargestBuffer, StatisticsCountEveryByte) {
    const std::optional<ByteHistogram> histogram = countBytes(bytes());
    ASSERT_TRUE(histogram);
    EXPECT_EQ((*histogram)[0], kLargest - kTail.size());
    EXPECT_EQ((*histogram)['t'], 3u);
    EXPECT_EQ((*histogram)[' '], 3u);
    EXPECT_EQ((*histogram)['a'], 3u);
    EXPECT_EQ((*histogram)['d'], 1u);
    std::uint64_t total = 0;
    for (const std::uint64_t count : *histogram) {
        total += count;
    }
    EXPECT_EQ(total, kLargest);
    EXPECT_NEAR(entropyOf(*histogram), 1.2126249685307292e-07, 1e-12);
}

// The last run ends at the buffer's end; its offset is past 2^31, where a signed 32-bit one
// would turn negative. `strings -a -t x` finds that one run: ffffffef tail of the data.
TEST_F(LargestBuffer, StringsFindTheRunAtTheEnd) {
    const std::optional<StringScanResult> result = scanStrings(bytes(), 0, {});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->runs.size(), 1u);
    EXPECT_EQ(result->runs[0].offset, 0xFFFFFFEFu);
    EXPECT_EQ(textOf(result->runs[0], bytes().subspan(0xFFFFFFEFu)), kTail);
}

// A byte operation over 4 GiB - 1 without touching its pages: AND would keep the old bytes,
// more than the undo memory, so it asks first and changes nothing on No; a swap of an odd
// length is refused. At the very end, an XOR and a reversal are undone and redone.
TEST(LargestBufferDocument, ByteOperationsAtTheEnd) {
    OwnedBuffer big;
    if (!big.allocate(static_cast<ULONG>(kLargest))) {
        GTEST_SKIP() << "no address space for a 4 GiB buffer";
    }
    Document document;
    document.attach(&big.variant);
    int asked = 0;
    document.setIrreversibleConsent([&asked] {
        ++asked;
        return false;
    });
    const Expected<ByteRange> refused =
        document.transform(0, kLargest, {ByteOperationKind::And, bytesOf({0x0F})});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, Document::kNotChanged);
    EXPECT_EQ(asked, 1);
    const Expected<ByteRange> odd = document.transform(0, kLargest, {ByteOperationKind::Swap2, {}});
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.error().message, "4294967295 bytes are no whole number of 2-byte units");

    const std::uint64_t at = kLargest - 3;
    ASSERT_TRUE(document.overwrite(at, bytesOf({1, 2, 3})));
    const Expected<ByteRange> xored =
        document.transform(at, 3, {ByteOperationKind::Xor, bytesOf({0xF0, 0x00})});
    ASSERT_TRUE(xored);
    EXPECT_EQ(*xored, (ByteRange{at, kLargest}));
    EXPECT_EQ(document.byteAt(at), std::byte{0xF1});
    EXPECT_EQ(document.byteAt(at + 1), std::byte{0x02});
    EXPECT_EQ(document.byteAt(at + 2), std::byte{0xF3});
    ASSERT_TRUE(document.transform(kLargest - 4, 4, {ByteOperationKind::Reverse, {}}));
    EXPECT_EQ(document.byteAt(kLargest - 4), std::byte{0xF3});
    EXPECT_EQ(document.byteAt(kLargest - 1), std::byte{0x00});
    ASSERT_TRUE(document.undo());
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(document.byteAt(kLargest - 1), std::byte{0x03});
    ASSERT_TRUE(document.redo());
    EXPECT_EQ(document.byteAt(kLargest - 1), std::byte{0xF3});
    EXPECT_EQ(asked, 1);
}

} // namespace
} // namespace bytegrid
