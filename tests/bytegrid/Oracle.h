// Outside programs as oracles for the grid's tools: a buffer is written to a file and the
// program (python3, strings) reads it there. A test skips when the program is missing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace bytegrid {

inline bool hasProgram(const char* name) {
    const std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

// What command prints with the buffer's file name appended to it; nothing when it failed.
inline std::optional<std::string> oracleOutput(const std::string& command,
                                               std::span<const std::byte> bytes) {
    char name[] = "/tmp/palvane-oracle-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) {
        return std::nullopt;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    std::optional<std::string> output;
    if (written == bytes.size()) {
        if (FILE* pipe = popen((command + " " + name).c_str(), "r")) {
            std::string text;
            char chunk[65536];
            std::size_t n = 0;
            while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
                text.append(chunk, n);
            }
            if (pclose(pipe) == 0) {
                output = std::move(text);
            }
        }
    }
    ::unlink(name);
    return output;
}

// Bytes that look like a file's: runs of text, zeros and noise from a fixed seed.
inline std::vector<std::byte> mixedBytes(std::size_t size, std::uint32_t seed = 12345) {
    std::vector<std::byte> bytes(size);
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < size;) {
        state = state * 1664525u + 1013904223u;
        const std::size_t run = std::min<std::size_t>(size - i, 1 + (state >> 24) % 40);
        const unsigned kind = (state >> 8) % 3;
        for (std::size_t j = 0; j < run; ++j, ++i) {
            state = state * 1664525u + 1013904223u;
            bytes[i] = kind == 0   ? std::byte{0}
                       : kind == 1 ? static_cast<std::byte>(0x20 + (state >> 16) % 95)
                                   : static_cast<std::byte>(state >> 24);
        }
    }
    return bytes;
}

} // namespace bytegrid
