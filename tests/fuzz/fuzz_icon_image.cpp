// decodeIconImage over arbitrary bytes: an image or an error, never a crash. A DIB image has
// no more pixels than its colour bits describe (one bit each at the least), so a header cannot
// make the decoder allocate beyond the input.
#include "FuzzInput.h"

#include "platform/win/IconResource.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto decoded = win::decodeIconImage(fuzz::Bytes(data, size));
    if (!decoded) {
        fuzz::Require(!decoded.error().message.empty(), "an error says what failed");
        return 0;
    }
    fuzz::Require(!decoded->isNull(), "a decoded image has pixels");
    const bool png = size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0;
    if (!png) {
        const auto pixels = static_cast<std::size_t>(decoded->width()) *
                            static_cast<std::size_t>(decoded->height());
        fuzz::Require(pixels <= size * 8, "a DIB's pixels fit in its bits");
    }
    return 0;
}
