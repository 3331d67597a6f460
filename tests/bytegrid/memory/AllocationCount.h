// What the tests of this executable allocate, counted by its own operator new
// (AllocationCount.cpp).
#pragma once

#include <cstddef>
#include <functional>

namespace testsupport {

// Bytes allocated through operator new and not yet freed.
[[nodiscard]] std::size_t liveBytes();
// The most allocated at once while f ran, beyond what was allocated before it.
[[nodiscard]] std::size_t peakBytesOf(const std::function<void()>& f);

} // namespace testsupport
