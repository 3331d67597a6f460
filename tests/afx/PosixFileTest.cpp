// The POSIX core's parallel read, with its threads put in the order that exposes a fault.
#include "platform/afx/PosixFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::byte PatternAt(std::size_t at) {
    return static_cast<std::byte>(at * 7 + at / 251);
}

TEST(PieceReading, APieceTakenBeforeTheEndWasSeenIsStillRead) {
    // At least three pieces whatever the buffer's alignment; the file ends inside the second.
    // The thread that took the first piece is held, as a slow one would be, until the other has
    // read the second short and taken the third.
    std::vector<std::byte> buffer(std::size_t{5} << 20, std::byte{0});
    std::mutex mutex;
    std::condition_variable changed;
    bool thirdTaken = false;
    std::size_t secondStart = 0;

    afx::detail::PieceReading how;
    how.threads = 2;
    how.taken = [&](std::size_t piece) {
        std::unique_lock lock(mutex);
        if (piece == 2) {
            thirdTaken = true;
            changed.notify_all();
        } else if (piece == 0) {
            changed.wait_for(lock, std::chrono::seconds(5), [&] { return thirdTaken; });
        }
    };
    bool first = true;
    how.read = [&](std::span<std::byte> piece, std::size_t start) {
        std::size_t got = piece.size();
        if (start != 0) {
            const std::lock_guard lock(mutex);
            if (first) {
                secondStart = start;
                got = piece.size() / 2;
            }
            first = false;
        }
        for (std::size_t i = 0; i < got; ++i)
            piece[i] = PatternAt(start + i);
        return got;
    };

    const std::size_t count = afx::detail::ReadInPieces(buffer, how);
    ASSERT_TRUE(thirdTaken) << "the threads did not meet as planned";
    ASSERT_GT(secondStart, 0u);
    EXPECT_GT(count, secondStart);
    EXPECT_LT(count, buffer.size());
    std::size_t wrong = 0;
    for (std::size_t at = 0; at < count; ++at)
        wrong += buffer[at] != PatternAt(at) ? 1 : 0;
    EXPECT_EQ(wrong, 0u) << "bytes counted as read that were never read";
}

TEST(PieceReading, AHeldReaderLeavesTheRestOfItsRunToTheOthers) {
    // Each reader reads a run of neighbouring pieces; one held on its first piece, as a reader
    // the machine does not schedule would be, must not keep the rest of its run unread.
    std::vector<std::byte> buffer(std::size_t{64} << 20, std::byte{0});
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t readPieces = 0;
    bool allButTwoRead = false;

    afx::detail::PieceReading how;
    how.threads = 2;
    how.taken = [&](std::size_t piece) {
        std::unique_lock lock(mutex);
        if (piece == 0) // the rest but the held run's next piece (it stays with its reader)
            allButTwoRead = changed.wait_for(lock, std::chrono::seconds(5), [&] {
                return readPieces + 2 >= (buffer.size() >> 21);
            });
    };
    how.read = [&](std::span<std::byte> piece, std::size_t start) {
        for (std::size_t i = 0; i < piece.size(); ++i)
            piece[i] = PatternAt(start + i);
        const std::lock_guard lock(mutex);
        ++readPieces;
        changed.notify_all();
        return piece.size();
    };

    EXPECT_EQ(afx::detail::ReadInPieces(buffer, how), buffer.size());
    EXPECT_TRUE(allButTwoRead) << "the held reader's run waited for it";
    std::size_t wrong = 0;
    for (std::size_t at = 0; at < buffer.size(); ++at)
        wrong += buffer[at] != PatternAt(at) ? 1 : 0;
    EXPECT_EQ(wrong, 0u);
}

TEST(PieceReading, TheCallerHearsHowFarTheReadHasGotAndMayStopIt) {
    // Each piece takes longer than the caller waits between two reports: it hears after each
    // of its pieces, always more bytes, and its No stops the readers and throws. Alone (one
    // core) the caller is the only reader.
    for (const unsigned threads : {1u, 2u}) {
        SCOPED_TRACE(threads);
        std::vector<std::byte> buffer(std::size_t{40} << 20, std::byte{0});
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<std::size_t> readPieces{0};
        std::vector<std::size_t> heard;
        bool elsewhere = false;

        afx::detail::PieceReading how;
        how.threads = threads;
        how.read = [&](std::span<std::byte> piece, std::size_t) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            ++readPieces;
            return piece.size();
        };
        how.along = [&](std::size_t read) {
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
            heard.push_back(read);
            return heard.size() < 3;
        };

        EXPECT_THROW(afx::detail::ReadInPieces(buffer, how), CUserException);
        EXPECT_FALSE(elsewhere) << "heard on a reader's thread";
        ASSERT_EQ(heard.size(), 3u);
        EXPECT_GT(heard[0], 0u);
        EXPECT_LT(heard[0], heard[1]);
        EXPECT_LT(heard[1], heard[2]);
        EXPECT_LT(readPieces.load(), buffer.size() >> 21) << "the readers went on after the No";
    }
}

} // namespace
