// parseVersionInfo over arbitrary bytes: a version block or an error, never a crash; its
// strings cannot hold more text than the input.
#include "FuzzInput.h"

#include "platform/win/VersionInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parsed = win::parseVersionInfo(fuzz::Bytes(data, size));
    if (!parsed) {
        fuzz::Require(!parsed.error().message.empty(), "an error says what failed");
        return 0;
    }
    std::size_t text = 0;
    for (const win::VersionStringTable& table : parsed->stringTables) {
        text += table.key.size();
        for (const auto& [key, value] : table.strings) {
            text += key.size() + value.size();
        }
    }
    // UTF-16 in the input, at most three UTF-8 bytes for each of its two-byte units.
    fuzz::Require(text <= size / 2 * 3, "strings fit in the input");
    fuzz::Require(parsed->translations.size() * 4 <= size, "translations fit in the input");
    return 0;
}
