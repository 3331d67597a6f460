#include "bytegrid/core/Checksums.h"
#include "bytegrid/core/ByteSearch.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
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

    // Goes on from where the last call ended, for at most most bytes.
    void run(std::span<const std::byte> bytes, const std::atomic<bool>& stop,
             std::size_t most = SIZE_MAX) {
        std::size_t at = m_position.load(std::memory_order_relaxed);
        const std::size_t end = at + std::min(most, bytes.size() - at);
        while (at < end && !stop.load(std::memory_order_relaxed)) {
            const std::size_t count = std::min(kPiece, end - at);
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

// Fewer cores than algorithms: a thread takes the algorithm furthest behind that no other
// thread has, for a turn, and gives it back. So the algorithms move on together and end
// together, the cores busy to the end, where a thread each would leave the slowest one alone
// on one core at the end while the others idle; one slower than its share of the cores is then
// always furthest behind and runs without a pause.
constexpr std::size_t kTurn = std::size_t{8} << 20;

class Turns {
public:
    Turns(const std::vector<std::unique_ptr<Runner>>& runners, std::size_t size) : m_size(size) {
        for (const auto& runner : runners) {
            m_free.push_back(runner.get());
        }
    }

    // The algorithm to go on with; null when each one left is done or taken.
    Runner* take() {
        const std::lock_guard lock(m_mutex);
        const auto unfinished = [&](const Runner* r) { return r->position() < m_size; };
        auto best = m_free.end();
        for (auto it = m_free.begin(); it != m_free.end(); ++it) {
            if (unfinished(*it) &&
                (best == m_free.end() || (*it)->position() < (*best)->position())) {
                best = it;
            }
        }
        if (best == m_free.end()) {
            return nullptr;
        }
        Runner* runner = *best;
        m_free.erase(best);
        return runner;
    }

    void giveBack(Runner* runner) {
        const std::lock_guard lock(m_mutex);
        m_free.push_back(runner);
    }

private:
    std::mutex m_mutex;
    std::vector<Runner*> m_free;
    std::size_t m_size;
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
        const std::size_t count =
            std::min<std::size_t>(std::max(searchThreads(), 1u), runners.size());
        std::atomic<std::size_t> running{count};
        Turns turns(runners, bytes.size());
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < count; ++t) {
            threads.emplace_back([&turns, bytes, &stop, &running] {
                while (Runner* runner = turns.take()) {
                    runner->run(bytes, stop, kTurn);
                    turns.giveBack(runner);
                    if (stop.load(std::memory_order_relaxed)) {
                        break;
                    }
                }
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
