#include "bytegrid/core/Checksums.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace bytegrid {

namespace {

// Small enough that a Stop is heard within a few milliseconds, large enough that the calls
// cost nothing beside the work.
constexpr std::size_t kPiece = std::size_t{1} << 20;
// Below this, threads cost more than they save.
constexpr std::size_t kThreadedFrom = std::size_t{4} << 20;
constexpr auto kProgressPeriod = std::chrono::milliseconds(50);

std::string hexOf(std::span<const unsigned char> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const unsigned char b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

std::string hexOf(std::uint32_t value) {
    const std::array<unsigned char, 4> bytes = {
        static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
        static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    return hexOf(bytes);
}

const EVP_MD* digestOf(Checksum checksum) {
    switch (checksum) {
    case Checksum::Md5:
        return EVP_md5();
    case Checksum::Sha1:
        return EVP_sha1();
    case Checksum::Sha256:
        return EVP_sha256();
    case Checksum::Sha512:
        return EVP_sha512();
    case Checksum::Sha3_256:
        return EVP_sha3_256();
    case Checksum::Blake2b512:
        return EVP_blake2b512();
    case Checksum::Crc32:
    case Checksum::Adler32:
        break;
    }
    return nullptr;
}

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// One algorithm over the bytes, piece by piece; position says how far it has got, and stop ends
// it early (its value is then of no use).
class Runner {
public:
    explicit Runner(Checksum checksum) : m_checksum(checksum) {
        if (const EVP_MD* md = digestOf(checksum)) {
            m_context.reset(EVP_MD_CTX_new());
            if (!m_context || EVP_DigestInit_ex(m_context.get(), md, nullptr) != 1) {
                throw std::runtime_error("the " + std::string(nameOf(checksum)) +
                                         " digest is not available");
            }
        } else {
            m_sum = checksum == Checksum::Adler32 ? adler32_z(0, Z_NULL, 0) : crc32_z(0, Z_NULL, 0);
        }
    }

    void run(std::span<const std::byte> bytes, const std::atomic<bool>& stop) {
        std::size_t at = 0;
        while (at < bytes.size() && !stop.load(std::memory_order_relaxed)) {
            const std::size_t count = std::min(kPiece, bytes.size() - at);
            update(bytes.subspan(at, count));
            at += count;
            m_position.store(at, std::memory_order_relaxed);
        }
    }

    [[nodiscard]] std::string value() {
        if (!m_context) {
            return hexOf(static_cast<std::uint32_t>(m_sum));
        }
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int size = 0;
        if (m_failed || EVP_DigestFinal_ex(m_context.get(), digest.data(), &size) != 1) {
            throw std::runtime_error("the " + std::string(nameOf(m_checksum)) + " digest failed");
        }
        return hexOf(std::span(digest.data(), size));
    }

    [[nodiscard]] std::size_t position() const {
        return m_position.load(std::memory_order_relaxed);
    }

private:
    void update(std::span<const std::byte> piece) {
        const auto* data = reinterpret_cast<const unsigned char*>(piece.data());
        switch (m_checksum) {
        case Checksum::Crc32:
            m_sum = crc32_z(m_sum, data, piece.size());
            break;
        case Checksum::Adler32:
            m_sum = adler32_z(m_sum, data, piece.size());
            break;
        default:
            // Runs on a worker thread: a failure is kept for value() to report.
            m_failed = m_failed || EVP_DigestUpdate(m_context.get(), data, piece.size()) != 1;
        }
    }

    Checksum m_checksum;
    std::unique_ptr<EVP_MD_CTX, ContextFree> m_context;
    unsigned long m_sum = 0;
    bool m_failed = false;
    std::atomic<std::size_t> m_position{0};
};

} // namespace

std::string_view nameOf(Checksum checksum) {
    switch (checksum) {
    case Checksum::Crc32:
        return "CRC-32";
    case Checksum::Adler32:
        return "Adler-32";
    case Checksum::Md5:
        return "MD5";
    case Checksum::Sha1:
        return "SHA-1";
    case Checksum::Sha256:
        return "SHA-256";
    case Checksum::Sha512:
        return "SHA-512";
    case Checksum::Sha3_256:
        return "SHA3-256";
    case Checksum::Blake2b512:
        return "BLAKE2b-512";
    }
    return {};
}

std::string computeChecksum(Checksum checksum, std::span<const std::byte> bytes) {
    Runner runner(checksum);
    const std::atomic<bool> never{false};
    runner.run(bytes, never);
    return runner.value();
}

std::optional<ChecksumValues> computeChecksums(std::span<const std::byte> bytes,
                                               const SearchProgress& progress) {
    std::vector<std::unique_ptr<Runner>> runners;
    for (const Checksum checksum : kChecksums) {
        runners.push_back(std::make_unique<Runner>(checksum));
    }
    std::atomic<bool> stop{false};
    if (bytes.size() < kThreadedFrom) {
        for (const auto& runner : runners) {
            runner->run(bytes, stop);
        }
    } else {
        std::atomic<std::size_t> running{runners.size()};
        std::vector<std::jthread> threads;
        for (const auto& runner : runners) {
            threads.emplace_back([&runner = *runner, bytes, &stop, &running] {
                runner.run(bytes, stop);
                running.fetch_sub(1, std::memory_order_release);
            });
        }
        while (running.load(std::memory_order_acquire) != 0) {
            std::this_thread::sleep_for(kProgressPeriod);
            std::size_t least = bytes.size();
            for (const auto& runner : runners) {
                least = std::min(least, runner->position());
            }
            if (progress && !progress(least)) {
                stop.store(true);
            }
        }
        threads.clear(); // joins
        if (stop.load()) {
            return std::nullopt;
        }
    }
    if (progress && !progress(bytes.size())) {
        return std::nullopt;
    }
    ChecksumValues values;
    for (std::size_t i = 0; i < runners.size(); ++i) {
        values[i] = runners[i]->value();
    }
    return values;
}

} // namespace bytegrid
